// The layer's standard controls and dialogs, written against the public
// Win32 API only. Each control class lives in a file of its own with its own
// registration function; registerAll() registers every class once.
//
// The window manager calls tw::controls::registerAll() once, when the first
// window class is registered or at layer start, so that CreateWindowExA finds
// "EDIT", "BUTTON", "STATIC", "LISTBOX", "COMBOBOX" and the dialog class
// "#32770" like any other system class. The dialog, message-box and Save
// dialog entry points call it themselves as well; it is idempotent.
#pragma once

namespace tw::controls {

void registerAll();

void registerEdit();
void registerButton();
void registerStatic();
void registerListBox();
void registerComboBox();
void registerDialogClass();

// The class names as CreateWindowExA takes them.
inline constexpr const char* kEditClass = "EDIT";
inline constexpr const char* kButtonClass = "BUTTON";
inline constexpr const char* kStaticClass = "STATIC";
inline constexpr const char* kListBoxClass = "LISTBOX";
inline constexpr const char* kComboBoxClass = "COMBOBOX";
inline constexpr const char* kComboListClass = "ComboLBox";
inline constexpr const char* kDialogClass = "#32770";

}  // namespace tw::controls
