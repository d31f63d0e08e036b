#include "display/x11/cursor_request.h"

// Xlib's interface for issuing a protocol request of one's own, kept to this
// file: its macros are not for the rest of the backend.
#include <X11/Xlibint.h>

#include <vector>

namespace tw::display::x11 {

namespace {

unsigned char reversedBits(unsigned char b) {
  b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace

Pixmap createBitmap(Display* dpy, Drawable d, const unsigned char* bits, unsigned width, unsigned height) {
  if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF) return 0;
  // The server's bitmap rows: a pad of 8, 16 or 32 bits, and within a unit
  // wider than a byte, bytes in the image byte order. Where the bit order and
  // the byte order agree, each byte holds the same eight pixels it holds in
  // XBM, its bits reversed for most significant first; a mixed layout is
  // left to Xlib.
  const bool lsbBits = BitmapBitOrder(dpy) == LSBFirst;
  if (BitmapUnit(dpy) > 8 && lsbBits != (ImageByteOrder(dpy) == LSBFirst)) return 0;
  const int pad = BitmapPad(dpy);
  if (pad != 8 && pad != 16 && pad != 32) return 0;
  const size_t from = (width + 7) / 8;
  const size_t to = (width + static_cast<unsigned>(pad) - 1) / static_cast<unsigned>(pad) * static_cast<unsigned>(pad) / 8;
  const size_t bytes = to * height;
  if (bytes + sz_xPutImageReq > static_cast<size_t>(XMaxRequestSize(dpy)) * 4) return 0;
  std::vector<unsigned char> rows(bytes, 0);
  for (unsigned y = 0; y < height; ++y)
    for (size_t i = 0; i < from; ++i) {
      const unsigned char b = bits[y * from + i];
      rows[y * to + i] = lsbBits ? b : reversedBits(b);
    }

  LockDisplay(dpy);
  xCreatePixmapReq* create;
  GetReq(CreatePixmap, create);
  const Pixmap pixmap = XAllocID(dpy);
  create->depth = 1;
  create->pid = static_cast<CARD32>(pixmap);
  create->drawable = static_cast<CARD32>(d);
  create->width = static_cast<CARD16>(width);
  create->height = static_cast<CARD16>(height);
  UnlockDisplay(dpy);
  SyncHandle();

  GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
  LockDisplay(dpy);
  FlushGC(dpy, gc);
  xPutImageReq* put;
  GetReq(PutImage, put);
  put->drawable = static_cast<CARD32>(pixmap);
  put->gc = static_cast<CARD32>(gc->gid);
  put->width = static_cast<CARD16>(width);
  put->height = static_cast<CARD16>(height);
  put->dstX = 0;
  put->dstY = 0;
  put->leftPad = 0;
  put->depth = 1;
  put->format = XYPixmap;
  put->length += static_cast<CARD16>((bytes + 3) >> 2);
  Data(dpy, reinterpret_cast<const char*>(rows.data()), static_cast<long>(bytes));
  UnlockDisplay(dpy);
  SyncHandle();
  XFreeGC(dpy, gc);
  return pixmap;
}

Cursor createBitmapCursor(Display* dpy, Pixmap source, Pixmap mask, const XColor& foreground,
                          const XColor& background, unsigned x, unsigned y) {
  LockDisplay(dpy);
  xCreateCursorReq* req;
  GetReq(CreateCursor, req);
  const Cursor cursor = XAllocID(dpy);
  req->cid = static_cast<CARD32>(cursor);
  req->source = static_cast<CARD32>(source);
  req->mask = static_cast<CARD32>(mask);
  req->foreRed = foreground.red;
  req->foreGreen = foreground.green;
  req->foreBlue = foreground.blue;
  req->backRed = background.red;
  req->backGreen = background.green;
  req->backBlue = background.blue;
  req->x = static_cast<CARD16>(x);
  req->y = static_cast<CARD16>(y);
  UnlockDisplay(dpy);
  SyncHandle();
  return cursor;
}

}  // namespace tw::display::x11
