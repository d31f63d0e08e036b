#!/usr/bin/env bash
# The program as a GNOME user meets it, on a headless GNOME 43 session with
# the GNOME desktop portal: input through Mutter's RemoteDesktop, the truth
# through the shell's own screenshots (gnome_driver.py).
#   first start   the panel shows before the "Screen Share" chooser is
#                 answered, below it, the chooser's controls uncovered;
#                 Cancel is told once and not overridden by screenshots
#   second start  a pick while the chooser waits shows no colour, and the
#                 true one once Share is pressed; picks of a native window,
#                 an X11 window and the desktop are exact; once the user
#                 stops picking, the share closes
#   third start   the restore token: no chooser; a pick after the idle
#                 spell reopens the share silently
#   screenshots   one shot for each move of the sample point, none for the
#                 copy buttons, the menus or quitting
#   tests/e2e/gnome/gnome_user.sh build/tintwell build/tests/e2e/wayland
# Exit 77: the GNOME session's packages are not installed.
set -euo pipefail
exe=$(realpath "${1:?usage: gnome_user.sh path/to/tintwell tools-folder}")
tools=$(realpath "${2:?the folder of tw_x_color_window and tw_wl_color_window}")
here=$(cd "$(dirname "$0")/../../.." && pwd)
out=${TINTWELL_E2E_DIR:-$(mktemp -d)}
mkdir -p "$out"
for tool in tw_x_color_window tw_wl_color_window; do
  [ -x "$tools/$tool" ] || { echo "SKIP: no $tools/$tool"; exit 77; }
done
for tool in xdotool xclip xprop pw-dump dbus-monitor; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# shellcheck source=../lib/checks.sh
. "$here/tests/e2e/lib/checks.sh"
# shellcheck source=session.sh
. "$here/tests/e2e/gnome/session.sh"
die() {
  [ -n "${TW_SESSION_DIR:-}" ] && drive shot "$tmp/failure.png" >/dev/null 2>&1 &&
    cp "$tmp/failure.png" "$out/"
  echo "FAIL: $* (screen: $out/failure.png)" >&2
  exit 1
}

TW_SESSION_USER=${TW_SESSION_USER:-nobody}
start_gnome_session
app=$(stage "$exe")
token=$home/.config/tintwell/screencast-restore-token
desktop=$TW_DESKTOP_COLOR
# The panel's caption blue, which must not show over the desktop's dialog.
caption=000080

# Every Screenshot and ScreenCast Start call on the session bus.
spawn "$TW_SESSION_DIR/calls.log" dbus-monitor \
  "type='method_call',interface='org.freedesktop.portal.Screenshot',member='Screenshot'" \
  "type='method_call',interface='org.freedesktop.portal.ScreenCast',member='Start'"
TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
calls() { grep -c "member=$1\$\|member=$1 " "$TW_SESSION_DIR/calls.log" || true; }

# Windows of known colours: a native Wayland one (placed by the shell) and
# an X11 one.
spawn "$out/native.log" "$(stage "$tools/tw_wl_color_window")" native FF0000 160 160
TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
spawn "$out/xwindow.log" "$(stage "$tools/tw_x_color_window")" xwindow 00FF00 40 500 160 160
TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
locate() { # RRGGBB: lx, ly, a point well inside the window of that colour
  local i p
  for i in $(seq 1 100); do
    p=$(drive find "$1")
    [ "$p" != none ] && { read -r lx ly <<<"$p"; return 0; }
    sleep 0.1
  done
  die "no window of colour #$1 on the screen"
}
locate FF0000
nx=$lx ny=$ly
locate 00FF00
xx=$lx xy=$ly

