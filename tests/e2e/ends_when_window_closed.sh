# The settings form closes only through its buttons and the window manager's
# close request (the title bar's close button, taken as "Cancel"): that ends
# the program cleanly. Alt+F4 reaches the form as a system command, which it
# ignores.
source "$E2E_LIB"

start_program
wait_for_window "$PID"
"$E2E_CLOSE_WINDOW" "$WINDOW"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "close request: exit status $STATUS"

start_program
wait_for_window "$PID"
xdotool windowfocus --sync "$WINDOW"
sleep 0.5  # SDL takes a new keyboard focus only after 200 ms
xdotool key alt+F4
sleep 1
kill -0 "$PID" 2>/dev/null || fail "Alt+F4 closed the settings form"
"$E2E_CLOSE_WINDOW" "$WINDOW"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "close request after Alt+F4: exit status $STATUS"
expect_no_message_box
echo "ok"
