# A headless sway session with XWayland for end-to-end runs on Wayland,
# started from nothing and stopped whole. Source this file, then:
#
#   start_sway_session [WIDTHxHEIGHT] [SCALE] [WIDTHxHEIGHT@SCALE]
#       starts sway (as an unprivileged user: sway refuses root) with one
#       headless output at (0,0) (with the third argument, a second one to
#       its right, of that size and scale; its desktop is
#       $TW_DESKTOP2_COLOR), the desktop filled with $TW_DESKTOP_COLOR, a blank
#       cursor theme and a virtual pointer on the seat; exports
#       WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK and DISPLAY (XWayland's).
#   show_native_window NAME RRGGBB X Y W H [animate]
#                            a native xdg-shell window (animate: its colour
#                            and the opposite one by turns, a frame each)
#   show_x_window NAME RRGGBB X Y W H        an X11 window
#   place TITLE X Y          floats a window of that title at a layout point
#   screen_color X Y         the compositor's #RRGGBB at a point (grim)
#   wait_screen_color X Y RRGGBB   until the compositor shows it there
#   wl_screenshot FILE       the whole output as PNG (grim), in logical pixels
#   stop_sway_session        (also run at exit)
#
# The harness's clients are found in $TW_WAYLAND_TOOLS (the build folder
# of tests/e2e/wayland). Every helper fails loudly through die().

TW_DESKTOP_COLOR=${TW_DESKTOP_COLOR:-336699}
TW_DESKTOP2_COLOR=${TW_DESKTOP2_COLOR:-996633}
TW_SESSION_USER=${TW_SESSION_USER:-nobody}

type die >/dev/null 2>&1 || die() { echo "FAIL: $*" >&2; exit 1; }

# A cursor theme whose every cursor is one transparent pixel, in the
# Xcursor file format: header, one table-of-contents entry, one image.
_blank_cursor_file() {
  local le32='import struct,sys
def u(*v): return struct.pack("<%dI" % len(v), *v)
image = u(36, 0xfffd0002, 1, 1, 1, 1, 0, 0, 0) + u(0)
sys.stdout.buffer.write(b"Xcur" + u(16, 0x10000, 1) + u(0xfffd0002, 1, 28) + image)'
  python3 -c "$le32" >"$1" || die "cannot write the blank cursor"
}

# _as_session_user COMMAND...: runs a command as the session's user.
_as_session_user() {
  setpriv --reuid="$TW_SESSION_USER" --regid="$(id -g "$TW_SESSION_USER")" --clear-groups "$@"
}

start_sway_session() {
  local size=${1:-1024x768} scale=${2:-1} second=${3:-} outputs=1 second_conf=""
  if [ -n "$second" ]; then
    outputs=2
    # Logical layout: the second output starts where the first one ends.
    local first_w=$(( ${size%x*} / scale ))
    second_conf="output HEADLESS-2 resolution ${second%@*} scale ${second#*@} position $first_w 0 bg #$TW_DESKTOP2_COLOR solid_color"
  fi
  command -v sway >/dev/null || die "sway is not installed"
  command -v Xwayland >/dev/null || die "Xwayland is not installed"
  [ -x "$TW_WAYLAND_TOOLS/tw_wl_pointer" ] || die "no harness clients in TW_WAYLAND_TOOLS"
  # The private session of tests/e2e/lib/xsession.sh, where a test has one,
  # keeps its folder apart from this one (which sway's user must reach).
  TW_PRIVATE_SESSION_DIR=${TW_PRIVATE_SESSION_DIR-${TW_SESSION_DIR:-}}
  TW_SESSION_DIR=$(mktemp -d)
  chmod 755 "$TW_SESSION_DIR"
  local run=$TW_SESSION_DIR/run home=$TW_SESSION_DIR/home
  mkdir -p "$run" "$home/.icons/blank/cursors"
  _blank_cursor_file "$home/.icons/blank/cursors/default"
  local c
  for c in left_ptr arrow text xterm pointer hand2 hand1 grabbing crosshair cross \
    top_left_arrow watch wait progress; do
    ln -s default "$home/.icons/blank/cursors/$c"
  done
  printf '[Icon Theme]\nName=blank\n' >"$home/.icons/blank/index.theme"
  cat >"$home/sway.conf" <<CONF
xwayland enable
output HEADLESS-1 resolution $size scale $scale position 0 0 bg #$TW_DESKTOP_COLOR solid_color
$second_conf
seat seat0 xcursor_theme blank 24
default_border none
default_floating_border none
focus_follows_mouse no
for_window [class="Tintwell" window_type="normal"] floating enable, move position 300 300
exec sh -c 'echo "\$DISPLAY" > $home/display.tmp && mv $home/display.tmp $home/display'
CONF
  chown -R "$TW_SESSION_USER" "$run" "$home"
  chmod 700 "$run"
  # setpriv itself in the background (not a function), so that $! is sway.
  setpriv --reuid="$TW_SESSION_USER" --regid="$(id -g "$TW_SESSION_USER")" --clear-groups \
    env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$run" \
    XCURSOR_THEME=blank XCURSOR_SIZE=24 \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=$outputs \
    sway -c "$home/sway.conf" >"$TW_SESSION_DIR/sway.log" 2>&1 &
  TW_SWAY_PID=$!
  trap _sway_session_exit EXIT
  local i
  for i in $(seq 1 100); do
    [ -s "$home/display" ] && break
    kill -0 "$TW_SWAY_PID" 2>/dev/null || die "sway exited: $(tail -5 "$TW_SESSION_DIR/sway.log")"
    sleep 0.1
  done
  [ -s "$home/display" ] || die "sway started no XWayland"
  export XDG_RUNTIME_DIR=$run
  WAYLAND_DISPLAY=$(cd "$run" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -1)
  export WAYLAND_DISPLAY
  [ -n "$WAYLAND_DISPLAY" ] || die "sway made no Wayland socket"
  SWAYSOCK=$(ls "$run"/sway-ipc.*.sock 2>/dev/null | head -1)
  export SWAYSOCK
  DISPLAY=$(cat "$home/display")
  export DISPLAY
  # XWayland admits only its own user; the tests run as another (root).
  for i in $(seq 1 50); do
    _as_session_user xhost "+si:localuser:$(id -un)" >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 || die "cannot open XWayland's display $DISPLAY"
  "$TW_WAYLAND_TOOLS/tw_wl_pointer" >"$TW_SESSION_DIR/pointer.out" 2>&1 &
  TW_POINTER_PID=$!
  for i in $(seq 1 50); do
    grep -q ready "$TW_SESSION_DIR/pointer.out" 2>/dev/null && break
    sleep 0.1
  done
  grep -q ready "$TW_SESSION_DIR/pointer.out" || die "no virtual pointer: $(cat "$TW_SESSION_DIR/pointer.out")"
  TW_SESSION_PIDS=""
}

