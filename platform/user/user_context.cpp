#include "user/user_context.h"

#include "gdi/context.h"
#include "user/user_internal.h"

namespace tw::user {

UserContext& ctx() {
  static UserContext context;
  // Drawing is presented when the queue runs dry; the screen DC's reads
  // present what they would read first.
  static const bool hooked = (gdi::Context::get().showDrawingOver = presentOver, true);
  (void)hooked;
  return context;
}

display::Backend* screen() { return display::backend(); }

Window* checkWindow(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

}  // namespace tw::user
