# The flame controls as a new user sets them: decay to 5, burning rate to 1,
# width to 75 % and "Yellow Color"; "OK" stores the four values and closes,
# and the next start shows the controls exactly as they were left.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

# grab_controls <prefix>: the groups of the flame controls, mouse out of the way.
grab_controls() {
  xdotool mousemove --sync $((FX + 300)) $((FY + 150))
  sleep 0.6
  grab "$1-right.png" $((FX + 650)) $((FY + 7)) 295 274
  grab "$1-width.png" $((FX + 6)) $((FY + 372)) 639 89
}

start_program
wait_for_window "$PID"
geometry "$WINDOW"
FX=$X FY=$Y
wait_for_fire "$E2E_DIR/preview.png" $((FX + 5)) $((FY + 5)) 638 358 1000
grab_controls "$E2E_DIR/defaults"

click $((FX + 934)) $((FY + 55))    # decay: the right end, 5
click $((FX + 660)) $((FY + 140))   # burning rate: the left end, 1
click $((FX + 324)) $((FY + 416))   # width: the middle, 75 %
grab "$E2E_DIR/list-closed.png" $((FX + 660)) $((FY + 262)) 270 20
click $((FX + 800)) $((FY + 222))   # the colour list ...
opened=0
for _ in $(seq 50); do
  grab "$E2E_DIR/list.png" $((FX + 660)) $((FY + 262)) 270 20
  opened=$(differing_pixels "$E2E_DIR/list-closed.png" "$E2E_DIR/list.png")
  [ "$opened" -gt 50 ] && break
  sleep 0.1
done
[ "$opened" -gt 50 ] || fail "the colour list did not open"
click $((FX + 800)) $((FY + 273))   # ... its third item, "Yellow Color"
sleep 0.5
grab_controls "$E2E_DIR/chosen"
[ "$(differing_pixels "$E2E_DIR/defaults-right.png" "$E2E_DIR/chosen-right.png")" -gt 100 ] ||
  fail "the controls did not change"
[ -z "$(setting FlameWidth)" ] || fail "a value was stored before OK"

click $((FX + 808)) $((FY + 484))   # OK
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "OK: exit status $STATUS"
for expected in FlameWidth=170 FlameDecay=5 BurningRate=1 FlameColorIndex=2; do
  [ "$(setting "${expected%%=*}")" = "${expected#*=}" ] || fail "stored ${expected%%=*}='$(setting "${expected%%=*}")', not ${expected#*=}"
done
grep -q "^EnableSwapPalBytes=" "$SETTINGS" && fail "EnableSwapPalBytes was written"

start_program
wait_for_window "$PID"
geometry "$WINDOW"
FX=$X FY=$Y
wait_for_fire "$E2E_DIR/preview.png" $((FX + 5)) $((FY + 5)) 638 358 1000
grab_controls "$E2E_DIR/restarted"
right=$(differing_pixels "$E2E_DIR/chosen-right.png" "$E2E_DIR/restarted-right.png")
width=$(differing_pixels "$E2E_DIR/chosen-width.png" "$E2E_DIR/restarted-width.png")
echo "pixels that differ from the choice: $right (decay, rate, colour), $width (width)"
[ "$right" -eq 0 ] && [ "$width" -eq 0 ] || fail "the next start shows other values"

click $((FX + 894)) $((FY + 484))   # Cancel
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "Cancel: exit status $STATUS"
expect_no_message_box
echo "ok"
