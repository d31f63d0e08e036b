// Where an output lies in the root, from what the compositor says of it,
// and how a read across outputs is put together from their frames. Every
// number here comes from the compositor, another program.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/geometry.h"

namespace tw::display::screen::wayland {

// What wl_output and xdg_output told of one output, as sent.
struct OutputGeometry {
  int x = 0, y = 0;            // wl_output.geometry
  int modeW = 0, modeH = 0;    // the current wl_output.mode
  int scale = 1;               // wl_output.scale
  bool haveLogical = false;    // xdg_output's layout, which the X root follows
  int lx = 0, ly = 0, lw = 0, lh = 0;
};

// Positions beyond this and sizes beyond kMaxBufferSide are taken at the
// limit, so that no sum of a position and a size can overflow.
constexpr int kMaxLayoutCoordinate = 1 << 24;

// The output's area in root coordinates (logical pixels): xdg_output's
// layout when it gave a size, else the position and mode over the scale.
Rect logicalArea(const OutputGeometry& g);

// One output's share of a read: want (root coordinates) lies inside
// region, the area its frame's pixels cover, rows top-down.
struct ReadPart {
  Rect want;
  Rect region;
  const uint32_t* pixels;
};

// Fills dst (r's pixels, rows top-down) from the parts; what no part
// covers, off every output, reads black. Outputs may overlap.
void composeRead(const Rect& r, const std::vector<ReadPart>& parts, uint32_t* dst);

}  // namespace tw::display::screen::wayland
