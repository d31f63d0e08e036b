#include "controls/controls.h"

#include "controls/context.h"
#include "kernel/handles.h"
#include "user/user_context.h"

namespace tw::controls {

void registerAll() {
  Context& ctx = context();
  if (ctx.registered) return;
  ctx.registered = true;
  registerEdit();
  registerButton();
  registerStatic();
  registerListBox();
  registerComboBox();
  registerDialogClass();
  // Owned by the active window, the box stays above it even when that
  // window is topmost, and the user answers it before going on.
  user::ctx().screenNotice = [](const char* text) {
    MessageBoxA(GetActiveWindow(), text, "Tintwell", MB_OK | MB_ICONEXCLAMATION);
  };
}

namespace {
// The system classes exist from the start of the process, as under Win32: a
// program creates an "EDIT" child without registering anything first. The
// handle table and the window manager's context are made first, so that
// they outlive this layer's context, whose controls release their objects
// when it goes at exit.
[[maybe_unused]] const bool systemClassesAtStart = (handles(), user::ctx(), registerAll(), true);
}  // namespace

}  // namespace tw::controls
