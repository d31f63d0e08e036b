#include <gtest/gtest.h>

#include <cstring>

#include "winapi.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(Strings, CopyConcatenateLength) {
  char buf[8];
  std::memset(buf, '?', sizeof buf);
  EXPECT_EQ(lstrcpynA(buf, "#EFCDAB and more", 8), buf);
  EXPECT_STREQ(buf, "#EFCDAB");  // seven characters and the terminator
  EXPECT_STREQ(lstrcpynA(buf, "ab", 1), "");
  EXPECT_STREQ(lstrcatA(lstrcpyA(buf, "pick"), "er"), "picker");
  EXPECT_EQ(lstrlenA(buf), 6);
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

TEST(Strings, ComparisonsInWindowsOrder) {
  struct Case {
    const char *a, *b;
    int exact, ignoringCase;
  } cases[] = {
      {"abc", "abc", 0, 0},   {"abc", "ABC", -1, 0},  {"a", "B", -1, -1},
      {"B", "a", 1, 1},       {"abc", "abd", -1, -1}, {"", "a", -1, -1},
      {"9", "a", -1, -1},     {"_", "0", -1, -1},     {"ab", "a", 1, 1},
      {"Tintwell", "tintwell", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(lstrcmpA(c.a, c.b)), c.exact) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(lstrcmpiA(c.a, c.b)), c.ignoringCase) << c.a << " vs " << c.b;
  }
}

}  // namespace
