// The text a paste from another X program yields, from any bytes in either
// encoding, and the Latin-1 / UTF-8 conversions under it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display/x11/clipboard_formats.h"

using namespace tw::display::x11;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool latin1 : {false, true}) {
    std::string text(bytes);
    toPastedText(text, latin1);
    // Never longer than what came, never a NUL inside, STRING taken as is.
    if (text.size() > size || text.find('\0') != std::string::npos) std::abort();
    if (latin1 && bytes.substr(0, text.size()) != text) std::abort();
  }
  // Latin-1 survives the way out to other programs and back.
  if (utf8ToLatin1(latin1ToUtf8(bytes)) != bytes) std::abort();
  // Only the shortest form of a character reads as it: where nothing became
  // '?', the text is its own UTF-8 again.
  std::string latin1 = utf8ToLatin1(bytes);
  if (latin1.find('?') == std::string::npos && bytes.find('?') == std::string_view::npos &&
      latin1ToUtf8(latin1) != bytes)
    std::abort();
  return 0;
}
