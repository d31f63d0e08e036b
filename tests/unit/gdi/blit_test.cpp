// BitBlt, StretchBlt, PatBlt and GetPixel on the headless screen, window-like
// targets and memory DCs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "display/backend.h"
#include "display/headless/headless_backend.h"
#include "gdi_fixture.h"

using namespace gdi_test;

namespace {
// A screen whose pixels name their own coordinates; never black on screen.
uint32_t screenAt(int x, int y) { return (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | 0x80; }

tw::display::headless::HeadlessBackend* screen() {
  tw::display::backend();
  auto* h = tw::display::headless::current();
  if (h) h->setDesktopPattern(screenAt);
  return h;
}
}  // namespace

// The magnifier's copy: a 60x60 destination from a 60, 30 or 20 pixel source
// square partly above and left of the screen. Destination pixel i shows
// source pixel floor(i / k); off-screen pixels read black.
TEST(StretchBlt, RepeatsPixelsAtEachZoomAndReadsBlackOffScreen) {
  ASSERT_NE(screen(), nullptr);
  const uint32_t sentinel = 0x00ABCDEF;
  auto target = std::make_shared<TestTarget>(200, 120, sentinel, tw::Point{3, 22});
  HDC win = tw::gdi::createTargetDC(target);
  HDC scr = tw::gdi::createScreenDC();
  const int sampleX = 5, sampleY = 12;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const int h = 30 / k;
    ASSERT_TRUE(StretchBlt(win, 105, 3, 60, 60, scr, sampleX - h, sampleY - h, 2 * h, 2 * h, SRCCOPY));
    tw::Surface expected(60, 60);
    for (int j = 0; j < 60; ++j)
      for (int i = 0; i < 60; ++i) {
        int sx = sampleX - h + i / k, sy = sampleY - h + j / k;
        expected.setPixel(i, j, sx < 0 || sy < 0 ? 0 : screenAt(sx, sy));
      }
    EXPECT_TRUE(sameImage(crop(target->pixels, tw::Rect::fromSize(3 + 105, 22 + 3, 60, 60)), expected,
                          "stretch_x" + std::to_string(k)));
    // The centre shows the sample point at every zoom.
    EXPECT_EQ(GetPixel(win, 135, 33), tw::colorrefFromPixel(screenAt(sampleX, sampleY)));
  }
  // Nothing outside the destination changed.
  EXPECT_EQ(target->pixels.pixel(3 + 104, 22 + 3), sentinel);
  EXPECT_EQ(target->pixels.pixel(3 + 165, 22 + 62), sentinel);
  EXPECT_EQ(target->changedArea, tw::Rect::fromSize(3 + 105, 22 + 3, 60, 60));
  tw::gdi::destroyDC(scr);
  tw::gdi::destroyDC(win);
}

TEST(StretchBlt, SourceWhollyOffScreenReadsBlack) {
  ASSERT_NE(screen(), nullptr);
  auto target = std::make_shared<TestTarget>(8, 8, 0xFFFFFF);
  HDC win = tw::gdi::createTargetDC(target);
  HDC scr = tw::gdi::createScreenDC();
  EXPECT_TRUE(StretchBlt(win, 0, 0, 8, 8, scr, -100, 5000, 4, 4, SRCCOPY));
  EXPECT_TRUE(sameImage(target->pixels, tw::Surface(8, 8, 0), "offscreen"));
  tw::gdi::destroyDC(scr);
  tw::gdi::destroyDC(win);
}

TEST(StretchBlt, NegativeDestinationWidthMirrors) {
  MemoryCanvas src(3, 1), dst(6, 1, 0xFFFFFF);
  SetPixel(src.dc(), 0, 0, RGB(1, 0, 0));
  SetPixel(src.dc(), 1, 0, RGB(2, 0, 0));
  SetPixel(src.dc(), 2, 0, RGB(3, 0, 0));
  // Covers x 0..5 from the right: x + w + 1 .. x.
  ASSERT_TRUE(StretchBlt(dst.dc(), 5, 0, -6, 1, src.dc(), 0, 0, 3, 1, SRCCOPY));
  EXPECT_TRUE(sameImage(dst.pixels(),
                        picture({"332211"}, {{'1', 0x010000}, {'2', 0x020000}, {'3', 0x030000}}),
                        "mirror"));
}

