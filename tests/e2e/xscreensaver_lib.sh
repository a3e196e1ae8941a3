# Helpers for the tests against a real XScreenSaver daemon (sourced after
# lib.sh and saver_lib.sh):
#   $E2E_AS_UNPRIVILEGED  runs a command as an ordinary user (XScreenSaver
#                         launches no hacks for root)
# The daemon, the program it starts and everything they write belong to that
# user: its home, configuration and runtime folders and a copy of the X
# server's cookie live in $XSS_USER_DIR.
XSS_USER=$("$E2E_AS_UNPRIVILEGED" --user)
chmod 711 "$E2E_DIR"
XSS_USER_DIR="$E2E_DIR/xss-user"
mkdir -p "$XSS_USER_DIR/home" "$XSS_USER_DIR/config" "$XSS_USER_DIR/bin"
mkdir -m 700 "$XSS_USER_DIR/run"
export HOME="$XSS_USER_DIR/home" XDG_CONFIG_HOME="$XSS_USER_DIR/config" XDG_RUNTIME_DIR="$XSS_USER_DIR/run"
export CALIDOR_MESSAGE_LOG="$XSS_USER_DIR/messages.log"
SETTINGS="$XDG_CONFIG_HOME/calidor-registry/Software/Quenwick Software/Calidor 1.ini"
if [ -n "${XAUTHORITY:-}" ]; then
  cp "$XAUTHORITY" "$XSS_USER_DIR/Xauthority"
  export XAUTHORITY="$XSS_USER_DIR/Xauthority"
fi
# A sanitizer build's suppressions are read by the user's processes too.
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]]; then
  cp "${BASH_REMATCH[1]}" "$XSS_USER_DIR/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS/"${BASH_REMATCH[1]}"/"$XSS_USER_DIR/lsan.supp"}
fi
XSS_DAEMON_LOG="$XSS_USER_DIR/daemon.log"
XSS_DAEMON_PID=

# as_user <command> [args...] (in the background, call "$E2E_AS_UNPRIVILEGED"
# itself: $! is then the command's own pid).
as_user() { "$E2E_AS_UNPRIVILEGED" "$@"; }

# give_to_user: everything in $XSS_USER_DIR belongs to the user.
give_to_user() { chown -R "$XSS_USER:" "$XSS_USER_DIR"; }

xss_cleanup() {
  if [ -n "$XSS_DAEMON_PID" ]; then as_user xscreensaver-command -exit >/dev/null 2>&1 || true; fi
  e2e_cleanup
}
trap xss_cleanup EXIT

# write_xscreensaver_settings <programs lines...>: ~/.xscreensaver with one
# selected hack at a time, no fading, no locking and no splash screen, whose
# "programs:" list holds the given entries. Hacks run at the test's own
# priority (XScreenSaver lowers it by 10), so that a busy machine slows the
# test no more than the others.
write_xscreensaver_settings() {
  {
    printf 'timeout:\t8:00:00\nmode:\t\tone\nselected:\t0\nlock:\t\tFalse\nnice:\t\t0\n'
    printf 'fade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\ndpmsEnabled:\tFalse\n'
    printf 'programs:\t\t\t\t\\\n'
    for entry in "$@"; do printf '  %s \\n\\\n' "$entry"; done
    printf '\n'
  } > "$HOME/.xscreensaver"
}

# start_daemon: XScreenSaver runs as the user and answers commands.
start_daemon() {
  give_to_user
  "$E2E_AS_UNPRIVILEGED" xscreensaver -no-splash -verbose > "$XSS_DAEMON_LOG" 2>&1 &
  XSS_DAEMON_PID=$!
  E2E_PIDS+=("$XSS_DAEMON_PID")
  for _ in $(seq 100); do
    as_user xscreensaver-command -time >/dev/null 2>&1 && return 0
    kill -0 "$XSS_DAEMON_PID" 2>/dev/null || { cat "$XSS_DAEMON_LOG" >&2; fail "XScreenSaver ended at its start"; }
    sleep 0.1
  done
  fail "XScreenSaver did not answer within 10 s"
}

# hack_process <program>: the pid of the running copy of that program file ("" when none).
hack_process() {
  local pid
  for pid in $(pgrep -x "$(basename "$1")" || true); do
    running "$pid" && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$1" ] && { echo "$pid"; return 0; }
  done
  return 0
}

