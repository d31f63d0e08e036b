// The program on a scaled display: at 125%, 150% and 200%, and with a 150%
// monitor beside a 100% one, every way of choosing the sample point ends on
// the screen pixel under the pointer, and the panel shows that pixel's
// colour and its screen coordinates. The program's window is DPI-unaware
// and shown enlarged, as the system shows it.
#include "kernel/module.h"
#include "scenario.h"

namespace scenario {
namespace {

using tw::display::Monitor;
using tw::Rect;

constexpr int kZoomButtonX = 178, kZoomButtonY = 58;

// Every pixel names its own place exactly (up to 4095 in x and y): red and
// green the low bytes of x and y, blue their high nibbles.
uint32_t exactPlace(int x, int y) {
  return (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF) << 8 | (uint32_t)((x >> 8) & 0xF) << 4 |
         (uint32_t)((y >> 8) & 0xF);
}

struct Layout {
  const char* name;
  std::vector<Monitor> monitors;
  // Screen points to pick at: far from the top-left, where a logical point
  // read as a device one misses most, on every monitor.
  std::vector<POINT> targets;
};

std::ostream& operator<<(std::ostream& o, const Layout& l) { return o << l.name; }

const Layout kLayouts[] = {
    {"at100", {{Rect{0, 0, 1920, 1080}, 100}}, {{1800, 1000}, {40, 30}}},
    {"at125", {{Rect{0, 0, 1920, 1080}, 125}}, {{1800, 1000}, {1919, 1079}}},
    {"at150", {{Rect{0, 0, 1920, 1080}, 150}}, {{1800, 1000}, {1201, 901}}},
    {"at200", {{Rect{0, 0, 1920, 1080}, 200}}, {{1800, 1000}, {1023, 767}}},
    // The window is on the 100% primary; the 150% monitor is on its right.
    {"at100beside150",
     {{Rect{0, 0, 1920, 1080}, 100}, {Rect{1920, 0, 4800, 1620}, 150}},
     {{1700, 900}, {2000, 100}, {4700, 1600}}},
};

class DisplayScale : public ProgramScenario, public ::testing::WithParamInterface<Layout> {
 protected:
  void SetUp() override {
    driver.backend().setMonitors(GetParam().monitors);
    driver.setDesktopPattern(exactPlace);
    startProgram();
  }

  void expectPoint(int x, int y) {
    expectSample(x, y);
    expectPicked(exactPlace(x, y));
    // The magnifier shows device pixels 1:1 at x1, the sample point at its
    // centre.
    EXPECT_EQ(magnifierCentre(), exactPlace(x, y));
    EXPECT_EQ(clientPixel(135 - 7, 33 - 5), exactPlace(x - 7, y - 5));
  }
};

TEST_P(DisplayScale, PipetteReleasePicksThePixelUnderTheTip) {
  for (POINT t : GetParam().targets) {
    SCOPED_TRACE(testing::Message() << "released at " << t.x << "," << t.y);
    pickAt(t.x, t.y);
    expectPoint(t.x, t.y);
  }
}

TEST_P(DisplayScale, AreaReleaseTakesTheSquareRightAndBelowTheHotspot) {
  for (POINT t : GetParam().targets) {
    SCOPED_TRACE(testing::Message() << "hotspot at " << t.x << "," << t.y);
    areaDragTo(t.x - 30, t.y - 30);
    expectPoint(t.x - 30 + 9, t.y - 30 + 9);
  }
}

TEST_P(DisplayScale, ArrowsAndMagnifierClicksStepDevicePixels) {
  for (POINT t : GetParam().targets) {
    SCOPED_TRACE(testing::Message() << "from " << t.x << "," << t.y);
    pickAt(t.x, t.y);
    driver.key(VK_LEFT);
    driver.key(VK_UP);
    driver.key(VK_UP);
    expectPoint(t.x - 1, t.y - 2);

    // At x2 a click 9 pixels left of and 6 above the centre moves by
    // (-4,-3), and the pointer goes to the pixel that shows the centre.
    clickAt(kZoomButtonX, kZoomButtonY);
    clickAt(135 - 9, 33 - 6);
    expectSample(t.x - 1 - 4, t.y - 2 - 3);
    expectPicked(exactPlace(t.x - 1 - 4, t.y - 2 - 3));
    POINT centre = onScreen(135, 33);
    EXPECT_EQ(driver.pointer(), (Point{(int)centre.x, (int)centre.y}));
  }
}

// The program's window is the same window at every scale: the desktop
// shows it larger, each of its pixels repeated over the screen pixels it
// covers.
TEST_P(DisplayScale, WindowIsShownEnlargedByItsMonitorsScale) {
  RECT logical = driver.windowRect(window);
  EXPECT_EQ(logical.right - logical.left, 196);
  EXPECT_EQ(logical.bottom - logical.top, 150);
  const int scale = GetParam().monitors.front().scale;
  auto shown = driver.backend().window(driver.backend().windowAt({(int)onScreen(0, 0).x, (int)onScreen(0, 0).y}));
  ASSERT_TRUE(shown.has_value());
  // (300,300) is a whole screen pixel at each scale.
  EXPECT_EQ(shown->frame.width(), (196 * scale + 99) / 100);
  EXPECT_EQ(shown->frame.height(), (150 * scale + 99) / 100);
  for (int y : {15, 33, 94})
    for (int x = 0; x < 190; x++) {
      POINT first = onScreen(x, y), next = onScreen(x + 1, y + 1);
      ASSERT_EQ(driver.screenPixel(first.x, first.y), driver.screenPixel(next.x - 1, next.y - 1))
          << "client pixel " << x << "," << y;
    }
}

// Before Windows 10 1607 there is no switch: the program reads the screen
// at the logical point of the release, as it always has. At 100% that is
// the pixel under the tip; at 150% the pixel two thirds of the way there
// from the top-left corner.
struct OlderCase {
  int scale;
  POINT release, sample;
};

class WithoutTheSwitch : public ProgramScenario, public ::testing::WithParamInterface<OlderCase> {
 protected:
  void SetUp() override {
    tw::kernel::registerUser32Export("SetThreadDpiAwarenessContext", nullptr);
    driver.backend().setMonitors({{Rect{0, 0, 1920, 1080}, GetParam().scale}});
    driver.setDesktopPattern(exactPlace);
    startProgram();
  }
  void TearDown() override {
    tw::kernel::registerUser32Export(
        "SetThreadDpiAwarenessContext",
        reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&SetThreadDpiAwarenessContext)));
  }
};

TEST_P(WithoutTheSwitch, PipettePicksTheLogicalPoint) {
  const OlderCase& c = GetParam();
  pickAt(c.release.x, c.release.y);
  expectSample(c.sample.x, c.sample.y);
  expectPicked(exactPlace(c.sample.x, c.sample.y));
}

INSTANTIATE_TEST_SUITE_P(Scales, WithoutTheSwitch,
                         ::testing::Values(OlderCase{100, {1800, 1000}, {1800, 1000}},
                                           OlderCase{150, {1800, 1000}, {1200, 666}}),
                         [](const auto& info) { return "at" + std::to_string(info.param.scale); });

INSTANTIATE_TEST_SUITE_P(Layouts, DisplayScale, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenario
