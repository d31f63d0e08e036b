// Small fixtures for the GDI tests: a window-like draw target, a memory DC
// with a colour bitmap, pictures written as text, and an image comparison
// that leaves both images as PPM files in the working directory when they
// differ.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gdi/dc_factory.h"
#include "gdi/draw_target.h"
#include "gdi/gdi_objects.h"
#include "gdi/surface.h"
#include "winapi.h"

namespace gdi_test {

// What the window manager gives GetDC: a surface, the client's origin in it
// and the part that may be drawn.
class TestTarget : public tw::DrawTarget {
 public:
  TestTarget(int w, int h, uint32_t fill, tw::Point origin = {})
      : pixels(w, h, fill), at(origin), visibleRegion(tw::Rect{0, 0, w, h}) {}
  tw::Surface* surface() override { return alive ? &pixels : nullptr; }
  tw::Point origin() override { return at; }
  tw::Region visible() override { return visibleRegion; }
  void changed(const tw::Rect& r) override { changedArea = changedArea.unite(r); }

  tw::Surface pixels;
  tw::Point at;
  tw::Region visibleRegion;
  tw::Rect changedArea;
  bool alive = true;
};

// A memory DC with a 32-bit colour bitmap selected, filled with one pixel
// value (0x00RRGGBB).
class MemoryCanvas {
 public:
  MemoryCanvas(int w, int h, uint32_t fill = 0);
  ~MemoryCanvas();
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  const tw::Surface& pixels() const { return *tw::gdi::bitmapSurface(bitmap_); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// A picture drawn as rows of characters, each standing for a pixel value.
tw::Surface picture(const std::vector<std::string>& rows, const std::map<char, uint32_t>& legend);

// Equal images, or a failure naming the first difference; then
// NAME.actual.ppm and NAME.expected.ppm are written.
::testing::AssertionResult sameImage(const tw::Surface& actual, const tw::Surface& expected,
                                     const std::string& name);

// The part r of an image.
tw::Surface crop(const tw::Surface& s, const tw::Rect& r);

}  // namespace gdi_test
