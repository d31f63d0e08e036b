#include "display/headless/png_writer.h"

#include <cstdio>
#include <vector>

#include "display/png/png_encoder.h"

namespace tw::display::headless {

bool writePng(const std::string& path, const Surface& surface) {
  const std::vector<uint8_t> bytes = png::encode(surface);
  if (bytes.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace tw::display::headless
