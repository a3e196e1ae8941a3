# A second copy started while the first runs shows nothing and ends at once;
# after the first was killed (SIGKILL: no chance to clean up), the next copy
# starts normally.
source "$E2E_LIB"

start_program
FIRST=$PID
wait_for_window "$FIRST"

start_program
SECOND=$PID
wait_for_exit "$SECOND" 5
[ "$STATUS" -eq 0 ] || fail "second copy: exit status $STATUS"
kill -0 "$FIRST" 2>/dev/null || fail "the first copy ended too"
expect_no_message_box

kill -KILL "$FIRST"
wait_for_exit "$FIRST" 5

start_program
THIRD=$PID
wait_for_window "$THIRD"
kill -TERM "$THIRD"
wait_for_exit "$THIRD" 5
[ "$STATUS" -eq 0 ] || fail "third copy: exit status $STATUS"
echo "ok"
