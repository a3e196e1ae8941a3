# "Default Screensaver" in the settings form makes Calidor.scr the desktop's
# screen saver as the display settings do (SCRNSAVE.EXE and ScreenSaveActive
# under HKEY_CURRENT_USER\Control Panel\Desktop) and ends the program. (Wine
# has no display-settings page for the opening of those settings to show.)
source "$WIN_LIB"

DESKTOP='HKCU\Control Panel\Desktop'
desktop_value() {  # <value name>: the stored string, or ""
  wine reg query "$DESKTOP" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}
wine reg delete "$DESKTOP" /v SCRNSAVE.EXE /f >/dev/null 2>&1 || true
run_program /c
wait_for_window '^Calidor' 60
geometry "$WINDOW"
border=$(((W - 950) / 2))
CX=$((X + border)) CY=$((Y + H - 504 - border))
# Clicked again until the form takes it (a loaded machine may be slow to answer).
for _ in $(seq 30); do
  xdotool mousemove --sync $((CX + 488)) $((CY + 484)) click 1
  for _ in $(seq 20); do kill -0 "$PID" 2>/dev/null || break 2; sleep 0.1; done
done
wait_for_exit "$PID" 30
[ "$STATUS" -eq 0 ] || fail "Default Screensaver: exit status $STATUS"
saver=$(desktop_value SCRNSAVE.EXE)
echo "SCRNSAVE.EXE=$saver"
expected=$(winepath -w "$CALIDOR" | tr -d '\r')
# Windows file names are the same in any case.
[ "${saver,,}" = "${expected,,}" ] || fail "SCRNSAVE.EXE is not $expected"
[ "$(desktop_value ScreenSaveActive)" = 1 ] || fail "the screen saver is not active"
no_message_boxes
echo "ok"