// Destination pixel i of a stretch shows source pixel floor(i * sw / dw),
// also where a clip starts the copy inside a run of repeated pixels.
TEST(StretchBlt, ClippedPartsShowTheSourcePixelsOfTheWholeStretch) {
  struct Case {
    int sw, dw;
  };
  for (Case c : {Case{3, 9}, Case{3, 7}, Case{4, 4}, Case{5, 3}, Case{2, 12}}) {
    SCOPED_TRACE(std::to_string(c.sw) + " to " + std::to_string(c.dw));
    MemoryCanvas src(c.sw, c.sw), dst(c.dw, c.dw, 0xFFFFFF);
    for (int y = 0; y < c.sw; ++y)
      for (int x = 0; x < c.sw; ++x) SetPixel(src.dc(), x, y, RGB(x + 1, y + 1, 0));
    IntersectClipRect(dst.dc(), 1, 2, c.dw, c.dw);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, c.dw, c.dw, src.dc(), 0, 0, c.sw, c.sw, SRCCOPY));
    tw::Surface expected(c.dw, c.dw, 0xFFFFFF);
    for (int j = 2; j < c.dw; ++j)
      for (int i = 1; i < c.dw; ++i)
        expected.setPixel(i, j, tw::pixelFromColorref(RGB(i * c.sw / c.dw + 1, j * c.sw / c.dw + 1, 0)));
    EXPECT_TRUE(sameImage(dst.pixels(), expected, "stretch_clipped"));
  }
}

TEST(BitBlt, DestinationIsClippedToTheVisibleRegion) {
  MemoryCanvas src(10, 10, 0x112233);
  auto target = std::make_shared<TestTarget>(10, 10, 0xFFFFFF, tw::Point{2, 2});
  target->visibleRegion.subtract(tw::Rect{5, 5, 10, 10});  // covered by another window
  HDC win = tw::gdi::createTargetDC(target);
  ASSERT_TRUE(BitBlt(win, -2, -2, 10, 10, src.dc(), 0, 0, SRCCOPY));
  tw::Surface expected(10, 10, 0x112233);
  expected.fill(tw::Rect{5, 5, 10, 10}, 0xFFFFFF);
  EXPECT_TRUE(sameImage(target->pixels, expected, "visible_clip"));
  // Reads outside the visible part fail as on Windows.
  EXPECT_EQ(GetPixel(win, 1, 1), RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(GetPixel(win, 4, 4), CLR_INVALID);
  EXPECT_EQ(GetPixel(win, 9, 0), CLR_INVALID);  // beyond the surface
  // The program's own clip narrows it further.
  IntersectClipRect(win, 0, 0, 1, 1);
  EXPECT_EQ(GetPixel(win, 1, 1), CLR_INVALID);
  EXPECT_EQ(GetPixel(win, 0, 0), RGB(0x11, 0x22, 0x33));
  tw::gdi::destroyDC(win);
}

TEST(BitBlt, DrawingOnTheScreenDcIsIgnored) {
  auto* h = screen();
  ASSERT_NE(h, nullptr);
  HDC scr = tw::gdi::createScreenDC();
  EXPECT_TRUE(PatBlt(scr, 0, 0, 10, 10, BLACKNESS));
  EXPECT_EQ(h->screenPixel(3, 4), screenAt(3, 4));
  EXPECT_EQ(GetPixel(scr, 3, 4), tw::colorrefFromPixel(screenAt(3, 4)));
  EXPECT_EQ(GetPixel(scr, -1, 0), CLR_INVALID);
  tw::gdi::destroyDC(scr);
}

// With pattern 0xF0, source 0xCC and destination 0xAA in every channel, each
// raster operation yields its own code byte.
TEST(BitBlt, RasterOperationsFollowTheirTruthTables) {
  struct Case { const char* name; DWORD rop; BYTE expect; };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, 0xCC},     {"SRCPAINT", SRCPAINT, 0xEE},   {"SRCAND", SRCAND, 0x88},
      {"SRCINVERT", SRCINVERT, 0x66}, {"SRCERASE", SRCERASE, 0x44},   {"NOTSRCCOPY", NOTSRCCOPY, 0x33},
      {"NOTSRCERASE", NOTSRCERASE, 0x11}, {"MERGECOPY", MERGECOPY, 0xC0}, {"MERGEPAINT", MERGEPAINT, 0xBB},
      {"PATCOPY", PATCOPY, 0xF0},     {"PATPAINT", PATPAINT, 0xFB},   {"PATINVERT", PATINVERT, 0x5A},
      {"DSTINVERT", DSTINVERT, 0x55}, {"BLACKNESS", BLACKNESS, 0x00}, {"WHITENESS", WHITENESS, 0xFF},
  };
  MemoryCanvas src(2, 1, 0xCCCCCC);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryCanvas dst(2, 1, 0xAAAAAA);
    HBRUSH pat = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    HGDIOBJ old = SelectObject(dst.dc(), pat);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop));
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(c.expect, c.expect, c.expect));
    EXPECT_EQ(GetPixel(dst.dc(), 1, 0), RGB(0xAA, 0xAA, 0xAA));
    SelectObject(dst.dc(), old);
    DeleteObject(pat);
  }
}

