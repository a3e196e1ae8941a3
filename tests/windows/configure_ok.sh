# "/c": the settings form shows, and "OK" stores the settings in the registry
# under HKEY_CURRENT_USER\Software\Quenwick Software\Calidor 1 and closes.
source "$WIN_LIB"

wine reg delete "$KEY" /f >/dev/null 2>&1 || true
run_program /c
wait_for_window '^Calidor' 60
geometry "$WINDOW"
# Wine draws the frame inside the X window: the form's 950 x 504 client area
# sits at the bottom, between equal side borders.
border=$(((W - 950) / 2))
CX=$((X + border)) CY=$((Y + H - 504 - border))
grab "$E2E_DIR/form.png" "$CX" "$CY" 950 504
[ -z "$(setting FlameWidth)" ] || fail "a value was stored before OK"
# OK, clicked again until the form takes it: on a loaded machine the form
# may not yet answer the first click.
for _ in $(seq 30); do
  xdotool mousemove --sync $((CX + 808)) $((CY + 484)) click 1
  for _ in $(seq 20); do kill -0 "$PID" 2>/dev/null || break 2; sleep 0.1; done
done
wait_for_exit "$PID" 30
[ "$STATUS" -eq 0 ] || fail "OK: exit status $STATUS"
for name in FlameWidth FlameDecay BurningRate FlameColorIndex; do
  value=$(setting "$name")
  echo "$name=$value"
  [ -n "$value" ] || fail "OK did not store $name"
done
no_message_boxes
echo "ok"
