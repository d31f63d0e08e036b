// Frames of the screen that a portal route receives on a worker thread and
// the program's thread reads: the latest finished frame, handed over under a
// lock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "gdi/geometry.h"

namespace tw::display::screen::portal {

// No frame we accept is larger: a side of 16384 pixels, 40 million pixels
// in all (an 8K screen, or three 4K ones side by side).
constexpr int kMaxFrameSide = 16384;
constexpr size_t kMaxFramePixels = 40'000'000;

bool frameSizeAllowed(long width, long height);

struct ScreenFrame {
  // The part of the root (logical pixels) the frame shows. With an output
  // scale the buffer has more pixels than the area: one buffer pixel is
  // taken per logical pixel.
  Rect area;
  int width = 0, height = 0;       // the buffer
  std::vector<uint32_t> pixels;    // 0x00RRGGBB, rows top-down
  uint64_t serial = 0;             // set by FrameStore::publish, from 1
  std::chrono::steady_clock::time_point taken{};  // when the frame was asked for
};

class FrameStore {
 public:
  // Makes f the latest frame; f receives the buffer of the one it replaces,
  // for reuse. Returns the new frame's serial.
  uint64_t publish(ScreenFrame& f);

  // Reads r (root coordinates) from the latest frame into dst, rows
  // top-down; what the frame does not cover reads black. False (dst
  // untouched) while there is no frame.
  bool read(const Rect& r, uint32_t* dst, uint64_t* serial = nullptr) const;

  uint64_t serial() const;
  std::chrono::steady_clock::time_point taken() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  ScreenFrame frame_;
  uint64_t serials_ = 0;
};

// The byte orders a screen stream delivers, named by the bytes in memory
// from the lowest address; alpha or padding bytes are ignored (the screen
// is opaque).
enum class PixelLayout { BGRx, RGBx, xRGB, xBGR, RGB, BGR };

// Converts width x height pixels of src (rows stride bytes apart, srcBytes
// in all) into dst as 0x00RRGGBB. False, dst untouched, when the rows do not
// fit in srcBytes or the stride is shorter than a row.
bool convertPixels(const uint8_t* src, size_t srcBytes, size_t stride, int width, int height,
                   PixelLayout layout, uint32_t* dst);

}  // namespace tw::display::screen::portal
