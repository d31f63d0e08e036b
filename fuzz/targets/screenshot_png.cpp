// The screenshot file another program (the portal) leaves for us, from any
// bytes: decoded as a PNG within the frame limits, through the libpng we
// load at run time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "display/screen/portal/screenshot_file.h"

using namespace tw::display::screen::portal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  ScreenFrame frame;
  std::string why;
  if (decodePng(bytes, frame, why)) {
    if (!frameSizeAllowed(frame.width, frame.height) ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height)
      std::abort();
    for (uint32_t px : frame.pixels)
      if (px > 0xFFFFFFu) std::abort();
  } else if (why.empty() || !frame.pixels.empty()) {
    std::abort();
  }
  return 0;
}
