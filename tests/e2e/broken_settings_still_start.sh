# Stored settings that cannot be used (texts that are no numbers, numbers far
# outside their controls, a NUL byte, a display mode without its depth) stop
# no mode from starting: the settings window, a window of its own and the
# full-screen run all show the fire without a message box. A temporary file
# left by a save that was killed is gone after the start, and a FIFO in the
# settings file's place does not hold the start up.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

store_setting FlameWidth abc
store_setting FlameDecay 99999999999
store_setting BurningRate '\x00'
store_setting FlameColorIndex 2147483647
store_setting FixedFPS maybe
store_setting FullScreenMode 800x600
store_setting Scene campfire
store_setting "Clock Color" 255,orange
abandoned="$SETTINGS.tmp$(( $(cat /proc/sys/kernel/pid_max) + 1 ))-0"
echo "half a save" > "$abandoned"

for mode in "" -window /s; do
  # shellcheck disable=SC2086
  start_program $mode
  if [ "$mode" = /s ]; then wait_for_screen_window "$PID"; else wait_for_window "$PID"; fi
  sleep 1
  kill -TERM "$PID"
  wait_for_exit "$PID" 5
  [ "$STATUS" -eq 0 ] || fail "'$mode': exit status $STATUS"
  expect_no_message_box
done
[ ! -e "$abandoned" ] || fail "the temporary file of a killed save is still there"
[ "$(setting FlameWidth)" = abc ] || fail "a start without OK changed the settings"

rm "$SETTINGS"
mkfifo "$SETTINGS"
start_program -window
wait_for_window "$PID"
kill -TERM "$PID"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "FIFO: exit status $STATUS"
expect_no_message_box
echo "ok"
