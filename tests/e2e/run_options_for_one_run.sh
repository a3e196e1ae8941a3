# Settings given on the command line (as XScreenSaver's settings page passes
# them) change the fire of that run only: "--color yellow --flame-width 50"
# turn stored red flames yellow and narrow them, and the stored settings stay
# byte for byte as they were; a wrong value is refused with a clear message.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

# The flame's orange tongues: brighter than anything of the fireplace round
# them (which the fire lights), and short of the yellow-white core that every
# colour scheme shares.
FLAME="r>0.85 && b<0.15"
# green_share <image>: the mean of green over red in the flame's tongues
# (lower for red flames than for yellow ones).
green_share() {
  local sum mask
  sum=$(convert "$1" -fx "($FLAME) ? g/r : 0" -format "%[fx:mean]" info:)
  mask=$(convert "$1" -fx "($FLAME) ? 1 : 0" -format "%[fx:mean]" info:)
  awk -v s="$sum" -v m="$mask" 'BEGIN { printf "%.3f", (m > 0 ? s / m : 0) }'
}
# fire_width <image>: the width of the flame's bounding box.
fire_width() { convert "$1" -fx "($FLAME) ? 1 : 0" -trim -format "%w" info:; }

# shows <file> <options...>: the fire a preview in the host window shows.
shows() {
  local file=$1; shift
  start_program -window-id "$HOST" "$@"
  wait_for_fire "$file" 100 120 400 300 500
  sleep 2  # the flame grows to its full height
  grab "$file" 100 120 400 300
  kill -TERM "$PID"
  wait_for_exit "$PID" 5
  [ "$STATUS" -eq 0 ] || fail "$*: exit status $STATUS"
}

store_setting FlameColorIndex 0  # red
store_setting FlameDecay 2
store_setting "Clock Mode" 0  # the clock's orange digits would count as fire
cp "$SETTINGS" "$E2E_DIR/stored.ini"
start_host_window 100 120 400 300

shows "$E2E_DIR/stored.png"
shows "$E2E_DIR/options.png" --color yellow --flame-width 50
stored_green=$(green_share "$E2E_DIR/stored.png") options_green=$(green_share "$E2E_DIR/options.png")
stored_width=$(fire_width "$E2E_DIR/stored.png") options_width=$(fire_width "$E2E_DIR/options.png")
echo "stored: green share $stored_green, width $stored_width; with the options: $options_green, $options_width"
awk -v a="$stored_green" -v b="$options_green" 'BEGIN { exit !(b > a + 0.1) }' || fail "--color yellow: no yellower"
[ "$options_width" -lt $((stored_width * 7 / 10)) ] || fail "--flame-width 50: no narrower"
cmp -s "$SETTINGS" "$E2E_DIR/stored.ini" || fail "the settings changed: $(cat "$SETTINGS")"
expect_no_message_box

# The next run without options shows the stored colour again.
shows "$E2E_DIR/again.png"
again_green=$(green_share "$E2E_DIR/again.png")
echo "the next run: green share $again_green"
awk -v a="$again_green" -v b="$options_green" 'BEGIN { exit !(a < b - 0.1) }' || fail "the colour stayed"

start_program -window-id "$HOST" --decay 9
wait_for_exit "$PID" 10
[ "$STATUS" -ne 0 ] || fail "--decay 9 was accepted"
grep -q -- '--decay takes a number from 1 to 5, not "9"' "$CALIDOR_MESSAGE_LOG" || fail "no clear message"
cmp -s "$SETTINGS" "$E2E_DIR/stored.ini" || fail "the settings changed"
echo "ok"
