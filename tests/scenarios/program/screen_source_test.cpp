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
  const uint32_t shown = magnifierCentre();
  EXPECT_NE(shown, kBefore);
  driver.key(VK_RETURN);
  EXPECT_EQ(dialogTitled("Tintwell"), nullptr);

  // The pipette's copy fails, so the magnifier stays as it was and the
  // colour picked is none of the screen's.
  pickAt(700, 150);
  EXPECT_EQ(magnifierCentre(), shown);
  EXPECT_NE(fieldTexts(), textsOf(kBefore));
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

}  // namespace
}  // namespace scenario
