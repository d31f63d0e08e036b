// The panel as the first paint leaves it, element by element, and what later
// paints change.
#include "scenario.h"

namespace scenario {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kSilver = 0xC0C0C0, kBlack = 0;

class FirstPaint : public ProgramScenario {
 protected:
  void SetUp() override {
    driver.setDesktopPattern(placeColor);
    startProgram();
  }
};

TEST_F(FirstPaint, ChannelMarksHaveASilverRingInsideTheirColour) {
  struct Mark {
    int top;
    uint32_t colour;
  };
  for (Mark m : {Mark{8, kRed}, Mark{28, kGreen}, Mark{48, kBlue}}) {
    SCOPED_TRACE(m.top);
    // (6,top)-(14,top+13): the outer ring and the centre in the colour, the
    // ring one pixel inside in silver.
    for (int y = m.top; y < m.top + 13; y++)
      for (int x = 6; x < 14; x++) {
        bool outer = x == 6 || x == 13 || y == m.top || y == m.top + 12;
        bool silver = !outer && (x == 7 || x == 12 || y == m.top + 1 || y == m.top + 11);
        ASSERT_EQ(clientPixel(x, y), silver ? kSilver : m.colour) << x << "," << y;
      }
  }
}

TEST_F(FirstPaint, TextsShowTheInitialState) {
  expectSample(0, 0);
  expectText(20, 8, "R");
  expectText(20, 28, "G");
  expectText(20, 48, "B");
  expectText(170, 66, "x 1");
  expectText(120, 88, "16x16");
}

TEST_F(FirstPaint, RedFrameRunsJustOutsideTheCaptureArea) {
  // The 16-pixel area from (127,25): the ring on columns 126 and 143, rows
  // 24 and 41, and nothing red just inside or outside it.
  for (int i = 24; i <= 41; i++) {
    EXPECT_EQ(clientPixel(126, i), kRed) << i;
    EXPECT_EQ(clientPixel(143, i), kRed) << i;
    EXPECT_EQ(clientPixel(i + 102, 24), kRed) << i;
    EXPECT_EQ(clientPixel(i + 102, 41), kRed) << i;
  }
  for (int i = 26; i <= 40; i++) {
    EXPECT_NE(clientPixel(127, i), kRed);
    EXPECT_NE(clientPixel(125, i), kRed);
    EXPECT_NE(clientPixel(142, i), kRed);
    EXPECT_NE(clientPixel(144, i), kRed);
  }
}

TEST_F(FirstPaint, SwatchIsThePickedBlackInsideItsEdge) {
  for (int y = 69; y < 80; y++)
    for (int x = 107; x < 163; x++) ASSERT_EQ(clientPixel(x, y), kBlack) << x << "," << y;
}

// Each edge is two rings inside its rectangle in the system's 3-D colours,
// checked in the middle of each side: a bump is a raised outer ring (light
// and dark shadow) around a sunken inner one (dark shadow and light), the
// magnifier's edge a sunken outer ring (shadow and highlight) around the
// same sunken inner one.
TEST_F(FirstPaint, EdgesUseTheSystemThreeDColours) {
  const uint32_t light = sysColor(COLOR_3DLIGHT), hilight = sysColor(COLOR_3DHILIGHT),
                 shadow = sysColor(COLOR_3DSHADOW), dark = sysColor(COLOR_3DDKSHADOW);
  struct Edge {
    const char* name;
    RECT r;
    uint32_t outerTopLeft, innerTopLeft, outerBottomRight, innerBottomRight;
  };
  const Edge edges[] = {
      {"swatch bump", {105, 67, 165, 82}, light, dark, dark, light},
      {"panel bump", {0, 0, 190, 106}, light, dark, dark, light},
      {"magnifier sunken", {105, 3, 165, 63}, shadow, dark, hilight, light},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    const int midX = (e.r.left + e.r.right) / 2 + 3, midY = (e.r.top + e.r.bottom) / 2 + 2;
    EXPECT_EQ(clientPixel(midX, e.r.top), e.outerTopLeft) << "top";
    EXPECT_EQ(clientPixel(midX, e.r.top + 1), e.innerTopLeft) << "top inner";
    EXPECT_EQ(clientPixel(e.r.left, midY), e.outerTopLeft) << "left";
    EXPECT_EQ(clientPixel(e.r.left + 1, midY), e.innerTopLeft) << "left inner";
    EXPECT_EQ(clientPixel(midX, e.r.bottom - 1), e.outerBottomRight) << "bottom";
    EXPECT_EQ(clientPixel(midX, e.r.bottom - 2), e.innerBottomRight) << "bottom inner";
    EXPECT_EQ(clientPixel(e.r.right - 1, midY), e.outerBottomRight) << "right";
    EXPECT_EQ(clientPixel(e.r.right - 2, midY), e.innerBottomRight) << "right inner";
  }
}

// The icons as DrawIconEx draws them over the client background.
TEST_F(FirstPaint, IconButtonsShowTheirIcons) {
  struct IconAt {
    int id, x, y, side;
  };
  const IconAt icons[] = {{IDI_PICK, 170, 6, 18}, {IDI_AREA, 170, 86, 18}, {IDI_COPY_IMAGE, 170, 30, 16},
                          {IDI_ZOOM_IN, 170, 50, 16}};
  for (const IconAt& i : icons) {
    SCOPED_TRACE(i.id);
    HICON icon = LoadIconA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(i.id));
    ASSERT_NE(icon, nullptr);
    Golden golden(i.side, i.side, sysColor(COLOR_ACTIVEBORDER));
    ASSERT_TRUE(DrawIconEx(golden.dc(), 0, 0, icon, i.side, i.side, 0, NULL, DI_NORMAL));
    EXPECT_EQ(differences(golden, [&](int u, int v) { return clientPixel(i.x + u, i.y + v); }, "icon"), 0);
  }
}

