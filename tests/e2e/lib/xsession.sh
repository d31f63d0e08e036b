# Shell helpers for driving Tintwell on a real X server: a private Xvfb, a
# test picture on the root window, pointer and key input through XTEST
# (xdotool without --window), the clipboard through xclip.
# Source this file; every helper fails loudly.
#
# Sourcing it also gives the test a session of its own, so that nothing the
# machine has installed or the caller's desktop exports can change a result:
# a fresh HOME and XDG folders (no user configuration for the window manager,
# the clipboard manager or xdg-open to find), no cursor theme (the X server's
# own cursors), no display, bus, session manager or input method of the
# caller's, none of the program's own settings, one locale. The servers,
# window managers and programs that a test starts inherit it. A test that
# wants one of these set sets it after sourcing this file.

tw_private_session() {
  TW_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-session.XXXXXX")
  local d=$TW_SESSION_DIR
  mkdir -p "$d/home" "$d/config" "$d/data" "$d/cache" "$d/state" "$d/runtime" "$d/icons"
  chmod 700 "$d/runtime"
  export HOME="$d/home"
  export XDG_CONFIG_HOME="$d/config" XDG_DATA_HOME="$d/data" XDG_CACHE_HOME="$d/cache"
  export XDG_STATE_HOME="$d/state" XDG_RUNTIME_DIR="$d/runtime"
  # The system's folders at their standard places, whatever the caller adds.
  export XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share
  # Cursor themes are looked up on this path only, and it holds none: the
  # "default" theme (the x-cursor-theme alternative) is never found.
  export XCURSOR_PATH="$d/icons" XCURSOR_SIZE=16
  # A bus address where no bus listens: clients fail at once rather than
  # reach the caller's session bus or start one of their own.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$d/runtime/bus" NO_AT_BRIDGE=1
  export LC_ALL=C.UTF-8
  unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XAUTHORITY SESSION_MANAGER \
    XDG_SESSION_TYPE XDG_SESSION_DESKTOP XDG_CURRENT_DESKTOP DESKTOP_SESSION \
    XCURSOR_THEME XENVIRONMENT XAPPLRESDIR XFILESEARCHPATH XUSERFILESEARCHPATH \
    XMODIFIERS GTK_IM_MODULE QT_IM_MODULE GTK_MODULES GTK_THEME GTK_RC_FILES GTK2_RC_FILES \
    GDK_BACKEND QT_QPA_PLATFORM LANG LANGUAGE \
    TINTWELL_DISPLAY TINTWELL_SCREEN TINTWELL_SHOWWINDOW TINTWELL_HELP_VIEWER TINTWELL_FONT_DIR
}

# tw_end_session: what the session started is stopped, its folder removed.
tw_end_session() {
  stop_xvfb
  [ -n "${TW_SESSION_DIR:-}" ] && rm -rf "$TW_SESSION_DIR"
  return 0
}

tw_private_session
trap tw_end_session EXIT

# The panel's geometry on the screen: the window opens at (300,300) with a
# 3-pixel frame, a 19-pixel caption and a 19-pixel menu bar.
TW_CLIENT_X=303
TW_CLIENT_Y=341

die() { echo "FAIL: $*" >&2; exit 1; }

# start_xvfb WIDTHxHEIGHT: starts a private server and exports DISPLAY.
start_xvfb() {
  local size=${1:-1024x768}
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # -noreset: the root picture must outlive the short-lived clients that set
  # and read it, or the server resets to black between them.
  Xvfb -screen 0 "${size}x24" -nolisten tcp -noreset -displayfd 3 3>"$fifo" >/dev/null 2>&1 &
  TW_XVFB_PID=$!
  local num
  read -r -t 20 num <"$fifo" || die "Xvfb did not start"
  rm -f "$fifo"
  export DISPLAY=":$num"
}

stop_xvfb() {
  [ -n "${TW_APP_PID:-}" ] && kill "$TW_APP_PID" 2>/dev/null
  [ -n "${TW_WM_PID:-}" ] && kill "$TW_WM_PID" 2>/dev/null
  [ -n "${TW_XVFB_PID:-}" ] && kill "$TW_XVFB_PID" 2>/dev/null
  wait 2>/dev/null || true
}

