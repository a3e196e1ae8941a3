# Closing the program's window ends it cleanly: by the window manager's close
# request (the title bar's close button), and by Alt+F4.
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
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "Alt+F4: exit status $STATUS"
expect_no_message_box
echo "ok"
