# "Preview" shows the fire over the whole screen; a key brings the settings
# form back, and the program goes on.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

start_program
wait_for_window "$PID"
FORM=$WINDOW
geometry "$FORM"
FX=$X FY=$Y
wait_for_fire "$E2E_DIR/preview.png" $((FX + 5)) $((FY + 5)) 638 358 1000
click $((FX + 48)) $((FY + 484))
wait_for_screen_window "$PID"
wait_for_fire "$E2E_DIR/screen.png" 0 0 "$WIDTH" "$HEIGHT" 5000
echo "fire pixels over the screen: $FIRE"

press "$WINDOW" space
for _ in $(seq 50); do
  xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$WINDOW" || break
  sleep 0.1
done
xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$WINDOW" && fail "the screen stays covered"
kill -0 "$PID" 2>/dev/null || fail "the key ended the program"
xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -qx "$FORM" || fail "the form is gone"
wait_for_fire "$E2E_DIR/preview.png" $((FX + 5)) $((FY + 5)) 638 358 1000

kill -TERM "$PID"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
expect_no_message_box
echo "ok"
