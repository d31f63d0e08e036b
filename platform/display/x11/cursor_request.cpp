#include "display/x11/cursor_request.h"

// Xlib's interface for issuing a protocol request of one's own, kept to this
// file: its macros are not for the rest of the backend.
#include <X11/Xlibint.h>

namespace tw::display::x11 {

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
