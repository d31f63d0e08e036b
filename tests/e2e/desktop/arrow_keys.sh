#!/usr/bin/env bash
# The arrow keys move the sample point one screen pixel per press at every
# zoom: the magnifier, the coordinates and the picked colour follow, and a
# point off the screen's top-left edge shows and reads black.
name=arrow_keys
. "$(dirname "$0")/common.sh"

start_desktop
start_panel

# Without a window manager the keys go to the window under the pointer.
keys() { hover; xdotool key --delay 30 "$@"; sleep 0.3; }

pick 700 200
panel region "$(shot start)" "$org" 6 86 99 20 "$out/start-strip.png"
keys Right Right Right Down Down Left
s=$(shot moved)
verify "three right, two down, one left: magnifier" magnifier "$s" "$org" 702 202 1 16
panel region "$s" "$org" 6 86 99 20 "$out/moved-strip.png"
check "the colour read at the new point" "$(panel colour 702 202)" "$(copied_hex)"
# The coordinates as a pipette pick at that very point draws them.
pick 702 202
panel region "$(shot picked)" "$org" 6 86 99 20 "$out/picked-strip.png"
check "coordinates changed by the keys" different "$(panel same "$out/start-strip.png" "$out/moved-strip.png")"
check "coordinates after the keys" same "$(panel same "$out/moved-strip.png" "$out/picked-strip.png")"

# At x3 a press still moves one screen pixel, not one magnified pixel.
press_at 178 58
press_at 178 58
keys Up Left
verify "x3, up and left: magnifier" magnifier "$(shot x3)" "$org" 701 201 3 16
check "x3: the colour read" "$(panel colour 701 201)" "$(copied_hex)"

# Off the screen: the part of the source square beyond the edge is black,
# and so is the colour read there.
pick 2 3
keys Left Left Left Left Left
verify "left of the screen: magnifier" magnifier "$(shot off-screen)" "$org" -3 3 1 16
check "left of the screen: the colour read" "#000000" "$(copied_hex)"

quit
echo "all $pass checks passed; pictures in $out"
