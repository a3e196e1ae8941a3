# "/s": the burning fire covers the whole screen (no sound device under Wine
# here: the device disables itself and the fire burns on), a second copy is
# refused while the first runs, and a key ends the run.
source "$WIN_LIB"

run_program /s
FIRST=$PID
screen=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
# Polled: start-up takes long on a loaded machine.
share=0
for _ in $(seq 90); do
  kill -0 "$FIRST" 2>/dev/null || fail "the run ended by itself"
  covering=$(xwininfo -root -children | grep -c "${screen}+0+0" || true)
  if [ "$covering" -ge 1 ]; then
    grab "$E2E_DIR/run.png"
    share=$(fire_share "$E2E_DIR/run.png")
    [ "$share" -ge 30 ] && break
  fi
  sleep 1
done
[ "$covering" -ge 1 ] || fail "no window covers the screen ($screen)"
echo "fire: $share per mille of the screen"
[ "$share" -ge 30 ] || fail "the screen does not show the fire ($share per mille)"

# A second copy while the first runs shows nothing and ends at once.
run_program /s
wait_for_exit "$PID" 20
kill -0 "$FIRST" 2>/dev/null || fail "the second copy ended the first"

xdotool key space
wait_for_exit "$FIRST" 15
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
no_message_boxes
echo "ok"
