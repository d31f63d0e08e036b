// Handles: defaults of fresh DCs, selection rules, stale and wrong-kind
// handles, and live counts.
#include <gtest/gtest.h>

#include <functional>

#include "kernel/handles.h"
#include "gdi_fixture.h"

using namespace gdi_test;

TEST(DeviceContexts, StartWithTheWin32Defaults) {
  auto target = std::make_shared<TestTarget>(4, 4, 0);
  HDC win = tw::gdi::createTargetDC(target);
  HDC mem = CreateCompatibleDC(nullptr);
  for (HDC dc : {win, mem}) {
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetTextAlign(dc), static_cast<UINT>(TA_TOP | TA_LEFT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  }
  EXPECT_EQ(GetObjectType(win), static_cast<DWORD>(OBJ_DC));
  EXPECT_EQ(GetObjectType(mem), static_cast<DWORD>(OBJ_MEMDC));
  // A memory DC starts with a 1x1 monochrome bitmap, so what it makes
  // compatible is monochrome too; a window DC makes colour bitmaps.
  BITMAP bm{};
  ASSERT_EQ(GetObjectA(GetCurrentObject(mem, OBJ_BITMAP), sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HBITMAP fromMem = CreateCompatibleBitmap(mem, 8, 8);
  HBITMAP fromWin = CreateCompatibleBitmap(win, 8, 8);
  GetObjectA(fromMem, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  GetObjectA(fromWin, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidthBytes, 32);
  // DeleteDC is for memory DCs; window DCs go back through the window manager.
  EXPECT_FALSE(DeleteDC(win));
  EXPECT_FALSE(tw::gdi::destroyDC(mem));
  EXPECT_TRUE(tw::gdi::destroyDC(win));
  EXPECT_TRUE(DeleteDC(mem));
  DeleteObject(fromMem);
  DeleteObject(fromWin);
}

TEST(SelectObject, KeepsSelectedObjectsAliveAndBitmapsInOneDc) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  auto target = std::make_shared<TestTarget>(4, 4, 0);
  HDC win = tw::gdi::createTargetDC(target);
  HBITMAP bmp = CreateCompatibleBitmap(win, 4, 4);
  HGDIOBJ def = SelectObject(a, bmp);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(SelectObject(b, bmp), nullptr);    // already in a
  EXPECT_EQ(SelectObject(win, bmp), nullptr);  // only memory DCs hold bitmaps
  EXPECT_FALSE(DeleteObject(bmp));             // selected
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(SelectObject(b, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(SelectObject(b, GetStockObject(BLACK_BRUSH)), brush);
  EXPECT_TRUE(DeleteObject(brush));
  // Deleting the DC lets go of its bitmap.
  EXPECT_TRUE(DeleteDC(a));
  EXPECT_TRUE(DeleteObject(bmp));
  // Stock objects cannot be deleted, and stay usable.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
  // A region selected is the clip, and gives its kind.
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(SelectObject(b, r), reinterpret_cast<HGDIOBJ>(SIMPLEREGION));
  EXPECT_TRUE(DeleteObject(r));  // the DC keeps a copy
  DeleteDC(b);
  tw::gdi::destroyDC(win);
}

// Each call fails the Win32 way with a deleted or a wrong-kind handle.
TEST(Handles, StaleAndWrongKindHandlesFailWithoutHarm) {
  MemoryCanvas c(4, 4, 0x123456);
  HBRUSH stale = CreateSolidBrush(0);
  DeleteObject(stale);
  HDC staleDC = CreateCompatibleDC(nullptr);
  DeleteDC(staleDC);
  HRGN region = CreateRectRgn(0, 0, 2, 2);
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 2, 2};
  struct Case { const char* name; std::function<bool()> failed; };
  const Case cases[] = {
      {"FillRect stale brush", [&] { return FillRect(c.dc(), &r, stale) == 0; }},
      {"FillRect region as brush", [&] { return FillRect(c.dc(), &r, reinterpret_cast<HBRUSH>(region)) == 0; }},
      {"FillRgn brush as region", [&] { return !FillRgn(c.dc(), reinterpret_cast<HRGN>(brush), brush); }},
      {"FillRgn stale DC", [&] { return !FillRgn(staleDC, region, brush); }},
      {"SelectObject stale", [&] { return SelectObject(c.dc(), stale) == nullptr; }},
      {"SelectObject DC as object", [&] { return SelectObject(c.dc(), c.dc()) == nullptr; }},
      {"DeleteObject stale", [&] { return !DeleteObject(stale); }},
      {"DeleteObject DC", [&] { return !DeleteObject(c.dc()); }},
      {"DeleteDC stale", [&] { return !DeleteDC(staleDC); }},
      {"GetPixel stale DC", [&] { return GetPixel(staleDC, 0, 0) == CLR_INVALID; }},
      {"SetBkColor stale DC", [&] { return SetBkColor(staleDC, 0) == CLR_INVALID; }},
      {"BitBlt stale source", [&] { return !BitBlt(c.dc(), 0, 0, 2, 2, staleDC, 0, 0, SRCCOPY); }},
      {"GetDIBits brush as bitmap", [&] {
         BITMAPINFO bi{};
         bi.bmiHeader.biSize = sizeof bi.bmiHeader;
         return GetDIBits(c.dc(), reinterpret_cast<HBITMAP>(brush), 0, 1, nullptr, &bi, DIB_RGB_COLORS) == 0;
       }},
      {"GetObjectType stale", [&] { return GetObjectType(stale) == 0; }},
      {"TextOutA stale DC", [&] { return !TextOutA(staleDC, 0, 0, "a", 1); }},
      {"DrawEdge stale DC", [&] { return !DrawEdge(staleDC, &r, EDGE_BUMP, BF_RECT); }},
      {"CombineRgn stale", [&] { return CombineRgn(region, region, reinterpret_cast<HRGN>(stale), RGN_OR) == ERROR; }},
  };
  for (const Case& k : cases) {
    SetLastError(0);
    EXPECT_TRUE(k.failed()) << k.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << k.name;
  }
  EXPECT_TRUE(sameImage(c.pixels(), tw::Surface(4, 4, 0x123456), "stale_handles"));
  DeleteObject(region);
  DeleteObject(brush);
}

// A region or brush deleted and another made, as every paint of the panel
// does: the old handle stays dead and the new one has only its own values.
TEST(Handles, ObjectsMadeAfterADeleteAreNewAndTheOldHandlesStayDead) {
  MemoryCanvas c(6, 6, 0x123456);
  HRGN oldRegion = CreateRectRgn(0, 0, 2, 2);
  HBRUSH oldBrush = CreateSolidBrush(RGB(255, 0, 0));
  ASSERT_TRUE(SelectObject(c.dc(), oldBrush));
  EXPECT_FALSE(DeleteObject(oldBrush)) << "selected";
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  ASSERT_TRUE(DeleteObject(oldBrush));
  ASSERT_TRUE(DeleteObject(oldRegion));
  const size_t regions = tw::handles().liveCount(tw::HandleKind::Region);
  HRGN region = CreateRectRgn(3, 1, 6, 4);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  EXPECT_EQ(tw::handles().liveCount(tw::HandleKind::Region), regions + 1);
  EXPECT_NE(region, oldRegion);
  EXPECT_NE(brush, oldBrush);
  RECT box{};
  EXPECT_EQ(GetRgnBox(oldRegion, &box), ERROR);
  EXPECT_FALSE(FillRgn(c.dc(), region, oldBrush));
  EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.bottom, 4);
  ASSERT_TRUE(FillRgn(c.dc(), region, brush));
  tw::Surface expected(6, 6, 0x123456);
  expected.fill(tw::Rect{3, 1, 6, 4}, 0x0000FF);
  EXPECT_TRUE(sameImage(c.pixels(), expected, "made_after_delete"));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(region));
  EXPECT_FALSE(DeleteObject(region));
}

TEST(Handles, AWindowDcWhoseWindowIsGoneFails) {
  auto target = std::make_shared<TestTarget>(4, 4, 0);
  HDC win = tw::gdi::createTargetDC(target);
  target->alive = false;
  RECT r{0, 0, 2, 2};
  EXPECT_EQ(GetPixel(win, 0, 0), CLR_INVALID);
  EXPECT_EQ(FillRect(win, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_FALSE(TextOutA(win, 0, 0, "a", 1));
  EXPECT_TRUE(tw::gdi::destroyDC(win));
}

// What a paint creates it deletes: the counts come back to where they were.
TEST(Handles, LiveCountsReturnAfterAPanelLikePaint) {
  using tw::HandleKind;
  const HandleKind kinds[] = {HandleKind::DeviceContext, HandleKind::Bitmap, HandleKind::Brush,
                              HandleKind::Pen, HandleKind::Font, HandleKind::Region};
  GetStockObject(WHITE_BRUSH);  // the stock objects exist from here on
  size_t before[6];
  for (int i = 0; i < 6; ++i) before[i] = tw::handles().liveCount(kinds[i]);
  {
    auto target = std::make_shared<TestTarget>(190, 106, 0);
    HDC win = tw::gdi::createTargetDC(target);
    HDC mem = CreateCompatibleDC(win);
    for (int step = 0; step < 9; ++step) {
      HRGN r = CreateRectRgn(step, step, step + 10, step + 10);
      HBRUSH b = CreateSolidBrush(RGB(step, 0, 0));
      FillRgn(win, r, b);
      FrameRgn(win, r, b, 1, 1);
      DeleteObject(b);
      DeleteObject(r);
    }
    SelectObject(win, GetStockObject(DEFAULT_GUI_FONT));
    TextOutA(win, 6, 88, "X: 0", 4);
    HBITMAP grab = CreateCompatibleBitmap(win, 16, 16);
    HGDIOBJ old = SelectObject(mem, grab);
    BitBlt(mem, 0, 0, 16, 16, win, 127, 25, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(grab);
    DeleteDC(mem);
    tw::gdi::destroyDC(win);
  }
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(tw::handles().liveCount(kinds[i]), before[i]) << tw::handleKindName(kinds[i]);
}

TEST(SaveDC, RestoresAttributesAndSelections) {
  MemoryCanvas c(2, 2);
  const int level = SaveDC(c.dc());
  ASSERT_GT(level, 0);
  SetBkColor(c.dc(), RGB(1, 1, 1));
  SetBkMode(c.dc(), TRANSPARENT);
  SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  IntersectClipRect(c.dc(), 0, 0, 1, 1);
  EXPECT_EQ(GetPixel(c.dc(), 1, 1), CLR_INVALID);
  ASSERT_TRUE(RestoreDC(c.dc(), -1));
  EXPECT_EQ(GetBkColor(c.dc()), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(c.dc()), OPAQUE);
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_NE(GetPixel(c.dc(), 1, 1), CLR_INVALID);
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BITMAP), c.bitmap());  // the selected bitmap stays
  EXPECT_FALSE(RestoreDC(c.dc(), level));  // already popped
}

TEST(SystemColours, AreTheClassicStandardScheme) {
  struct Case { int index; COLORREF rgb; };
  const Case cases[] = {
      {COLOR_BTNFACE, RGB(0xC0, 0xC0, 0xC0)},  {COLOR_BTNSHADOW, RGB(0x80, 0x80, 0x80)},
      {COLOR_3DDKSHADOW, RGB(0, 0, 0)},        {COLOR_3DLIGHT, RGB(0xC0, 0xC0, 0xC0)},
      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_INACTIVEBORDER, RGB(0xC0, 0xC0, 0xC0)},
      {COLOR_BACKGROUND, RGB(0, 0x80, 0x80)},  {COLOR_ACTIVECAPTION, RGB(0, 0, 0x80)},
      {COLOR_INFOBK, RGB(0xFF, 0xFF, 0xE1)},   {COLOR_GRADIENTACTIVECAPTION, RGB(0x10, 0x84, 0xD0)},
      {COLOR_WINDOW, RGB(255, 255, 255)},      {COLOR_HIGHLIGHT, RGB(0, 0, 0x80)},
  };
  for (const Case& k : cases) EXPECT_EQ(GetSysColor(k.index), k.rgb) << k.index;
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
}
