#include "user/user_context.h"

namespace tw::user {

UserContext& ctx() {
  static UserContext context;
  return context;
}

display::Backend* screen() { return display::backend(); }

Window* findWindow(HWND hwnd) {
  if (!hwnd) return nullptr;
  return handles().get<Window>(hwnd, HandleKind::Window);
}

Window* checkWindow(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

}  // namespace tw::user
