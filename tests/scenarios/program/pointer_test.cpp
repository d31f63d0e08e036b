// The pointer on the panel: the pipette and area drags, the magnifier click,
// every region and its one-pixel edges, and the drags whose release was lost.
#include "scenario.h"

namespace scenario {
namespace {

constexpr POINT kZoomButton{178, 58}, kSizeLabel{135, 94}, kNowhere{100, 95};

class Pointer : public ProgramScenario {
 protected:
  void SetUp() override {
    driver.setDesktopPattern(placeColor);
    startProgram();
  }
  void stepZoom(int times = 1) {
    for (int i = 0; i < times; i++) clickAt(kZoomButton.x, kZoomButton.y);
  }
  void stepArea(int times = 1) {
    for (int i = 0; i < times; i++) clickAt(kSizeLabel.x, kSizeLabel.y);
  }
};

TEST_F(Pointer, PipetteDragPicksTheScreenPointAtXOne) {
  stepZoom(2);
  expectZoomLabel(3);

  pressAt(179, 15);
  EXPECT_EQ(driver.cursor(), programCursor(IDC_PIPETTE));
  EXPECT_EQ(driver.capture(), window);
  driver.movePointer(650, 150);
  driver.movePointer(700, 150);
  // Nothing happens while the pipette moves.
  expectSample(0, 0);
  driver.release();

  EXPECT_EQ(driver.cursor(), arrowCursor());
  EXPECT_EQ(driver.capture(), nullptr);
  expectSample(700, 150);
  expectPicked(placeColor(700, 150));
  expectZoomLabel(1);
  EXPECT_EQ(magnifierCentre(), placeColor(700, 150));
  EXPECT_EQ(clientPixel(110, 8), placeColor(700 - 25, 150 - 25)) << "the view at x1";
}

// Released left of the client area: the client point (-10,20) is the screen
// point (293,361), left of the window.
TEST_F(Pointer, PipetteReleasedAtANegativeClientPoint) {
  dragFrom(179, 15, origin.x - 10, origin.y + 20);
  expectSample(293, 361);
  expectPicked(placeColor(293, 361));
}

// Released on the magnifier region, the pipette takes what is shown under
// its tip: the enlarged image, the sunken edge, or the background one pixel
// beyond the image; the sample point and the zoom stay.
TEST_F(Pointer, PipetteReleasedInTheMagnifierTakesThePixelUnderItsTip) {
  pickAt(700, 150);
  stepZoom();
  const POINT tips[] = {{150, 20}, {112, 55}, {105, 30}, {106, 30}, {140, 62}, {165, 30}, {130, 63}, {165, 63}};
  for (POINT tip : tips) {
    SCOPED_TRACE(testing::Message() << tip.x << "," << tip.y);
    const uint32_t shown = clientPixel(tip.x, tip.y);
    dragFrom(179, 15, origin.x + tip.x, origin.y + tip.y);
    expectPicked(shown);
    expectSample(700, 150);
    expectZoomLabel(2);
  }
}

// The square cursor's hotspot is its top-left corner; the sample point is
// h + 1 right of and below it, so the capture area is the square shown,
// moved one pixel right and down. During the drag the magnifier holds the
// fill colour and the cursor is the square of the area's size.
TEST_F(Pointer, AreaDragAtEachSize) {
  struct Case {
    int size, cursor;
  };
  for (Case c : {Case{16, IDC_AREA16}, Case{24, IDC_AREA24}, Case{32, IDC_AREA32}}) {
    SCOPED_TRACE(c.size);
    stepZoom();  // the release goes back to x1
    pressAt(179, 95);
    EXPECT_EQ(driver.cursor(), programCursor(c.cursor));
    EXPECT_EQ(clientPixel(106, 4), 0xC87EC8u);
    EXPECT_EQ(clientPixel(163, 61), 0xC87EC8u);
    EXPECT_EQ(clientPixel(126, 24), 0xC87EC8u) << "the frame is filled over";
    EXPECT_NE(clientPixel(164, 62), 0xC87EC8u) << "(106,4)-(164,62) only";
    const int X = 400 + c.size, Y = 100 + 2 * c.size;
    driver.movePointer(X - 50, Y);
    driver.movePointer(X, Y);
    driver.release();

    const int h = c.size / 2;
    expectSample(X + h + 1, Y + h + 1);
    expectPicked(placeColor(X + h + 1, Y + h + 1));
    expectZoomLabel(1);
    expectSizeLabel(c.size);
    EXPECT_EQ(driver.cursor(), arrowCursor());
    // The capture area's corners hold the square's corners moved by (1,1).
    EXPECT_EQ(clientPixel(135 - h, 33 - h), placeColor(X + 1, Y + 1));
    EXPECT_EQ(clientPixel(135 + h - 1, 33 + h - 1), placeColor(X + c.size, Y + c.size));
    stepArea();
  }
}

TEST_F(Pointer, AreaDragWithTwentyFourReleasedAtFourHundredThreeHundred) {
  stepArea();
  areaDragTo(400, 300);
  expectSample(413, 313);
  expectZoomLabel(1);
  // The zoom rises again from x1.
  stepZoom();
  expectZoomLabel(2);
}

// A left press on the magnifier re-centres on the pressed pixel: the offset
// from the centre divided by the zoom, truncated toward zero; the pointer
// goes to the centre.
TEST_F(Pointer, MagnifierClickAtEachZoom) {
  struct Case {
    int zoomSteps;
    POINT at;
    int dx, dy;
  };
  const Case cases[] = {
      {0, {165, 63}, 30, 30},  {0, {105, 3}, -30, -30}, {0, {136, 30}, 1, -3},
      {1, {134, 33}, 0, 0},    {1, {133, 33}, -1, 0},   {1, {137, 33}, 1, 0},   {1, {134, 32}, 0, 0},
      {2, {105, 3}, -10, -10}, {2, {165, 63}, 10, 10},  {2, {133, 31}, 0, 0},   {2, {132, 37}, -1, 1},
  };
  int x = 600, y = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom steps " << c.zoomSteps << " at " << c.at.x << "," << c.at.y);
    pickAt(x, y);
    stepZoom(c.zoomSteps);
    clickAt(c.at.x, c.at.y);
    x += c.dx;
    y += c.dy;
    expectSample(x, y);
    expectPicked(placeColor(x, y));
    expectZoomLabel(c.zoomSteps + 1);
    Point p = driver.pointer();
    EXPECT_EQ(p.x, origin.x + 135);
    EXPECT_EQ(p.y, origin.y + 33);
  }
}

// What a left press at a client point does, as a user can tell: the cursor
// while the button is held, the zoom and size shown, the clipboard, the
// pointer. Every left press captures the mouse until its release.
enum class Effect { Nothing, Pick, Area, CopyImage, Zoom, Size, Recentre };

struct PressCase {
  int x, y;
  Effect left, right;
};

// Names for the test list and the failures.
void PrintTo(Effect effect, std::ostream* os) {
  static const char* const names[] = {"nothing", "pick", "area", "copy image", "zoom", "size", "recentre"};
  *os << names[static_cast<int>(effect)];
}
void PrintTo(const PressCase& c, std::ostream* os) {
  *os << "(" << c.x << "," << c.y << "): left ";
  PrintTo(c.left, os);
  *os << ", right ";
  PrintTo(c.right, os);
}

class Region : public Pointer, public ::testing::WithParamInterface<PressCase> {
 protected:
  Effect leftPress(int x, int y) {
    pressAt(x, y);
    EXPECT_EQ(driver.capture(), window) << "every left press captures";
    HCURSOR held = driver.cursor();
    driver.release();
    EXPECT_EQ(driver.capture(), nullptr);
    EXPECT_EQ(driver.cursor(), arrowCursor());
    if (held == programCursor(IDC_PIPETTE)) return Effect::Pick;
    if (held == programCursor(IDC_AREA16)) return Effect::Area;
    return afterEffect();
  }
  Effect rightPress(int x, int y) {
    pressAt(x, y, Button::Right);
    EXPECT_EQ(driver.capture(), nullptr) << "a right press captures nothing";
    driver.release(Button::Right);
    EXPECT_EQ(driver.focus(), window);
    return afterEffect();
  }
  Effect afterEffect() {
    if (driver.clipboardBitmap()) return Effect::CopyImage;
    if (showsText(170, 66, "x 2")) return Effect::Zoom;
    if (showsText(120, 88, "24x24")) return Effect::Size;
    Point p = driver.pointer();
    if (p.x == origin.x + 135 && p.y == origin.y + 33) return Effect::Recentre;
    EXPECT_TRUE(showsText(170, 66, "x 1") && showsText(120, 88, "16x16")) << "no other change";
    return Effect::Nothing;
  }
};

TEST_P(Region, LeftPress) { EXPECT_EQ(leftPress(GetParam().x, GetParam().y), GetParam().left); }

TEST_P(Region, RightPress) {
  clickAt(45, 30);  // the green field takes the focus; the right press takes it back
  ASSERT_EQ(driver.focus(), greenField);
  EXPECT_EQ(rightPress(GetParam().x, GetParam().y), GetParam().right);
}

using E = Effect;
INSTANTIATE_TEST_SUITE_P(
    Scenario, Region,
    ::testing::Values(
        // pickButton 170..188 x 6..24
        PressCase{170, 6, E::Pick, E::Nothing}, PressCase{188, 24, E::Pick, E::Nothing},
        PressCase{189, 24, E::Nothing, E::Nothing}, PressCase{188, 25, E::Nothing, E::Nothing},
        // areaButton 170..188 x 86..104
        PressCase{170, 86, E::Area, E::Size}, PressCase{188, 104, E::Area, E::Size},
        PressCase{189, 104, E::Nothing, E::Nothing}, PressCase{188, 105, E::Nothing, E::Nothing},
        // copyImageButton 170..186 x 30..46
        PressCase{170, 30, E::CopyImage, E::Nothing}, PressCase{186, 46, E::CopyImage, E::Nothing},
        PressCase{187, 46, E::Nothing, E::Nothing}, PressCase{186, 47, E::Nothing, E::Nothing},
        // zoomButton 170..186 x 50..66
        PressCase{170, 50, E::Zoom, E::Nothing}, PressCase{186, 66, E::Zoom, E::Nothing},
        PressCase{187, 66, E::Nothing, E::Nothing}, PressCase{169, 50, E::Nothing, E::Nothing},
        // sizeLabel 120..150 x 88..100
        PressCase{120, 88, E::Size, E::Nothing}, PressCase{150, 100, E::Size, E::Nothing},
        PressCase{151, 100, E::Nothing, E::Nothing}, PressCase{150, 101, E::Nothing, E::Nothing},
        PressCase{119, 88, E::Nothing, E::Nothing},
        // magnifier 105..165 x 3..63
        PressCase{105, 3, E::Recentre, E::Zoom}, PressCase{165, 63, E::Recentre, E::Zoom},
        PressCase{166, 63, E::Nothing, E::Nothing}, PressCase{165, 64, E::Nothing, E::Nothing},
        PressCase{104, 3, E::Nothing, E::Nothing}, PressCase{105, 2, E::Nothing, E::Nothing},
        // the strip and the swatch are no region
        PressCase{kNowhere.x, kNowhere.y, E::Nothing, E::Nothing}, PressCase{130, 75, E::Nothing, E::Nothing}),
    [](const auto& info) { return "at_" + std::to_string(info.param.x) + "_" + std::to_string(info.param.y); });

TEST_F(Pointer, DoubleClickOnZoomStepsTwice) {
  driver.doubleClick(origin.x + kZoomButton.x, origin.y + kZoomButton.y);
  expectZoomLabel(3);
  // At x3 the button shows the minus glass.
  HICON minus = LoadIconA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDI_ZOOM_OUT));
  Golden golden(16, 16, sysColor(COLOR_ACTIVEBORDER));
  DrawIconEx(golden.dc(), 0, 0, minus, 16, 16, 0, NULL, DI_NORMAL);
  EXPECT_EQ(differences(golden, [&](int u, int v) { return clientPixel(170 + u, 50 + v); }, "zoom out icon"), 0);
  driver.doubleClick(origin.x + kZoomButton.x, origin.y + kZoomButton.y);
  expectZoomLabel(1);
}

