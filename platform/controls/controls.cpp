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

}  // namespace tw::controls
