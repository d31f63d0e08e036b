// The layer's ANSI code page, UTF-8, and the conversions to and from
// UTF-16 with Windows's rules for code page 65001.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "winapi.h"

namespace {

std::u16string toWide(const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(CP_ACP, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

std::string toBytes(const std::u16string& wide, DWORD flags = 0) {
  int n = WideCharToMultiByte(CP_UTF8, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

TEST(CodePage, TheAnsiCodePageIsUtf8) { EXPECT_EQ(GetACP(), 65001u); }

TEST(CodePage, ConversionsRoundTripAndMarkWhatIsNoCharacter) {
  struct Case {
    std::string bytes;
    std::u16string wide;
    bool wellFormed;
  };
  const Case cases[] = {
      {"#EFCDAB", u"#EFCDAB", true},
      {"gr\xC3\xBCn_\xC3\x9F_", u"gr\u00FCn_\u00DF_", true},
      {"\xD0\x9F\xCE\xA9\xE6\xBC\xA2", u"\u041F\u03A9\u6F22", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true},                 // a surrogate pair
      {"gr\xFCn", u"gr\uFFFDn", false},                           // Latin-1, no UTF-8
      {"\xC0\x80", u"\uFFFD\uFFFD", false},                       // an overlong NUL
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},             // a surrogate written in UTF-8
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},   // past U+10FFFF
      {"a\xE6\xBC", u"a\uFFFD\uFFFD", false},                     // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(toWide(c.bytes), c.wide);
    if (c.wellFormed) {
      EXPECT_EQ(toBytes(c.wide), c.bytes);
      EXPECT_EQ(toWide(c.bytes, MB_ERR_INVALID_CHARS), c.wide);
    } else {
      SetLastError(0);
      EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                    nullptr, 0),
                0);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
  }
  // A lone surrogate in UTF-16 is written as U+FFFD, or refused.
  EXPECT_EQ(toBytes(u"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(toBytes(u"a\xDC00z", WC_ERR_INVALID_CHARS), "");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, BuffersSizesAndArgumentsAsWin32Checks) {
  // -1 counts the terminator in.
  char16_t wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9t\xC3\xA9", -1, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
  char bytes[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9t\u00E9", -1, bytes, 8, nullptr, nullptr), 6);
  EXPECT_STREQ(bytes, "\xC3\xA9t\xC3\xA9");

  BOOL used = FALSE;
  struct Failure {
    const char* what;
    std::function<int()> call;
    DWORD error;
  };
  const Failure failures[] = {
      {"buffer too small", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, 2); },
       ERROR_INSUFFICIENT_BUFFER},
      {"bytes too small", [&] { return WideCharToMultiByte(CP_ACP, 0, u"\u00E9", 1, bytes, 1, nullptr, nullptr); },
       ERROR_INSUFFICIENT_BUFFER},
      {"no length", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"no text", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"another code page", [&] { return MultiByteToWideChar(1252, 0, "abc", 3, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"a flag UTF-8 takes not", [&] { return MultiByteToWideChar(CP_UTF8, 0x1, "abc", 3, wide, 8); },
       ERROR_INVALID_FLAGS},
      {"a default character", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"asking whether it was used",
       [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, nullptr, &used); }, ERROR_INVALID_PARAMETER},
  };
  for (const Failure& f : failures) {
    SetLastError(0);
    EXPECT_EQ(f.call(), 0) << f.what;
    EXPECT_EQ(GetLastError(), f.error) << f.what;
  }
}

}  // namespace
