#include "display/x11/image_buffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "display/x11/error_trap.h"

namespace tw::display::x11 {

namespace {

bool hostOrder(const XImage* image) {
  return image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
}

bool rowsAreRgb(const Connection& c, const XImage* image) {
  return image->bits_per_pixel == 32 && hostOrder(image) && c.format().isRgb();
}

}  // namespace

void decodeImage(const Connection& c, XImage* image, const Rect& r, uint32_t* dst, int dstStride) {
  // Locals throughout: the rows written could alias r for all the compiler
  // knows, which would keep it from vectorising the copy.
  const bool direct = rowsAreRgb(c, image);
  const int left = r.left, top = r.top, bottom = r.bottom, width = r.width();
  const PixelFormat format = c.format();
  for (int y = top; y < bottom; ++y) {
    uint32_t* out = dst + static_cast<size_t>(y - top) * dstStride;
    if (direct) {
      const auto* in = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line) + left;
      for (int x = 0; x < width; ++x) out[x] = in[x] & 0xFFFFFF;
    } else {
      for (int x = 0; x < width; ++x) out[x] = format.decode(static_cast<uint32_t>(XGetPixel(image, left + x, y)));
    }
  }
}

std::unique_ptr<ImageBuffer> ImageBuffer::create(Connection& c, Size size, bool wantShm) {
  std::unique_ptr<ImageBuffer> b(new ImageBuffer(c));
  const unsigned w = static_cast<unsigned>(std::max(size.width, 1));
  const unsigned h = static_cast<unsigned>(std::max(size.height, 1));
  Display* dpy = c.display();

  if (wantShm && c.hasShm()) {
    XImage* img = XShmCreateImage(dpy, c.visual(), c.depth(), ZPixmap, nullptr, &b->shm_, w, h);
    if (img) {
      b->shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * h, IPC_CREAT | 0600);
      if (b->shm_.shmid >= 0) {
        void* addr = shmat(b->shm_.shmid, nullptr, 0);
        if (addr != reinterpret_cast<void*>(-1)) {
          b->shm_.shmaddr = img->data = static_cast<char*>(addr);
          b->shm_.readOnly = False;  // XShmGetImage writes into it
          ErrorTrap trap(dpy);
          bool attached = XShmAttach(dpy, &b->shm_) && trap.check() == Success;
          // Marked for removal now, so the segment goes with the last detach
          // even if the process dies.
          shmctl(b->shm_.shmid, IPC_RMID, nullptr);
          if (attached) {
            b->image_ = img;
            b->shared_ = true;
            return b;
          }
          shmdt(addr);
          c.disableShm();
        } else {
          shmctl(b->shm_.shmid, IPC_RMID, nullptr);
        }
      }
      img->data = nullptr;
      XDestroyImage(img);
    }
  }

  const int pad = 32;
  XImage* img = XCreateImage(dpy, c.visual(), c.depth(), ZPixmap, 0, nullptr, w, h, pad, 0);
  if (!img) return nullptr;
  img->data = static_cast<char*>(std::calloc(static_cast<size_t>(img->bytes_per_line), h));
  if (!img->data) {
    XDestroyImage(img);
    return nullptr;
  }
  b->image_ = img;
  return b;
}

ImageBuffer::~ImageBuffer() {
  if (!image_) return;
  if (shared_) {
    XShmDetach(conn_.display(), &shm_);
    XSync(conn_.display(), False);
    XDestroyImage(image_);  // frees the structure only
    shmdt(shm_.shmaddr);
  } else {
    XDestroyImage(image_);  // frees the pixels too
  }
}

void ImageBuffer::waitUntilServerDone() {
  if (!serverReading_) return;
  XSync(conn_.display(), False);
  serverReading_ = false;
}

void ImageBuffer::write(const Surface& src, const Rect& r) {
  const Rect c = r.intersect(src.bounds()).intersect(Rect{0, 0, image_->width, image_->height});
  if (c.empty()) return;
  waitUntilServerDone();
  const bool direct = rowsAreRgb(conn_, image_);
  for (int y = c.top; y < c.bottom; ++y) {
    const uint32_t* in = src.row(y);
    if (direct) {
      auto* out = reinterpret_cast<uint32_t*>(image_->data + static_cast<size_t>(y) * image_->bytes_per_line);
      std::memcpy(out + c.left, in + c.left, static_cast<size_t>(c.width()) * 4);
    } else {
      for (int x = c.left; x < c.right; ++x) XPutPixel(image_, x, y, conn_.format().encode(in[x]));
    }
  }
}

void ImageBuffer::read(const Rect& r, uint32_t* dst, int dstStride) {
  decodeImage(conn_, image_, r, dst, dstStride);
}

void ImageBuffer::put(Drawable d, GC gc, const Rect& r) {
  const Rect c = r.intersect(Rect{0, 0, image_->width, image_->height});
  if (c.empty()) return;
  if (shared_) {
    XShmPutImage(conn_.display(), d, gc, image_, c.left, c.top, c.left, c.top, c.width(), c.height(), False);
    serverReading_ = true;
  } else {
    XPutImage(conn_.display(), d, gc, image_, c.left, c.top, c.left, c.top, c.width(), c.height());
  }
}

bool ImageBuffer::fetch(Drawable d, int x, int y) {
  if (!shared_) return false;
  waitUntilServerDone();
  ErrorTrap trap(conn_.display(), false);
  Bool ok = XShmGetImage(conn_.display(), d, image_, x, y, AllPlanes);
  return ok && trap.check() == Success;
}

}  // namespace tw::display::x11
