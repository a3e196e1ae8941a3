# The program starts, shows its window and ends cleanly (status 0) on SIGTERM
# and on SIGINT; a run that saves nothing leaves no settings behind.
source "$E2E_LIB"

for signal in TERM INT; do
  start_program
  wait_for_window "$PID"
  kill -s "$signal" "$PID"
  wait_for_exit "$PID" 5
  [ "$STATUS" -eq 0 ] || fail "SIG$signal: exit status $STATUS"
done
expect_no_message_box
[ ! -e "$XDG_CONFIG_HOME" ] || fail "reading the settings created $(find "$XDG_CONFIG_HOME")"
echo "ok"
