#include "test_program.h"

#include <map>

namespace tw::test {

std::vector<std::string> messageLog;

const char* messageName(UINT msg) {
  static const std::map<UINT, const char*> names = {
      {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"}, {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"}, {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_NCCALCSIZE, "WM_NCCALCSIZE"}, {WM_NCPAINT, "WM_NCPAINT"},
      {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"}, {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_SYSCHAR, "WM_SYSCHAR"}, {WM_COMMAND, "WM_COMMAND"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
      {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"}, {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
      {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"}, {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}};
  auto it = names.find(msg);
  return it == names.end() ? nullptr : it->second;
}

void logMessage(const char* who, UINT msg) {
  if (const char* n = messageName(msg)) messageLog.push_back(std::string(who) + " " + n);
}

std::vector<std::string> logged(std::initializer_list<UINT> messages) {
  std::vector<std::string> out;
  for (const std::string& line : messageLog)
    for (UINT m : messages)
      if (line.size() > std::string(messageName(m)).size() &&
          line.compare(line.size() - std::string(messageName(m)).size(), std::string::npos,
                       messageName(m)) == 0 &&
          line[line.size() - std::string(messageName(m)).size() - 1] == ' ')
        out.push_back(line);
  return out;
}

ATOM registerTestClass(const char* name, WNDPROC proc, const char* menu) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_ACTIVEBORDER + 1);
  wc.lpszMenuName = menu;
  wc.lpszClassName = name;
  return RegisterClassExA(&wc);
}

HWND createPanelWindow(const char* className, const char* title) {
  return CreateWindowExA(WS_EX_TOPMOST, className, title, WS_SYSMENU | WS_MINIMIZEBOX, kPanelX,
                         kPanelY, kPanelW, kPanelH, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

int runMessageLoop(HACCEL accelerators) {
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    if (accelerators && TranslateAcceleratorA(m.hwnd, accelerators, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return static_cast<int>(m.wParam);
}

}  // namespace tw::test
