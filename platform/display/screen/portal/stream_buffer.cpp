#include "display/screen/portal/stream_buffer.h"

#include <spa/buffer/meta.h>

namespace tw::display::screen::portal {

bool readStreamBuffer(const spa_buffer* buf, int width, int height, PixelLayout layout,
                      std::vector<uint32_t>& out) {
  if (!buf || buf->n_datas < 1 || !buf->datas || !frameSizeAllowed(width, height)) return false;
  const auto* header = static_cast<const spa_meta_header*>(
      spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header)));
  if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) return false;
  const spa_data& d = buf->datas[0];
  if ((d.type != SPA_DATA_MemPtr && d.type != SPA_DATA_MemFd) || !d.data || !d.chunk) return false;
  const spa_chunk& c = *d.chunk;
  if ((c.flags & SPA_CHUNK_FLAG_CORRUPTED) || c.size == 0 || c.stride < 0) return false;
  if (c.offset > d.maxsize || c.size > d.maxsize - c.offset) return false;
  const size_t bytes = layout == PixelLayout::RGB || layout == PixelLayout::BGR ? 3 : 4;
  const size_t stride = c.stride > 0 ? static_cast<size_t>(c.stride) : width * bytes;
  out.resize(static_cast<size_t>(width) * height);  // the same size frame after frame
  return convertPixels(static_cast<const uint8_t*>(d.data) + c.offset, c.size, stride, width,
                       height, layout, out.data());
}

}  // namespace tw::display::screen::portal
