// Small test programs for the controls: a plain top-level window that logs
// the WM_COMMAND notifications its children send, and a builder of
// DLGTEMPLATEEX templates in memory.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "testing/driver.h"
#include "winapi.h"

namespace controls_test {

struct Notification {
  int id;
  int code;
  HWND from;
};

// What the host window received; written by the program's thread, read by
// the test while the program is idle.
struct HostLog {
  std::mutex mutex;
  std::vector<Notification> commands;
  int paints = 0;
  // The brush the host answers WM_CTLCOLORSTATIC with for one control.
  int ctlColorId = 0;
  HBRUSH ctlColorBrush = nullptr;

  std::vector<Notification> take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Notification> out;
    out.swap(commands);
    return out;
  }
  std::vector<int> codes(int id) {
    std::vector<int> out;
    for (const Notification& n : take())
      if (n.id == id) out.push_back(n.code);
    return out;
  }
};

inline HostLog& hostLog() {
  static HostLog log;
  return log;
}

inline LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      std::lock_guard<std::mutex> lock(hostLog().mutex);
      hostLog().commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      std::lock_guard<std::mutex> lock(hostLog().mutex);
      ++hostLog().paints;
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      if (hostLog().ctlColorBrush && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == hostLog().ctlColorId) {
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(hostLog().ctlColorBrush);
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// A shown top-level window of 300 x 200 client pixels at (100, 100).
inline HWND createHost() {
  tw::controls::registerAll();
  WNDCLASSA wc{};
  wc.lpfnWndProc = hostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = "ControlsTestHost";
  RegisterClassA(&wc);
  RECT r{0, 0, 300, 200};
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  AdjustWindowRectEx(&r, style, FALSE, 0);
  HWND hwnd = CreateWindowExA(0, "ControlsTestHost", "Host", style, 100, 100, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  return hwnd;
}

inline int runLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// Writes an extended dialog template as a resource compiler lays it out.
class TemplateBuilder {
 public:
  TemplateBuilder(DWORD style, short x, short y, short cx, short cy, const char* title, WORD items) {
    word(1);
    word(0xFFFF);
    dword(0);  // help id
    dword(0);  // extended style
    dword(style);
    word(items);
    word(static_cast<WORD>(x));
    word(static_cast<WORD>(y));
    word(static_cast<WORD>(cx));
    word(static_cast<WORD>(cy));
    word(0);  // no menu
    word(0);  // the standard dialog class
    text(title);
    if (style & DS_SETFONT) {
      word(8);
      word(FW_NORMAL);
      bytes_.push_back(0);
      bytes_.push_back(DEFAULT_CHARSET);
      text("MS Sans Serif");
    }
  }

  TemplateBuilder& item(WORD classAtom, const char* caption, DWORD id, DWORD style, short x, short y, short cx,
                        short cy) {
    return item(classAtom, nullptr, caption, id, style, x, y, cx, cy);
  }
  // A control whose class is named (className) or a predefined atom.
  TemplateBuilder& item(WORD classAtom, const char* className, const char* caption, DWORD id, DWORD style,
                        short x, short y, short cx, short cy) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    dword(0);
    dword(0);
    dword(style | WS_CHILD | WS_VISIBLE);
    word(static_cast<WORD>(x));
    word(static_cast<WORD>(y));
    word(static_cast<WORD>(cx));
    word(static_cast<WORD>(cy));
    dword(id);
    if (className) {
      text(className);
    } else {
      word(0xFFFF);
      word(classAtom);
    }
    text(caption);
    word(0);  // no creation data
    return *this;
  }

  const std::vector<BYTE>& bytes() const { return bytes_; }
  // DWORD-aligned storage, as resources are.
  const DLGTEMPLATE* get() {
    aligned_.assign((bytes_.size() + 3) / 4, 0);
    std::memcpy(aligned_.data(), bytes_.data(), bytes_.size());
    return reinterpret_cast<const DLGTEMPLATE*>(aligned_.data());
  }

  void word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w & 0xFF));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
  }
  void dword(DWORD d) {
    word(static_cast<WORD>(d & 0xFFFF));
    word(static_cast<WORD>(d >> 16));
  }
  void text(const char* s) {
    for (; *s; ++s) word(static_cast<unsigned char>(*s));
    word(0);
  }

 private:
  std::vector<BYTE> bytes_;
  std::vector<DWORD> aligned_;
};

constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082;

// Writes a screenshot under the binary tree for a person to look at.
inline void keepScreenshot(tw::testing::Driver& d, const std::string& name) {
  d.screenshot(std::string(TW_BINARY_DIR) + "/tests/unit/controls/" + name + ".png");
}

}  // namespace controls_test
