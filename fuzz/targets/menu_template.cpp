// Menu templates as LoadMenuA reads them: the menu is
// built, walked through the API and destroyed with every submenu.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kernel/handles.h"
#include "user/menu.h"
#include "winapi.h"

namespace {

void walk(HMENU menu, int depth) {
  if (depth > 64) std::abort();  // the reader's own limit is far lower
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[64];
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(menu, i)) walk(sub, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t before = tw::handles().liveCount(tw::HandleKind::Menu);
  if (HMENU menu = tw::user::parseMenuTemplate(data, size)) {
    walk(menu, 0);
    if (!DestroyMenu(menu)) std::abort();
  }
  // A refused template frees what it had built; a destroyed menu its submenus.
  if (tw::handles().liveCount(tw::HandleKind::Menu) != before) std::abort();
  return 0;
}
