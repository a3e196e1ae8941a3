# "/p <window>": the preview draws inside a window of another program (a small
# Win32 program standing in for Display Properties) and ends when it goes.
source "$WIN_LIB"

wine "$WIN_HOST_WINDOW" "$(winepath -w "$E2E_DIR/close")" >"$E2E_DIR/host.out" 2>/dev/null &
HOST=$!
PIDS+=("$HOST")
for _ in $(seq 600); do [ -s "$E2E_DIR/host.out" ] && break; sleep 0.1; done
hwnd=$(tr -d '\r' <"$E2E_DIR/host.out" | head -1)
[ -n "$hwnd" ] || fail "the host window gave no number"
wait_for_window 'Preview host' 60
host_window=$WINDOW
geometry "$host_window"
run_program /p "$hwnd"

# Wine 8 draws OpenGL in a child window into an X window of its own, the size
# of the child, which it does not copy onto the host's window under Xvfb: the
# picture is read from there (an X window below the top level of the host's
# size).
share=0
for _ in $(seq 90); do
  kill -0 "$PID" 2>/dev/null || fail "the preview ended before its host"
  for w in $(xwininfo -root -tree | awk -v size="${W}x${H}+" '/^        0x/ && index($0, size) { print $1 }'); do
    import -window "$w" "$E2E_DIR/preview.png" 2>/dev/null || continue
    share=$(fire_share "$E2E_DIR/preview.png")
    [ "$share" -ge 30 ] && break 2
  done
  sleep 1
done
echo "fire: $share per mille of the preview"
[ "$share" -ge 30 ] || fail "the preview does not draw the fire ($share per mille)"
kill -0 "$PID" 2>/dev/null || fail "the preview ended before its host"

touch "$E2E_DIR/close"
wait_for_exit "$HOST" 60
tr -d '\r' <"$E2E_DIR/host.out"
client=$(tr -d '\r' <"$E2E_DIR/host.out" | awk '$1 == "client" { print $2 }')
grep -q "^child CalidorGLWindow $client" <(tr -d '\r' <"$E2E_DIR/host.out") ||
  fail "the preview was no child window filling the host ($client)"
wait_for_exit "$PID" 60
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
no_message_boxes
echo "ok"
