// .ico and .cur files, RT_ICON and RT_CURSOR images and their group
// directories, decoded and scaled as the icon loaders do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "res/image_decode.h"

namespace {

void checkImage(const tw::IconImage& image) {
  size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 || image.xorColor.size() != pixels ||
      image.andMask.size() != pixels)
    std::abort();
  // Scaled to the sizes icons are shown at, as LoadImageA scales them.
  for (int size : {16, 32}) {
    tw::IconImage scaled = tw::res::scaleIcon(image, size, size);
    if (scaled.width != size || scaled.height != size) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (auto images = tw::res::decodeIconFile(bytes))
    for (const tw::IconImage& image : *images) checkImage(image);
  if (auto image = tw::res::decodeIconDib(bytes)) checkImage(*image);
  if (auto image = tw::res::decodeCursorResource(bytes)) checkImage(*image);
  for (bool cursor : {false, true})
    if (auto entries = tw::res::decodeGroup(bytes, cursor)) {
      const tw::res::GroupEntry* best = tw::res::bestEntry(*entries, 32, 32);
      if (!entries->empty() && !best) std::abort();
    }
  return 0;
}
