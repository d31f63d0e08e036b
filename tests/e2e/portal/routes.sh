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

die() {
  [ -n "${TW_SESSION_DIR:-}" ] && cp "$TW_SESSION_DIR"/*.log "$out/" 2>/dev/null || true
  echo "FAIL: $*" >&2
  exit 1
}
# shellcheck source=../wayland/session.sh
. "$here/tests/e2e/wayland/session.sh"
# The panel's client area: the window at (300,300), its 3-pixel frame, its
# 19-pixel caption and menu bar.
TW_CLIENT_X=303 TW_CLIENT_Y=341
client() { echo "$((TW_CLIENT_X + $1)) $((TW_CLIENT_Y + $2))"; }

pass=0
check() { # NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    pass=$((pass + 1)); echo "ok   $1"
  else
    die "$1: expected '$2', got '$3'"
  fi
}

# as_user COMMAND...: runs a command as the session's user, in the session.
as_user() {
  setpriv --reuid="$TW_SESSION_USER" --regid="$(id -g "$TW_SESSION_USER")" --clear-groups \
    env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" TMPDIR="$tmp" \
    WAYLAND_DISPLAY="$WAYLAND_DISPLAY" DISPLAY="$DISPLAY" XDG_CURRENT_DESKTOP=sway \
    XDG_SESSION_TYPE=wayland DBUS_SESSION_BUS_ADDRESS="${bus:-}" "$@"
}

start_sway_session 1024x768
home=$TW_SESSION_DIR/home
tmp=$TW_SESSION_DIR/tmp
mkdir -p "$tmp" "$home/.config/xdg-desktop-portal-wlr"
# No output chooser: the screen cast shares the one output.
printf '[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\n' \
  >"$home/.config/xdg-desktop-portal-wlr/config"
cp "$exe" "$TW_PORTAL_SHIM" "$TW_SESSION_DIR/"
app=$TW_SESSION_DIR/$(basename "$exe")
shim=$TW_SESSION_DIR/$(basename "$TW_PORTAL_SHIM")
chown -R "$TW_SESSION_USER" "$home" "$tmp"
chmod 755 "$app" "$shim"

# The private session bus; the portals start on it by D-Bus activation,
# all but the wlr backend, which starts with the shim.
bus=
as_user dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$TW_SESSION_DIR/bus" \
  >"$TW_SESSION_DIR/dbus.log" 2>&1 &
TW_SESSION_PIDS="$TW_SESSION_PIDS $!"
for _ in $(seq 1 50); do [ -s "$TW_SESSION_DIR/bus" ] && break; sleep 0.1; done
bus=$(head -1 "$TW_SESSION_DIR/bus")
[ -n "$bus" ] || die "no session bus"
as_user pipewire >"$TW_SESSION_DIR/pipewire.log" 2>&1 &
TW_SESSION_PIDS="$TW_SESSION_PIDS $!"
for _ in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/pipewire-0" ] || die "PipeWire did not start"
as_user wireplumber >"$TW_SESSION_DIR/wireplumber.log" 2>&1 &
TW_SESSION_PIDS="$TW_SESSION_PIDS $!"
as_user env LD_PRELOAD="$shim" /usr/libexec/xdg-desktop-portal-wlr -l DEBUG \
  >"$TW_SESSION_DIR/xdpw.log" 2>&1 &
TW_SESSION_PIDS="$TW_SESSION_PIDS $!"

# Three colours: a native window, an X11 window, the desktop.
show_native_window native FF0000 40 40 200 200
show_x_window xwindow 00FF00 560 40 200 200
targets="140,140,#FF0000 660,140,#00FF00 600,650,#$TW_DESKTOP_COLOR"

token=$home/.config/tintwell/screencast-restore-token
for route in screencast screenshot; do
  as_user env TINTWELL_SCREEN=$route "$app" >"$out/$route.log" 2>&1 &
  TW_APP_PID=$!
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name '^Tintwell$' >/dev/null 2>&1 && break
    kill -0 "$TW_APP_PID" 2>/dev/null || die "$route: the program ended: $(cat "$out/$route.log")"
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
    check "$route: the pick at $x,$y" "$want" "$(timeout 5 xclip -selection clipboard -o)"
  done
  grep -q "gives no screen\|does not work" "$out/$route.log" && die "$route: $(cat "$out/$route.log")"
  kill "$TW_APP_PID"
  wait "$TW_APP_PID" 2>/dev/null || true
  TW_APP_PID=
  if [ "$route" = screencast ]; then
    [ -f "$token" ] || die "no restore token after the screen cast"
    check "restore token: the user's alone" "600 $TW_SESSION_USER" "$(stat -c '%a %U' "$token")"
  fi
done

# The screenshot portal of wlroots writes each shot to one file in the
# temporary folder; every one must be gone.
left=$(find "$tmp" /tmp -maxdepth 1 -name 'out.png' -user "$TW_SESSION_USER" 2>/dev/null)
check "no screenshot file left" "" "$left"
echo "PASS: $pass checks"
