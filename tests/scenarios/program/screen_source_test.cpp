// The screen as a capture route delivers it: a newer frame repaints the
// magnifier, and a desktop that lets no program read the screen fails
// every read and tells the user once.
#include "scenario.h"

namespace scenario {
namespace {

constexpr uint32_t kBefore = 0x2050A0, kAfter = 0xC08030;

class ScreenSource : public ProgramScenario {};

TEST_F(ScreenSource, ANewerFrameRepaintsTheMagnifierButKeepsThePickedColour) {
  driver.setDesktopSolid(kBefore);
  startProgram();
  pickAt(700, 150);
  EXPECT_EQ(magnifierCentre(), kBefore);

  // The screen changes: until a source reports it, nothing is repainted.
  driver.setDesktopSolid(kAfter);
  driver.waitIdle();
  EXPECT_EQ(magnifierCentre(), kBefore);

  driver.backend().reportNewFrame();
  driver.waitIdle();
  EXPECT_EQ(magnifierCentre(), kAfter);
  EXPECT_EQ(clientPixel(110, 8), kAfter) << "the whole magnifier";
  // The fields keep what the pick read: a repaint is no pick.
  expectPicked(kBefore);
}

TEST_F(ScreenSource, AnUnreadableScreenFailsEveryReadAndTellsTheUserOnce) {
  driver.setDesktopSolid(kBefore);
  driver.backend().setScreenUnreadable();
  startProgram();
  HWND notice = dialogTitled("Tintwell");
  ASSERT_NE(notice, nullptr) << "the message box";
  EXPECT_NE(magnifierCentre(), kBefore);
  driver.key(VK_RETURN);
  EXPECT_EQ(dialogTitled("Tintwell"), nullptr);

  // The pipette's copy fails, so the magnifier is plainly empty and no
  // colour is shown.
  pickAt(700, 150);
  EXPECT_EQ(magnifierCentre(), 0xFFFFFFu);
  EXPECT_EQ(clientPixel(110, 8), 0xFFFFFFu);
  EXPECT_EQ(fieldTexts(), (FieldTexts{"", "", "", ""}));
  pickAt(600, 100);
  EXPECT_EQ(dialogTitled("Tintwell"), nullptr) << "told once";

  // A failed read is no black either.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 700, 150), CLR_INVALID);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT all{0, 0, 4, 4};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(memory, &all, white);
  EXPECT_FALSE(BitBlt(memory, 0, 0, 4, 4, screen, 700, 150, SRCCOPY));
  EXPECT_FALSE(StretchBlt(memory, 0, 0, 4, 4, screen, 700, 150, 2, 2, SRCCOPY));
  EXPECT_EQ(GetPixel(memory, 1, 1), RGB(255, 255, 255)) << "the destination is left as it was";
  SelectObject(memory, old);
  DeleteObject(white);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// While the desktop has not yet given pixels (a Wayland desktop still asking
// the user), a pick, a nudge or an area aim shows no colour, never one left
// from before; when the pixels come, that pick completes with the true
// colour at the point it was made.
TEST_F(ScreenSource, APickWithoutPixelsShowsNoColourAndCompletesWhenTheyCome) {
  const struct {
    const char* what;
    std::function<void()> act;
    uint32_t want;  // the colour where the act leaves the sample point
  } cases[] = {
      {"a pick", [this] { pickAt(700, 150); }, kAfter},
      {"a nudge", [this] { driver.key(VK_RIGHT); }, kBefore},
      // The area's top-left corner at the release: the sample point is its centre.
      {"an area aim", [this] { areaDragTo(691, 141); }, kAfter},
  };
  // The left half of the screen one colour, the right half another.
  driver.setDesktopPattern([](int x, int) { return x < 512 ? kBefore : kAfter; });
  startProgram();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pickAt(100, 100);
    expectPicked(kBefore);
    driver.backend().setScreenPending(true);
    c.act();
    driver.waitIdle();
    EXPECT_EQ(fieldTexts(), (FieldTexts{"", "", "", ""}));
    EXPECT_EQ(magnifierCentre(), 0xFFFFFFu) << "the magnifier plainly empty";
    driver.backend().setScreenPending(false);
    driver.waitIdle();
    expectPicked(c.want);
    EXPECT_EQ(magnifierCentre(), c.want);
  }
  EXPECT_EQ(dialogTitled("Tintwell"), nullptr) << "a wait is no failure to tell";
}

}  // namespace
}  // namespace scenario
