// The bits of a DIB section: memory the program writes and reads through
// the pointer CreateDIBSection gave it. The bitmap's surface is brought up
// to date from them before GDI touches it, and written back after.
#pragma once

#include <cstdint>
#include <memory>

#include "gdi/dib_format.h"
#include "gdi/surface.h"

namespace tw::gdi {

class DibSection {
 public:
  explicit DibSection(DibFormat format);

  const DibFormat& format() const { return format_; }
  DibFormat& format() { return format_; }
  uint8_t* bits() { return bits_.get(); }
  const BITMAPINFOHEADER& header() const { return header_; }

  void load(Surface& into) const;             // bits -> pixels
  void store(const Surface& from, const Rect& r);  // pixels -> bits, within r

 private:
  DibFormat format_;
  BITMAPINFOHEADER header_{};
  std::unique_ptr<uint8_t[]> bits_;  // never moves: the program holds a pointer
};

}  // namespace tw::gdi
