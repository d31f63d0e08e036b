#!/usr/bin/env python3
"""Plays a user on a headless GNOME session and tells what its screen shows.

Input goes through Mutter's RemoteDesktop API (absolute motion needs a
ScreenCast stream of the monitor in the same session), so it reaches native
Wayland windows, the portal's dialogs and X11 clients alike. The truth comes
from the shell's own Screenshot interface, which answers a caller that owns
the name org.gnome.Screenshot.

One command a line on stdin, one answer line on stdout ("ok", a value, or
"error: ..."):
  move X Y          the pointer to a point of the monitor
  down | up         the left button
  click X Y         move, press, release
  key KEYSYM        press and release a key (X keysym, decimal or 0x hex)
  color X Y         the screen's #RRGGBB at a point
  shot FILE         the whole screen as a PNG
  find RRGGBB       the middle of the pixels of that colour, "X Y", or "none"
  box RRGGBB        the bounding box of the largest area of that colour,
                    "LEFT TOP RIGHT BOTTOM", or "none"
"""
import os
import sys
import tempfile
import time

from gi.repository import Gio, GLib

BTN_LEFT = 0x110
MUTTER = "org.gnome.Mutter"


def call(bus, name, path, iface, method, args=None, reply=None):
    return bus.call_sync(name, path, iface, method, args, reply and GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 10000, None)


class Driver:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        owned = call(self.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus", "RequestName",
                     GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), "(u)").unpack()[0]
        if owned not in (1, 4):
            raise RuntimeError("cannot own org.gnome.Screenshot")
        self.session = call(self.bus, MUTTER + ".RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                            MUTTER + ".RemoteDesktop", "CreateSession", None, "(o)").unpack()[0]
        sid = self.prop(self.session, MUTTER + ".RemoteDesktop.Session", "SessionId")
        cast = call(self.bus, MUTTER + ".ScreenCast", "/org/gnome/Mutter/ScreenCast",
                    MUTTER + ".ScreenCast", "CreateSession",
                    GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", sid)},)),
                    "(o)").unpack()[0]
        self.stream = call(self.bus, MUTTER + ".ScreenCast", cast, MUTTER + ".ScreenCast.Session",
                           "RecordMonitor", GLib.Variant("(sa{sv})", ("", {})), "(o)").unpack()[0]
        self.rd("Start")
        # The first key of a new session is dropped: a harmless one first.
        self.key(0xffe1)
        self.pointer = (0, 0)

    def prop(self, path, iface, name):
        v = call(self.bus, MUTTER + ".RemoteDesktop", path, "org.freedesktop.DBus.Properties",
                 "Get", GLib.Variant("(ss)", (iface, name)), "(v)").unpack()[0]
        return v

    def rd(self, method, args=None):
        call(self.bus, MUTTER + ".RemoteDesktop", self.session,
             MUTTER + ".RemoteDesktop.Session", method, args)

    def move(self, x, y):
        self.rd("NotifyPointerMotionAbsolute", GLib.Variant("(sdd)", (self.stream, x, y)))
        self.pointer = (x, y)

    def button(self, pressed):
        self.rd("NotifyPointerButton", GLib.Variant("(ib)", (BTN_LEFT, pressed)))

    def key(self, keysym):
        for pressed in (True, False):
            self.rd("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, pressed)))

    def shot(self, path, area=None):
        iface = "org.gnome.Shell.Screenshot"
        if area:
            args = GLib.Variant("(iiiibs)", (*area, False, path))
            method = "ScreenshotArea"
        else:
            args = GLib.Variant("(bbs)", (False, False, path))
            method = "Screenshot"
        ok, _ = call(self.bus, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", iface,
                     method, args, "(bs)").unpack()
        if not ok:
            raise RuntimeError("the shell took no screenshot")

    def color(self, x, y):
        from PIL import Image
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "px.png")
            self.shot(path, (x, y, 1, 1))
            r, g, b = Image.open(path).convert("RGB").getpixel((0, 0))
        return "#%02X%02X%02X" % (r, g, b)

    def hits(self, rgb):
        from PIL import Image
        want = tuple(int(rgb[i:i + 2], 16) for i in (0, 2, 4))
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "all.png")
            self.shot(path)
            img = Image.open(path).convert("RGB")
        w, h = img.size
        px = img.load()
        return [(x, y) for y in range(0, h, 2) for x in range(0, w, 2) if px[x, y] == want]

    def find(self, rgb):
        hits = self.hits(rgb)
        if not hits:
            return "none"
        xs = sorted(p[0] for p in hits)
        ys = sorted(p[1] for p in hits)
        return "%d %d" % (xs[len(xs) // 2], ys[len(ys) // 2])

    def box(self, rgb):
        # The largest connected area of that colour: text of the same colour
        # elsewhere (a notification's) is no window.
        left = set(self.hits(rgb))
        best = []
        while left:
            seed = left.pop()
            part, todo = [seed], [seed]
            while todo:
                x, y = todo.pop()
                for n in ((x + 2, y), (x - 2, y), (x, y + 2), (x, y - 2)):
                    if n in left:
                        left.remove(n)
                        part.append(n)
                        todo.append(n)
            if len(part) > len(best):
                best = part
        if len(best) < 100:
            return "none"
        xs = [p[0] for p in best]
        ys = [p[1] for p in best]
        return "%d %d %d %d" % (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def main():
    d = Driver()
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            op, args = words[0], words[1:]
            answer = "ok"
            if op == "move":
                d.move(float(args[0]), float(args[1]))
            elif op == "down":
                d.button(True)
            elif op == "up":
                d.button(False)
            elif op == "click":
                # Motion into the target first: a toolkit presses only what
                # the pointer has entered.
                x, y = float(args[0]), float(args[1])
                d.move(x - 2, y - 2)
                time.sleep(0.1)
                d.move(x, y)
                time.sleep(0.1)
                d.button(True)
                time.sleep(0.08)
                d.button(False)
            elif op == "key":
                d.key(int(args[0], 0))
            elif op == "color":
                answer = d.color(int(args[0]), int(args[1]))
            elif op == "shot":
                d.shot(os.path.abspath(args[0]))
            elif op == "find":
                answer = d.find(args[0])
            elif op == "box":
                answer = d.box(args[0])
            else:
                answer = "error: unknown command " + op
        except Exception as e:  # the test reads the answer and fails loudly
            answer = "error: %s" % e
        print(answer, flush=True)


if __name__ == "__main__":
    main()
