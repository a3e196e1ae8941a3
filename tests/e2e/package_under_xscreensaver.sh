# The Debian package, installed into a throw-away root, with a real
# XScreenSaver daemon run by an ordinary user: "Default Screensaver" in the
# installed program's settings window adds an entry that runs the installed
# hack with -root and asks for XScreenSaver's settings; activated, XScreenSaver
# starts that hack on its window and the screen shows the fire; deactivated,
# the hack ends at once and the desktop is back.
source "$E2E_LIB"
source "$E2E_SAVER_LIB"
source "$E2E_XSS_LIB"

ROOT="$XSS_USER_DIR/root"
dpkg-deb -x "$(ls "$E2E_PACKAGE_DIR"/calidor_*.deb)" "$ROOT"
HACK="$ROOT/usr/libexec/xscreensaver/calidor"
write_xscreensaver_settings  # an empty list of screen savers
# XScreenSaver's settings program opens after "Default Screensaver"; a
# stand-in notes that it was asked for.
cat > "$XSS_USER_DIR/bin/xscreensaver-settings" <<END
#!/bin/sh
touch "$XSS_USER_DIR/settings-opened"
END
chmod +x "$XSS_USER_DIR/bin/xscreensaver-settings"
give_to_user

PATH="$XSS_USER_DIR/bin:$PATH" "$E2E_AS_UNPRIVILEGED" "$ROOT/usr/bin/calidor" &
PID=$!
E2E_PIDS+=("$PID")
wait_for_window "$PID"
sleep 1.5
geometry "$WINDOW"
click $((X + 488)) $((Y + 484))  # "Default Screensaver"
wait_for_exit "$PID" 10
[ "$STATUS" -eq 0 ] || fail "Default Screensaver: exit status $STATUS"
[ -e "$XSS_USER_DIR/settings-opened" ] || fail "XScreenSaver's settings were not opened"
entry=$(grep -F "$HACK" "$HOME/.xscreensaver" || true)
echo "entry added: $entry"
grep -Eq "^ *GL:[[:space:]]*\"Calidor\"[[:space:]]+$HACK -root" <<< "$entry" || fail "no entry for the installed hack with -root"

start_host_window 200 150 300 200
start_daemon
as_user xscreensaver-command -activate >/dev/null
wait_for_hack "$HACK"
expect_drawing_in_daemon_window "$HACK_PID"
wait_for_fire_on_screen
deactivate_and_expect_end "$HACK_PID"
expect_screen_back 200 150 300 200
expect_clean_hack_output
expect_no_message_box
echo "ok"
