# A preview inside another program's window: "/p <id>" (the screen-saver
# dialog's way), "-window-id <id>" (XScreenSaver's preview) and "-root" with
# $XSCREENSAVER_WINDOW (XScreenSaver's run) draw the fire over the whole
# window; the preview ends when that window goes; without a window to draw
# into it says so and ends.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

start_host_window 100 120 400 300
for switch in /p -window-id -root; do
  if [ "$switch" = -root ]; then
    XSCREENSAVER_WINDOW=$HOST start_program -root
  else
    start_program "$switch" "$HOST"
  fi
  fire=0
  for _ in $(seq 50); do
    sleep 0.2
    grab "$E2E_DIR/host.png" 100 120 400 300
    fire=$(fire_pixels "$E2E_DIR/host.png")
    [ "$fire" -gt 500 ] && break
  done
  blue=$(pixels_of_color "$E2E_DIR/host.png" "#2040C0")
  echo "$switch: fire pixels $fire, host colour left $blue"
  [ "$fire" -gt 500 ] || fail "$switch: no fire in the host window"
  [ "$blue" -eq 0 ] || fail "$switch: the preview does not cover the host window"
  kill -TERM "$PID"
  wait_for_exit "$PID" 5
  [ "$STATUS" -eq 0 ] || fail "$switch: exit status $STATUS"
done

# The dialog that showed the preview closes: the preview ends with it.
start_program /p "$HOST"
sleep 2
kill -KILL "$HOST_PID"
wait_for_exit "$PID" 10
[ "$STATUS" -eq 0 ] || fail "host gone: exit status $STATUS"
expect_no_message_box

# A preview without a window to draw into says so and ends; it never shows
# a window of its own.
for switches in "/p" "/p 0" "-window-id 0"; do
  # shellcheck disable=SC2086
  start_program $switches
  wait_for_exit "$PID" 10
  [ "$STATUS" -ne 0 ] || fail "$switches: exit status 0"
  grep -q "The preview needs the window to draw into" "$CALIDOR_MESSAGE_LOG" || fail "$switches: no message"
  : > "$CALIDOR_MESSAGE_LOG"
done
echo "ok"
