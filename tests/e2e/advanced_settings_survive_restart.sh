# The advanced dialog as a user works it: "Advanced..." opens it over the
# form; the clock mode chosen with the keyboard ("12-Hour") and the snap
# sound's volume set with the mouse are kept by "OK" in the dialog and "OK"
# in the form, and the next start's dialog shows them as they were left.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"

# Places in the dialog (client pixels).
MODE_X=320 MODE_Y=194 MODE_W=80 MODE_H=18          # the clock mode list's text
VOLUME_LABEL_X=300 VOLUME_LABEL_Y=286 VOLUME_LABEL_W=108 VOLUME_LABEL_H=16
VOLUME_BAR_X=262 VOLUME_BAR_Y=338                  # a quarter along the volume bar
OK_X=296 OK_Y=382

# open_dialog: clicks "Advanced..." until the dialog shows (the form takes
# clicks once its controls are drawn); sets FORM (geometry sets WINDOW),
# DIALOG, DX and DY.
open_dialog() {
  FORM=$WINDOW
  geometry "$FORM"
  FX=$X FY=$Y
  for _ in $(seq 30); do
    click $((FX + 652 + 192 + 42)) $((FY + 292 + 130 + 12))
    for _ in $(seq 20); do
      DIALOG=$(xdotool search --all --onlyvisible --pid "$PID" --name '^Advanced Settings$' 2>/dev/null | head -n 1 || true)
      if [ -n "$DIALOG" ]; then
        geometry "$DIALOG"
        DX=$X DY=$Y
        [ "$WIDTH" -eq 437 ] && [ "$HEIGHT" -eq 409 ] || fail "the dialog is ${WIDTH}x${HEIGHT}"
        return 0
      fi
      sleep 0.1
    done
  done
  fail "\"Advanced...\" opened no dialog"
}

# wait_for_dialog_gone: polls until the dialog's window is gone (the form
# works again then). A window that goes while xdotool looks at it makes
# xdotool fail with an X error: that counts as not gone yet.
wait_for_dialog_gone() {
  local out
  for _ in $(seq 100); do
    out=$(xdotool search --all --onlyvisible --pid "$PID" --name '^Advanced Settings$' 2>&1 || true)
    [ -z "$out" ] && return 0
    sleep 0.1
  done
  fail "the dialog did not close"
}

# form_button <x>: clicks a button of the form's bottom row until the program
# ends (the form takes clicks once it has drawn itself again); sets STATUS.
form_button() {
  for _ in $(seq 10); do
    click $((FX + $1)) $((FY + 484))
    for _ in $(seq 50); do
      if ! kill -0 "$PID" 2>/dev/null; then
        wait_for_exit "$PID"
        return 0
      fi
      sleep 0.1
    done
  done
  fail "the form's button at $1 did not end the program"
}

# grab_dialog <prefix>: the clock mode and the volume's value, the mouse
# resting on a plain part of the dialog.
grab_dialog() {
  # (--sync would wait for ever when the mouse is there already)
  xdotool mousemove $((DX + 120)) $((DY + 400))
  for _ in $(seq 50); do
    [ "$(xdotool getmouselocation --shell | head -n 2 | tr '\n' ' ')" = "X=$((DX + 120)) Y=$((DY + 400)) " ] && break
    sleep 0.05
  done
  grab "$1-mode.png" $((DX + MODE_X)) $((DY + MODE_Y)) $MODE_W $MODE_H
  grab "$1-volume.png" $((DX + VOLUME_LABEL_X)) $((DY + VOLUME_LABEL_Y)) $VOLUME_LABEL_W $VOLUME_LABEL_H
}

# wait_drawn: polls until the dialog shows its controls on the skin's background.
wait_drawn() {
  for _ in $(seq 100); do
    grab "$E2E_DIR/dialog.png" "$DX" "$DY" 437 409
    [ "$(pixels_of_color "$E2E_DIR/dialog.png" "#1C1410")" -gt 50000 ] && return 0
    sleep 0.2
  done
  fail "the dialog was not drawn"
}

# wait_until <prefix> <part> <differs: 1 or 0>: polls the dialog until
# that part differs from (1) or equals (0) the earlier grab.
wait_until() {
  local n
  for _ in $(seq 100); do
    grab_dialog "$E2E_DIR/now"
    n=$(differing_pixels "$1-$2.png" "$E2E_DIR/now-$2.png")
    if [ "$3" = 1 ] && [ "$n" -gt 20 ]; then return 0; fi
    if [ "$3" = 0 ] && [ "$n" -eq 0 ]; then return 0; fi
    sleep 0.2
  done
  return 1
}

start_program
wait_for_window "$PID"
open_dialog
wait_drawn
grab_dialog "$E2E_DIR/opened"

# The keyboard: Tab from "Desktop Resolution" to the clock mode, End picks "12-Hour".
press "$DIALOG" Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab End
wait_until "$E2E_DIR/opened" mode 1 || fail "the keys did not change the clock mode"
click $((DX + VOLUME_BAR_X)) $((DY + VOLUME_BAR_Y))
wait_until "$E2E_DIR/opened" volume 1 || fail "the click did not move the volume bar"
grab_dialog "$E2E_DIR/chosen"
[ -z "$(setting 'Clock Mode')" ] || fail "a value was stored before OK"

click $((DX + OK_X)) $((DY + OK_Y))
wait_for_dialog_gone
[ -z "$(setting 'Clock Mode')" ] || fail "the dialog stored a value itself"

form_button 808  # OK
[ "$STATUS" -eq 0 ] || fail "OK: exit status $STATUS"
[ "$(setting 'Clock Mode')" = 2 ] || fail "stored Clock Mode='$(setting 'Clock Mode')', not 2"
volume=$(setting 'Snap SoundVolume')
echo "stored volume: $volume"
[ -n "$volume" ] && [ "$volume" -ge 10 ] && [ "$volume" -le 40 ] || fail "stored Snap SoundVolume='$volume'"

start_program
wait_for_window "$PID"
open_dialog
wait_drawn
wait_until "$E2E_DIR/chosen" mode 0 || fail "the next start shows another clock mode"
wait_until "$E2E_DIR/chosen" volume 0 || fail "the next start shows another volume"
press "$DIALOG" Escape
wait_for_dialog_gone
form_button 894  # Cancel
[ "$STATUS" -eq 0 ] || fail "Cancel: exit status $STATUS"
[ "$(setting 'Clock Mode')" = 2 ] && [ "$(setting 'Snap SoundVolume')" = "$volume" ] || fail "Cancel changed the store"
expect_no_message_box
echo "ok"
