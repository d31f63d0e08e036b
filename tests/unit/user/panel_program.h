// A program shaped like the panel: menu 109 and accelerator table 109 as
// the panel has them, a child field that can take the focus, and a log of
// the commands the main window receives.
#pragma once

#include <vector>

#include "test_program.h"

namespace tw::test {

extern std::vector<WPARAM> commands;       // WM_COMMAND wParam at the main window
extern std::vector<WPARAM> fieldCommands;  // WM_COMMAND wParam at the field
extern HWND panelField;

// Installs the resources (menu and accelerators 109) the panel program loads.
void installPanelResources();
// The panel program's main routine: exits with the WM_QUIT code (0).
int panelMain();

}  // namespace tw::test
