// Menus: what an HMENU names (kind Menu). A menu bar or a popup is a list of
// items; a popup item opens a submenu, which its menu owns.
#pragma once

#include <string>
#include <vector>

#include "kernel/handles.h"
#include "winapi.h"

namespace tw::user {

struct MenuItem {
  UINT flags = 0;      // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED, ...
  UINT id = 0;         // the command; 0 for separators and popups
  std::string text;    // with & before the mnemonic; a tab starts the shortcut text
  HMENU popup = nullptr;

  bool separator() const { return (flags & MF_SEPARATOR) != 0; }
  bool selectable() const { return !separator() && !(flags & (MF_GRAYED | MF_DISABLED)); }
};

class Menu : public HandleObject {
 public:
  std::vector<MenuItem> items;
  bool isPopup = false;
};

Menu* findMenu(HMENU menu);

// The character after the first single '&' (ASCII lower-cased), or 0.
char32_t mnemonicOf(const std::string& text);
// The text as shown: "&&" is '&', a single '&' disappears; `underline` gets
// the index of the mnemonic in the shown text, or -1.
std::string shownText(const std::string& text, int* underline);

// Parses a standard binary MENU resource (MENUITEMTEMPLATEHEADER, then items
// with MF_POPUP / MF_END flags and UTF-16 texts). Null when malformed.
HMENU parseMenuTemplate(const void* data, size_t size);

}  // namespace tw::user
