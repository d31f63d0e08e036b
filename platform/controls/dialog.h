// The dialog manager: dialogs built from templates, their default window
// procedure (DefDlgProcA), keyboard navigation and the modal loop. The
// message box and the file dialogs are dialogs of this manager too.
#pragma once

#include "controls/context.h"
#include "controls/dialog_template.h"

namespace tw::controls {

class Dialog : public Control {
 public:
  Dialog(HWND hwnd, HFONT font, bool ownsFont, SIZE baseUnits, bool modal);
  ~Dialog() override;
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

  SIZE baseUnits() const { return baseUnits_; }
  bool modal() const { return modal_; }
  bool ended() const { return ended_; }
  INT_PTR result() const { return result_; }
  void end(INT_PTR result);
  // The owner that the modal loop disabled and must enable again.
  void setDisabledOwner(HWND owner) { disabledOwner_ = owner; }
  HWND disabledOwner() const { return disabledOwner_; }
  void setSavedFocus(HWND focus) { savedFocus_ = focus; }
  HWND savedFocus() const { return savedFocus_; }
  // The default push button's identifier as DM_GETDEFID reports it, or 0.
  WORD defaultId() const;

 private:
  LRESULT defaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam);
  void saveFocus();
  void restoreFocus();
  void setDefaultId(WORD id);

  HFONT font_;
  bool ownsFont_;
  SIZE baseUnits_;
  bool modal_;
  bool ended_ = false;
  INT_PTR result_ = 0;
  HWND disabledOwner_ = nullptr;
  HWND savedFocus_ = nullptr;
  WORD defId_ = 0;
  bool defIdSet_ = false;
};

Dialog* findDialog(HWND hwnd);

// The base units of a font: the average width of the alphabet and the line height.
SIZE dialogBaseUnitsOf(HFONT font);

// Builds the dialog and its controls, sends WM_SETFONT and WM_INITDIALOG and
// shows a modeless dialog that has WS_VISIBLE. Null when a control cannot be
// created (unless DS_NOFAILCREATE) or the window cannot.
HWND createDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
                  bool modal);

// Runs a dialog made by createDialog(modal) until EndDialog, with the owner
// disabled, and destroys it; returns EndDialog's result.
INT_PTR runModalDialog(HWND dialog, HWND owner);

// Moves the focus to a control of the dialog as Tab does: an edit's text is
// selected, and a push button that takes the focus becomes the default one.
void setDialogFocus(HWND dialog, HWND control);

// The top-level window a dialog's owner belongs to.
HWND topLevelOf(HWND hwnd);

}  // namespace tw::controls
