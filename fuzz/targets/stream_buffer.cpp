// A buffer of a screen stream as another program (the PipeWire producer)
// fills it, from any bytes: the negotiated size and layout, the chunk's
// offset, size, stride and flags, the plane's type and size, then its
// memory. Whatever they say, only the memory there is may be read.
#include <spa/buffer/meta.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/screen/portal/stream_buffer.h"

using namespace tw::display::screen::portal;

namespace {

struct Head {
  uint8_t width, height, layout, dataType;
  uint32_t offset, size;
  int32_t stride, flags;
  uint32_t maxsize, headerFlags;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Head h;
  if (size < sizeof h) return 0;
  std::memcpy(&h, data, sizeof h);
  // The plane's memory is exactly what follows, in a buffer of its own so
  // that any read past it is seen.
  std::vector<uint8_t> memory(data + sizeof h, data + size);
  spa_chunk chunk{h.offset, h.size, h.stride, h.flags};
  spa_data plane{};
  plane.type = h.dataType % 2 ? SPA_DATA_MemFd : (h.dataType & 2 ? SPA_DATA_MemPtr : SPA_DATA_DmaBuf);
  plane.maxsize = std::min<uint32_t>(h.maxsize, static_cast<uint32_t>(memory.size()));
  plane.data = memory.empty() ? nullptr : memory.data();
  plane.chunk = &chunk;
  spa_meta_header header{};
  header.flags = h.headerFlags;
  spa_meta meta{SPA_META_Header, sizeof header, &header};
  spa_buffer buf{};
  buf.n_metas = h.dataType & 4 ? 1 : 0;
  buf.metas = &meta;
  buf.n_datas = 1;
  buf.datas = &plane;
  std::vector<uint32_t> out;
  const int w = h.width % 64 + 1, ht = h.height % 64 + 1;
  const auto layout = static_cast<PixelLayout>(h.layout % 6);
  if (readStreamBuffer(&buf, w, ht, layout, out) && out.size() != static_cast<size_t>(w) * ht) std::abort();
  for (uint32_t px : out)
    if (px > 0xFFFFFFu) std::abort();
  return 0;
}
