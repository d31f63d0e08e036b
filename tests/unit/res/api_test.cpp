// The resource API over the program's compiled-in resources, as the program
// calls it, and over damaged directories.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/gdi_objects.h"
#include "kernel/handles.h"
#include "res/accelerators.h"
#include "res/resource_directory.h"
#include "winapi.h"

namespace {

HINSTANCE instance() { return GetModuleHandleA(nullptr); }

class ResourceApi : public testing::Test {
 protected:
  void TearDown() override { tw::res::context().setDirectory(nullptr); }
};

TEST_F(ResourceApi, LoadStringCopiesTheCountedStringAndCutsItToTheBuffer) {
  struct Case {
    UINT id;
    int bufferMax;
    int length;
  } cases[] = {{103, 100, 8}, {109, 100, 5}, {104, 100, 86}, {104, 87, 86},
               {104, 86, 85}, {104, 10, 9},  {104, 1, 0},    {103, 8, 7}};
  const char filter[] = "24-bit bitmap (*.bmp)\0*.bmp\0" "16-bit bitmap (*.bmp)\0*.bmp\0"
                        "256 color bitmap (*.bmp)\0*.bmp";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " into " + std::to_string(c.bufferMax));
    char buffer[120];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(LoadStringA(instance(), c.id, buffer, c.bufferMax), c.length);
    const char* want = c.id == 103 ? "Tintwell" : c.id == 109 ? "TINTW" : filter;
    EXPECT_EQ(std::memcmp(buffer, want, c.length), 0);
    EXPECT_EQ(buffer[c.length], '\0');
    EXPECT_EQ(buffer[c.length + 1], 'x') << "one NUL is written, no more";
  }
}

TEST_F(ResourceApi, LoadStringOfAMissingStringOrWithoutBuffer) {
  char buffer[8] = "abc";
  SetLastError(0);
  EXPECT_EQ(LoadStringA(instance(), 105, buffer, 8), 0);  // in the block, but empty
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  std::strcpy(buffer, "abc");
  EXPECT_EQ(LoadStringA(instance(), 5000, buffer, 8), 0);  // no such block
  EXPECT_EQ(buffer[0], '\0');
  std::strcpy(buffer, "abc");
  EXPECT_EQ(LoadStringA(instance(), 103, buffer, 0), 0);
  EXPECT_EQ(std::string(buffer), "abc") << "a zero-sized buffer is not written";
  EXPECT_EQ(LoadStringA(instance(), 103, nullptr, 8), 0);
}

TEST_F(ResourceApi, IconsLoadSharedAtThirtyTwoPixels) {
  size_t before = tw::handles().liveCount(tw::HandleKind::Icon);
  for (int id : {107, 141, 142, 114, 113, 112}) {
    SCOPED_TRACE(id);
    HICON icon = LoadIconA(instance(), MAKEINTRESOURCEA(id));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(instance(), MAKEINTRESOURCEA(id)), icon) << "the same handle every time";
    const tw::IconImage* image = tw::gdi::iconImage(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    EXPECT_FALSE(image->isCursor);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(tw::gdi::iconImage(icon), image) << "a shared icon outlives DestroyIcon";
  }
  EXPECT_EQ(tw::handles().liveCount(tw::HandleKind::Icon), before + 6);
  EXPECT_EQ(tw::handles().createdCount(tw::HandleKind::Icon), 0u) << "shared icons are not the program's to free";
  EXPECT_EQ(LoadIconA(instance(), "#142"), LoadIconA(instance(), MAKEINTRESOURCEA(142)));

  // The 16-pixel pipette is doubled: its navy bulb at the upper right.
  const tw::IconImage* pick = tw::gdi::iconImage(LoadIconA(instance(), MAKEINTRESOURCEA(142)));
  EXPECT_EQ(pick->xorColor[2 * 32 + 26], 0x000080u);
  EXPECT_EQ(pick->xorColor[3 * 32 + 27], 0x000080u);
  EXPECT_EQ(pick->andMask[0], 1);
}

