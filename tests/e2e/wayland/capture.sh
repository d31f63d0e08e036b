#!/usr/bin/env bash
# The capture route on a headless sway session with XWayland: picks of a
# native window, an X11 window and the bare desktop give their real
# colours; the magnifier shows the screen around the sample point at x1,
# x2 and x3 (every pixel against grim's screenshot); an arrow key moves the
# point; the area drag's capture area, copied as an image and saved at 24
# bits, holds the real pixels.
#   capture.sh build/tintwell build/tests/e2e/wayland
name=wayland_capture
. "$(dirname "$0")/common.sh"

# TW_WAYLAND_SCALE=2: the same on an output of scale 2 (2048x1536 pixels,
# the same 1024x768 logical layout that the X root follows). There the
# compositor scales the panel itself with a filter, so a screenshot no
# longer shows the magnifier's exact pixels: the capture area copied at x1
# (exact, from the program) stands in for the magnifier's screenshot.
scale=${TW_WAYLAND_SCALE:-1}
if [ "$scale" = 2 ]; then start_scene 2048x1536 2; else start_scene; fi

# magnifier_is WHAT SX SY ZOOM: the magnifier shows the screen around the
# sample point.
magnifier_is() {
  if [ "$scale" = 1 ]; then
    verify "$1" magnifier "$(shot "mag-$4")" "$org" "$2" "$3" "$4" 16
  elif [ "$4" = 1 ]; then
    press_at 178 38
    clipboard image/png >"$out/mag-area.png"
    verify "$1 (the copied capture area)" area "$out/mag-area.png" "$2" "$3" 16
  fi
}
start_wayland_panel TINTWELL_SCREEN=
grep -q "cannot read the screen" "$out/stderr.txt" && die "the capture route was not taken: $(cat "$out/stderr.txt")"

for row in "native 200 175 #$NATIVE_COLOR" "x11 700 175 #$X_COLOR" "desktop 500 600 #$TW_DESKTOP_COLOR"; do
  read -r what x y want <<<"$row"
  pick "$x" "$y"
  check "pick on the $what: copied hex" "$want" "$(copied_hex)"
done

# The native window's top-left corner: the desktop above and left of it,
# so a magnifier shifted or scaled by a pixel shows.
sx=100 sy=100
pick $sx $sy
magnifier_is "magnifier at x1 around the native window's corner" $sx $sy 1
press_at 178 58
magnifier_is "magnifier at x2" $sx $sy 2
press_at 178 58
magnifier_is "magnifier at x3" $sx $sy 3

# Arrow keys move the point one screen pixel; the panel has the keyboard.
focus_panel
xdotool key --delay 30 Left Up
sleep 0.3
magnifier_is "x3 after Left and Up: magnifier" $((sx - 1)) $((sy - 1)) 3
check "the colour read after the nudge" "$(panel colour $((sx - 1)) $((sy - 1)))" "$(copied_hex)"
press_at 178 58
press_at 178 58

# The area drag: the release makes the point h + 1 right of and below the
# square's corner the sample point; here the X11 window's bottom-right corner.
read -r x y < <(at 179 95)
pointer_to "$x" "$y"
xdotool mousedown 1
sleep 0.2
xdotool mousemove --sync 790 240
sleep 0.2
xdotool mouseup 1
sleep 0.4
ax=799 ay=249
magnifier_is "area drag: magnifier at x1 around ($ax,$ay)" $ax $ay 1
press_at 178 38
clipboard image/png >"$out/area.png"
verify "area drag: the copied image holds the screen's pixels" area "$out/area.png" $ax $ay 16

# File, Save as, at 24 bits (the type list's first entry).
saved_as focus_panel 0 "$out/area24.bmp" "$out/area24.bmp" || die "Save wrote no area24.bmp"
check "saved file: 24 bits" 24 "$(od -An -tu2 -j28 -N2 --endian=little "$out/area24.bmp" | tr -d ' ')"
verify "saved file holds the screen's pixels" area "$out/area24.bmp" $ax $ay 16

quit
echo "all $pass checks passed; pictures in $out"
