# "calidor -window" (XScreenSaver's way to show a hack in a window) burns in
# a plain window of its own, and closing that window ends the program.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

start_program -window
wait_for_window "$PID"
geometry "$WINDOW"
[ "${WIDTH}x${HEIGHT}" = "640x480" ] || fail "the window is ${WIDTH}x${HEIGHT}"
sleep 1.5
grab "$E2E_DIR/window.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
fire=$(fire_pixels "$E2E_DIR/window.png")
echo "fire pixels: $fire"
[ "$fire" -gt 1000 ] || fail "no fire in the window ($fire pixels)"
"$E2E_CLOSE_WINDOW" "$WINDOW"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
expect_no_message_box
echo "ok"