# start_app LOG [VAR=VALUE...]: the program, until its panel shows.
start_app() {
  local log=$1 i
  shift
  spawn "$log" env "$@" "$app"
  TW_APP_PID=$spawned
  panel=
  for i in $(seq 1 100); do
    panel=$(xdotool search --onlyvisible --name '^Tintwell$' 2>/dev/null | head -1) && [ -n "$panel" ] && break
    kill -0 "$TW_APP_PID" 2>/dev/null || die "the program ended: $(cat "$log")"
    sleep 0.02
  done
  [ -n "$panel" ] || die "no panel"
  locate_panel
}
locate_panel() {
  eval "$(xdotool getwindowgeometry --shell "$panel")"
  # The 3-pixel frame, the 19-pixel caption and menu bar.
  cx=$((X + 3)) cy=$((Y + 41))
}
# client X Y: a point of the panel's client area on the screen.
client() { echo "$((cx + $1)) $((cy + $2))"; }
# pick X Y: the pipette dragged from its button to a screen point.
pick() {
  read -r px py < <(client 179 15)
  drive move "$px" "$py" >/dev/null || die "no input"
  drive down >/dev/null || die "no input"
  drive move $(((px + $1) / 2)) $(((py + $2) / 2)) >/dev/null || die "no input"
  drive move "$1" "$2" >/dev/null || die "no input"
  sleep 0.1
  drive up >/dev/null || die "no input"
}
# shown [xtest]: the hex field, as its copy button puts it on the clipboard
# (clicked through XTEST with xtest: the shell passes no click to a window
# whose dialog is open, but XWayland takes XTEST's).
shown() {
  read -r bx by < <(client 78 74)
  printf 'not copied' | timeout 5 xclip -selection clipboard -i
  if [ "${1:-}" = xtest ]; then
    xdotool mousemove --sync "$bx" "$by" click 1
  else
    drive click "$bx" "$by" >/dev/null
  fi
  sleep 0.3
  timeout 5 xclip -selection clipboard -o 2>/dev/null || true
}
# xtest_pick X Y: pick, through XTEST.
xtest_pick() {
  read -r px py < <(client 179 15)
  xdotool mousemove --sync "$px" "$py" mousedown 1
  xdotool mousemove --sync $(((px + $1) / 2)) $(((py + $2) / 2))
  xdotool mousemove --sync "$1" "$2" mouseup 1
}
quit_app() {
  # The panel takes the keyboard, as the desktop gives it when asked.
  xdotool windowactivate --sync "$panel" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers ctrl+x
  local i
  for i in $(seq 1 50); do kill -0 "$TW_APP_PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$TW_APP_PID" 2>/dev/null; then
    kill "$TW_APP_PID"
    die "the program did not end at Ctrl+X"
  fi
  wait "$TW_APP_PID" 2>/dev/null || true
  TW_APP_PID=
}
# dialog: the body of the desktop's dialog ("LEFT TOP RIGHT BOTTOM"), by its
# background; its header bar, with Cancel and Share, is above it.
dialog() { drive box FAFAFA; }
wait_dialog() { # dl dt dr db: its box, once it takes clicks
  local i d
  for i in $(seq 1 100); do
    d=$(dialog)
    [ "$d" != none ] && { read -r dl dt dr db <<<"$d"; sleep 1; return 0; }
    sleep 0.1
  done
  die "no dialog of the desktop's"
}
# Our PipeWire stream, as the PipeWire daemon lists its clients.
streams() {
  in_session pw-dump 2>/dev/null | grep -c "\"application.process.id\": \"\?$TW_APP_PID\"\?" || true
}

# --- First start: the chooser, answered with Cancel ---
start_app "$out/first.log"
wait_dialog
check "first start: the panel shows while the chooser asks" 1 \
  "$(xdotool search --onlyvisible --name '^Tintwell$' | wc -l)"
drive shot "$tmp/first-start.png" >/dev/null && cp "$tmp/first-start.png" "$out/"
/usr/bin/python3 - "$out/first-start.png" "$dl" "$dt" "$dr" "$db" "$caption" <<'PY' ||
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t, r, b = map(int, sys.argv[2:6])
want = tuple(int(sys.argv[6][i:i + 2], 16) for i in (0, 2, 4))
covered = [(x, y) for y in range(t, b) for x in range(l, r) if img.getpixel((x, y)) == want]
sys.exit(1 if covered else 0)
PY
  die "first start: the panel covers the chooser"
pass=$((pass + 1)); echo "ok   first start: the chooser's controls are not covered"
drive click $((dl + 47)) $((dt - 25)) >/dev/null  # Cancel
for _ in $(seq 1 30); do
  [ "$(xdotool search --onlyvisible --name '^Tintwell$' | wc -l)" = 2 ] && break
  sleep 0.1
