#!/usr/bin/env bash
# Help, Index of the Linux build on a private Xvfb, on a made-up desktop of
# its own: its own home and XDG folders and an xdg-open on PATH that writes
# down what it was given (the real xdg-mime answers which viewer there is).
# With no viewer for .chm files the HTML topics beside the program open in
# the browser; with one registered, the .chm; never nothing. Builds nothing:
# pass the program, from the build folder or installed.
#   tests/e2e/help.sh build/tintwell
#   tests/e2e/help.sh /usr/bin/tintwell
set -euo pipefail
exe=$(realpath "${1:?usage: tests/e2e/help.sh path/to/tintwell}")
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=lib/xsession.sh
. "$here/tests/e2e/lib/xsession.sh"

for tool in Xvfb xdotool xdg-mime; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# The program finds its help beside its executable, links resolved: the
# last "." of the file's name and what follows become ".chm" (a folder's dot
# is not the name's, nor the leading dot of a hidden name).
name=${exe##*/}
case "${name#.}" in
  *.*) chm="${exe%.*}.chm" ;;
  *) chm="$exe.chm" ;;
esac
html="${chm%.chm}-help/index.html"
[ -f "$html" ] || die "no HTML topics at $html"

desk=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$desk"' EXIT
mkdir -p "$desk/home" "$desk/config" "$desk/data/applications" "$desk/none" "$desk/bin"
export HOME="$desk/home" XDG_CONFIG_HOME="$desk/config" XDG_DATA_HOME="$desk/data"
export XDG_CONFIG_DIRS="$desk/none" XDG_DATA_DIRS="$desk/none"
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID TINTWELL_HELP_VIEWER
opened="$desk/opened"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s"\n' "$opened" >"$desk/bin/xdg-open"
chmod +x "$desk/bin/xdg-open"
export PATH="$desk/bin:$PATH"

start_xvfb 1024x768
trap 'stop_xvfb; rm -rf "$desk"' EXIT
"$exe" &
TW_APP_PID=$!
wait_for_window Tintwell

pass=0
# help_opens EXPECTED: Help, Index by keyboard, then what xdg-open was given.
help_opens() {
  rm -f "$opened"
  read -r hx hy < <(client 95 100)
  xdotool mousemove --sync "$hx" "$hy"
  xdotool key alt+h
  sleep 0.3
  xdotool key Return
  local i got=""
  for i in $(seq 1 50); do
    [ -s "$opened" ] && { got=$(cat "$opened"); break; }
    sleep 0.1
  done
  [ "$got" = "$1" ] || die "Help, Index opened '$got', expected '$1'"
  pass=$((pass + 1))
  echo "ok   Help, Index opens $1"
}

# No viewer for compiled help on this desktop: the HTML topics.
[ -z "$(xdg-mime query default application/vnd.ms-htmlhelp)" ] || die "the made-up desktop has a viewer"
help_opens "$html"

# A viewer installed for it: the .chm itself, where there is one.
if [ -f "$chm" ]; then
  printf '[Desktop Entry]\nType=Application\nName=CHM viewer\nExec=tw-chm-viewer %%f\nMimeType=application/vnd.ms-htmlhelp;\n' \
    >"$desk/data/applications/tw-chm-viewer.desktop"
  help_opens "$chm"
fi

kill -0 "$TW_APP_PID" || die "the program ended"
xdotool key ctrl+x
wait "$TW_APP_PID" || die "exit code $?"
TW_APP_PID=
echo "PASS: $pass checks"
