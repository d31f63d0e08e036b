// Requests of our own, made from the protocol: a core GetImage whose pixels
// go straight from the connection into the caller's rows, and MIT-SHM's
// requests (so that no extension library is needed for them).
//
// The GetImage: its pixels go straight from the connection into the
// caller's rows. XGetImage reads the reply into an image of its own (an
// allocation as large as the pixels, a copy out of the connection's buffer
// and a search of the server's visuals for the reply's), which the caller
// then decodes into its rows: three passes over the pixels and a heap
// block per read, where this makes one read and one pass of masking.
#pragma once

#include <cstdint>

#include "display/x11/xlib.h"
#include "gdi/geometry.h"

namespace tw::display::x11 {

enum class ImageRead {
  Done,
  Failed,    // an error (the rectangle left the drawable): the error handler has it
  Unsuitable,  // the server's pixels are not 32-bit host-order words: ask XGetImage
};

// Reads r of d, which must lie wholly inside it, into dst (dstStride pixels
// per row) as 0x00RRGGBB, when the drawable has the depth given and its
// pixels are rgb words of that depth (a 24-bit TrueColor screen at 32 bits
// a pixel, as the caller's pixel format says). Unsuitable before anything
// is sent where the connection's layout differs, or after the reply where
// the drawable's depth does; dst is then unchanged.
ImageRead readImageInto(Display* dpy, Drawable d, int depth, bool rgb, const Rect& r, uint32_t* dst, int dstStride);

// Whether the server's pixels of this depth are 32-bit words in our byte
// order, as our surfaces' are.
bool serverHasWordPixels(Display* dpy, int depth);

// MIT-SHM's requests, major being the extension's opcode and segment an
// id of the connection's (XAllocID). The images are 32-bit ZPixmap rows of
// the depth given, at the segment's start.
void shmAttach(Display* dpy, int major, XID segment, int shmid);
void shmDetach(Display* dpy, int major, XID segment);
// Shows the part r of an image of size total at the same place in d.
void shmPutImage(Display* dpy, int major, XID segment, Drawable d, GC gc, Size total, const Rect& r, int depth);
// Reads r of d (wholly inside it) into the segment as rows of r's width;
// false on an error (the error handler has it).
bool shmGetImage(Display* dpy, int major, XID segment, Drawable d, const Rect& r);

}  // namespace tw::display::x11
