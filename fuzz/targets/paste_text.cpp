// The text a paste from another X program yields, from any bytes in either
// encoding, the text offered back, and the UTF-8 reading under them: overlong
// forms, surrogates, code points past U+10FFFF and sequences cut short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display/x11/clipboard_formats.h"
#include "kernel/utf8.h"

using namespace tw::display::x11;
namespace utf8 = tw::utf8;

namespace {

// Every byte of s lies in exactly one well-formed character.
bool wellFormed(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decode(s, i);
    if (!d.valid) return false;
    i += static_cast<size_t>(d.length);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view beforeNul = bytes.substr(0, bytes.find('\0'));
  for (bool latin1 : {false, true}) {
    std::string text(bytes);
    toPastedText(text, latin1);
    // Well-formed, no NUL inside, and at most three bytes for each that came.
    if (!wellFormed(text) || text.find('\0') != std::string::npos || text.size() > 3 * size) std::abort();
    // UTF-8 that was well formed passes unchanged; STRING's Latin-1 comes
    // back from the way out.
    if (!latin1 && wellFormed(beforeNul) && text != beforeNul) std::abort();
    if (latin1 && utf8ToLatin1(text) != beforeNul) std::abort();
    // What a paste gave is offered to others as it is.
    if (offeredText(text, false) != text) std::abort();
  }
  // The reading splits the bytes into characters one way: forward and back
  // meet at the same places, and nothing is lost.
  size_t count = 0;
  for (size_t i = 0; i < bytes.size(); ++count) {
    const size_t next = utf8::next(bytes, i);
    if (next <= i || next > bytes.size() || utf8::previous(bytes, next) != i ||
        utf8::characterStart(bytes, next - 1) != i)
      std::abort();
    i = next;
  }
  for (size_t i = bytes.size(); i > 0; --count) i = utf8::previous(bytes, i);
  if (count != 0) std::abort();
  // Latin-1 survives the way out to other programs and back.
  if (utf8ToLatin1(latin1ToUtf8(bytes)) != bytes) std::abort();
  return 0;
}
