# Helpers for the whole-program tests (sourced by each test script).
#   $CALIDOR           the program
#   $E2E_CLOSE_WINDOW  sends a window manager's close request to a window
# Every test gets its own X server (keyboard focus and windows of tests that
# run at the same time never mix), its own configuration, runtime and
# temporary folders, a message-box log instead of boxes ($CALIDOR_MESSAGE_LOG)
# and no system bus, and every program it started is killed when it ends.
set -euo pipefail
if [ -z "${E2E_PRIVATE_X:-}" ]; then
  export E2E_PRIVATE_X=1
  # -noreset: without it the server resets whenever its last client leaves,
  # and a program that connects during the reset is refused.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi
set -m  # started programs get the default handling of SIGINT

E2E_DIR=$(mktemp -d)
export XDG_CONFIG_HOME="$E2E_DIR/config"
export XDG_RUNTIME_DIR="$E2E_DIR/run"
export CALIDOR_MESSAGE_LOG="$E2E_DIR/messages.log"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$E2E_DIR/no-system-bus"
mkdir -m 700 "$XDG_RUNTIME_DIR"
E2E_PIDS=()

e2e_cleanup() {
  for pid in "${E2E_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$CALIDOR_MESSAGE_LOG" ]; then echo "message boxes:" >&2; cat "$CALIDOR_MESSAGE_LOG" >&2; fi
  exit 1
}

# start_program [args...]: starts the program in the background; sets $PID.
start_program() {
  "$CALIDOR" "$@" &
  PID=$!
  E2E_PIDS+=("$PID")
}

# wait_for_window <pid>: waits until the process shows a window; sets $WINDOW.
wait_for_window() {
  local pid=$1
  for _ in $(seq 300); do
    WINDOW=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$WINDOW" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "process $pid ended before showing a window"
    sleep 0.1
  done
  fail "process $pid showed no window within 30 s"
}

# wait_for_exit <pid> [seconds]: waits for the process to end; sets $STATUS.
wait_for_exit() {
  local pid=$1 limit=${2:-10}
  for _ in $(seq $((limit * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      STATUS=0
      wait "$pid" || STATUS=$?
      return 0
    fi
    sleep 0.05
  done
  fail "process $pid still runs after ${limit} s"
}

# expect_no_message_box: the program showed no message box.
expect_no_message_box() {
  [ ! -s "$CALIDOR_MESSAGE_LOG" ] || fail "unexpected message box"
}