done
check "Cancel: the user is told" 2 "$(xdotool search --onlyvisible --name '^Tintwell$' | wc -l)"
grep -q "not shared" "$out/first.log" || die "Cancel: no word of the refusal: $(cat "$out/first.log")"
drive shot "$tmp/cancelled.png" >/dev/null && cp "$tmp/cancelled.png" "$out/"
xdotool key Return
sleep 0.5
check "Cancel: no screenshot instead" 0 "$(calls Screenshot)"
pick 980 700
wait_dialog
pass=$((pass + 1)); echo "ok   the next pick asks again"
drive click $((dl + 47)) $((dt - 25)) >/dev/null  # Cancel
sleep 1
check "a second Cancel is not told again" 1 "$(xdotool search --onlyvisible --name '^Tintwell$' | wc -l)"
check "the cancelled pick shows no colour" "" "$(shown)"
check "Cancel: still no screenshot" 0 "$(calls Screenshot)"
quit_app
[ -f "$token" ] && die "a restore token after Cancel"

# --- Second start: a pick while the chooser waits, then Share ---
# The chooser sits over the panel and keeps the shell's input from it:
# the dialog not attached to the panel (moving the panel under an attached
# one crashed the shell), the panel moved aside and the pick made through
# XTEST.
in_session gsettings set org.gnome.mutter attach-modal-dialogs false
start_app "$out/second.log"
wait_dialog
xdotool windowmove "$panel" 700 450
sleep 0.5
locate_panel
xtest_pick 980 700
sleep 0.3
check "a pick while the chooser waits shows no colour" "" "$(shown xtest)"
wait_dialog
drive click $(((dl + dr) / 2)) $((dt + 126)) >/dev/null  # the monitor's row
sleep 0.3
drive click $((dr - 45)) $((dt - 25)) >/dev/null  # Share
sleep 1
check "the waiting pick completes after Share" "#$desktop" "$(shown)"
in_session gsettings set org.gnome.mutter attach-modal-dialogs true
for t in "$nx,$ny,#FF0000" "$xx,$xy,#00FF00" "980,700,#$desktop"; do
  IFS=, read -r x y want <<<"$t"
  pick "$x" "$y"
  sleep 0.3
  check "the pick at $x,$y" "$want" "$(shown)"
done
check "the share is open while the user picks" 1 "$(streams)"
sleep 7
check "no stream of ours after the idle spell" 0 "$(streams)"
quit_app
[ -f "$token" ] || die "no restore token after Share"

# --- Third start: restored without a dialog ---
starts=$(calls Start)
start_app "$out/third.log"
sleep 1
drive shot "$tmp/later-start.png" >/dev/null && cp "$tmp/later-start.png" "$out/"
check "later start: no dialog" none "$(dialog)"
pick "$nx" "$ny"
sleep 0.3
check "later start: the pick" "#FF0000" "$(shown)"
sleep 7
check "later start: no stream after the idle spell" 0 "$(streams)"
pick 980 700
sleep 0.5
check "a pick after the idle spell reopens the share silently" "#$desktop" "$(shown)"
check "later start: no dialog after the idle spell" none "$(dialog)"
check "each opening of the share is one Start" $((starts + 2)) "$(calls Start)"
quit_app

# --- The screenshot route: one shot for each move of the sample point ---
# GNOME asks once whether programs may take screenshots; answered yes.
in_session gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
  --object-path /org/freedesktop/impl/portal/PermissionStore \
  --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
  screenshot true screenshot '' "['yes']" >/dev/null
start_app "$out/shots.log" TINTWELL_SCREEN=screenshot
sleep 1
first=$(calls Screenshot)
check "screenshots: one for the first look" 1 "$first"
pick "$xx" "$xy"
sleep 0.5
check "screenshots: the pick" "#00FF00" "$(shown)"
check "screenshots: one shot for the pick, none for the copy button" $((first + 1)) "$(calls Screenshot)"
for _ in 1 2 3; do
  xdotool key Right
  sleep 0.4
done
check "screenshots: one shot for each arrow key" $((first + 4)) "$(calls Screenshot)"
shown >/dev/null
read -r mx my < <(client 0 -12)  # the menu bar's File
drive click $((mx + 10)) "$my" >/dev/null
sleep 0.3
xdotool key Escape Escape
sleep 0.3
quit_app
check "screenshots: none for the copy buttons, the menu or quitting" $((first + 4)) "$(calls Screenshot)"
left=$(find "$home" "$tmp" -name 'Screenshot*.png' 2>/dev/null)
check "screenshots: no file left behind" "" "$left"
echo "PASS: $pass checks"
