// GetACP, MultiByteToWideChar and WideCharToMultiByte for the one code page
// the layer has, UTF-8, with Windows's rules for 65001: a byte that starts
// no well-formed sequence, and a lone surrogate, become U+FFFD, or fail the
// call with ERROR_NO_UNICODE_TRANSLATION when the caller asks it to; no
// default character may be given.
#include <string>
#include <vector>

#include "kernel/last_error.h"
#include "kernel/utf8.h"
#include "win/kernel.h"

using namespace tw;
using namespace tw::kernel;

namespace {

bool isUtf8(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8; }

// Hands out a converted text the Win32 way: its length when size is 0,
// else the units written, or 0 with ERROR_INSUFFICIENT_BUFFER.
template <typename Unit>
int handOut(const std::basic_string<Unit>& text, Unit* out, int size) {
  const int n = static_cast<int>(text.size());
  if (size == 0) return n;
  if (n > size) return fail(ERROR_INSUFFICIENT_BUFFER, 0);
  for (int i = 0; i < n; ++i) out[i] = text[static_cast<size_t>(i)];
  return n;
}

}  // namespace

TW_API UINT WINAPI GetACP(void) { return CP_UTF8; }

TW_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                      LPWSTR lpWideCharStr, int cchWideChar) {
  if (!isUtf8(CodePage)) return fail(ERROR_INVALID_PARAMETER, 0);
  if (dwFlags & ~DWORD{MB_ERR_INVALID_CHARS}) return fail(ERROR_INVALID_FLAGS, 0);
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr))
    return fail(ERROR_INVALID_PARAMETER, 0);
  // -1: the text and its NUL.
  const size_t n = cbMultiByte == -1 ? std::char_traits<char>::length(lpMultiByteStr) + 1
                                     : static_cast<size_t>(cbMultiByte);
  std::u16string wide;
  for (size_t i = 0; i < n;) {
    utf8::Decoded d = utf8::decode(lpMultiByteStr + i, n - i);
    if (!d.valid && (dwFlags & MB_ERR_INVALID_CHARS)) return fail(ERROR_NO_UNICODE_TRANSLATION, 0);
    if (d.cp >= 0x10000) {
      wide += static_cast<char16_t>(0xD800 + ((d.cp - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((d.cp - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<char16_t>(d.cp);
    }
    i += static_cast<size_t>(d.length);
  }
  return handOut(wide, lpWideCharStr, cchWideChar);
}

TW_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                      LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                      LPBOOL lpUsedDefaultChar) {
  if (!isUtf8(CodePage)) return fail(ERROR_INVALID_PARAMETER, 0);
  if (dwFlags & ~DWORD{WC_ERR_INVALID_CHARS}) return fail(ERROR_INVALID_FLAGS, 0);
  // UTF-8 can write every character: Windows takes no default for it.
  if (lpDefaultChar || lpUsedDefaultChar) return fail(ERROR_INVALID_PARAMETER, 0);
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr))
    return fail(ERROR_INVALID_PARAMETER, 0);
  size_t n = 0;
  if (cchWideChar == -1) {
    while (lpWideCharStr[n]) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(cchWideChar);
  }
  if (dwFlags & WC_ERR_INVALID_CHARS) {
    for (size_t i = 0; i < n; ++i) {
      const char16_t c = lpWideCharStr[i];
      const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
      if (low || (high && !(i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 && lpWideCharStr[i + 1] <= 0xDFFF)))
        return fail(ERROR_NO_UNICODE_TRANSLATION, 0);
      if (high) ++i;
    }
  }
  std::string bytes;
  utf8::appendUtf16(bytes, lpWideCharStr, n);
  return handOut(bytes, lpMultiByteStr, cbMultiByte);
}
