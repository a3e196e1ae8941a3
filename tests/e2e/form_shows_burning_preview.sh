# Started without parameters the program shows its settings form, and the
# preview in it burns: two pictures a second apart differ there and show
# fire colours. The caption carries the version once the controls are ready.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

start_program
wait_for_window "$PID"
geometry "$WINDOW"
[ "${WIDTH}x${HEIGHT}" = "950x504" ] || fail "the form is ${WIDTH}x${HEIGHT}"

wait_for_fire "$E2E_DIR/first.png" $((X + 5)) $((Y + 5)) 638 358 1000
caption=$(xdotool getwindowname "$WINDOW")
[ "$caption" = "Calidor v1.0" ] || fail "caption '$caption'"
sleep 1
grab "$E2E_DIR/second.png" $((X + 5)) $((Y + 5)) 638 358
fire=$(fire_pixels "$E2E_DIR/first.png")
changed=$(differing_pixels "$E2E_DIR/first.png" "$E2E_DIR/second.png")
echo "fire pixels: $fire, changed in a second: $changed"
[ "$fire" -gt 1000 ] || fail "no fire in the preview ($fire pixels)"
[ "$changed" -gt 1000 ] || fail "the preview stands still ($changed pixels changed)"
# Beside it the controls, drawn in the form's colours.
grab "$E2E_DIR/controls.png" $((X + 650)) $((Y + 7)) 295 274
background=$(pixels_of_color "$E2E_DIR/controls.png" "#1C1410")
[ "$background" -gt 40000 ] || fail "the controls are not drawn in the form's colours ($background)"

kill -TERM "$PID"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
expect_no_message_box
echo "ok"
