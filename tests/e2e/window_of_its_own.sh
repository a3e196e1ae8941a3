# "calidor -window" (XScreenSaver's way to show a hack in a window) burns in
# a plain window of its own, and closing that window ends the program.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

start_program -window
wait_for_window "$PID"
geometry "$WINDOW"
[ "${WIDTH}x${HEIGHT}" = "640x480" ] || fail "the window is ${WIDTH}x${HEIGHT}"
wait_for_fire "$E2E_DIR/window.png" "$X" "$Y" "$WIDTH" "$HEIGHT" 1000
echo "fire pixels: $FIRE"
"$E2E_CLOSE_WINDOW" "$WINDOW"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
expect_no_message_box
echo "ok"
