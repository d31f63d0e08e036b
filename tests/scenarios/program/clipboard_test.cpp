// Copying to the clipboard: the four field texts and the capture area.
#include "scenario.h"
#include "user/user_testing.h"

namespace scenario {
namespace {

// The copy buttons beside the red, green, blue and hex fields.
constexpr POINT kCopyButton[4] = {{78, 14}, {78, 34}, {78, 54}, {78, 74}};

class Copying : public ProgramScenario {
 protected:
  void SetUp() override {
    driver.setDesktopPattern(placeColor);
    startProgram();
  }
  void TearDown() override { tw::user::holdClipboardOpenByAnotherProgram(false); }

  HWND field(int i) { return (HWND[]){redField, greenField, blueField, hexField}[i]; }
  void copyField(int i) { clickAt(kCopyButton[i].x, kCopyButton[i].y); }
  // Empties a field from the keyboard and types into it.
  void retype(int i, const std::string& text) {
    RECT r = driver.windowRect(field(i));
    driver.click(r.right - 4, (r.top + r.bottom) / 2);
    ASSERT_EQ(driver.focus(), field(i));
    driver.key(VK_END);
    for (int k = 0; k < 12; k++) driver.key(VK_BACK);
    if (!text.empty()) driver.typeText(text);
  }
};

TEST_F(Copying, CopyButtonsCopyTheirFieldsAndGiveTheFocusBack) {
  pickAt(700, 171);
  const FieldTexts want = textsOf(placeColor(700, 171));
  const std::string texts[4] = {want.red, want.green, want.blue, want.hex};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    copyField(i);
    EXPECT_EQ(driver.clipboardText(), texts[i]);
    EXPECT_EQ(driver.focus(), window);
  }
  EXPECT_EQ(texts[3].size(), 7u);
}

// The copy takes what the field holds, typed text included, at most seven
// characters; an empty field gives an empty text. The next paint writes the
// picked colour over the typing.
TEST_F(Copying, TypedTextIsCopiedAsTyped) {
  pickAt(700, 150);
  retype(0, "");
  copyField(0);
  EXPECT_EQ(driver.clipboardText(), std::string());

  retype(1, "7a");
  EXPECT_EQ(driver.windowText(greenField), "7a");
  copyField(1);
  EXPECT_EQ(driver.clipboardText(), "7a");

  // Narrow letters, so more than seven fit the field's width.
  retype(3, "illilllii");
  const std::string held = driver.windowText(hexField);
  ASSERT_GT(held.size(), 7u) << "the field took \"" << held << "\"";
  copyField(3);
  EXPECT_EQ(driver.clipboardText(), held.substr(0, 7));

  driver.key(VK_RIGHT);
  expectPicked(placeColor(701, 150));
}

// The fields do not scroll: typing stops at the visible width.
TEST_F(Copying, TypingStopsAtTheFieldsWidth) {
  retype(0, "MMMMMMMMMM");
  const std::string held = driver.windowText(redField);
  EXPECT_GT(held.size(), 0u);
  EXPECT_LT(held.size(), 10u);
  EXPECT_EQ(held, std::string(held.size(), 'M'));
}

// The capture area as the magnifier shows it: at x1 the screen square, at
// x2 2x2 blocks, at x3 3x3 blocks of which the 16 and 32 squares cut the
// outermost ones.
TEST_F(Copying, CaptureAreaAtEachSizeAndZoom) {
  const int sx = 700, sy = 150;
  for (int area = 0; area < 3; area++) {
    pickAt(sx, sy);
    for (int k = 1; k <= 3; k++) {
      const int side = 16 + 8 * area, h = 30 / k;
      SCOPED_TRACE(testing::Message() << "side " << side << " at x" << k);
      clickAt(178, 38);
      auto bitmap = driver.clipboardBitmap();
      ASSERT_TRUE(bitmap.has_value());
      ASSERT_EQ(bitmap->width(), side);
      ASSERT_EQ(bitmap->height(), side);
      EXPECT_FALSE(driver.clipboardText().has_value()) << "one format only";
      int wrong = 0;
      for (int v = 0; v < side; v++)
        for (int u = 0; u < side; u++) {
          uint32_t want = placeColor(sx - h + (30 - side / 2 + u) / k, sy - h + (30 - side / 2 + v) / k);
          if (bitmap->pixel(u, v) != want && wrong++ < 3)
            ADD_FAILURE() << u << "," << v << ": " << std::hex << bitmap->pixel(u, v) << " not " << want;
        }
      EXPECT_EQ(wrong, 0);
      clickAt(178, 58);  // the next zoom
    }
    clickAt(135, 94);  // the next size
  }
}

// While another program holds the clipboard open, a copy changes nothing
// there, and the copy button still gives the focus back.
TEST_F(Copying, HeldByAnotherProgramKeepsItsContents) {
  pickAt(700, 150);
  copyField(3);
  const auto before = driver.clipboardText();
  ASSERT_TRUE(before.has_value());

  tw::user::holdClipboardOpenByAnotherProgram(true);
  copyField(0);
  EXPECT_EQ(driver.clipboardText(), before);
  EXPECT_EQ(driver.focus(), window);
  clickAt(178, 38);
  EXPECT_EQ(driver.clipboardText(), before);
  EXPECT_FALSE(driver.clipboardBitmap().has_value());

  tw::user::holdClipboardOpenByAnotherProgram(false);
  clickAt(178, 38);
  EXPECT_TRUE(driver.clipboardBitmap().has_value());
  EXPECT_FALSE(driver.clipboardText().has_value()) << "a copy replaces every format";
  EXPECT_FALSE(driver.finished());
}

}  // namespace
}  // namespace scenario
