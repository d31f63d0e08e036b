#include "user/user_context.h"

#include "gdi/context.h"
#include "user/user_internal.h"

namespace tw::user {

UserContext& ctx() {
  static UserContext context;
  // Drawing is presented when the queue runs dry; the screen DC's reads
  // present what they would read first.
  static const bool hooked = (gdi::Context::get().showDrawingOver = presentOver,
                              gdi::Context::get().screenSizeForThread = screenSizeForThread, true);
  (void)hooked;
  return context;
}

display::Backend* screenForThread() { return threadIsAware() ? display::backend() : screen(); }

Size screenSizeForThread() {
  display::Backend* b = screenForThread();
  return b ? b->screenSize() : Size{};
}

display::Backend* screen() {
  display::Backend* device = display::backend();
  if (!device) return nullptr;
  LogicalScreen& logical = ctx().logicalScreen;
  if (logical.device() != device) {
    logical.attach(device);
    refreshScaleLayout();
  }
  return &logical;
}

Window* checkWindow(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

}  // namespace tw::user
