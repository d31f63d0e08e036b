#!/usr/bin/env bash
# The two drags with their cursors: the pipette's tip as hotspot, the square
# of the capture area's size with its hotspot at the top-left corner, the
# magnifier filled while the area drag is under way, and the release making
# the point h + 1 right of and below the hotspot the sample point at x1, so
# the capture area is the square the cursor showed moved by one pixel.
#   area_drag.sh build/tintwell [build/tests/e2e/desktop/tw_cursor_probe]
name=area_drag
. "$(dirname "$0")/common.sh"
probe=${2:-}

start_desktop
start_panel

# cursor_is WHAT FIELDS EXPECTED: fields of the cursor shown now (size,
# hotspot, bounds of its visible pixels; see cursor_probe.cpp), or a note
# when no reader was built.
cursor_is() {
  if [ -z "$probe" ]; then
    echo "skip $1: no cursor reader"
  else
    check "$1" "$3" "$("$probe" | cut -d' ' -f"$2")"
  fi
}

# down_at CX CY, then moves: a drag begun on the panel and held.
down_at() { local x y; read -r x y < <(at "$1" "$2"); pointer_to "$x" "$y"; xdotool mousedown 1; sleep 0.2; }
hold_at() { xdotool mousemove --sync "$1" "$2"; sleep 0.3; }
release() { xdotool mouseup 1; sleep 0.4; }

# The pipette: a 32x32 cursor whose hotspot is its tip.
down_at 179 15
hold_at 650 150
cursor_is "pipette cursor: size and hotspot" 1,2 "32x32 1,13"
release

# area_drag SIZE X Y: the square cursor and the fill while held at (X,Y),
# then the release and what it picked.
area_drag() {
  local size=$1 x=$2 y=$3 h=$(( $1 / 2 ))
  down_at 179 95
  hold_at "$x" "$y"
  cursor_is "area $size cursor: hotspot and square" 2,3 "0,0 0,0,$((size - 1)),$((size - 1))"
  verify "area $size: the magnifier filled during the drag" fill "$(shot "drag$size")" "$org"
  release
  local sx=$((x + h + 1)) sy=$((y + h + 1))
  verify "area $size: magnifier at x1 around ($sx,$sy)" magnifier "$(shot "released$size")" "$org" $sx $sy 1 "$size"
  check "area $size: the colour read" "$(panel colour $sx $sy)" "$(copied_hex)"
  press_at 178 38
  clipboard image/png >"$out/area$size.png"
  verify "area $size: the capture area is the cursor's square moved by one" area "$out/area$size.png" $sx $sy "$size"
}

area_drag 16 600 150
# At 24, from x3 with the zoom falling: the release sets x1 and a rising zoom.
press_at 135 94
press_at 178 58
press_at 178 58
area_drag 24 800 500
press_at 178 58
verify "after the area release the zoom rises again" magnifier "$(shot rising)" "$org" 813 513 2 24
right_at 179 95
area_drag 32 100 600

quit
echo "all $pass checks passed; pictures in $out"
