# Control+Print Screen with screenshots enabled writes <AppName>00001.jpg
# into the working folder: a JPEG of the preview that shows the fire.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

store_setting ScreenShots -1
mkdir -p "$E2E_DIR/work"
cp "$CALIDOR" "$E2E_DIR/work/Calidor"
cd "$E2E_DIR/work"
CALIDOR="$E2E_DIR/work/Calidor" start_program
wait_for_window "$PID"
sleep 1.5
press_chord "$WINDOW" ctrl Print
wait_for_file "$E2E_DIR/work/Calidor00001.jpg"
kind=$(identify -format "%m %wx%h" "$E2E_DIR/work/Calidor00001.jpg")
[ "$kind" = "JPEG 638x358" ] || fail "wrote $kind"
fire=$(fire_pixels "$E2E_DIR/work/Calidor00001.jpg")
echo "screenshot: $kind, fire pixels $fire"
[ "$fire" -gt 1000 ] || fail "the screenshot shows no fire"
[ ! -e "$E2E_DIR/work/Calidor00002.jpg" ] || fail "more than one picture"

kill -TERM "$PID"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
expect_no_message_box
echo "ok"
