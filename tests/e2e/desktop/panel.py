#!/usr/bin/env python3
"""Reads Tintwell's panel out of screenshots with Pillow, independently of
the program's own code, against the test picture that this file draws.

The picture gives every pixel its own colour within 256 pixels (red = x mod
256, green = y mod 256, blue 0x80) and marks a sparse grid with single white
pixels, so a magnifier shifted or scaled by one pixel cannot match.

  panel.py picture OUT.png WIDTH HEIGHT
  panel.py colour X Y                      the picture's #RRGGBB at a point
  panel.py magnifier SHOT ORIGIN SX SY ZOOM AREA
  panel.py region SHOT ORIGIN X Y W H OUT  a client rectangle cut out
  panel.py same A.png B.png                "same" or "different"
  panel.py fill SHOT ORIGIN                the area drag's fill in the magnifier
  panel.py area IMAGE SX SY SIZE           the capture area image at x1
  panel.py window SHOT ORIGIN              the panel is shown at ORIGIN

ORIGIN is the client area's top-left corner on the screen, "X,Y".
TW_TRUTH=SHOT.png makes the screenshot SHOT the screen's truth instead of
the drawn picture.
Every check prints what differs and exits with 1 on a mismatch.
"""
import os
import sys

from PIL import Image

RED = (255, 0, 0)
# The magnifier's image at client (105,3), 60 pixels square; its sunken edge
# covers the two outermost rings, so what shows of it starts at (107,5).
MAG_X, MAG_Y, MAG_SIDE, MAG_EDGE = 105, 3, 60, 2


# The screen's size, for the black that every pixel off it reads as.
SCREEN = (1024, 768)


# With TW_TRUTH naming a screenshot, the screen is that picture instead of
# the drawn one (a desktop whose picture is not ours, as on Wayland).
# TW_TRUTH_SCALE=2: the screenshot has two pixels per screen pixel each way
# (an output of scale 2); the screen's pixel is the top-left one of each.
TRUTH = Image.open(os.environ["TW_TRUTH"]).convert("RGB") if os.environ.get("TW_TRUTH") else None
TRUTH_SCALE = int(os.environ.get("TW_TRUTH_SCALE", "1"))
if TRUTH:
    SCREEN = (TRUTH.size[0] // TRUTH_SCALE, TRUTH.size[1] // TRUTH_SCALE)


def picture_pixel(x, y):
    if not (0 <= x < SCREEN[0] and 0 <= y < SCREEN[1]):
        return (0, 0, 0)
    if TRUTH:
        return TRUTH.getpixel((x * TRUTH_SCALE, y * TRUTH_SCALE))
    if x % 16 == 5 and y % 16 == 7:
        return (255, 255, 255)
    return (x & 255, y & 255, 0x80)


def origin(text):
    x, y = text.split(",")
    return int(x), int(y)


def fail(message):
    print("mismatch: " + message, file=sys.stderr)
    sys.exit(1)


def rgb(image, x, y):
    return image.getpixel((x, y))[:3]


def frame_ring(area):
    """The client columns and rows of the red capture frame for a side."""
    h = area // 2
    return 135 - h - 1, 135 + h, 33 - h - 1, 33 + h


def cmd_picture(out, width, height):
    width, height = int(width), int(height)
    data = bytearray(width * height * 3)
    i = 0
    for y in range(height):
        for x in range(width):
            data[i:i + 3] = bytes(picture_pixel(x, y))
            i += 3
    Image.frombytes("RGB", (width, height), bytes(data)).save(out)


def cmd_colour(x, y):
    print("#%02X%02X%02X" % picture_pixel(int(x), int(y)))


def cmd_magnifier(shot, org, sx, sy, zoom, area):
    """Each visible magnifier pixel (105+i, 3+j) shows the picture's
    (sx - h + i//k, sy - h + j//k), h = 30/k, except on the red frame, which
    runs at the columns and rows the capture area's size gives."""
    image = Image.open(shot).convert("RGB")
    ox, oy = origin(org)
    sx, sy, k, area = int(sx), int(sy), int(zoom), int(area)
    h = 30 // k
    left, right, top, bottom = frame_ring(area)
    errors = []
    for j in range(MAG_EDGE, MAG_SIDE - MAG_EDGE):
        for i in range(MAG_EDGE, MAG_SIDE - MAG_EDGE):
            cx, cy = MAG_X + i, MAG_Y + j
            on_ring = (cx in (left, right) and top <= cy <= bottom) or \
                      (cy in (top, bottom) and left <= cx <= right)
            want = RED if on_ring else picture_pixel(sx - h + i // k, sy - h + j // k)
            got = rgb(image, ox + cx, oy + cy)
            if got != want:
                errors.append("client (%d,%d): want %s, got %s" % (cx, cy, want, got))
    if errors:
        fail("%d magnifier pixels differ at x%d, area %d, sample (%d,%d); first: %s"
             % (len(errors), k, area, sx, sy, "; ".join(errors[:4])))


def cmd_region(shot, org, x, y, w, h, out):
    ox, oy = origin(org)
    x, y, w, h = int(x), int(y), int(w), int(h)
    Image.open(shot).convert("RGB").crop((ox + x, oy + y, ox + x + w, oy + y + h)).save(out)


def cmd_same(a, b):
    ia, ib = Image.open(a).convert("RGB"), Image.open(b).convert("RGB")
    print("same" if ia.size == ib.size and ia.tobytes() == ib.tobytes() else "different")


def cmd_area(path, sx, sy, size):
    """At x1 the capture area holds the screen from sample - size/2 on."""
    image = Image.open(path).convert("RGB")
    sx, sy, size = int(sx), int(sy), int(size)
    if image.size != (size, size):
        fail("capture area is %dx%d, want %dx%d" % (image.size + (size, size)))
    h = size // 2
    for y in range(size):
        for x in range(size):
            want = picture_pixel(sx - h + x, sy - h + y)
            if rgb(image, x, y) != want:
                fail("capture area pixel (%d,%d): want %s, got %s" % (x, y, want, rgb(image, x, y)))


def cmd_fill(shot, org):
    """The area drag fills the magnifier with one colour until its release."""
    image = Image.open(shot).convert("RGB")
    ox, oy = origin(org)
    want = (200, 126, 200)
    for cy in range(MAG_Y + MAG_EDGE, MAG_Y + MAG_SIDE - MAG_EDGE):
        for cx in range(MAG_X + MAG_EDGE, MAG_X + MAG_SIDE - MAG_EDGE):
            if rgb(image, ox + cx, oy + cy) != want:
                fail("fill pixel (%d,%d): want %s, got %s" % (cx, cy, want, rgb(image, ox + cx, oy + cy)))


def cmd_window(shot, org):
    """The panel's channel marks at their places: the panel is on top there."""
    image = Image.open(shot).convert("RGB")
    ox, oy = origin(org)
    for cx, cy, want in ((6, 8, (255, 0, 0)), (6, 28, (0, 255, 0)), (6, 48, (0, 0, 255)),
                         (7, 14, (192, 192, 192)), (9, 14, (255, 0, 0))):
        got = rgb(image, ox + cx, oy + cy)
        if got != want:
            fail("panel pixel (%d,%d) at origin %s: want %s, got %s" % (cx, cy, org, want, got))


COMMANDS = {
    "picture": cmd_picture, "colour": cmd_colour, "magnifier": cmd_magnifier,
    "region": cmd_region, "same": cmd_same, "area": cmd_area, "fill": cmd_fill, "window": cmd_window,
}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    COMMANDS[sys.argv[1]](*sys.argv[2:])
