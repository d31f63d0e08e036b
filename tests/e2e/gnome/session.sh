# A headless GNOME session (gnome-shell --headless --wayland with one
# virtual monitor, XWayland, PipeWire, the GNOME desktop portal), started
# from nothing as an unprivileged user on private buses and stopped whole.
# Source this file, then:
#
#   start_gnome_session     the session; exports DISPLAY (XWayland's),
#       XAUTHORITY, XDG_RUNTIME_DIR, WAYLAND_DISPLAY; $home and $tmp are the
#       user's home and temporary folder, $bus the session bus
#   drive COMMAND...        one command of gnome_driver.py (input through
#                           Mutter's RemoteDesktop, truth through the shell's
#                           Screenshot); prints its answer; on an error, says
#                           so on stderr and fails (in $(...) too)
#   spawn LOG COMMAND...    a command in the background as the session's
#                           user, in the session; $spawned is its process
#   stage FILE              a copy the session's user may run; prints its path
#   stop_gnome_session      (also run at exit)

TW_DESKTOP_COLOR=${TW_DESKTOP_COLOR:-3366CC}
TW_SESSION_USER=${TW_SESSION_USER:-nobody}

type die >/dev/null 2>&1 || die() { echo "FAIL: $*" >&2; exit 1; }

_as_user() {
  setpriv --reuid="$TW_SESSION_USER" --regid="$(id -g "$TW_SESSION_USER")" --clear-groups "$@"
}

# _session_command: TW_COMMAND, the words that run a command as the
# session's user in the session's environment (setpriv and env exec it).
_session_command() {
  TW_COMMAND=(setpriv --reuid="$TW_SESSION_USER" --regid="$(id -g "$TW_SESSION_USER")" --clear-groups
    env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" TMPDIR="$tmp"
    DBUS_SESSION_BUS_ADDRESS="${bus:-}" DBUS_SYSTEM_BUS_ADDRESS="${TW_SYSTEM_BUS:-}"
    XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}"
    DISPLAY="${DISPLAY:-}" XAUTHORITY="${XAUTHORITY:-}" GSETTINGS_BACKEND=dconf NO_AT_BRIDGE=1)
}

# in_session COMMAND...: runs a command as the session's user, in the session.
in_session() {
  _session_command
  "${TW_COMMAND[@]}" "$@"
}

spawn() {
  local log=$1
  shift
  _session_command
  # Not through a function: $! is then the command itself, which a stop ends.
  "${TW_COMMAND[@]}" "$@" >"$log" 2>&1 &
  spawned=$!
}

# shellcheck source=../lib/stage.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/stage.sh"

