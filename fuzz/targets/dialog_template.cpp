// Dialog templates, DLGTEMPLATE and DLGTEMPLATEEX: read as the dialog
// manager reads them, and those that read well made into a dialog with its
// controls, which is destroyed again with every handle it took.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "controls/dialog_template.h"
#include "kernel/handles.h"
#include "winapi.h"

namespace {

INT_PTR CALLBACK quietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Creation is tried for templates of a dialog's usual size only: how windows
// far larger than a screen are met is a matter of window creation, not of
// reading templates.
bool ordinarySize(const tw::controls::DialogTemplate& t) {
  auto fits = [](int v) { return v >= -1000 && v <= 1000; };
  if (!fits(t.x) || !fits(t.y) || !fits(t.cx) || !fits(t.cy) || t.items.size() > 64) return false;
  for (const auto& item : t.items)
    if (!fits(item.x) || !fits(item.y) || !fits(item.cx) || !fits(item.cy)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TINTWELL_DISPLAY", "headless", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parsed = tw::controls::parseDialogTemplate(data, size);
  if (!parsed) return 0;
  // Every item, its class and its creation data came out of the bytes given.
  // Texts are read from UTF-16 into UTF-8, where two bytes become at most
  // three.
  size_t texts = parsed->title.size() + parsed->face.size();
  size_t raw = 0;
  for (const auto& item : parsed->items) {
    raw += item.creationData.size();
    texts += item.text.text.size() + item.windowClass.text.size();
    if (item.windowClass.kind == tw::controls::NameOrOrdinal::Kind::Ordinal)
      (void)tw::controls::predefinedClassName(item.windowClass.ordinal);
  }
  if (raw + texts * 2 / 3 > size) std::abort();
  if (!ordinarySize(*parsed)) return 0;

  constexpr tw::HandleKind kinds[] = {tw::HandleKind::Window, tw::HandleKind::DeviceContext, tw::HandleKind::Bitmap,
                                      tw::HandleKind::Brush,  tw::HandleKind::Pen,           tw::HandleKind::Font,
                                      tw::HandleKind::Region, tw::HandleKind::Icon,          tw::HandleKind::Menu};
  size_t before[std::size(kinds)];
  for (size_t k = 0; k < std::size(kinds); ++k) before[k] = tw::handles().createdCount(kinds[k]);
  // The template read well within its size, so the dialog manager, which
  // is given no size, reads no further either.
  HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(data),
                                           nullptr, quietProc, 0);
  if (dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    DestroyWindow(dialog);
  }
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  for (size_t k = 0; k < std::size(kinds); ++k)
    if (tw::handles().createdCount(kinds[k]) != before[k]) {
      std::fprintf(stderr, "%s handles: %zu before, %zu after\n", tw::handleKindName(kinds[k]), before[k],
                   tw::handles().createdCount(kinds[k]));
      std::abort();
    }
  return 0;
}
