# The desktop portal and PipeWire on a private session bus, inside a
# headless sway session (tests/e2e/wayland/session.sh). Source this file
# after that one, start the session, then:
#
#   start_portal_stack   a private session bus (its address in $bus),
#       PipeWire, WirePlumber and the portal's wlr backend (preloaded with
#       the shim of xdpw_shm_shim.c, $TW_PORTAL_SHIM), all as the session's
#       user; the portal and its gtk backend start by D-Bus activation. The
#       wlr backend shares the one output without asking for a chooser.
#   spawn LOG COMMAND... starts a command in the background as the
#       session's user, in the session and on its bus, its output in LOG;
#       $spawned is its process ($home and $tmp are the user's home and
#       temporary folder)
#   stage FILE           copies a file where the session's user may run it;
#       prints the copy's path

spawn() {
  local log=$1
  shift
  # setpriv and env exec the command: $! is the command itself.
  setpriv --reuid="$TW_SESSION_USER" --regid="$(id -g "$TW_SESSION_USER")" --clear-groups \
    env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" TMPDIR="$tmp" \
    WAYLAND_DISPLAY="$WAYLAND_DISPLAY" DISPLAY="$DISPLAY" XDG_CURRENT_DESKTOP=sway \
    XDG_SESSION_TYPE=wayland DBUS_SESSION_BUS_ADDRESS="${bus:-}" SWAYSOCK="${SWAYSOCK:-}" \
    "$@" >"$log" 2>&1 &
  spawned=$!
}

# shellcheck source=../lib/stage.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/stage.sh"

start_portal_stack() {
  home=$TW_SESSION_DIR/home
  tmp=$TW_SESSION_DIR/tmp
  mkdir -p "$tmp" "$home/.config/xdg-desktop-portal-wlr"
  printf '[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\n' \
    >"$home/.config/xdg-desktop-portal-wlr/config"
  chown -R "$TW_SESSION_USER" "$home" "$tmp"
  local shim
  shim=$(stage "$TW_PORTAL_SHIM")
  bus=
  spawn "$TW_SESSION_DIR/dbus.log" dbus-daemon --session --nofork --nopidfile --print-address=3 \
    3>"$TW_SESSION_DIR/bus"
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
  local i
  for i in $(seq 1 50); do [ -s "$TW_SESSION_DIR/bus" ] && break; sleep 0.1; done
  bus=$(head -1 "$TW_SESSION_DIR/bus")
  [ -n "$bus" ] || die "no session bus"
  spawn "$TW_SESSION_DIR/pipewire.log" pipewire
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
  for i in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
  [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] || die "PipeWire did not start"
  spawn "$TW_SESSION_DIR/wireplumber.log" wireplumber
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
  # Started by hand rather than by D-Bus activation, to preload the shim.
  spawn "$TW_SESSION_DIR/xdpw.log" env LD_PRELOAD="$shim" /usr/libexec/xdg-desktop-portal-wlr -l DEBUG
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
}
