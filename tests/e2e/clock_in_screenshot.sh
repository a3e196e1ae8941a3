# A full-screen run at a fixed time (libfaketime starts the wall clock there;
# the frame timer keeps the real monotonic clock): the clock's digits, AM/PM
# mark, month-first date and weekday read back from a screenshot of the whole
# screen, in 24-hour mode and, set in the settings, in 12-hour mode with the
# frame rate shown at the top left.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"
if [ -n "${E2E_SANITIZED:-}" ]; then
  echo "skipped: libfaketime and the sanitizer runtime do not mix"
  exit 77
fi

faketime_lib=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketimeMT\.so\.1$' | head -n 1)
[ -n "$faketime_lib" ] || fail "libfaketime is not installed (scripts/deps test)"
export TZ=UTC LC_ALL=C FAKETIME_DONT_FAKE_MONOTONIC=1

# run_at <"YYYY-MM-DD hh:mm:ss"> <screenshot>: the screen saver at that moment.
run_at() {
  FAKETIME="@$1" LD_PRELOAD="$faketime_lib" start_program /s
  wait_for_screen_window "$PID"
  wait_for_fire "$E2E_DIR/fire.png" 0 0 "$WIDTH" "$HEIGHT" 5000
  sleep 2  # the frame rate shows after its first second
  import -window root "BMP3:$2"
  kill -TERM "$PID"
  wait_for_exit "$PID" 10
  [ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
}

# white_pixels <screenshot>: near-white pixels in the top left corner, where the frame rate shows.
white_pixels() {
  convert "$1" -crop 200x80+0+0 +repage -fx "(r>0.8 && g>0.8 && b>0.8) ? 1 : 0" -format "%[fx:round(mean*w*h)]" info:
}

data=$(dirname "$E2E_LIB")/../../data

run_at "2024-12-06 09:05:00" "$E2E_DIR/morning.bmp"
read_back=$("$E2E_CLOCK_READER" "$data" "$E2E_DIR/morning.bmp")
echo "09:05 on Friday 6 December: $read_back"
# The colon blinks, so either ":" or " " stands between hours and minutes.
[[ "$read_back" =~ ^time=-9[:\ ]05\ mark=-\ date=12/06\ day=fri$ ]] || fail "read $read_back"
quiet=$(white_pixels "$E2E_DIR/morning.bmp")

store_setting "Clock Mode" 2
store_setting FPS -1
run_at "2025-03-15 13:07:00" "$E2E_DIR/afternoon.bmp"
read_back=$("$E2E_CLOCK_READER" "$data" "$E2E_DIR/afternoon.bmp")
echo "13:07 on Saturday 15 March, 12-hour: $read_back"
[[ "$read_back" =~ ^time=-1[:\ ]07\ mark=pm\ date=03/15\ day=sat$ ]] || fail "read $read_back"
shown=$(white_pixels "$E2E_DIR/afternoon.bmp")
echo "white pixels at the top left: $quiet without the frame rate, $shown with it"
[ "$shown" -gt $((quiet + 100)) ] || fail "the frame rate does not show"
expect_no_message_box
echo "ok"