_wait_for() { # SECONDS TEST...
  local n=$(($1 * 10))
  shift
  local i
  for i in $(seq 1 "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}

start_gnome_session() {
  local cmd
  for cmd in gnome-shell Xwayland dbus-daemon pipewire wireplumber gsettings \
    /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome; do
    command -v "$cmd" >/dev/null || { echo "SKIP: $cmd is not installed"; exit 77; }
  done
  /usr/bin/python3 -c "import gi, PIL" 2>/dev/null || { echo "SKIP: python3-gi or Pillow missing"; exit 77; }
  TW_SESSION_DIR=$(mktemp -d)
  chmod 755 "$TW_SESSION_DIR"
  home=$TW_SESSION_DIR/home
  tmp=$TW_SESSION_DIR/tmp
  XDG_RUNTIME_DIR=$TW_SESSION_DIR/run
  export XDG_RUNTIME_DIR
  mkdir -p "$home/Pictures" "$tmp" "$XDG_RUNTIME_DIR"
  cp "$(dirname "${BASH_SOURCE[0]}")/gnome_driver.py" "$TW_SESSION_DIR/"
  # A system bus of its own: the shell asks it for logind, accounts and
  # the like, and goes on without them.
  cat >"$TW_SESSION_DIR/system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$XDG_RUNTIME_DIR/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  chown -R "$TW_SESSION_USER" "$home" "$tmp" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  trap stop_gnome_session EXIT
  TW_SESSION_PIDS=""
  bus=
  spawn "$TW_SESSION_DIR/system-bus.log" dbus-daemon --config-file="$TW_SESSION_DIR/system.conf" \
    --nofork --nopidfile
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
  TW_SYSTEM_BUS=unix:path=$XDG_RUNTIME_DIR/system_bus
  spawn "$TW_SESSION_DIR/dbus.log" dbus-daemon --session --nofork --nopidfile --print-address=3 \
    3>"$TW_SESSION_DIR/bus"
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
  _wait_for 5 test -s "$TW_SESSION_DIR/bus" || die "no session bus"
  bus=$(head -1 "$TW_SESSION_DIR/bus")
  in_session gsettings set org.gnome.desktop.background primary-color "#$TW_DESKTOP_COLOR"
  in_session gsettings set org.gnome.desktop.background picture-options none
  in_session gsettings set org.gnome.desktop.background color-shading-type solid
  in_session gsettings set org.gnome.desktop.interface enable-animations false
  spawn "$TW_SESSION_DIR/pipewire.log" pipewire
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
  _wait_for 5 test -S "$XDG_RUNTIME_DIR/pipewire-0" || die "PipeWire did not start"
  spawn "$TW_SESSION_DIR/wireplumber.log" wireplumber
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
  spawn "$TW_SESSION_DIR/shell.log" gnome-shell --headless --wayland --virtual-monitor 1024x768
  TW_SHELL_PID=$spawned
  _wait_for 30 grep -q "Using public X11 display" "$TW_SESSION_DIR/shell.log" ||
    die "gnome-shell started no XWayland: $(tail -5 "$TW_SESSION_DIR/shell.log")"
  DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$TW_SESSION_DIR/shell.log" | head -1)
  WAYLAND_DISPLAY=$(cd "$XDG_RUNTIME_DIR" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -1)
  export DISPLAY WAYLAND_DISPLAY
  _wait_for 10 _xauth_found || die "no XWayland authority"
  in_session dbus-update-activation-environment DISPLAY WAYLAND_DISPLAY XAUTHORITY \
    XDG_CURRENT_DESKTOP XDG_SESSION_TYPE >/dev/null 2>&1 || true
  # The shell's own D-Bus services come up after XWayland.
  _wait_for 30 in_session gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop \
    --object-path /org/gnome/Mutter/RemoteDesktop >/dev/null 2>&1 || die "no RemoteDesktop service"
  spawn "$TW_SESSION_DIR/xdpg.log" /usr/libexec/xdg-desktop-portal-gnome -v
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
  spawn "$TW_SESSION_DIR/xdp.log" /usr/libexec/xdg-desktop-portal -v
  TW_SESSION_PIDS="$TW_SESSION_PIDS $spawned"
  mkfifo "$TW_SESSION_DIR/driver.in"
  chown "$TW_SESSION_USER" "$TW_SESSION_DIR/driver.in"
  _session_command
  "${TW_COMMAND[@]}" /usr/bin/python3 -u "$TW_SESSION_DIR/gnome_driver.py" <"$TW_SESSION_DIR/driver.in" \
    >"$TW_SESSION_DIR/driver.out" 2>"$TW_SESSION_DIR/driver.err" &
  TW_DRIVER_PID=$!
  exec {TW_DRIVER_FD}>"$TW_SESSION_DIR/driver.in"
  _wait_for 20 grep -q ready "$TW_SESSION_DIR/driver.out" ||
    die "the input driver did not start: $(cat "$TW_SESSION_DIR/driver.err")"
  # The shell starts in the overview: Escape leaves it.
  drive key 0xff1b >/dev/null || die "no input to the session"
  sleep 1
}

_xauth_found() {
  XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -1)
  export XAUTHORITY
  [ -n "$XAUTHORITY" ] && xdpyinfo >/dev/null 2>&1
}

drive() {
  # The answers so far, counted in the file: drive may run in $(...).
  local n i answer=
  n=$(($(wc -l <"$TW_SESSION_DIR/driver.out") + 1))
  echo "$*" >&"$TW_DRIVER_FD"
  for i in $(seq 1 200); do
    answer=$(sed -n "${n}p" "$TW_SESSION_DIR/driver.out")
    [ -n "$answer" ] && break
    sleep 0.05
  done
  case "$answer" in
    "" | error:*)
      echo "drive $*: ${answer:-no answer} $(cat "$TW_SESSION_DIR/driver.err")" >&2
      return 1
      ;;
  esac
  echo "$answer"
}

stop_gnome_session() {
  trap - EXIT
  [ -n "${TW_DRIVER_FD:-}" ] && exec {TW_DRIVER_FD}>&-
  local p i left
  for p in ${TW_APP_PID:-} ${TW_DRIVER_PID:-} ${TW_SESSION_PIDS:-} ${TW_SHELL_PID:-}; do
    kill "$p" 2>/dev/null || true
  done
  # The shell may take its time over a stop without a session to end:
  # a few seconds, then it is killed.
  for i in $(seq 1 30); do
    left=
    for p in ${TW_APP_PID:-} ${TW_DRIVER_PID:-} ${TW_SESSION_PIDS:-} ${TW_SHELL_PID:-}; do
      kill -0 "$p" 2>/dev/null && left="$left $p"
    done
    [ -z "$left" ] && break
    sleep 0.1
  done
  for p in $left; do kill -9 "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # What the buses and the shell started (XWayland, activated services)
  # carries this session's system bus address.
  if [ -n "${TW_SYSTEM_BUS:-}" ]; then
    for p in $(pgrep -u "$TW_SESSION_USER" 2>/dev/null); do
      { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null |
        grep -qxF "DBUS_SYSTEM_BUS_ADDRESS=$TW_SYSTEM_BUS" && kill "$p" 2>/dev/null
    done
  fi
  # The shell made XWayland's sockets (the public display and the one
  # after it) and leaves them behind when stopped.
  local n
  if [ -n "${DISPLAY:-}" ]; then
    for n in "${DISPLAY#:}" "$((${DISPLAY#:} + 1))"; do
      [ "$(stat -c %U "/tmp/.X$n-lock" 2>/dev/null)" = "$TW_SESSION_USER" ] &&
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    done
  fi
  [ -n "${TW_SESSION_DIR:-}" ] && [ -n "${out:-}" ] && cp "$TW_SESSION_DIR"/*.log "$out/" 2>/dev/null
  [ -n "${TW_SESSION_DIR:-}" ] && rm -rf "$TW_SESSION_DIR"
  TW_SESSION_DIR=
}
