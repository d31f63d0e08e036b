// The one blit engine behind BitBlt, StretchBlt, PatBlt, StretchDIBits and
// SetDIBitsToDevice. The destination is clipped first; only the source
// pixels the visible part needs are read, once, into a scratch buffer; the
// column and row maps are computed once per call, so the inner loops are
// plain array reads. Enlarging repeats pixels (destination pixel i shows
// source pixel floor(i * srcW / dstW)); shrinking drops them, in every
// stretch mode.
#pragma once

#include <cstdint>

#include "gdi/dc.h"
#include "gdi/surface.h"
#include "winapi.h"

namespace tw::gdi {

class BlitSource {
 public:
  virtual ~BlitSource() = default;
  // Reads r (the source's logical pixels) into out, r.width() * r.height()
  // pixels top-down; black where the source has none. False when the
  // source cannot be read at all.
  virtual bool read(const Rect& r, uint32_t* out) = 0;
  // Monochrome sources are coloured with the destination's text and
  // background colours; colour sources going to a monochrome destination
  // turn white where they match this background colour (0x00RRGGBB).
  virtual bool mono() = 0;
  virtual uint32_t background() = 0;
};

class DcSource : public BlitSource {
 public:
  explicit DcSource(DeviceContext& dc) : dc_(dc) {}
  bool read(const Rect& r, uint32_t* out) override;
  bool mono() override { return dc_.mono(); }
  uint32_t background() override;

 private:
  DeviceContext& dc_;
};

class SurfaceSource : public BlitSource {
 public:
  explicit SurfaceSource(const Surface& s) : s_(s) {}
  bool read(const Rect& r, uint32_t* out) override;
  bool mono() override { return false; }
  uint32_t background() override { return 0xFFFFFF; }

 private:
  const Surface& s_;
};

// Rectangles as Win32 gives them: a negative width or height mirrors, and
// then covers the pixels from x + w + 1 to x. src may be null when the
// raster operation does not use a source.
BOOL blit(DeviceContext& dst, int x, int y, int w, int h, BlitSource* src, int sx, int sy,
          int sw, int sh, DWORD rop);

}  // namespace tw::gdi
