// What a compositor says of its outputs and capture buffers, from any
// bytes: an output's geometry mapped into the root, and a capture buffer's
// format, size and stride, then its pixels read as a logical region.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/screen/wayland/frame_pixels.h"
#include "display/screen/wayland/output_layout.h"

using namespace tw;
using namespace tw::display::screen::wayland;

namespace {

struct Head {
  int32_t x, y, modeW, modeH, scale, lx, ly, lw, lh;
  uint8_t haveLogical, yInvert, regionW, regionH;
  uint32_t format;
  int32_t bufW, bufH, stride;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Head h;
  if (size < sizeof h) return 0;
  std::memcpy(&h, data, sizeof h);
  const OutputGeometry g{h.x, h.y, h.modeW, h.modeH, h.scale, (h.haveLogical & 1) != 0, h.lx, h.ly, h.lw, h.lh};
  const Rect area = logicalArea(g);  // UBSan: no overflow on the way
  if (area.right < area.left || area.bottom < area.top) std::abort();
  // A read of a region of area, composed as the capture route does.
  const Rect r = Rect::fromSize(area.left, area.top, h.regionW % 32 + 1, h.regionH % 32 + 1);
  const Rect want = r.intersect(area);
  std::vector<uint32_t> dst(static_cast<size_t>(r.width()) * r.height());
  std::vector<uint32_t> frame(static_cast<size_t>(want.width()) * want.height(), 0x123456);
  std::vector<ReadPart> parts;
  if (!want.empty()) parts.push_back({want, want, frame.data()});
  composeRead(r, parts, dst.data());

  // The buffer, as the route takes it: only a readable format of an
  // acceptable size, with all its rows in the memory that follows.
  if (!readableFormat(h.format) || !acceptableBuffer(h.bufW, h.bufH, h.stride)) return 0;
  const size_t need = static_cast<size_t>(h.stride) * h.bufH;
  if (size - sizeof h < need) return 0;
  std::vector<uint8_t> pixels(data + sizeof h, data + sizeof h + need);
  const int w = h.regionW % 64 + 1, ht = h.regionH % 64 + 1;
  if (w > h.bufW || ht > h.bufH) return 0;  // a buffer never smaller than its region
  std::vector<uint32_t> out(static_cast<size_t>(w) * ht);
  readFrame(pixels.data(), h.bufW, h.bufH, h.stride, h.format, h.yInvert & 1, w, ht, out.data());
  for (uint32_t px : out)
    if (px > 0xFFFFFFu) std::abort();
  return 0;
}