TEST_F(ResourceApi, LoadImageGivesOwnIconsAtTheSizeAsked) {
  size_t before = tw::handles().createdCount(tw::HandleKind::Icon);
  HANDLE small = LoadImageA(instance(), MAKEINTRESOURCEA(107), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
  ASSERT_NE(small, nullptr);
  const tw::IconImage* image = tw::gdi::iconImage(static_cast<HICON>(small));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 16);
  HANDLE natural = LoadImageA(instance(), MAKEINTRESOURCEA(142), IMAGE_ICON, 0, 0, 0);
  EXPECT_EQ(tw::gdi::iconImage(static_cast<HICON>(natural))->width, 16) << "size 0: the image's own";
  EXPECT_EQ(tw::handles().createdCount(tw::HandleKind::Icon), before + 2);
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(small)));
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(natural)));
  EXPECT_EQ(tw::handles().createdCount(tw::HandleKind::Icon), before);
  EXPECT_FALSE(DestroyIcon(static_cast<HICON>(small)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  HANDLE shared = LoadImageA(instance(), MAKEINTRESOURCEA(107), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
  EXPECT_EQ(shared, LoadIconA(instance(), MAKEINTRESOURCEA(107)));
}

// A size no bitmap can have fails as creating such a bitmap does, instead
// of scaling the image up to it.
TEST_F(ResourceApi, LoadImageRefusesSizesNoBitmapCanHave) {
  size_t before = tw::handles().createdCount(tw::HandleKind::Icon);
  const struct {
    int cx, cy;
  } sizes[] = {{100000, 100000}, {16385, 1}, {1, 16385}, {16384, 16384}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (auto [cx, cy] : sizes)
    for (UINT type : {IMAGE_ICON, IMAGE_CURSOR}) {
      SCOPED_TRACE(std::to_string(cx) + " x " + std::to_string(cy));
      SetLastError(0);
      EXPECT_EQ(LoadImageA(instance(), MAKEINTRESOURCEA(type == IMAGE_ICON ? 107 : 140), type, cx, cy, 0), nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
  EXPECT_EQ(tw::handles().createdCount(tw::HandleKind::Icon), before);
  HANDLE large = LoadImageA(instance(), MAKEINTRESOURCEA(107), IMAGE_ICON, 512, 256, 0);
  ASSERT_NE(large, nullptr) << "a large size a bitmap can have still scales";
  EXPECT_EQ(tw::gdi::iconImage(static_cast<HICON>(large))->width, 512);
  DestroyIcon(static_cast<HICON>(large));
}

TEST_F(ResourceApi, CursorsKeepHotspotAndMasks) {
  HCURSOR pipette = LoadCursorA(instance(), MAKEINTRESOURCEA(140));
  ASSERT_NE(pipette, nullptr);
  const tw::IconImage* p = tw::gdi::iconImage(pipette);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isCursor);
  EXPECT_EQ(p->hotspot, (tw::Point{1, 13}));
  for (int n : {16, 24, 32}) {
    HCURSOR area = LoadCursorA(instance(), MAKEINTRESOURCEA(137 + (n - 16) / 8));
    const tw::IconImage* a = tw::gdi::iconImage(area);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->hotspot, (tw::Point{0, 0}));
    EXPECT_EQ(a->xorColor[(n - 1) * 32 + n - 1], 0xFFFFFFu) << n;
    if (n < 32) {
      EXPECT_EQ(a->xorColor[n * 32 + n], 0u) << n;
    }
  }
  EXPECT_EQ(LoadCursorA(instance(), MAKEINTRESOURCEA(140)), pipette);
}

TEST_F(ResourceApi, SystemCursorsComeFromTheLayer) {
  for (LPCSTR id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS}) {
    HCURSOR cursor = LoadCursorA(nullptr, id);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, id), cursor);
    const tw::IconImage* image = tw::gdi::iconImage(cursor);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32);
    EXPECT_TRUE(image->isCursor);
    size_t painted = 0;
    for (uint8_t m : image->andMask) painted += m == 0;
    EXPECT_GT(painted, 10u);
    EXPECT_EQ(image->andMask[image->hotspot.y * 32 + image->hotspot.x], 0) << "the hotspot is on the shape";
  }
  const tw::IconImage* arrow = tw::gdi::iconImage(LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(arrow->hotspot, (tw::Point{0, 0}));
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), LoadCursorA(instance(), MAKEINTRESOURCEA(140)));
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(140)), nullptr) << "the program's cursors need its instance";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ResourceApi, MissingResourcesFailWithTheirErrors) {
  SetLastError(0);
  EXPECT_EQ(LoadIconA(instance(), MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadIconA(instance(), "APP"), nullptr);
  EXPECT_EQ(LoadBitmapA(instance(), MAKEINTRESOURCEA(102)), nullptr);
  EXPECT_EQ(LoadAcceleratorsA(instance(), MAKEINTRESOURCEA(110)), nullptr);
  EXPECT_EQ(FindResourceA(instance(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  // A handle that is no module.
  HINSTANCE bogus = reinterpret_cast<HINSTANCE>(uintptr_t{0x5A5A0});
  EXPECT_EQ(LoadIconA(bogus, MAKEINTRESOURCEA(107)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  char buffer[8];
  EXPECT_EQ(LoadStringA(bogus, 103, buffer, 8), 0);
}

TEST_F(ResourceApi, BitmapIsANewColourBitmapEachTime) {
  size_t before = tw::handles().createdCount(tw::HandleKind::Bitmap);
  HBITMAP a = LoadBitmapA(instance(), MAKEINTRESOURCEA(101));
  HBITMAP b = LoadBitmapA(instance(), MAKEINTRESOURCEA(101));
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  const tw::Surface* s = tw::gdi::bitmapSurface(a);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width(), 13);
  EXPECT_EQ(s->height(), 13);
  EXPECT_EQ(s->pixel(0, 0), 0xC0C0C0u);
  EXPECT_EQ(s->pixel(1, 1), 0x000000u) << "the back page's black outline";
  EXPECT_EQ(s->pixel(5, 11), 0x000080u) << "the front page's navy outline";
  EXPECT_EQ(tw::handles().createdCount(tw::HandleKind::Bitmap), before + 2);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(tw::handles().createdCount(tw::HandleKind::Bitmap), before);
}

TEST_F(ResourceApi, AcceleratorTableHoldsTheEntriesWithoutTheEndFlag) {
  HACCEL accel = LoadAcceleratorsA(instance(), MAKEINTRESOURCEA(109));
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(LoadAcceleratorsA(instance(), MAKEINTRESOURCEA(109)), accel);
  auto* table = tw::handles().get<tw::res::AcceleratorTable>(accel, tw::HandleKind::Accelerators);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->entries.size(), 3u);
  auto entry = [&](size_t i) { return std::make_tuple(int(table->entries[i].fVirt), int(table->entries[i].key), int(table->entries[i].cmd)); };
  EXPECT_EQ(entry(0), std::make_tuple(FALT | FNOINVERT, '/', 104));
  EXPECT_EQ(entry(1), std::make_tuple(FALT | FNOINVERT, '?', 104));
  EXPECT_EQ(entry(2), std::make_tuple(FVIRTKEY | FCONTROL | FNOINVERT, 'X', 105));
}

TEST_F(ResourceApi, FindResourceGivesTheTemplatesBytes) {
  HRSRC menu = FindResourceA(instance(), MAKEINTRESOURCEA(109), RT_MENU);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "#109", RT_MENU), menu) << "null is the program's module";
  HGLOBAL data = LoadResource(instance(), menu);
  const unsigned char* bytes = static_cast<const unsigned char*>(LockResource(data));
  ASSERT_NE(bytes, nullptr);
  DWORD size = SizeofResource(instance(), menu);
  ASSERT_GT(size, 12u);
  // The menu template: header, then the popup "&File".
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
  EXPECT_EQ(bytes[4], 0x10);  // MF_POPUP
  EXPECT_EQ(bytes[6], '&');
  EXPECT_EQ(bytes[8], 'F');

  HRSRC dialog = FindResourceA(instance(), MAKEINTRESOURCEA(103), RT_DIALOG);
  const unsigned char* d = static_cast<const unsigned char*>(LockResource(LoadResource(instance(), dialog)));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d[0] | (d[1] << 8) | (d[2] << 16) | (d[3] << 24), 0xFFFF0001) << "DLGTEMPLATEEX";

  // A handle that names no directory entry is refused, not read.
  int local = 0;
  HRSRC fake = reinterpret_cast<HRSRC>(&local);
  EXPECT_EQ(LoadResource(instance(), fake), nullptr);
  EXPECT_EQ(SizeofResource(instance(), fake), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SizeofResource(instance(), nullptr), 0u);
}

// A directory whose resources are damaged the way a bad build could.
TEST_F(ResourceApi, DamagedResourcesAreRefused) {
  // An icon group naming an image that is cut short.
  static const unsigned char group[] = {0, 0, 1, 0, 1, 0, 16, 16, 16, 0, 1, 0, 4, 0, 0x28, 1, 0, 0, 7, 0};
  static const unsigned char image[40] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 4, 0};
  // A group pointing at an image that does not exist.
  static const unsigned char orphan[] = {0, 0, 1, 0, 1, 0, 16, 16, 16, 0, 1, 0, 4, 0, 0x28, 1, 0, 0, 9, 0};
  // A string block cut inside its first string, an accelerator table
  // without its end flag, a bitmap without bits.
  static const unsigned char strings[] = {5, 0, 'a', 0};
  static const unsigned char accel[] = {0x01, 0, 'A', 0, 1, 0, 0, 0};
  static const unsigned char bitmap[] = {40, 0, 0, 0, 13, 0, 0, 0, 13, 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0,
                                         0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  static const tw::res::ResourceEntry directory[] = {
      {3, 7, image, sizeof image},       {14, 1, group, sizeof group},     {14, 2, orphan, sizeof orphan},
      {6, 1, strings, sizeof strings},   {9, 1, accel, sizeof accel},      {2, 1, bitmap, sizeof bitmap},
      {0, 0, nullptr, 0},
  };
  tw::res::context().setDirectory(directory);
  size_t icons = tw::handles().liveCount(tw::HandleKind::Icon);
  EXPECT_EQ(LoadIconA(instance(), MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(LoadIconA(instance(), MAKEINTRESOURCEA(2)), nullptr);
  EXPECT_EQ(tw::handles().liveCount(tw::HandleKind::Icon), icons);
  char buffer[8] = "abc";
  EXPECT_EQ(LoadStringA(instance(), 0, buffer, 8), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(LoadAcceleratorsA(instance(), MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadBitmapA(instance(), MAKEINTRESOURCEA(1)), nullptr);
}

TEST_F(ResourceApi, IconInfoRoundTrip) {
  HICON pipette = LoadCursorA(instance(), MAKEINTRESOURCEA(140));
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(pipette, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 1u);
  EXPECT_EQ(info.yHotspot, 13u);
  HICON copy = CreateIconIndirect(&info);
  ASSERT_NE(copy, nullptr);
  const tw::IconImage* a = tw::gdi::iconImage(pipette);
  const tw::IconImage* b = tw::gdi::iconImage(copy);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->hotspot, a->hotspot);
  EXPECT_EQ(b->andMask, a->andMask);
  EXPECT_EQ(b->xorColor, a->xorColor);
  EXPECT_TRUE(DestroyIcon(copy));
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_FALSE(GetIconInfo(reinterpret_cast<HICON>(info.hbmMask), &info));
}

}  // namespace
