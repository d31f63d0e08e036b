#include "display/screen/portal/stream_buffer.h"

#include <spa/buffer/meta.h>

namespace tw::display::screen::portal {

namespace {

// The producer writes a buffer's chunk and metadata in memory it shares
// with us, at any moment: each field is loaded once, and only that copy is
// checked and used, so that no later load can see another value.
template <class T>
T loadOnce(const T& shared) {
  return __atomic_load_n(&shared, __ATOMIC_RELAXED);
}

}  // namespace

bool readStreamBuffer(const spa_buffer* buf, int width, int height, PixelLayout layout,
                      std::vector<uint32_t>& out) {
  if (!buf || !frameSizeAllowed(width, height)) return false;
  const uint32_t planes = loadOnce(buf->n_datas);
  spa_data* const datas = loadOnce(buf->datas);
  if (planes < 1 || !datas) return false;
  const auto* header = static_cast<const spa_meta_header*>(
      spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header)));
  if (header && (loadOnce(header->flags) & SPA_META_HEADER_FLAG_CORRUPTED)) return false;
  const spa_data& d = datas[0];
  const uint32_t type = loadOnce(d.type);
  const uint32_t maxsize = loadOnce(d.maxsize);
  const uint8_t* const data = static_cast<const uint8_t*>(loadOnce(d.data));
  spa_chunk* const chunk = loadOnce(d.chunk);
  if ((type != SPA_DATA_MemPtr && type != SPA_DATA_MemFd) || !data || !chunk) return false;
  const uint32_t offset = loadOnce(chunk->offset);
  const uint32_t size = loadOnce(chunk->size);
  const int32_t strideField = loadOnce(chunk->stride);
  const int32_t flags = loadOnce(chunk->flags);
  if ((flags & SPA_CHUNK_FLAG_CORRUPTED) || size == 0 || strideField < 0) return false;
  if (offset > maxsize || size > maxsize - offset) return false;
  const size_t bytes = layout == PixelLayout::RGB || layout == PixelLayout::BGR ? 3 : 4;
  const size_t stride = strideField > 0 ? static_cast<size_t>(strideField) : width * bytes;
  out.resize(static_cast<size_t>(width) * height);  // the same size frame after frame
  return convertPixels(data + offset, size, stride, width, height, layout, out.data());
}

}  // namespace tw::display::screen::portal
