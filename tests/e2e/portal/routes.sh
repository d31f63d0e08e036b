#!/usr/bin/env bash
# The portal routes end to end on a headless sway session: the desktop
# portal (xdg-desktop-portal with its wlr and gtk backends) and PipeWire on
# a private session bus, the program forced onto each route by
# TINTWELL_SCREEN. Each route must pick the real colours of a native
# Wayland window, an X11 window and the bare desktop (pipette, copy button,
# xclip); the screen cast must keep its restore token for the user alone;
# no screenshot file may be left behind.
#   tests/e2e/portal/routes.sh build/tintwell
# Needs TW_WAYLAND_TOOLS (the harness's clients) and TW_PORTAL_SHIM (see
# xdpw_shm_shim.c). Exit 77: the portal stack is not installed.
set -euo pipefail
exe=$(realpath "${1:?usage: tests/e2e/portal/routes.sh path/to/tintwell}")
here=$(cd "$(dirname "$0")/../../.." && pwd)
out=${TINTWELL_E2E_DIR:-$(mktemp -d)}
mkdir -p "$out"

for tool in sway Xwayland grim xdotool xclip dbus-daemon pipewire wireplumber \
  /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr \
  /usr/libexec/xdg-desktop-portal-gtk; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -r "${TW_PORTAL_SHIM:-}" ] || { echo "SKIP: no TW_PORTAL_SHIM"; exit 77; }

# shellcheck source=../lib/checks.sh
. "$here/tests/e2e/lib/checks.sh"
die() {
  [ -n "${TW_SESSION_DIR:-}" ] && cp "$TW_SESSION_DIR"/*.log "$out/" 2>/dev/null || true
  echo "FAIL: $*" >&2
  exit 1
}
# shellcheck source=../wayland/session.sh
. "$here/tests/e2e/wayland/session.sh"
# shellcheck source=portal_session.sh
. "$here/tests/e2e/portal/portal_session.sh"
# The panel's client area: the window at (300,300), its 3-pixel frame, its
# 19-pixel caption and menu bar.
TW_CLIENT_X=303 TW_CLIENT_Y=341
client() { echo "$((TW_CLIENT_X + $1)) $((TW_CLIENT_Y + $2))"; }

start_sway_session 1024x768
start_portal_stack
app=$(stage "$exe")

# Three colours: a native window, an X11 window, the desktop.
show_native_window native FF0000 40 40 200 200
show_x_window xwindow 00FF00 560 40 200 200
targets="140,140,#FF0000 660,140,#00FF00 600,650,#$TW_DESKTOP_COLOR"

token=$home/.config/tintwell/screencast-restore-token
# The screen cast twice: the second start restores the first one's share.
for run in screencast screencast-restored screenshot; do
  route=${run%-restored}
  spawn "$out/$run.log" env TINTWELL_SCREEN=$route "$app"
  TW_APP_PID=$spawned
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name '^Tintwell$' >/dev/null 2>&1 && break
    kill -0 "$TW_APP_PID" 2>/dev/null || die "$run: the program ended: $(cat "$out/$run.log")"
    sleep 0.1
  done
  place Tintwell 300 300
  sleep 0.5
  for t in $targets; do
    IFS=, read -r x y want <<<"$t"
    read -r px py < <(client 179 15)
    xdotool mousemove --sync "$px" "$py" mousedown 1
    xdotool mousemove --sync $(((px + x) / 2)) $(((py + y) / 2))
    xdotool mousemove --sync "$x" "$y" mouseup 1
    sleep 0.3
    read -r cx cy < <(client 78 74)
    xdotool mousemove --sync "$cx" "$cy" click 1
    sleep 0.3
    check "$run: the pick at $x,$y" "$want" "$(timeout 5 xclip -selection clipboard -o)"
  done
  grep -q "gives no screen\|does not work" "$out/$run.log" && die "$run: $(cat "$out/$run.log")"
  # Ctrl+X: the program ends its portal session and stream on the way out.
  xdotool key ctrl+x
  for _ in $(seq 1 50); do kill -0 "$TW_APP_PID" 2>/dev/null || break; sleep 0.1; done
  code=0
  kill -0 "$TW_APP_PID" 2>/dev/null && { kill "$TW_APP_PID"; code=timeout; }
  wait "$TW_APP_PID" 2>/dev/null || { [ "$code" = timeout ] || code=$?; }
  check "$run: the program ends at Ctrl+X" 0 "$code"
  TW_APP_PID=
  if [ "$run" = screencast ]; then
    [ -f "$token" ] || die "no restore token after the screen cast"
    check "restore token: the user's alone" "600 $TW_SESSION_USER" "$(stat -c '%a %U' "$token")"
  fi
  if [ "$run" = screencast-restored ]; then
    # The portal's own record: the second start restored the first share.
    grep -q "restoring session from data" "$TW_SESSION_DIR/xdpw.log" ||
      die "the second screen cast did not restore the first one's share"
    pass=$((pass + 1)); echo "ok   screencast-restored: the portal restored the share"
  fi
done

# The screenshot portal of wlroots writes each shot to one file in the
# temporary folder; every one must be gone.
left=$(find "$tmp" /tmp -maxdepth 1 -name 'out.png' -user "$TW_SESSION_USER" 2>/dev/null)
check "no screenshot file left" "" "$left"
echo "PASS: $pass checks"
