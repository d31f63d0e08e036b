#!/usr/bin/env bash
# Two outputs side by side, the second of scale 2 (1280x960 pixels, 640x480
# logical at (1024,0)): root points map through the logical layout to the
# right output and one buffer pixel per logical pixel, so picks on either
# output and capture areas across the native window's corner, across the
# seam between the outputs and off the shorter one hold the real colours
# (black off the screen).
#   two_outputs.sh build/tintwell build/tests/e2e/wayland
name=wayland_two_outputs
. "$(dirname "$0")/common.sh"

start_sway_session 1024x768 1 1280x960@2
show_native_window tw-native $NATIVE_COLOR 1200 100 200 150
show_x_window tw-xwindow $X_COLOR 600 100 200 150
# The scene as it must read: each desktop, the windows, black off both.
"$py" - "$out/truth.png" <<PY
import sys
from PIL import Image, ImageDraw
c = lambda h: tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))
im = Image.new("RGB", (1664, 768), (0, 0, 0))
d = ImageDraw.Draw(im)
d.rectangle((0, 0, 1023, 767), fill=c("$TW_DESKTOP_COLOR"))
d.rectangle((1024, 0, 1663, 479), fill=c("$TW_DESKTOP2_COLOR"))
d.rectangle((1200, 100, 1399, 249), fill=c("$NATIVE_COLOR"))
d.rectangle((600, 100, 799, 249), fill=c("$X_COLOR"))
im.save(sys.argv[1])
PY
export TW_TRUTH=$out/truth.png
start_wayland_panel TINTWELL_SCREEN=

for row in "native-on-second 1300 175 #$NATIVE_COLOR" "second-desktop 1500 400 #$TW_DESKTOP2_COLOR" \
           "x11-on-first 700 175 #$X_COLOR" "first-desktop 500 600 #$TW_DESKTOP_COLOR"; do
  read -r what x y want <<<"$row"
  pick "$x" "$y"
  check "pick on the $what: copied hex" "$want" "$(copied_hex)"
done

# area_at WHAT SX SY: the capture area (16x16 at x1) copied after a pick
# there holds the scene's pixels.
area_at() {
  pick "$2" "$3"
  press_at 178 38
  clipboard image/png >"$out/$1.png"
  verify "the capture area $1" area "$out/$1.png" "$2" "$3" 16
}
area_at across-the-windows-corner 1200 100
# Half on each output: read from both, each at its own scale.
area_at across-the-seam 1024 300
# Below the second output, which is shorter, nothing: black.
area_at off-the-second-output 1100 478

quit
echo "all $pass checks passed; pictures in $out"
