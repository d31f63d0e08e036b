// TranslateAcceleratorA, as Windows matches an accelerator table.
#include "res/accelerators.h"
#include "user/user_internal.h"

namespace tw::user {
namespace {

bool held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool matches(const ACCEL& a, const MSG& m) {
  bool shift = held(VK_SHIFT), ctrl = held(VK_CONTROL), alt = held(VK_MENU);
  if (a.fVirt & FVIRTKEY) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    if (a.key != m.wParam) return false;
    return ((a.fVirt & FSHIFT) != 0) == shift && ((a.fVirt & FCONTROL) != 0) == ctrl &&
           ((a.fVirt & FALT) != 0) == alt;
  }
  // A character entry: the character as typed; with FALT only while Alt is
  // held, which makes it a WM_SYSCHAR.
  if (a.key != m.wParam) return false;
  if (a.fVirt & FALT) return m.message == WM_SYSCHAR && alt;
  return m.message == WM_CHAR && !alt;
}

}  // namespace
}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API int WINAPI TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
  auto* t = handles().get<res::AcceleratorTable>(table, HandleKind::Accelerators);
  if (!t) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  Window* w = checkWindow(hwnd);
  if (!w || !msg) return 0;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
  // Not while a menu is being tracked, nor for a disabled window.
  if (ctx().menuLoops > 0) return 0;
  Window* top = topLevelOf(w);
  if (!w->enabled() || (top && !top->enabled())) return 0;
  for (const ACCEL& a : t->entries) {
    if (!matches(a, *msg)) continue;
    send(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
