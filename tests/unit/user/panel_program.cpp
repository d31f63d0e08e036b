#include "panel_program.h"

#include <string>

#include "res/resource_directory.h"

namespace tw::test {

std::vector<WPARAM> commands;
std::vector<WPARAM> fieldCommands;
HWND panelField;

namespace {

// The binary MENU resource: a header, then items (flags, id unless a popup,
// UTF-16 text), MF_END on the last item of each level.
struct Item {
  const char* text;
  WORD id;  // 0 with an empty text: a separator
  std::vector<Item> items;
};

void put(std::vector<unsigned char>& out, WORD w) {
  out.push_back(static_cast<unsigned char>(w & 0xFF));
  out.push_back(static_cast<unsigned char>(w >> 8));
}

void encode(std::vector<unsigned char>& out, const std::vector<Item>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    WORD flags = (i + 1 == items.size() ? MF_END : 0) | (it.items.empty() ? 0 : MF_POPUP);
    put(out, flags);
    if (it.items.empty()) put(out, it.id);
    for (const char* c = it.text; *c; ++c) put(out, static_cast<unsigned char>(*c));
    put(out, 0);
    if (!it.items.empty()) encode(out, it.items);
  }
}

std::vector<unsigned char> menuResource() {
  std::vector<unsigned char> out;
  put(out, 0);
  put(out, 0);
  encode(out, {{"&File", 0, {{"Save as ...", 40004, {}}, {"", 0, {}}, {"E&xit", 105, {}}}},
               {"&Help", 0, {{"&Index", 106, {}}, {"", 0, {}}, {"&About ...", 104, {}}}}});
  return out;
}

std::vector<unsigned char> acceleratorResource() {
  std::vector<unsigned char> out;
  auto entry = [&](BYTE flags, WORD key, WORD cmd) {
    out.push_back(flags);
    out.push_back(0);
    put(out, key);
    put(out, cmd);
    put(out, 0);
  };
  entry(FALT | FNOINVERT, '/', 104);
  entry(FALT | FNOINVERT, '?', 104);
  entry(0x80 | FVIRTKEY | FCONTROL | FNOINVERT, 'X', 105);
  return out;
}

LRESULT CALLBACK fieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  logMessage("field", msg);
  if (msg == WM_LBUTTONDOWN) SetFocus(hwnd);  // as edit controls do
  if (msg == WM_COMMAND) fieldCommands.push_back(wp);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK panelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  logMessage("main", msg);
  switch (msg) {
    case WM_COMMAND:
      commands.push_back(wp);
      if (LOWORD(wp) == 105) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void installPanelResources() {
  static std::vector<unsigned char> menu = menuResource();
  static std::vector<unsigned char> accel = acceleratorResource();
  static res::ResourceEntry entries[] = {
      {4, 109, menu.data(), static_cast<uint32_t>(menu.size())},
      {9, 109, accel.data(), static_cast<uint32_t>(accel.size())},
      {0, 0, nullptr, 0}};
  res::context().setDirectory(entries);
}

int panelMain() {
  installPanelResources();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  registerTestClass("PANEL", panelProc, MAKEINTRESOURCEA(109));
  registerTestClass("FIELD", fieldProc);
  HWND main = createPanelWindow("PANEL", "Tintwell");
  if (!main) return 1;
  panelField = CreateWindowExA(WS_EX_CLIENTEDGE, "FIELD", "", WS_CHILD | WS_VISIBLE, 10, 60, 50, 20,
                               main, reinterpret_cast<HMENU>(210), instance, nullptr);
  ShowWindow(main, SW_SHOWDEFAULT);
  UpdateWindow(main);
  return runMessageLoop(LoadAcceleratorsA(instance, MAKEINTRESOURCEA(109)));
}

}  // namespace tw::test
