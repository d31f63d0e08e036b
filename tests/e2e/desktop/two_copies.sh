#!/usr/bin/env bash
# Two copies side by side: two windows named Tintwell, one moved off the
# other by its caption, each picking, copying and stepping on its own, both
# ending with Ctrl+X and exit code 0.
name=two_copies
. "$(dirname "$0")/common.sh"

start_desktop
launch "$exe" "$out/first.code"
first=$TW_LAUNCHED_PID
wait_for_window Tintwell
launch "$exe" "$out/second.code"
second=$TW_LAUNCHED_PID
windows() { xdotool search --onlyvisible --name '^Tintwell$' 2>/dev/null || true; }
for _ in $(seq 1 100); do
  [ "$(windows | wc -l)" = 2 ] && break
  sleep 0.1
done
check "two windows named Tintwell" 2 "$(windows | wc -l)"
sleep 0.5

# Both open at (300,300); the caption of the one on top (the copy started
# second, mapped last) dragged 250 pixels right moves that one only, so the
# first copy's panel stays on the left.
drag 360 312 610 312
geometry() { local X Y WIDTH HEIGHT SCREEN WINDOW; eval "$(xdotool getwindowgeometry --shell "$1")"; echo "$X,$Y"; }
read -r w1 w2 <<<"$(windows | xargs)"
case "$(geometry "$w1") $(geometry "$w2")" in
  "300,300 550,300") left=$w1 right=$w2 ;;
  "550,300 300,300") left=$w2 right=$w1 ;;
  *) die "after the caption drag the windows are at $(geometry "$w1") and $(geometry "$w2")" ;;
esac
check "the moved window's size" "196x150" "$(xdotool getwindowgeometry "$right" | awk '/Geometry/ {print $2}')"

# use WINDOW: the helpers act on that panel from now on.
use() { read -r cx cy < <(window_client "$1"); org="$cx,$cy"; }

use "$left"
pick 700 200
check "left panel: its pick" "$(panel colour 700 200)" "$(copied_hex)"
use "$right"
pick 820 610
check "right panel: its pick" "$(panel colour 820 610)" "$(copied_hex)"
press_at 178 58
use "$left"
check "left panel: its colour kept" "$(panel colour 700 200)" "$(copied_hex)"
s=$(shot both)
verify "left panel: magnifier at x1" magnifier "$s" "$org" 700 200 1 16
use "$right"
verify "right panel: its own zoom step" magnifier "$s" "$org" 820 610 2 16

# The right panel was clicked last, so the keyboard is with it; a click on
# the left one takes it over, and Ctrl+X ends that one only.
use "$left"
focus_panel
xdotool key ctrl+x
check "left panel: exit code" 0 "$(await_exit "$out/first.code")"
check "right panel: still there" 1 "$(windows | wc -l)"
use "$right"
focus_panel
xdotool key ctrl+x
check "right panel: exit code" 0 "$(await_exit "$out/second.code")"
wait "$first" "$second" 2>/dev/null || true
echo "all $pass checks passed; pictures in $out"
