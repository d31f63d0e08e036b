#include "display/x11/image_request.h"

// Xlib's interface for issuing a protocol request of one's own, kept to this
// file: its macros are not for the rest of the backend.
#include <X11/Xlibint.h>
#include <X11/extensions/shmproto.h>

#include <bit>

namespace tw::display::x11 {

bool serverHasWordPixels(Display* dpy, int depth) {
  if (dpy->byte_order != (std::endian::native == std::endian::little ? LSBFirst : MSBFirst)) return false;
  for (int i = 0; i < dpy->nformats; ++i) {
    const ScreenFormat& f = dpy->pixmap_format[i];
    if (f.depth == depth) return f.bits_per_pixel == 32;
  }
  return false;
}

namespace {

// MIT-SHM's request of that minor opcode, both opcodes filled in, in the
// output of a display the caller has locked.
template <class Req>
Req* shmRequest(Display* dpy, int major, CARD8 minor, size_t size) {
  auto* req = static_cast<Req*>(_XGetRequest(dpy, minor, size));
  req->reqType = static_cast<CARD8>(major);
  req->shmReqType = minor;
  return req;
}

// The byte above the colour is the server's padding: cleared in place.
// Eight at a time, so that -O2 makes vector code of the block.
void clearPadding(uint32_t* row, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8)
    for (int k = 0; k < 8; ++k) row[x + k] &= 0xFFFFFFu;
  for (; x < width; ++x) row[x] &= 0xFFFFFFu;
}

}  // namespace

ImageRead readImageInto(Display* dpy, Drawable d, int depth, bool rgb, const Rect& r, uint32_t* dst, int dstStride) {
  if (!rgb || r.empty() || !serverHasWordPixels(dpy, depth)) return ImageRead::Unsuitable;
  const int width = r.width(), height = r.height();
  LockDisplay(dpy);
  xGetImageReq* req;
  GetReq(GetImage, req);
  req->drawable = static_cast<CARD32>(d);
  req->x = static_cast<INT16>(r.left);
  req->y = static_cast<INT16>(r.top);
  req->width = static_cast<CARD16>(width);
  req->height = static_cast<CARD16>(height);
  req->planeMask = static_cast<CARD32>(AllPlanes);
  req->format = ZPixmap;
  xGetImageReply rep;
  if (!_XReply(dpy, reinterpret_cast<xReply*>(&rep), 0, xFalse)) {
    UnlockDisplay(dpy);
    SyncHandle();
    return ImageRead::Failed;
  }
  // 32-bit pixels need no row padding: the rows are width words each.
  const unsigned long rowBytes = static_cast<unsigned long>(width) * 4;
  if (rep.depth != depth || static_cast<unsigned long>(rep.length) * 4 != rowBytes * static_cast<unsigned>(height)) {
    _XEatDataWords(dpy, rep.length);
    UnlockDisplay(dpy);
    SyncHandle();
    return ImageRead::Unsuitable;
  }
  if (dstStride == width) {
    _XRead(dpy, reinterpret_cast<char*>(dst), static_cast<long>(rowBytes) * height);
  } else {
    for (int y = 0; y < height; ++y)
      _XRead(dpy, reinterpret_cast<char*>(dst + static_cast<size_t>(y) * dstStride), static_cast<long>(rowBytes));
  }
  UnlockDisplay(dpy);
  SyncHandle();
  for (int y = 0; y < height; ++y) clearPadding(dst + static_cast<size_t>(y) * dstStride, width);
  return ImageRead::Done;
}

void shmAttach(Display* dpy, int major, XID segment, int shmid) {
  LockDisplay(dpy);
  auto* req = shmRequest<xShmAttachReq>(dpy, major, X_ShmAttach, sz_xShmAttachReq);
  req->shmseg = static_cast<CARD32>(segment);
  req->shmid = static_cast<CARD32>(shmid);
  req->readOnly = xFalse;  // reads of the screen write into it
  UnlockDisplay(dpy);
  SyncHandle();
}

void shmDetach(Display* dpy, int major, XID segment) {
  LockDisplay(dpy);
  auto* req = shmRequest<xShmDetachReq>(dpy, major, X_ShmDetach, sz_xShmDetachReq);
  req->shmseg = static_cast<CARD32>(segment);
  UnlockDisplay(dpy);
  SyncHandle();
}

void shmPutImage(Display* dpy, int major, XID segment, Drawable d, GC gc, Size total, const Rect& r, int depth) {
  LockDisplay(dpy);
  FlushGC(dpy, gc);
  auto* req = shmRequest<xShmPutImageReq>(dpy, major, X_ShmPutImage, sz_xShmPutImageReq);
  req->drawable = static_cast<CARD32>(d);
  req->gc = static_cast<CARD32>(gc->gid);
  req->totalWidth = static_cast<CARD16>(total.width);
  req->totalHeight = static_cast<CARD16>(total.height);
  req->srcX = static_cast<CARD16>(r.left);
  req->srcY = static_cast<CARD16>(r.top);
  req->srcWidth = static_cast<CARD16>(r.width());
  req->srcHeight = static_cast<CARD16>(r.height());
  req->dstX = static_cast<INT16>(r.left);
  req->dstY = static_cast<INT16>(r.top);
  req->depth = static_cast<CARD8>(depth);
  req->format = ZPixmap;
  req->sendEvent = xFalse;
  req->shmseg = static_cast<CARD32>(segment);
  req->offset = 0;
  UnlockDisplay(dpy);
  SyncHandle();
}

bool shmGetImage(Display* dpy, int major, XID segment, Drawable d, const Rect& r) {
  LockDisplay(dpy);
  auto* req = shmRequest<xShmGetImageReq>(dpy, major, X_ShmGetImage, sz_xShmGetImageReq);
  req->drawable = static_cast<CARD32>(d);
  req->x = static_cast<INT16>(r.left);
  req->y = static_cast<INT16>(r.top);
  req->width = static_cast<CARD16>(r.width());
  req->height = static_cast<CARD16>(r.height());
  req->planeMask = static_cast<CARD32>(AllPlanes);
  req->format = ZPixmap;
  req->shmseg = static_cast<CARD32>(segment);
  req->offset = 0;
  xShmGetImageReply rep;
  const bool ok = _XReply(dpy, reinterpret_cast<xReply*>(&rep), 0, xFalse) != 0;
  UnlockDisplay(dpy);
  SyncHandle();
  return ok;
}

}  // namespace tw::display::x11
