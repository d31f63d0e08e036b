#include "display/screen/wayland/output_layout.h"

#include <algorithm>

#include "display/screen/wayland/frame_pixels.h"

namespace tw::display::screen::wayland {

namespace {

int clampCoordinate(int v) { return std::clamp(v, -kMaxLayoutCoordinate, kMaxLayoutCoordinate); }
int clampSize(int v) { return std::clamp(v, 0, kMaxBufferSide); }

}  // namespace

Rect logicalArea(const OutputGeometry& g) {
  if (g.haveLogical && g.lw > 0 && g.lh > 0)
    return Rect::fromSize(clampCoordinate(g.lx), clampCoordinate(g.ly), clampSize(g.lw), clampSize(g.lh));
  const int s = std::max(g.scale, 1);
  return Rect::fromSize(clampCoordinate(g.x), clampCoordinate(g.y), clampSize(g.modeW) / s,
                        clampSize(g.modeH) / s);
}

void composeRead(const Rect& r, const std::vector<ReadPart>& parts, uint32_t* dst) {
  // Summed areas cannot tell whether the parts tile r (outputs may
  // overlap): black first, unless one part is all of r.
  const size_t count = static_cast<size_t>(r.width()) * r.height();
  if (parts.size() != 1 || parts[0].want != r) std::fill(dst, dst + count, 0u);
  const int rw = r.width();
  for (const ReadPart& p : parts) {
    const int fw = p.region.width();
    for (int y = p.want.top; y < p.want.bottom; ++y) {
      const uint32_t* src =
          p.pixels + static_cast<size_t>(y - p.region.top) * fw + (p.want.left - p.region.left);
      std::copy(src, src + p.want.width(), dst + static_cast<size_t>(y - r.top) * rw + (p.want.left - r.left));
    }
  }
}

}  // namespace tw::display::screen::wayland
