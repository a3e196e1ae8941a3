# "/c": the settings form shows, and "OK" stores the settings in the registry
# under HKEY_CURRENT_USER\Software\Quenwick Software\Calidor 1 and closes.
source "$WIN_LIB"

wine reg delete "$KEY" /f >/dev/null 2>&1 || true
run_program /c
wait_for_window '^Calidor' 30
sleep 4
geometry "$WINDOW"
# Wine draws the frame inside the X window: the form's 950 x 504 client area
# sits at the bottom, between equal side borders.
border=$(((W - 950) / 2))
CX=$((X + border)) CY=$((Y + H - 504 - border))
grab "$E2E_DIR/form.png" "$CX" "$CY" 950 504
[ -z "$(setting FlameWidth)" ] || fail "a value was stored before OK"
xdotool mousemove --sync $((CX + 808)) $((CY + 484)) click 1   # OK
wait_for_exit "$PID" 20
[ "$STATUS" -eq 0 ] || fail "OK: exit status $STATUS"
for name in FlameWidth FlameDecay BurningRate FlameColorIndex; do
  value=$(setting "$name")
  echo "$name=$value"
  [ -n "$value" ] || fail "OK did not store $name"
done
no_message_boxes
echo "ok"
