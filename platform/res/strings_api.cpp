// LoadStringA: string `id` is entry id % 16 of the string block id / 16 + 1,
// a run of 16 counted UTF-16 strings.
#include <algorithm>
#include <string>

#include "kernel/last_error.h"
#include "kernel/utf8.h"
#include "res/resource_directory.h"
#include "winapi.h"

using tw::kernel::fail;

namespace {

uint16_t rd16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

TW_API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  // Unlike LoadStringW, the ANSI form has no "pointer to the resource" mode
  // for a size of 0; Win32 leaves it undefined, we write nothing.
  if (!lpBuffer || cchBufferMax <= 0) return fail(ERROR_INVALID_PARAMETER, 0);
  lpBuffer[0] = 0;
  if (uID > 0xFFFF) return fail(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
  const tw::res::ResourceEntry* block =
      tw::res::findProgramResource(hInstance, MAKEINTRESOURCEA(uID / 16 + 1), 6);
  if (!block) return 0;
  const unsigned char* p = block->data;
  size_t left = block->size;
  for (UINT i = 0; i < uID % 16; ++i) {
    if (left < 2) return fail(ERROR_INVALID_DATA, 0);
    size_t skip = 2 + size_t(rd16(p)) * 2;
    if (skip > left) return fail(ERROR_INVALID_DATA, 0);
    p += skip;
    left -= skip;
  }
  if (left < 2) return fail(ERROR_INVALID_DATA, 0);
  size_t length = rd16(p);
  if (2 + length * 2 > left) return fail(ERROR_INVALID_DATA, 0);
  if (length == 0) return fail(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
  // The whole counted string, inner NULs included, in the ANSI code page
  // (UTF-8), cut to the buffer between two characters.
  std::u16string units(length, u'\0');
  for (size_t i = 0; i < length; ++i) units[i] = rd16(p + 2 + i * 2);
  std::string text;
  tw::utf8::appendUtf16(text, units.data(), units.size());
  size_t copy = tw::utf8::fittingLength(text, static_cast<size_t>(cchBufferMax - 1));
  std::copy_n(text.data(), copy, lpBuffer);
  lpBuffer[copy] = 0;
  return static_cast<int>(copy);
}
