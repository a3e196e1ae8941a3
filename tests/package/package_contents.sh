#!/usr/bin/env bash
# package_contents.sh <folder with the package>
# The Debian package holds exactly the installed files, all under /usr
# (nothing in anyone's home), the command on the PATH is a link to the hack,
# every library the program links is a dependency (as dpkg-shlibdeps found
# them) beside OpenGL and the font that the program loads by name, and apt
# can install it on this system.
set -euo pipefail
deb=$(readlink -f "$(ls "$1"/calidor_*.deb)")  # apt takes a file by its path
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expected="./usr/bin/calidor
./usr/libexec/xscreensaver/calidor
./usr/share/applications/calidor.desktop
./usr/share/applications/screensavers/calidor.desktop
./usr/share/icons/hicolor/scalable/apps/calidor.svg
./usr/share/man/man6/calidor.6.gz
./usr/share/xscreensaver/config/calidor.xml"
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[ "$files" = "$expected" ] || fail "the package holds:
$files"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '^\./usr/\|^\./$' && fail "files outside /usr"

dpkg-deb -x "$deb" "$tmp/root"
[ "$(readlink "$tmp/root/usr/bin/calidor")" = ../libexec/xscreensaver/calidor ] || fail "calidor is no link to the hack"
"$tmp/root/usr/bin/calidor" --help | grep -q -- --flame-width || fail "the installed program does not run"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# has <package>: Depends names it.
has() { tr ',' '\n' <<< "$depends" | awk '{ print $1 }' | grep -Fqx "$1"; }
# owner <library file>: the installed package that holds it (with /lib merged into /usr/lib).
owner() {
  local file
  for file in "$1" "$(readlink -f "$1")" "/usr$1" "/usr$(readlink -f "$1")"; do
    dpkg -S "$file" 2>/dev/null | sed -n "1s/:.*//p" | grep . && return 0
  done
  return 1
}
for package in libgl1 fonts-liberation2; do has "$package" || fail "Depends lacks $package"; done
hack=$tmp/root/usr/libexec/xscreensaver/calidor
for library in $(readelf -d "$hack" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  path=$(ldconfig -p | awk -v l="$library" '$1 == l && !found { print $NF; found = 1 }')
  package=$(owner "$path") || fail "no package holds $library"
  has "$package" || fail "Depends lacks $package, which holds $library"
done

# A simulated installation: every dependency exists in this system's Debian.
apt-get install -s -q "$deb" > "$tmp/apt.txt" 2>&1 || { cat "$tmp/apt.txt" >&2; fail "apt cannot install the package"; }
grep -q '^Inst calidor ' "$tmp/apt.txt" || { cat "$tmp/apt.txt" >&2; fail "apt would not install calidor"; }
echo ok
