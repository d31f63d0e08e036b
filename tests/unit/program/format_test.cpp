// The panel's number texts: decimal for coordinates and components, two hex
// digits per byte for #RRGGBB.
#include <gtest/gtest.h>

#include <cstring>

#include "panel/format.h"

namespace {

struct DecimalCase {
  int value;
  const char* text;
};

TEST(FormatDecimal, WritesDigitsSignAndReturnsLength) {
  const DecimalCase cases[] = {
      {0, "0"},          {7, "7"},           {10, "10"},         {255, "255"},
      {-5, "-5"},        {-32768, "-32768"}, {32767, "32767"},   {1000000, "1000000"},
      {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& c : cases) {
    char text[16];
    std::memset(text, '?', sizeof text);
    int length = formatDecimal(text, c.value);
    EXPECT_STREQ(text, c.text) << c.value;
    EXPECT_EQ(length, (int)std::strlen(c.text)) << c.value;
    // Nothing is written beyond the terminator.
    EXPECT_EQ(text[length + 1], '?') << c.value;
  }
}

TEST(FormatHexByte, TwoUpperCaseDigitsOfTheLowByte) {
  const DecimalCase cases[] = {
      {0x00, "00"}, {0x0A, "0A"}, {0xAB, "AB"}, {0xFF, "FF"}, {0x1FF, "FF"}, {-1, "FF"}, {0x1234, "34"},
  };
  for (const auto& c : cases) {
    char text[4] = {'?', '?', '?', '?'};
    formatHexByte(text, c.value);
    EXPECT_STREQ(text, c.text) << c.value;
    EXPECT_EQ(text[3], '?') << "writes exactly three bytes";
  }
}

// The hex field is built in place: each pair's NUL is overwritten by the next.
TEST(FormatHexByte, PairsChainIntoRrggbb) {
  char text[8];
  text[0] = '#';
  formatHexByte(text + 1, 0xEF);
  formatHexByte(text + 3, 0xCD);
  formatHexByte(text + 5, 0x0B);
  EXPECT_STREQ(text, "#EFCD0B");
}

}  // namespace
