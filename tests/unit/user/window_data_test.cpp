// What windows keep for the program: texts, and the window longs where
// controls and dialogs store their state; and the driver's timeout.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "test_program.h"

namespace tw::test {
namespace {

TEST(WindowData, TextsAreCopiedAndTruncatedToTheBuffer) {
  testing::Driver d;
  d.start([] {
    registerTestClass("Texts", DefWindowProcA);
    HWND w = createPanelWindow("Texts", "Tintwell");
    char buf[4] = {'x', 'x', 'x', 'x'};
    int failures = 0;
    failures += GetWindowTextA(w, buf, sizeof buf) != 3 || std::string(buf) != "Tin";
    failures += GetWindowTextLengthA(w) != 8;
    SetWindowTextA(w, nullptr);
    failures += GetWindowTextLengthA(w) != 0;
    SetWindowTextA(w, "New title");
    ShowWindow(w, SW_SHOW);
    return failures ? failures : runMessageLoop();
  });
  ASSERT_FALSE(d.finished());
  HWND w = d.findWindow("Texts", "New title");
  ASSERT_TRUE(w);
  EXPECT_EQ(d.windowText(w), "New title");
  EXPECT_EQ(d.backend().windows().front().title, "New title");
}

TEST(WindowData, LongsAndExtraBytesKeepWhatIsStored) {
  testing::Driver d;
  d.start([] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "Longs";
    RegisterClassExA(&wc);
    HWND w = CreateWindowExA(0, "Longs", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    int failures = 0;
    auto expect = [&](bool ok) { failures += !ok; };
    expect(SetWindowLongPtrA(w, DWLP_USER, 0x1234567) == 0);
    expect(SetWindowLongPtrA(w, DWLP_MSGRESULT, -5) == 0);
    expect(SetWindowLongPtrA(w, GWLP_USERDATA, 99) == 0);
    expect(GetWindowLongPtrA(w, DWLP_USER) == 0x1234567);
    expect(GetWindowLongPtrA(w, DWLP_MSGRESULT) == -5);  // its neighbour left alone
    expect(GetWindowLongPtrA(w, GWLP_USERDATA) == 99);
    expect(SetWindowLongA(w, 0, 7) == -5);  // the old value, 32 bits of it
    expect(GetWindowLongA(w, 0) == 7);
    expect(GetWindowLongPtrA(w, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&DefWindowProcA));
    expect((GetWindowLongA(w, GWL_STYLE) & WS_POPUP) != 0);
    expect((GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) == 0);
    SetLastError(0);
    expect(GetWindowLongPtrA(w, DLGWINDOWEXTRA) == 0 && GetLastError() == ERROR_INVALID_INDEX);
    SetLastError(0);
    expect(SetWindowLongPtrA(w, DLGWINDOWEXTRA - 2, 1) == 0 && GetLastError() == ERROR_INVALID_INDEX);
    expect(GetWindowLongPtrA(w, -100) == 0 && GetLastError() == ERROR_INVALID_INDEX);
    return failures;
  });
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(d.exitCode(), 0u);
}

std::atomic<bool> letGo{false};

TEST(Driver, AProgramThatNeverGetsIdleFailsTheStepInsteadOfHanging) {
  testing::Driver d;
  d.setTimeout(200);
  EXPECT_THROW(d.start([] {
    while (!letGo) {
    }
    return 3;
  }),
               std::runtime_error);
  letGo = true;
  d.waitIdle();
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(d.exitCode(), 3u);
}

}  // namespace
}  // namespace tw::test
