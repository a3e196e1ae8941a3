# Helpers for the whole-program tests of the screen saver and its settings
# form (sourced after lib.sh):
#   $E2E_HOST_WINDOW   makes a window for a preview to draw into
# Every test also gets a private home folder (XScreenSaver's settings live there).
export HOME="$E2E_DIR/home"
mkdir -p "$HOME"
SETTINGS="$XDG_CONFIG_HOME/calidor-registry/Software/Quenwick Software/Calidor 1.ini"

# store_setting <name> <value>: writes one value of the program's settings.
store_setting() {
  mkdir -p "$(dirname "$SETTINGS")"
  echo "$1=$2" >> "$SETTINGS"
}

# setting <name>: the stored value ("" when none).
setting() {
  [ -f "$SETTINGS" ] || return 0
  sed -n "s/^$1=//p" "$SETTINGS" | head -n 1
}

# geometry <window>: sets X, Y, WIDTH and HEIGHT of the window on the screen.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
}

# grab <file> <x> <y> <width> <height>: what the screen shows there.
grab() {
  import -window root -crop "${4}x${5}+${2}+${3}" +repage "$1"
}

# fire_pixels <image>: how many pixels look like fire (strong red, little
# blue: r > 0.5 and r > b + 0.3), counted with channel operations (a full
# screen through -fx takes seconds).
fire_pixels() {
  convert "$1" -separate -delete 1 \( -clone 0 -threshold 50% \) \
    \( -clone 0 -clone 1 -compose minus_src -composite -threshold 30% \) -delete 0,1 \
    -compose multiply -composite -format "%[fx:round(mean*w*h)]" info:
}

# wait_for_fire <file> <x> <y> <width> <height> <least> [seconds]: grabs that
# part of the screen into the file until at least that many of its pixels look
# like fire (a loaded machine, or the sanitizer build, may take seconds to load
# the scene and draw); sets $FIRE.
wait_for_fire() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 least=$6 limit=${7:-30} deadline
  deadline=$((SECONDS + limit))
  while :; do
    grab "$file" "$x" "$y" "$w" "$h"
    FIRE=$(fire_pixels "$file")
    [ "$FIRE" -ge "$least" ] && return 0
    [ "$SECONDS" -lt "$deadline" ] || fail "no fire in ${w}x${h}+$x+$y within $limit s ($FIRE pixels)"
    sleep 0.2
  done
}

# pixels_of_color <image> <#rrggbb>: how many pixels have exactly that colour.
pixels_of_color() {
  convert "$1" -fill white +opaque "$2" -fill black -opaque "$2" -negate \
    -format "%[fx:round(mean*w*h)]" info:
}

# differing_pixels <image> <image>: how many pixels differ.
differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# press <window> <keys...>: gives the window the keyboard and presses the keys.
press() {
  local window=$1; shift
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.5  # SDL takes a new keyboard focus only after 200 ms
  xdotool key "$@"
}

# press_chord <window> <modifier> <key>: the key pressed while the modifier is
# held, and let go first, as a hand does ("xdotool key ctrl+Print" would let
# Control go first).
press_chord() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.5
  xdotool keydown "$2" key "$3" keyup "$2"
}

# click <x> <y>: a left click at that place of the screen.
click() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.1
  xdotool click 1
}

# wait_for_screen_window <pid>: waits until the process shows a window that
# covers the whole screen; sets $WINDOW.
wait_for_screen_window() {
  local pid=$1 screen
  screen=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
  for _ in $(seq 300); do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      geometry "$w"
      if [ "${WIDTH}x${HEIGHT}" = "$screen" ]; then WINDOW=$w; return 0; fi
    done
    kill -0 "$pid" 2>/dev/null || fail "process $pid ended before covering the screen"
    sleep 0.1
  done
  fail "process $pid did not cover the screen within 30 s"
}

# wait_for_file <file> [seconds]
wait_for_file() {
  for _ in $(seq $((${2:-10} * 10))); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$1 was not written"
}

# start_host_window <x> <y> <width> <height>: sets $HOST (the window id) and $HOST_PID.
start_host_window() {
  local idfile="$E2E_DIR/host-window"
  rm -f "$idfile"
  "$E2E_HOST_WINDOW" "$@" > "$idfile" &
  HOST_PID=$!
  E2E_PIDS+=("$HOST_PID")
  for _ in $(seq 50); do
    HOST=$(head -n 1 "$idfile" 2>/dev/null || true)
    [ -n "$HOST" ] && return 0
    sleep 0.1
  done
  fail "the host window did not show"
}
