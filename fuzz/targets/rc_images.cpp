// The resource compiler's readers of the image files a script names: an
// .ico or .cur file split into its images and group, a .bmp file cut to its
// DIB. The first byte chooses the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  const tw::rc::Location where{"fuzzed", 1};
  try {
    if (data[0] % 3 == 2) {
      std::vector<uint8_t> dib = tw::rc::bitmapResource(file, where);
      if (dib.size() + 14 != file.size()) std::abort();
    } else {
      std::vector<tw::rc::Resource> out;
      uint16_t next = 1;
      tw::rc::splitIconFile(file, data[0] % 3 == 1, 1, next, where, out);
      if (out.size() < 2 || out.size() != static_cast<size_t>(next)) std::abort();
    }
  } catch (const tw::rc::CompileError&) {
  }
  return 0;
}
