#!/usr/bin/env bash
# Zoom and capture area stepped by clicks, as the screen shows them: the
# magnifier's every pixel at x1, x2 and x3 against the test picture, the red
# frame at the columns and rows of each size, and the labels and the zoom
# icon changing with the state and coming back with it.
name=zoom_area
. "$(dirname "$0")/common.sh"

start_desktop
start_panel
sx=700 sy=200
pick $sx $sy
before=$(copied_hex)
check "picked colour" "$(panel colour $sx $sy)" "$before"

# state NAME ZOOM AREA: the magnifier checked, the labels and icon kept.
state() {
  local s
  s=$(shot "$1")
  verify "$1: magnifier at x$2, area $3" magnifier "$s" "$org" $sx $sy "$2" "$3"
  panel region "$s" "$org" 120 88 31 13 "$out/$1-size.png"
  panel region "$s" "$org" 170 66 18 13 "$out/$1-zoom.png"
  panel region "$s" "$org" 170 50 16 16 "$out/$1-icon.png"
}
same() { check "$1" "$2" "$(panel same "$out/$3.png" "$out/$4.png")"; }

state x1 1 16
# zoomButton: x2, x3, x2, x1 (the bouncing order).
n=0
for zoom in 2 3 2 1; do
  n=$((n + 1))
  press_at 178 58
  state "zoom$n" $zoom 16
done
same "zoom label x1 -> x2 changes" different x1-zoom zoom1-zoom
same "zoom label x2 -> x3 changes" different zoom1-zoom zoom2-zoom
same "zoom label x2 the same both ways" same zoom1-zoom zoom3-zoom
same "zoom label back at x1" same x1-zoom zoom4-zoom
same "zoom icon rising at x2" same x1-icon zoom1-icon
same "zoom icon falls at x3" different zoom1-icon zoom2-icon
same "zoom icon falling at x2" same zoom2-icon zoom3-icon
same "zoom icon rising again at x1" same x1-icon zoom4-icon
check "a zoom step keeps the picked colour" "$before" "$(copied_hex)"

# The right button in the magnifier steps the zoom too; the left one would
# re-centre, so a wrong button shows as a moved picture.
right_at 150 20
state right1 2 16
right_at 120 50
state right2 3 16

# sizeLabel: 24, 32, 16, here at x3; the magnifier's picture stays.
n=0
for area in 24 32 16; do
  n=$((n + 1))
  press_at 135 94
  state "size$n" 3 $area
done
same "size label 16 -> 24 changes" different right2-size size1-size
same "size label 24 -> 32 changes" different size1-size size2-size
same "size label back at 16" same right2-size size3-size
# The right button on areaButton steps the area as well.
right_at 179 95
state area-right 3 24

# The press points at the regions' far corners: zoomButton ends at (186,66),
# sizeLabel at (150,100); one pixel further does nothing.
press_at 186 66
state corner-zoom 2 24
press_at 150 100
state corner-size 2 32
press_at 187 66
press_at 151 100
state beyond 2 32

quit
echo "all $pass checks passed; pictures in $out"
