# A real XScreenSaver daemon, run by an ordinary user, starts the program as
# its hack: with the "-root" that "Default Screensaver" writes and with the
# two-dash options that XScreenSaver 6's settings write (its page's options). Each time the program draws
# the fire into XScreenSaver's window over the whole screen, and ends at once
# when XScreenSaver is deactivated, which gives the desktop back.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"
source "$E2E_XSS_LIB"

PROGRAM="$XSS_USER_DIR/bin/calidor"  # the user may not reach the build folder
cp "$CALIDOR" "$PROGRAM"
write_xscreensaver_settings "GL: \"Calidor\" $PROGRAM -root" "GL: $PROGRAM --root --decay 5 --color yellow --fps"
start_host_window 200 150 300 200  # the desktop that the screen saver covers
start_daemon

for number in 1 2; do
  as_user xscreensaver-command -select "$number" >/dev/null
  wait_for_hack "$PROGRAM"
  echo "entry $number: $(tr '\0' ' ' < "/proc/$HACK_PID/cmdline")"

  expect_drawing_in_daemon_window "$HACK_PID"
  wait_for_fire_on_screen
  deactivate_and_expect_end "$HACK_PID"
  expect_screen_back 200 150 300 200
done
[ -z "$(setting FlameWidth)" ] || fail "the run stored settings"
expect_clean_hack_output
expect_no_message_box
echo "ok"
