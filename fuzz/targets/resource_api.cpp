// The resource API end to end over a directory made of the input. Each
// resource is loaded, drawn into a memory DC, shown (a cursor on the screen,
// a menu in a window's bar) and freed; afterwards every kind of handle is
// back to its count before.
//
// The input is a list of records: a type byte (one of the resource types
// the program has, chosen by its value modulo their number), a number byte
// (1 to 4), a 16-bit little-endian length and that many bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernel/handles.h"
#include "res/resource_directory.h"
#include "winapi.h"

namespace {

constexpr uint16_t kTypes[] = {1 /* cursor */, 2 /* bitmap */, 3 /* icon */, 4 /* menu */,
                               6 /* string */, 12 /* cursor group */, 14 /* icon group */};
constexpr size_t kMaxRecords = 16;
constexpr int kNumbers = 4;

HWND window;

size_t created(tw::HandleKind kind) { return tw::handles().createdCount(kind); }

void useIcons(HINSTANCE instance, UINT id, HDC dc) {
  for (UINT type : {IMAGE_ICON, IMAGE_CURSOR})
    for (int size : {0, 16, 48}) {
      HANDLE h = LoadImageA(instance, MAKEINTRESOURCEA(id), type, size, size, 0);
      if (!h) continue;
      HICON icon = static_cast<HICON>(h);
      DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
      if (type == IMAGE_CURSOR) SetCursor(SetCursor(icon));
      if (!DestroyIcon(icon)) std::abort();
    }
}

void useBitmap(HINSTANCE instance, UINT id, HDC dc) {
  HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(id));
  if (!bitmap) return;
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) std::abort();
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, 0, 0, 48, 48, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  if (!DeleteObject(bitmap)) std::abort();
}

void useMenu(HINSTANCE instance, UINT id) {
  HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(id));
  if (!menu) return;
  SetMenu(window, menu);
  DrawMenuBar(window);
  SetMenu(window, nullptr);
  if (!DestroyMenu(menu)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TINTWELL_DISPLAY", "headless", 1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "FuzzedResources";
  RegisterClassA(&wc);
  window = CreateWindowExA(0, "FuzzedResources", "Resources", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 10, 10,
                           200, 150, nullptr, nullptr, wc.hInstance, nullptr);
  if (!window) {
    std::fprintf(stderr, "cannot create the window the menus are shown in\n");
    std::abort();
  }
  ShowWindow(window, SW_SHOWNORMAL);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::vector<unsigned char>> blobs;
  std::vector<tw::res::ResourceEntry> directory;
  for (size_t o = 0; o + 4 <= size && directory.size() < kMaxRecords;) {
    uint16_t type = kTypes[data[o] % std::size(kTypes)];
    uint16_t id = static_cast<uint16_t>(1 + data[o + 1] % kNumbers);
    size_t length = std::min<size_t>(data[o + 2] | (data[o + 3] << 8), size - o - 4);
    blobs.emplace_back(data + o + 4, data + o + 4 + length);
    o += 4 + length;
    directory.push_back({type, id, blobs.back().data(), static_cast<uint32_t>(length)});
  }
  // Pointers into blobs stay put: it is not changed after this.
  for (size_t i = 0; i < directory.size(); ++i) directory[i].data = blobs[i].data();
  directory.push_back({0, 0, nullptr, 0});

  constexpr tw::HandleKind kinds[] = {tw::HandleKind::Window, tw::HandleKind::DeviceContext, tw::HandleKind::Bitmap,
                                      tw::HandleKind::Brush,  tw::HandleKind::Pen,           tw::HandleKind::Font,
                                      tw::HandleKind::Region, tw::HandleKind::Icon,          tw::HandleKind::Menu,
                                      tw::HandleKind::GlobalMemory};
  size_t before[std::size(kinds)];
  for (size_t k = 0; k < std::size(kinds); ++k) before[k] = created(kinds[k]);

  tw::res::context().setDirectory(directory.data());
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 48, 48);
  HGDIOBJ old = SelectObject(dc, canvas);
  for (UINT id = 1; id <= kNumbers; ++id) {
    useIcons(instance, id, dc);
    useBitmap(instance, id, dc);
    useMenu(instance, id);
  }
  char text[40];
  for (UINT id = 0; id < 16 * kNumbers + 16; ++id) LoadStringA(instance, id, text, sizeof text);
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  tw::res::context().setDirectory(nullptr);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

  for (size_t k = 0; k < std::size(kinds); ++k)
    if (created(kinds[k]) != before[k]) {
      std::fprintf(stderr, "%s handles: %zu before, %zu after\n", tw::handleKindName(kinds[k]), before[k],
                   created(kinds[k]));
      std::abort();
    }
  return 0;
}
