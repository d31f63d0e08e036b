#!/usr/bin/env bash
# No route to the screen: a route forced that this session does not offer,
# an unknown route, or XWayland without the Wayland session's name. Each
# time the user is told once, plainly, in a message box and on stderr; a
# pick reads no colour of the screen, and the program stays usable and quits
# cleanly.
#   no_route.sh build/tintwell build/tests/e2e/wayland
name=wayland_no_route
. "$(dirname "$0")/common.sh"

start_scene

panels() { xdotool search --onlyvisible --name '^Tintwell$' 2>/dev/null | wc -l; }
wait_panels() { # wait_panels N: until N windows named Tintwell show
  local i
  for i in $(seq 1 50); do
    [ "$(panels)" = "$1" ] && return 0
    sleep 0.1
  done
  die "$(panels) windows named Tintwell show, not $1"
}

n=0
for row in "forced-capture TINTWELL_SCREEN=capture WAYLAND_DISPLAY=wayland-absent" \
           "unknown-route TINTWELL_SCREEN=mirror" \
           "no-wayland-name TINTWELL_SCREEN= WAYLAND_DISPLAY="; do
  read -r case vars <<<"$row"
  n=$((n + 1))
  # shellcheck disable=SC2086
  start_wayland_panel $vars
  wait_panels 2
  check "$case: the notice on stderr, once" 1 "$(grep -c "cannot read the screen" "$out/stderr.txt")"
  shot "$case-notice" >/dev/null
  # The box may show before the panel takes the keyboard: a click on its
  # text, over the panel it belongs to, gives it the keyboard, as a user
  # would, then Enter is its OK.
  box=
  for id in $(xdotool search --onlyvisible --name '^Tintwell$'); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" = 196 ] && [ "$HEIGHT" = 150 ] || box=$id
  done
  [ -n "$box" ] || die "$case: no message box"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove --sync $((X + 20)) $((Y + 40)) click 1
  sleep 0.2
  xdotool key Return
  wait_panels 1
  pick 200 175
  hex=$(copied_hex)
  echo "     ($case: the pick gives $hex)"
  check "$case: the pick's colour is none of the screen's" "" "$(grep -x "#\($NATIVE_COLOR\|$X_COLOR\|$TW_DESKTOP_COLOR\)" <<<"$hex" || true)"
  pick 500 600
  check "$case: a second pick, no second notice" 1 "$(panels)"
  quit
done
echo "all $pass checks passed; pictures in $out"
