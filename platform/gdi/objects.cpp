#include "gdi/objects.h"

#include "gdi/context.h"
#include "gdi/dib_section.h"

namespace tw::gdi {

BitmapObject::BitmapObject(int width, int height, int bitsPixel)
    : pixels_(width, height, 0), bitsPixel_(bitsPixel) {}

BitmapObject::~BitmapObject() = default;

Surface& BitmapObject::surface() {
  if (dib_) dib_->load(pixels_);
  return pixels_;
}

void BitmapObject::commit(const Rect& r) {
  if (dib_) dib_->store(pixels_, r);
}

void BitmapObject::attachDib(std::unique_ptr<DibSection> dib) {
  dib_ = std::move(dib);
  bitsPixel_ = dib_->format().bitCount;
}

COLORREF BrushObject::currentColor() const {
  if (style == Style::System) return Context::get().sysColor(sysIndex);
  return color;
}

void fail(DWORD error) { SetLastError(error); }

namespace {
template <class T>
T* checked(const void* h, HandleKind kind) {
  T* obj = h ? handles().get<T>(h, kind) : nullptr;
  if (!obj) fail(ERROR_INVALID_HANDLE);
  return obj;
}
}  // namespace

BitmapObject* bitmapOf(const void* h) { return checked<BitmapObject>(h, HandleKind::Bitmap); }
BrushObject* brushOf(const void* h) { return checked<BrushObject>(h, HandleKind::Brush); }
PenObject* penOf(const void* h) { return checked<PenObject>(h, HandleKind::Pen); }
FontObject* fontOf(const void* h) { return checked<FontObject>(h, HandleKind::Font); }
RegionObject* regionOf(const void* h) { return checked<RegionObject>(h, HandleKind::Region); }

int regionKind(const Region& r) {
  if (r.empty()) return NULLREGION;
  // The rectangles are disjoint: the region is one rectangle exactly when
  // they fill their bounds.
  long long area = 0;
  for (const Rect& x : r.rects()) area += static_cast<long long>(x.width()) * x.height();
  Rect b = r.bounds();
  return area == static_cast<long long>(b.width()) * b.height() ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace tw::gdi
