# Control+Print Screen with screenshots enabled writes <AppName>00001.jpg
# into the working folder: a JPEG of the preview that shows the fire. A
# picture that cannot be written is told in a message box, and the settings
# window goes on.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

store_setting ScreenShots -1
mkdir -p "$E2E_DIR/work"
cp "$CALIDOR" "$E2E_DIR/work/Calidor"
cd "$E2E_DIR/work"
CALIDOR="$E2E_DIR/work/Calidor" start_program
wait_for_window "$PID"
geometry "$WINDOW"
wait_for_fire "$E2E_DIR/preview.png" $((X + 5)) $((Y + 5)) 638 358 1000
press_chord "$WINDOW" ctrl Print
wait_for_file "$E2E_DIR/work/Calidor00001.jpg"
kind=$(identify -format "%m %wx%h" "$E2E_DIR/work/Calidor00001.jpg")
[ "$kind" = "JPEG 638x358" ] || fail "wrote $kind"
fire=$(fire_pixels "$E2E_DIR/work/Calidor00001.jpg")
echo "screenshot: $kind, fire pixels $fire"
[ "$fire" -gt 1000 ] || fail "the screenshot shows no fire"
[ ! -e "$E2E_DIR/work/Calidor00002.jpg" ] || fail "more than one picture"
expect_no_message_box

# The next picture's name is taken by a folder: it cannot be written.
mkdir "$E2E_DIR/work/Calidor00002.jpg"
press_chord "$WINDOW" ctrl Print
wait_for_file "$CALIDOR_MESSAGE_LOG"
grep -q "^text: Cannot write Calidor00002.jpg" "$CALIDOR_MESSAGE_LOG" || fail "the message does not name the picture"
kill -0 "$PID" 2>/dev/null || fail "the program ended"
press_chord "$WINDOW" ctrl Print
wait_for_file "$E2E_DIR/work/Calidor00003.jpg"

kill -TERM "$PID"
wait_for_exit "$PID" 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
[ "$(grep -c '^--$' "$CALIDOR_MESSAGE_LOG")" -eq 1 ] || fail "more than one message box"
echo "ok"
