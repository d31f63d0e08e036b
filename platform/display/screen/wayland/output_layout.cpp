#include "display/screen/wayland/output_layout.h"

#include <algorithm>

#include "display/screen/wayland/frame_pixels.h"

namespace tw::display::screen::wayland {

Rect logicalArea(const OutputGeometry& g) {
  if (g.haveLogical && g.lw > 0 && g.lh > 0) return Rect::fromSize(g.lx, g.ly, g.lw, g.lh);
  const int s = std::max(g.scale, 1);
  return Rect::fromSize(g.x, g.y, g.modeW / s, g.modeH / s);
}

void composeRead(const Rect& r, const std::vector<ReadPart>& parts, uint32_t* dst) {
  const size_t count = static_cast<size_t>(r.width()) * r.height();
  long long covered = 0;
  for (const ReadPart& p : parts) covered += static_cast<long long>(p.want.width()) * p.want.height();
  if (covered != static_cast<long long>(count)) std::fill(dst, dst + count, 0u);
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