TEST(BitBlt, MonochromeAndColourConvertThroughTheDcColours) {
  // 1 0 1 1: set bits are white in a monochrome bitmap.
  const BYTE bits[2] = {0xB0, 0x00};
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HDC monoDC = CreateCompatibleDC(nullptr);
  HGDIOBJ oldMono = SelectObject(monoDC, mono);
  MemoryCanvas colour(4, 1, 0x000000);
  // Onto colour: white takes the destination's background colour, black its
  // text colour.
  SetTextColor(colour.dc(), RGB(255, 0, 0));
  SetBkColor(colour.dc(), RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(colour.dc(), 0, 0, 4, 1, monoDC, 0, 0, SRCCOPY));
  EXPECT_TRUE(sameImage(colour.pixels(), picture({"BRBB"}, {{'B', 0x0000FF}, {'R', 0xFF0000}}),
                        "mono_to_colour"));
  // Onto monochrome: the source's background colour becomes white, all else black.
  SetBkColor(colour.dc(), RGB(255, 0, 0));
  ASSERT_TRUE(BitBlt(monoDC, 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY));
  EXPECT_TRUE(sameImage(*tw::gdi::bitmapSurface(mono),
                        picture({"0100"}, {{'0', 0x000000}, {'1', 0xFFFFFF}}), "colour_to_mono"));
  SelectObject(monoDC, oldMono);
  DeleteObject(mono);
  DeleteDC(monoDC);
}

TEST(PatBlt, RefusesOperationsWithASourceAndPaintsNothingWithANullBrush) {
  MemoryCanvas dst(2, 2, 0x123456);
  EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, 2, 2, SRCCOPY));
  SelectObject(dst.dc(), GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(PatBlt(dst.dc(), 0, 0, 2, 2, PATCOPY));
  EXPECT_EQ(GetPixel(dst.dc(), 1, 1), RGB(0x12, 0x34, 0x56));
  SelectObject(dst.dc(), GetStockObject(WHITE_BRUSH));
}

TEST(SetPixel, ReturnsTheColourSetOrFailsOutsideTheBitmap) {
  MemoryCanvas dst(2, 2);
  EXPECT_EQ(SetPixel(dst.dc(), 1, 0, RGB(9, 8, 7)), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(dst.dc(), 1, 0), RGB(9, 8, 7));
  EXPECT_EQ(SetPixel(dst.dc(), 2, 0, RGB(9, 8, 7)), static_cast<COLORREF>(-1));
  EXPECT_EQ(GetPixel(dst.dc(), 2, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(dst.dc(), 0, -1), CLR_INVALID);
}

// Out-of-range arguments fail or clip; none of them allocates beyond reason.
TEST(Extremes, HugeArgumentsAreClippedOrRefused) {
  ASSERT_NE(screen(), nullptr);
  HDC scr = tw::gdi::createScreenDC();
  MemoryCanvas dst(4, 1, 0xFFFFFF);
  // Shrinking a source far larger than the screen samples it sparsely.
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 1, scr, 0, 0, 1 << 20, 1 << 20, SRCCOPY));
  EXPECT_TRUE(sameImage(dst.pixels(), picture({"s000"}, {{'s', screenAt(0, 0)}, {'0', 0}}), "huge_shrink"));
  RECT all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_TRUE(FillRect(dst.dc(), &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))));
  EXPECT_TRUE(sameImage(dst.pixels(), tw::Surface(4, 1, 0x808080), "huge_fill"));
  SetLastError(0);
  EXPECT_EQ(CreateCompatibleBitmap(scr, 20000, 20000), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(CreateCompatibleBitmap(scr, -1, 4), nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1 << 30, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  uint8_t bits[16];
  EXPECT_EQ(GetDIBits(scr, dst.bitmap(), 0, 1, bits, &bi, DIB_RGB_COLORS), 0);
  tw::gdi::destroyDC(scr);
}

// Sizes within the layer's limit that the system has no memory for: each
// creation fails with NULL and ERROR_NOT_ENOUGH_MEMORY, never by throwing
// out of the call. Tried in a child whose address space is kept small.
TEST(Extremes, BitmapsTheMemoryCannotHoldFailCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  ASSERT_NE(screen(), nullptr);
  HDC scr = tw::gdi::createScreenDC();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 64 MiB more than in use now: far from the 256 MiB each bitmap needs.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64u << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    int wrong = 0;
    auto refused = [&](HBITMAP b) {
      if (b != nullptr || GetLastError() != ERROR_NOT_ENOUGH_MEMORY) wrong++;
    };
    void* bits = nullptr;
    try {
      SetLastError(0);
      refused(CreateCompatibleBitmap(scr, 16384, 4096));
      SetLastError(0);
      refused(CreateBitmap(16384, 4096, 1, 32, nullptr));
      BITMAPINFO bi{};
      bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 16384, -4096, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      SetLastError(0);
      refused(CreateDIBSection(scr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    } catch (...) {
      _exit(3);  // thrown out of a Win32 call
    }
    _exit(wrong == 0 && bits == nullptr ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  tw::gdi::destroyDC(scr);
  ASSERT_TRUE(WIFEXITED(status)) << "the child was killed (signal " << WTERMSIG(status) << "), not refused";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a call did not fail as out of memory; 3: a call threw";
#endif
}