// The copy-image press copies at the press; its release changes nothing.
TEST_F(Pointer, CopyImageCopiesAtThePress) {
  pickAt(700, 150);
  pressAt(178, 38);
  auto bitmap = driver.clipboardBitmap();
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(bitmap->width(), 16);
  driver.movePointer(900, 500);
  driver.release();
  expectSample(700, 150);
  expectPicked(placeColor(700, 150));
}

// Another program takes the capture during a drag: the drag stays pending
// and the next release that reaches the window completes it there.
TEST_F(Pointer, LostReleaseCompletesAtTheNextRelease) {
  pressAt(179, 15);
  driver.movePointer(700, 150);
  driver.backend().stealGrab();
  driver.waitIdle();
  driver.release();
  expectSample(0, 0);

  // A press and release on the panel, outside every region.
  clickAt(kNowhere.x, kNowhere.y);
  expectSample(origin.x + kNowhere.x, origin.y + kNowhere.y);
}

// Both drags pending: the area pick runs first, then the pipette's, whose
// sample point stands.
TEST_F(Pointer, BothDragsPendingThePipetteWins) {
  pressAt(179, 15);
  driver.movePointer(700, 150);
  driver.backend().stealGrab();
  driver.waitIdle();
  driver.release();

  areaDragTo(600, 200);
  expectSample(600, 200);
  expectPicked(placeColor(600, 200));
}
}  // namespace
}  // namespace scenario
