// .bmp files and RT_BITMAP DIBs, as the bitmap loaders decode them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "res/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  for (auto decoded : {tw::res::decodeBmpFile(bytes), tw::res::decodeDib(bytes)}) {
    if (!decoded) continue;
    // What was decoded is whole: every row readable to its end.
    if (decoded->width() <= 0 || decoded->height() <= 0) std::abort();
    volatile uint32_t sink = decoded->row(decoded->height() - 1)[decoded->width() - 1];
    (void)sink;
  }
  return 0;
}
