// Small programs of the tests' own, run through the scenario driver: a
// message log the window procedures write, and the pieces every test
// program shares (a class like the panel's, its window, the message loop).
#pragma once

#include <string>
#include <vector>

#include "testing/driver.h"
#include "winapi.h"

namespace tw::test {

// What the procedures saw, as "who message" lines, in order.
extern std::vector<std::string> messageLog;
void logMessage(const char* who, UINT msg);
// The log's lines that name one of these messages.
std::vector<std::string> logged(std::initializer_list<UINT> messages);
const char* messageName(UINT msg);

// Registers a class of that name with the panel's settings (COLOR_ACTIVEBORDER
// + 1 background, the arrow cursor, no CS_DBLCLKS) and proc.
ATOM registerTestClass(const char* name, WNDPROC proc, const char* menu = nullptr);

// A topmost WS_SYSMENU | WS_MINIMIZEBOX window at (300,300), 196x150,
// as the panel is made.
HWND createPanelWindow(const char* className, const char* title = "Panel");

// GetMessageA / TranslateAcceleratorA / TranslateMessage / DispatchMessageA
// until WM_QUIT; returns its wParam.
int runMessageLoop(HACCEL accelerators = nullptr);

// The panel's screen geometry.
constexpr int kPanelX = 300, kPanelY = 300, kPanelW = 196, kPanelH = 150;
// The client area's top-left: frame 3, caption 19, menu bar 19 when there is one.
constexpr int kClientX = kPanelX + 3;
inline int clientY(bool menu) { return kPanelY + 3 + 19 + (menu ? 19 : 0); }
// The middle of the close box (16x14, 2 pixels in from the frame's top right).
constexpr int kCloseX = kPanelX + kPanelW - 3 - 2 - 8, kCloseY = kPanelY + 3 + 2 + 7;

}  // namespace tw::test
