#include "controls/controls.h"

#include "controls/context.h"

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
}

namespace {
// The system classes exist from the start of the process, as under Win32: a
// program creates an "EDIT" child without registering anything first.
[[maybe_unused]] const bool systemClassesAtStart = (registerAll(), true);
}  // namespace

}  // namespace tw::controls