# start_window_manager LOG COMMAND [ARGS...]: starts a window manager on the
# server (TW_WM_PID) and returns once it manages new windows. A manager
# announces itself on the root (_NET_SUPPORTING_WM_CHECK, even its theme)
# before its start-up is over, and a window mapped in that moment can be
# dropped: never managed, never mapped. So a probe window is mapped until
# the manager takes one (it sets WM_STATE on the windows it manages), a new
# probe for each that it dropped.
start_window_manager() {
  local log=$1 i probe id
  shift
  "$@" >"$log" 2>&1 &
  TW_WM_PID=$!
  for i in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$TW_WM_PID" 2>/dev/null || die "$1 ended at its start (log: $log)"
    sleep 0.1
  done
  for probe in $(seq 1 10); do
    xmessage -geometry 40x20+0+0 -title tw-wm-probe probe >/dev/null 2>&1 &
    local pid=$!
    for i in $(seq 1 50); do
      id=$(xdotool search --name '^tw-wm-probe$' 2>/dev/null | head -1) &&
        [ -n "$id" ] && xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state' && break
      id=
      sleep 0.02
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ -n "$id" ]; then
      # Gone again before the test goes on, so no test sees the probe.
      for i in $(seq 1 50); do
        xdotool search --name '^tw-wm-probe$' >/dev/null 2>&1 || return 0
        sleep 0.02
      done
      return 0
    fi
  done
  die "$1 did not manage a window (log: $log)"
}

# show_picture FILE: makes FILE the root window's picture.
# ImageMagick 6.9's display sets the picture and still exits with 1, so
# its status is not taken as the verdict.
show_picture() {
  [ -f "$1" ] || die "cannot show $1"
  display -window root "$1" || true
}

# wait_for_window NAME [PID]: waits until a window of that name is mapped;
# with the PID of the process that makes it, fails at once when that ends.
wait_for_window() {
  local i
  for i in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    if [ -n "${2:-}" ] && ! kill -0 "$2" 2>/dev/null; then
      die "the program ended before a window named $1 showed"
    fi
    sleep 0.1
  done
  die "no window named $1"
}

# client X Y: the screen point of a client point of the panel.
client() { echo "$((TW_CLIENT_X + $1)) $((TW_CLIENT_Y + $2))"; }

# drag X1 Y1 X2 Y2: left button pressed at the first screen point, released
# at the second.
drag() {
  xdotool mousemove --sync "$1" "$2" mousedown 1
  xdotool mousemove --sync "$(( ($1 + $3) / 2 ))" "$(( ($2 + $4) / 2 ))"
  xdotool mousemove --sync "$3" "$4" mouseup 1
  sleep 0.2
}

# click X Y: a left click at a screen point.
click() {
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.2
}

# clipboard [TARGET]: what the clipboard gives for a target (text by default).
clipboard() {
  if [ -n "${1:-}" ]; then
    timeout 5 xclip -selection clipboard -o -t "$1"
  else
    timeout 5 xclip -selection clipboard -o
  fi
}

# screenshot FILE: the whole screen as PNG (the cursor is not in it).
screenshot() { import -window root "$1"; }

# launch EXE CODEFILE [ARGS...]: starts the program in the background and
# writes its exit code to CODEFILE when it ends (TW_LAUNCHED_PID is the
# subshell that waits for it), so the end can be awaited with a time limit.
launch() {
  local exe=$1 codefile=$2
  shift 2
  rm -f "$codefile"
  ( code=0; "$exe" "$@" || code=$?; echo "$code" >"$codefile" ) &
  TW_LAUNCHED_PID=$!
}

# await_exit CODEFILE [SECONDS]: the exit code written by launch, or "none"
# when the program is still running after the time limit.
await_exit() {
  local i
  for i in $(seq 1 $(( ${2:-10} * 10 ))); do
    [ -s "$1" ] && { cat "$1"; return 0; }
    sleep 0.1
  done
  echo none
}

# window_client ID: the screen point of a top-level window's client origin,
# as "X Y" (the panel's frame, caption and menu bar are our own drawing).
window_client() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((X + TW_CLIENT_X - 300)) $((Y + TW_CLIENT_Y - 300))"
}

# pointer_to X Y: moves the pointer and waits until it is there. xdotool's
# --sync waits for a motion that never comes when the pointer is already at
# the point, so a point repeated is skipped.
pointer_to() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" = "$1" ] && [ "$Y" = "$2" ] && return 0
  xdotool mousemove --sync "$1" "$2"
}

# press X Y [BUTTON]: a click at a screen point, where the pointer may
# already be (a second press on the same button, say).
press() {
  pointer_to "$1" "$2"
  xdotool click "${3:-1}"
  sleep 0.2
}
