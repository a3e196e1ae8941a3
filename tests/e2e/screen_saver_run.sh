# "calidor /s" covers the screen with the fire and ends at a key press; a
# run ended by SIGTERM (as a screen-saver daemon ends it) ends at once and
# cleanly.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

start_program /s
wait_for_screen_window "$PID"
wait_for_fire "$E2E_DIR/screen.png" 0 0 "$WIDTH" "$HEIGHT" 5000
echo "fire pixels over the screen: $FIRE"
press "$WINDOW" a
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "key press: exit status $STATUS"

start_program /s
wait_for_screen_window "$PID"
wait_for_fire "$E2E_DIR/screen.png" 0 0 "$WIDTH" "$HEIGHT" 5000
start=$(date +%s%N)
kill -TERM "$PID"
while kill -0 "$PID" 2>/dev/null && [ -z "$(ps -o stat= -p "$PID" | grep Z)" ]; do sleep 0.005; done
ended=$(( ($(date +%s%N) - start) / 1000000 ))
wait_for_exit "$PID" 5
echo "ended ${ended} ms after SIGTERM"
[ "$STATUS" -eq 0 ] || fail "SIGTERM: exit status $STATUS"
# Tens of milliseconds on an idle machine (the frame being drawn, then the
# context and the window going). The bound only catches a run that does not
# end: the sanitizer build's leak check at exit alone takes half a second,
# and over a second on a loaded machine.
[ "$ended" -lt 5000 ] || fail "SIGTERM took ${ended} ms"
expect_no_message_box
echo "ok"
