// The arrow keys: one pixel per key message, the 16-bit wrap, and an arrow
// cancelling the area pick.
#include "scenario.h"

namespace scenario {
namespace {

class Keys : public ProgramScenario {
 protected:
  void SetUp() override {
    driver.setDesktopPattern(placeColor);
    startProgram();
  }
};

TEST_F(Keys, ArrowsStepTheSamplePointAndOtherKeysDoNothing) {
  pickAt(600, 200);
  clickAt(178, 58);  // x2, which the arrows keep
  struct Step {
    uint32_t vk;
    int x, y;
  };
  const Step steps[] = {{VK_RIGHT, 601, 200}, {VK_DOWN, 601, 201}, {VK_DOWN, 601, 202}, {VK_LEFT, 600, 202},
                        {VK_UP, 600, 201},    {'A', 600, 201},     {VK_HOME, 600, 201}, {VK_SPACE, 600, 201},
                        {VK_RETURN, 600, 201}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.vk);
    driver.key(s.vk);
    expectSample(s.x, s.y);
    expectPicked(placeColor(s.x, s.y));
    expectZoomLabel(2);
    EXPECT_EQ(magnifierCentre(), placeColor(s.x, s.y));
  }
  EXPECT_FALSE(driver.finished());
}

// A held key sends a key message per repeat, each one a pixel.
TEST_F(Keys, HeldArrowMovesOncePerRepeat) {
  pickAt(600, 200);
  for (int i = 0; i < 5; i++) driver.keyDown(VK_LEFT);
  driver.keyUp(VK_LEFT);
  expectSample(595, 200);
}

// After a copy button the main window has the focus back, so the arrows
// move the sample point rather than a field's caret.
TEST_F(Keys, ArrowsWorkAgainAfterACopyButton) {
  pickAt(600, 200);
  clickAt(45, 14);
  ASSERT_EQ(driver.focus(), redField);
  driver.key(VK_RIGHT);
  expectSample(600, 200);
  clickAt(78, 14);
  EXPECT_EQ(driver.focus(), window);
  driver.key(VK_RIGHT);
  expectSample(601, 200);
}

// An arrow during an area drag moves the point and cancels the area pick:
// the square cursor and the capture stay, and the release only ends them.
TEST_F(Keys, ArrowDuringAnAreaDragCancelsTheAreaPick) {
  pickAt(600, 200);
  pressAt(179, 95);
  driver.movePointer(500, 100);
  driver.key(VK_RIGHT);
  expectSample(601, 200);
  EXPECT_EQ(driver.cursor(), programCursor(IDC_AREA16));
  EXPECT_EQ(driver.capture(), window);
  driver.release();
  expectSample(601, 200);
  expectPicked(placeColor(601, 200));
  EXPECT_EQ(driver.capture(), nullptr);
  EXPECT_EQ(driver.cursor(), arrowCursor());
}

// sampleX is 16 bits and wraps. A 1024-pixel screen is far from 32767, so
// the point gets there by magnifier clicks at x1 on (165,33), +30 each,
// from 997 (32767 = 997 + 1059 x 30). Beyond the screen the magnifier and
// the colour read black.
TEST_F(Keys, RightArrowAtThirtyTwoSevenSixtySevenWrapsToMinusThirtyTwoSevenSixtyEight) {
  pickAt(997, 100);
  for (int i = 0; i < 1059; i++) clickAt(165, 33);
  expectSample(32767, 100);
  expectPicked(0);
  driver.key(VK_RIGHT);
  expectSample(-32768, 100);
  expectPicked(0);
  driver.key(VK_LEFT);
  expectSample(32767, 100);
}

}  // namespace
}  // namespace scenario
