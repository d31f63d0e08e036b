// The GDI objects behind HBITMAP, HBRUSH, HPEN, HFONT and HRGN, and the
// checked lookups the entry points use. A failed lookup sets
// ERROR_INVALID_HANDLE, so every entry point fails the Win32 way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/region.h"
#include "gdi/surface.h"
#include "kernel/handles.h"
#include "winapi.h"

namespace tw::gdi {

// Everything a DC can hold selected. The count keeps a selected object from
// being deleted under the DC that holds it.
class GdiObject : public HandleObject {
 public:
  int selectCount = 0;
};

class DibSection;

class BitmapObject : public GdiObject {
 public:
  BitmapObject(int width, int height, int bitsPixel);
  ~BitmapObject() override;

  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  // 1 for a monochrome bitmap, 32 for a colour one, the DIB's depth for a
  // DIB section.
  int bitsPixel() const { return bitsPixel_; }
  // Monochrome in Win32's sense: blits convert colours through the DCs'
  // text and background colours. A 1-bit DIB section is not: its colour
  // table says what its bits mean.
  bool mono() const { return bitsPixel_ == 1 && !dib_; }

  // The pixels, up to date with what the program wrote into a DIB section.
  Surface& surface();
  // Drawing changed r: a DIB section's bits must show it.
  void commit(const Rect& r);

  DibSection* dib() { return dib_.get(); }
  void attachDib(std::unique_ptr<DibSection> dib);

  HDC selectedIn = nullptr;  // the one memory DC holding it, if any

 private:
  Surface pixels_;
  int bitsPixel_;
  std::unique_ptr<DibSection> dib_;
};

class BrushObject : public GdiObject {
 public:
  enum class Style { Solid, Null, System };
  BrushObject(Style style, COLORREF color, int sysIndex = -1)
      : style(style), color(color), sysIndex(sysIndex) {}
  Style style;
  COLORREF color;  // Solid
  int sysIndex;    // System: follows that system colour
  // The brush's colour now (a system brush follows SetSysColors).
  COLORREF currentColor() const;
};

class PenObject : public GdiObject {
 public:
  PenObject(int style, int width, COLORREF color) : style(style), width(width), color(color) {}
  int style;
  int width;
  COLORREF color;
};

class FontObject : public GdiObject {
 public:
  explicit FontObject(const LOGFONTA& lf) : logfont(lf) {}
  LOGFONTA logfont;
};

class RegionObject : public GdiObject {
 public:
  RegionObject() = default;
  explicit RegionObject(Region r) : region(std::move(r)) {}
  Region region;
};

// Checked lookups: null, with ERROR_INVALID_HANDLE set, for a null, dead or
// wrong-kind handle.
BitmapObject* bitmapOf(const void* h);
BrushObject* brushOf(const void* h);
PenObject* penOf(const void* h);
FontObject* fontOf(const void* h);
RegionObject* regionOf(const void* h);

// Sets the thread's last error (ERROR_INVALID_HANDLE, ...).
void fail(DWORD error);

// Win32 region kinds of r: NULLREGION, SIMPLEREGION or COMPLEXREGION.
int regionKind(const Region& r);

// Largest bitmap accepted; beyond it creation fails as out of memory.
constexpr int kMaxBitmapSide = kMaxSurfaceSide;
inline bool bitmapFits(int w, int h) { return surfaceFits(w, h); }

}  // namespace tw::gdi
