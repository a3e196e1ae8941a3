# The program plays the fire's sound: with SDL's disk audio driver the mixed
# output of the scene's snap and crackle sounds goes to a file in real time,
# and that file holds the fire (a steady level, snaps, nothing clipped).
source "$E2E_LIB"

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_DIR/fire.raw"
start_program
wait_for_window "$PID"
sleep 5
kill -TERM "$PID"
wait_for_exit "$PID" 10
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
expect_no_message_box
[ -s "$E2E_DIR/fire.raw" ] || fail "no sound was played"
"$E2E_SOUND_CHECK" "$E2E_DIR/fire.raw" 22050 2 2 || fail "the output is not the fire's sound"
echo "ok"