# wait_for_hack <program>: waits until XScreenSaver runs a new copy of it
# (not the one of $HACK_PID); sets $HACK_PID.
wait_for_hack() {
  local previous=${HACK_PID:-}
  for _ in $(seq 100); do
    HACK_PID=$(hack_process "$1")
    [ -n "$HACK_PID" ] && [ "$HACK_PID" != "$previous" ] && return 0
    sleep 0.1
  done
  cat "$XSS_DAEMON_LOG" >&2
  fail "XScreenSaver did not start $1 within 10 s"
}

# expect_drawing_in_daemon_window <pid>: the process was given XScreenSaver's
# window, and a window of that process (named by _NET_WM_PID) shows inside it.
expect_drawing_in_daemon_window() {
  local pid=$1 xsw child found=
  xsw=$(tr '\0' '\n' < "/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  [ -n "$xsw" ] || fail "the hack has no \$XSCREENSAVER_WINDOW"
  grep -q "in pid $pid on window $xsw" "$XSS_DAEMON_LOG" || grep -q "on window $xsw" "$XSS_DAEMON_LOG" ||
    fail "window $xsw is not the one XScreenSaver made"
  for _ in $(seq 50); do
    for child in $(xwininfo -children -id "$xsw" 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
      xprop -id "$child" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" && found=$child
    done
    [ -n "$found" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || fail "no window of pid $pid inside XScreenSaver's window $xsw"
  echo "pid $pid draws in window $found inside XScreenSaver's window $xsw"
}

# wait_for_fire_on_screen: the whole screen shows the fire (within 15 s).
wait_for_fire_on_screen() {
  local fire=0
  for _ in $(seq 30); do
    sleep 0.5
    import -window root "$E2E_DIR/screen.png"
    fire=$(fire_pixels "$E2E_DIR/screen.png")
    [ "$fire" -gt 5000 ] && break
  done
  echo "fire pixels over the screen: $fire"
  [ "$fire" -gt 5000 ] || fail "no fire on the screen ($fire pixels)"
}

# running <pid>: a thread of the process has not ended yet (the process of
# a hack that ended stays a zombie until init takes it).
running() {
  local task state
  for task in /proc/"$1"/task/*/stat; do
    state=$(sed -n 's/^[0-9]* (.*) \([A-Za-z]\) .*/\1/p' "$task" 2>/dev/null || true)
    case "$state" in "" | Z | X | x) ;; *) return 0 ;; esac
  done
  return 1
}

# deactivate_and_expect_end <pid>: after "xscreensaver-command -deactivate"
# every thread of the hack has ended within 5 s: about 0.1 s on an idle
# machine, up to 0.7 s with eight times more work than processors; a bound
# that still catches a hack stuck on XScreenSaver's vanished window. A
# sanitizer build first checks its whole heap for leaks, which takes some
# seconds on a loaded machine.
deactivate_and_expect_end() {
  local pid=$1 start ended limit=5000
  if readelf -d "/proc/$pid/exe" 2>/dev/null | grep -q 'NEEDED.*libasan'; then limit=15000; fi
  start=$(date +%s%N)
  as_user xscreensaver-command -deactivate >/dev/null
  while running "$pid"; do
    [ $(( ($(date +%s%N) - start) / 1000000 )) -lt $limit ] || fail "pid $pid still runs $limit ms after deactivation"
    sleep 0.02
  done
  ended=$(( ($(date +%s%N) - start) / 1000000 ))
  echo "the hack ended ${ended} ms after deactivation"
}

# expect_clean_hack_output: nothing that a hack wrote to its error output
# (XScreenSaver passes it into its own log) reports a fault.
expect_clean_hack_output() {
  if grep -E "Sanitizer|runtime error|Calidor: " "$XSS_DAEMON_LOG" >&2; then fail "the hack reported a fault"; fi
}

# expect_screen_back <x> <y> <width> <height>: the blue host window shows there again.
expect_screen_back() {
  local blue=0
  for _ in $(seq 30); do
    grab "$E2E_DIR/back.png" "$@"
    blue=$(pixels_of_color "$E2E_DIR/back.png" "#2040C0")
    [ "$blue" -eq $(($3 * $4)) ] && return 0
    sleep 0.1
  done
  fail "the desktop is not back after deactivation ($blue of $(($3 * $4)) pixels)"
}