stop_sway_session() {
  local p
  for p in ${TW_APP_PID:-} ${TW_SESSION_PIDS:-} ${TW_POINTER_PID:-} ${TW_SWAY_PID:-}; do
    kill "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  TW_SWAY_PID=
  [ -n "${TW_SESSION_DIR:-}" ] && rm -rf "$TW_SESSION_DIR"
  TW_SESSION_DIR=
}

# At exit: this session stopped, then the private session's own end, which
# this trap took the place of.
_sway_session_exit() {
  stop_sway_session
  if [ -n "${TW_PRIVATE_SESSION_DIR:-}" ] && type tw_end_session >/dev/null 2>&1; then
    TW_SESSION_DIR=$TW_PRIVATE_SESSION_DIR
    tw_end_session
  fi
}

# place TITLE X Y: floats the window of that title and puts it at (X, Y).
place() {
  local i
  for i in $(seq 1 50); do
    if swaymsg -t get_tree 2>/dev/null | grep -q "\"name\": \"$1\""; then
      swaymsg "[title=\"^$1\$\"] floating enable, move absolute position $2 $3" >/dev/null || die "cannot place $1"
      return 0
    fi
    sleep 0.1
  done
  die "no window titled $1"
}

show_native_window() { # NAME RRGGBB X Y W H [animate]
  "$TW_WAYLAND_TOOLS/tw_wl_color_window" "$1" "$2" "$5" "$6" ${7:-} &
  TW_SESSION_PIDS="$TW_SESSION_PIDS $!"
  place "$1" "$3" "$4"
  [ -n "${7:-}" ] || wait_screen_color "$(($3 + $5 / 2))" "$(($4 + $6 / 2))" "$2"
}

show_x_window() { # NAME RRGGBB X Y W H
  [ -x "$TW_WAYLAND_TOOLS/tw_x_color_window" ] || die "no X11 harness client"
  "$TW_WAYLAND_TOOLS/tw_x_color_window" "$1" "$2" "$3" "$4" "$5" "$6" &
  TW_SESSION_PIDS="$TW_SESSION_PIDS $!"
  place "$1" "$3" "$4"
  wait_screen_color "$(($3 + $5 / 2))" "$(($4 + $6 / 2))" "$2"
}

screen_color() { # X Y
  grim -s 1 -g "$1,$2 1x1" -t ppm - 2>/dev/null | tail -c 3 | od -An -tx1 | tr -d ' \n' | tr a-f A-F
  echo
}

wait_screen_color() { # X Y RRGGBB
  local i want
  want=$(echo "$3" | tr a-f A-F)
  for i in $(seq 1 50); do
    [ "$(screen_color "$1" "$2")" = "$want" ] && return 0
    sleep 0.1
  done
  die "the screen shows #$(screen_color "$1" "$2") at $1,$2, not #$want"
}

wl_screenshot() { grim -s 1 -t png "$1" || die "grim failed"; }
