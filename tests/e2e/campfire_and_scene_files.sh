# "--scene campfire" burns the campfire over the whole screen, with sparks
# rising into the night sky over it (where the fireplace shows none). A scene
# file of one's own runs from its folder; one that cannot be shown (no such
# file, or a folder that lacks a file it names) is told in a message, and the
# built-in fireplace burns instead.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"
data=$(cd "$(dirname "$E2E_LIB")/../../data" && pwd)

# most_sparks <name>: the most fire-coloured pixels seen in the sky over the
# fire in ten pictures a fifth of a second apart (sparks are a few pixels each).
most_sparks() {
  local most=0 n
  for i in $(seq 10); do
    grab "$E2E_DIR/$1-sky$i.png" 440 150 400 230
    n=$(fire_pixels "$E2E_DIR/$1-sky$i.png")
    [ "$n" -gt "$most" ] && most=$n
    sleep 0.2
  done
  echo "$most"
}

# run_scene <name> <options...>: a full-screen run until it burns; sets SPARKS.
run_scene() {
  local name=$1; shift
  start_program /s "$@"
  wait_for_screen_window "$PID"
  wait_for_fire "$E2E_DIR/$name.png" 0 0 "$WIDTH" "$HEIGHT" 5000
  SPARKS=$(most_sparks "$name")
  echo "$name: fire pixels $FIRE, spark pixels in the sky $SPARKS"
  kill -TERM "$PID"
  wait_for_exit "$PID" 10
  [ "$STATUS" -eq 0 ] || fail "$name: exit status $STATUS"
}

run_scene fireplace
[ "$SPARKS" -eq 0 ] || fail "the fireplace has fire where the campfire's sky is"
run_scene campfire --scene campfire
[ "$SPARKS" -ge 5 ] || fail "no sparks over the campfire"
run_scene own-campfire --scene-file "$data/campfire.gsc"
[ "$SPARKS" -ge 5 ] || fail "the scene file from disk shows no campfire"
expect_no_message_box

mkdir "$E2E_DIR/mine"
cp "$data/campfire.gsc" "$E2E_DIR/mine/"
for file in "$E2E_DIR/nowhere/mine.gsc" "$E2E_DIR/mine/campfire.gsc"; do
  : > "$CALIDOR_MESSAGE_LOG"
  run_scene fallback --scene-file "$file"
  [ "$SPARKS" -eq 0 ] || fail "$file: not the fireplace"
  grep -q "^text: The scene file \"$file\" cannot be shown: " "$CALIDOR_MESSAGE_LOG" &&
    grep -qx "The built-in fireplace is shown instead." "$CALIDOR_MESSAGE_LOG" || fail "$file: no message"
done
echo "ok"