// Around (0,0) at x1 the magnifier's pixel (105+i, 3+j) shows screen pixel
// (i-30, j-30): only the lower-right quarter, from the centre on, lies on
// the screen; the rest reads black. Checked where neither the edge nor the
// red frame covers the image.
TEST_F(FirstPaint, MagnifierShowsTheDesktopAroundTheTopLeftCorner) {
  int wrong = 0;
  for (int y = 5; y < 61; y++)
    for (int x = 107; x < 163; x++) {
      bool frame = (x == 126 || x == 143) && y >= 24 && y <= 41;
      frame |= (y == 24 || y == 41) && x >= 126 && x <= 143;
      if (frame) continue;
      int sx = x - 105 - 30, sy = y - 3 - 30;
      uint32_t want = (sx >= 0 && sy >= 0) ? placeColor(sx, sy) : kBlack;
      if (clientPixel(x, y) != want && wrong++ < 3)
        ADD_FAILURE() << "magnifier " << x << "," << y << ": " << std::hex << clientPixel(x, y) << " not " << want;
    }
  EXPECT_EQ(wrong, 0);
  // The colour stays the black it started with, though the centre shows the
  // screen's first pixel.
  EXPECT_EQ(magnifierCentre(), placeColor(0, 0));
  EXPECT_EQ(fieldTexts(), (FieldTexts{"0", "0", "0", "#000000"}));
}

// The strip is cleared on every paint, so a shorter text leaves nothing of
// a longer one behind; negative coordinates carry their sign.
TEST_F(FirstPaint, CoordinateTextsRepaintWithoutTraces) {
  pickAt(1000, 767);
  expectSample(1000, 767);
  pickAt(5, 5);
  expectSample(5, 5);
  for (int i = 0; i < 10; i++) driver.key(VK_LEFT);
  driver.key(VK_UP);
  expectSample(-5, 4);
}

// The class brush paints the background in the active-border colour; the
// strip and the text background use the inactive-border colour. A scheme
// that tells them apart shows both.
class PanelColours : public ProgramScenario {};

TEST_F(PanelColours, BackgroundAndStripFollowTheirSystemColours) {
  const INT which[] = {COLOR_ACTIVEBORDER, COLOR_INACTIVEBORDER};
  const COLORREF colours[] = {RGB(10, 120, 200), RGB(230, 200, 40)};
  ASSERT_TRUE(SetSysColors(2, which, colours));
  startProgram();
  EXPECT_EQ(clientPixel(95, 40), 0x0A78C8u) << "background beside the copy buttons";
  EXPECT_EQ(clientPixel(30, 87), 0xE6C828u) << "the strip";
  EXPECT_TRUE(showsText(120, 88, "16x16", true)) << "text on the inactive-border colour";
}

// A PNG of the headless screen for a human look at the panel.
TEST_F(FirstPaint, WritesAScreenshot) {
  pickAt(700, 150);
  std::filesystem::create_directories(TW_BINARY_DIR "/screenshots");
  const std::string path = TW_BINARY_DIR "/screenshots/panel.png";
  ASSERT_TRUE(driver.screenshot(path));
  std::vector<uint8_t> png = readFile(path);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

}  // namespace
}  // namespace scenario
