# "/p <window>": the preview draws inside a window of another program (a small
# Win32 program standing in for Display Properties) and ends when it goes.
source "$WIN_LIB"

wine "$WIN_HOST_WINDOW" 25 >"$E2E_DIR/host.out" 2>/dev/null &
HOST=$!
PIDS+=("$HOST")
for _ in $(seq 200); do [ -s "$E2E_DIR/host.out" ] && break; sleep 0.1; done
hwnd=$(tr -d '\r' <"$E2E_DIR/host.out" | head -1)
[ -n "$hwnd" ] || fail "the host window gave no number"
wait_for_window 'Preview host' 20
run_program /p "$hwnd"
sleep 10
geometry "$WINDOW"
grab "$E2E_DIR/host.png" "$X" "$Y" "$W" "$H"
share=$(fire_share "$E2E_DIR/host.png")
echo "fire: $share per mille of the host window"
[ "$share" -ge 30 ] || fail "the preview does not draw the fire in the host window ($share per mille)"
kill -0 "$PID" 2>/dev/null || fail "the preview ended before its host"
wait_for_exit "$HOST" 30
wait_for_exit "$PID" 20
no_message_boxes
echo "ok"
