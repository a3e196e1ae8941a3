# Helpers of the Windows whole-program tests: the program under Wine, its
# windows on the X server, pictures of the screen and the registry.
set -euo pipefail
E2E_DIR=$WIN_DIR/$(basename "$0" .sh)
rm -rf "$E2E_DIR"
mkdir -p "$E2E_DIR"
MESSAGES=$E2E_DIR/messages.log
KEY='HKCU\Software\Quenwick Software\Calidor 1'
PIDS=()

fail() {
  echo "FAIL: $*" >&2
  [ -s "$MESSAGES" ] && { echo "message boxes:" >&2; cat "$MESSAGES" >&2; }
  exit 1
}

cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT

# run_program <args...>: starts Calidor.scr; PID is the process that lives as long as it.
run_program() {
  CALIDOR_MESSAGE_LOG=$(winepath -w "$MESSAGES" 2>/dev/null) wine "$CALIDOR" "$@" >>"$E2E_DIR/program.out" 2>&1 &
  PID=$!
  PIDS+=("$PID")
}

# wait_for_exit <pid> <seconds>: STATUS is its exit status; fails when it runs on.
wait_for_exit() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      set +e; wait "$pid"; STATUS=$?; set -e
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end within $seconds s"
}

# wait_for_window <name> <seconds>: WINDOW is the X window of that title.
wait_for_window() {
  for _ in $(seq $(($2 * 10))); do
    WINDOW=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$WINDOW" ] && return 0
    sleep 0.1
  done
  fail "no window \"$1\" within $2 s"
}

# geometry <window>: X Y W H of the window on the screen.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  W=$WIDTH H=$HEIGHT
}

# fire_share <png>: per mille of pixels that glow like the fire (red well above blue).
fire_share() {
  convert "$1" -fx 'r > 0.35 && r > b + 0.2 ? 1 : 0' -format '%[fx:int(1000*mean)]' info:
}

grab() {  # <file> [x y w h]
  if [ $# -gt 1 ]; then import -window root -crop "$4x$5+$2+$3" +repage "$1"
  else import -window root "$1"; fi
}

setting() {  # <value name>: the stored string, or "" when there is none
  wine reg query "$KEY" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'
}

no_message_boxes() {
  [ ! -s "$MESSAGES" ] || fail "a message box was shown"
}
