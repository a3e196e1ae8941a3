# The scene is drawn in the preview and over the whole screen: the flame's
# colours fill the middle of the lower half, where the fire stands, and that
# part changes from one second to the next.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

# check_flame_area <x> <y> <width> <height> <what>: the flame area of that
# picture on the screen: its middle half across, its lower half down.
check_flame_area() {
  local x=$(($1 + $3 / 4)) y=$(($2 + $4 / 2)) w=$(($3 / 2)) h=$(($4 / 2)) what=$5
  wait_for_fire "$E2E_DIR/first.png" "$x" "$y" "$w" "$h" $((w * h / 20))
  sleep 1
  grab "$E2E_DIR/second.png" "$x" "$y" "$w" "$h"
  local fire changed
  fire=$(fire_pixels "$E2E_DIR/first.png")
  changed=$(differing_pixels "$E2E_DIR/first.png" "$E2E_DIR/second.png")
  echo "$what: flame area ${w}x${h}, fire pixels $fire, changed in a second $changed"
  [ "$fire" -gt $((w * h / 20)) ] || fail "$what: no flame in the flame area ($fire pixels)"
  [ "$changed" -gt $((w * h / 20)) ] || fail "$what: the flame stands still ($changed pixels changed)"
}

start_program
wait_for_window "$PID"
geometry "$WINDOW"
check_flame_area $((X + 5)) $((Y + 5)) 638 358 "preview"
kill -TERM "$PID"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "preview: exit status $STATUS"

start_program /s
wait_for_screen_window "$PID"
check_flame_area 0 0 "$WIDTH" "$HEIGHT" "full screen"
kill -TERM "$PID"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "full screen: exit status $STATUS"
expect_no_message_box
echo "ok"
