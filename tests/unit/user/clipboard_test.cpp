// The clipboard: ownership, what the desktop is offered, the clipboard
// freeing what it owns, another program holding it open, and pasting text
// another program copied.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/global_memory.h"
#include "test_program.h"
#include "user/user_testing.h"

namespace tw::test {
namespace {

BOOL opened;
DWORD openError;
HWND owner;
std::string pasted;

HGLOBAL textBlock(const char* s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(s) + 1);
  std::memcpy(GlobalLock(h), s, std::strlen(s) + 1);
  GlobalUnlock(h);
  return h;
}

HBITMAP redSquare() {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 3, 2);
  HGDIOBJ old = SelectObject(mem, bm);
  RECT r{0, 0, 3, 2};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &r, red);
  DeleteObject(red);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bm;
}

LRESULT CALLBACK clipProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN) {
    opened = OpenClipboard(hwnd);
    openError = opened ? 0 : GetLastError();
    if (!opened) return 0;
    switch (wp) {
      case 'T':
        EmptyClipboard();
        SetClipboardData(CF_TEXT, textBlock("#80FF00"));
        break;
      case 'B':
        EmptyClipboard();
        SetClipboardData(CF_BITMAP, redSquare());
        break;
      case 'P':
        if (HANDLE h = GetClipboardData(CF_TEXT)) pasted = static_cast<const char*>(GlobalLock(h));
        break;
    }
    owner = GetClipboardOwner();
    CloseClipboard();
    return 0;
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

int clipMain() {
  registerTestClass("Clip", clipProc);
  HWND w = createPanelWindow("Clip");
  ShowWindow(w, SW_SHOW);
  return runMessageLoop();
}

TEST(Clipboard, CopiesBecomeTheDesktopsAndTheOldContentsAreFreed) {
  testing::Driver d;
  d.start(clipMain);
  HWND w = d.findWindow("Clip");
  d.key('T');
  EXPECT_TRUE(opened);
  EXPECT_EQ(owner, w);
  EXPECT_EQ(d.clipboardText(), "#80FF00");
  d.key('T');
  EXPECT_EQ(kernel::liveGlobalBlocks(), 1u);  // the first copy's block went with EmptyClipboard

  d.key('B');
  EXPECT_EQ(kernel::liveGlobalBlocks(), 0u);
  EXPECT_EQ(d.liveObjects(HandleKind::Bitmap), 1u);  // owned by the clipboard now
  auto image = d.clipboardBitmap();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 3);
  EXPECT_EQ(image->height(), 2);
  EXPECT_EQ(image->pixel(2, 1), 0xFF0000u);
  EXPECT_FALSE(d.clipboardText());
  d.key('B');
  EXPECT_EQ(d.liveObjects(HandleKind::Bitmap), 1u);
  EXPECT_EQ(d.liveObjects(HandleKind::DeviceContext), 0u);
  EXPECT_EQ(d.backend().clipboardOfferCount(), 4);
}

TEST(Clipboard, OpenFailsWhileAnotherProgramHoldsIt) {
  testing::Driver d;
  d.start(clipMain);
  user::holdClipboardOpenByAnotherProgram(true);
  d.key('T');
  EXPECT_FALSE(opened);
  EXPECT_EQ(openError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(d.backend().clipboardOfferCount(), 0);
  EXPECT_EQ(kernel::liveGlobalBlocks(), 0u);
  user::holdClipboardOpenByAnotherProgram(false);
  d.key('T');
  EXPECT_TRUE(opened);
  EXPECT_EQ(d.clipboardText(), "#80FF00");
}

TEST(Clipboard, TextAnotherProgramCopiedCanBePasted) {
  testing::Driver d;
  d.start(clipMain);
  d.backend().setForeignClipboard(std::string("pasted text"));
  d.key('P');
  EXPECT_EQ(pasted, "pasted text");
  EXPECT_EQ(owner, nullptr);
}

TEST(Clipboard, CallsOnAClosedClipboardFail) {
  testing::Driver d;
  d.start([] {
    int failures = 0;
    failures += !EmptyClipboard() && GetLastError() == ERROR_CLIPBOARD_NOT_OPEN;
    failures += !CloseClipboard() && GetLastError() == ERROR_CLIPBOARD_NOT_OPEN;
    failures += GetClipboardData(CF_TEXT) == nullptr;
    OpenClipboard(nullptr);
    failures += SetClipboardData(CF_TEXT, reinterpret_cast<HANDLE>(0x1234)) == nullptr;  // not a block
    failures += SetClipboardData(CF_BITMAP, GetStockObject(WHITE_BRUSH)) == nullptr;  // not a bitmap
    CloseClipboard();
    return failures;
  });
  EXPECT_EQ(d.exitCode(), 5u);
}

}  // namespace
}  // namespace tw::test
