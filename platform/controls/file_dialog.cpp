// GetSaveFileNameA and GetOpenFileNameA: the layer's own modal file dialog,
// filled from and back into OPENFILENAMEA as Win32 programs expect.
//
// The dialog shows the folder it is in, a list of that folder's parent,
// subfolders ("[name]") and the files that match the chosen type, a name
// field and the type list. A name is taken in the shown folder; a folder
// name (or a double click, or Enter in the list) enters that folder; a name
// with wildcards becomes the list's pattern.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/context.h"
#include "controls/control_util.h"
#include "controls/controls.h"
#include "controls/dialog.h"
#include "controls/file_paths.h"

namespace tw::controls {
namespace {

// Control identifiers of the classic file dialog template.
constexpr int kFolderLabel = 1091;  // stc4
constexpr int kFolderText = 1088;   // stc1
constexpr int kList = 1120;         // lst1
constexpr int kNameLabel = 1090;    // stc3
constexpr int kNameEdit = 1152;     // edt1
constexpr int kTypeLabel = 1089;    // stc2
constexpr int kTypeCombo = 1136;    // cmb1

struct Entry {
  std::string name;
  bool folder;
};

struct FileDialog {
  OPENFILENAMEA* ofn = nullptr;
  bool save = true;
  std::string title;
  std::vector<FileType> types;
  int type = 0;                   // index into types
  std::string typedPattern;       // a pattern the user typed, until the type changes
  std::string folder;
  std::string initialName;
  std::vector<Entry> entries;     // as the list shows them
  std::string chosen;
};

bool isFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string fullPath(const std::string& path) {
  char buffer[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (n == 0 || n >= sizeof buffer) return path;
  std::string s(buffer, n);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string currentFolder() {
  char buffer[MAX_PATH * 4];
  DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  return (n == 0 || n >= sizeof buffer) ? std::string("/") : std::string(buffer, n);
}

std::vector<std::string> currentPatterns(const FileDialog& d) {
  if (!d.typedPattern.empty()) return {d.typedPattern};
  if (d.type >= 0 && d.type < static_cast<int>(d.types.size())) return d.types[d.type].patterns;
  return {};
}

void fillList(HWND dialog, FileDialog& d) {
  HWND list = GetDlgItem(dialog, kList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  d.entries.clear();
  std::vector<Entry> folders, files;
  std::vector<std::string> patterns = currentPatterns(d);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(combinePath(d.folder, "*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == ".." || (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) folders.push_back({name, true});
      else if (matchesAny(name, patterns)) files.push_back({name, false});
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  auto byName = [](const Entry& a, const Entry& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  if (d.folder != "/") d.entries.push_back({"..", true});
  d.entries.insert(d.entries.end(), folders.begin(), folders.end());
  d.entries.insert(d.entries.end(), files.begin(), files.end());
  for (const Entry& e : d.entries) {
    std::string shown = e.folder ? "[" + e.name + "]" : e.name;
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
  InvalidateRect(list, nullptr, TRUE);
}

void enterFolder(HWND dialog, FileDialog& d, const std::string& folder) {
  d.folder = fullPath(folder);
  SetDlgItemTextA(dialog, kFolderText, d.folder.c_str());
  fillList(dialog, d);
}

void complain(HWND dialog, const FileDialog& d, const std::string& text) {
  MessageBoxA(dialog, text.c_str(), d.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// Enter in the name field or the Save button.
void accept(HWND dialog, FileDialog& d) {
  HWND list = GetDlgItem(dialog, kList);
  if (GetFocus() == list) {
    int sel = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    if (sel >= 0 && sel < static_cast<int>(d.entries.size())) {
      const Entry& e = d.entries[sel];
      if (e.folder) {
        enterFolder(dialog, d, combinePath(d.folder, e.name));
        return;
      }
      SetDlgItemTextA(dialog, kNameEdit, e.name.c_str());
    }
  }
  std::string typed = windowText(GetDlgItem(dialog, kNameEdit));
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
  if (typed.empty()) return;
  if (hasWildcards(typed)) {
    d.typedPattern = typed;
    fillList(dialog, d);
    return;
  }
  std::string path = fullPath(combinePath(d.folder, typed));
  if (isFolder(path)) {
    enterFolder(dialog, d, path);
    SetDlgItemTextA(dialog, kNameEdit, "");
    return;
  }
  std::string folder = folderPart(path);
  std::string name = namePart(path);
  if (!isFolder(folder.empty() ? d.folder : folder) || name.empty()) {
    complain(dialog, d, path + "\nThe path does not exist.\nCheck the path and try again.");
    return;
  }
  const char* defExt = d.ofn->lpstrDefExt;
  if (!name.empty() && name.back() == '.') {
    path.pop_back();  // a closing dot asks for no extension at all
  } else if (defExt && *defExt && !hasExtension(name)) {
    while (*defExt == '.') ++defExt;
    if (*defExt) path += std::string(".") + defExt;
  }
  if (d.save && (d.ofn->Flags & OFN_OVERWRITEPROMPT) && exists(path)) {
    if (MessageBoxA(dialog, (path + " already exists.\nDo you want to replace it?").c_str(), d.title.c_str(),
                    MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return;
  }
  if (!d.save && (d.ofn->Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
    complain(dialog, d, path + "\nFile not found.\nCheck the file name and try again.");
    return;
  }
  d.chosen = path;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK fileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* d = reinterpret_cast<FileDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      d = reinterpret_cast<FileDialog*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      HWND combo = GetDlgItem(dialog, kTypeCombo);
      for (const FileType& t : d->types)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.description.c_str()));
      SendMessageA(combo, CB_SETCURSEL, d->type, 0);
      SetDlgItemTextA(dialog, kNameEdit, d->initialName.c_str());
      enterFolder(dialog, *d, d->folder);
      setDialogFocus(dialog, GetDlgItem(dialog, kNameEdit));
      return FALSE;
    }
    case WM_COMMAND: {
      if (!d) return FALSE;
      int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDOK: accept(dialog, *d); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kList: {
          int sel = static_cast<int>(SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0));
          if (sel < 0 || sel >= static_cast<int>(d->entries.size())) return TRUE;
          Entry e = d->entries[sel];
          if (code == LBN_SELCHANGE && !e.folder) SetDlgItemTextA(dialog, kNameEdit, e.name.c_str());
          if (code == LBN_DBLCLK) {
            if (e.folder) {
              enterFolder(dialog, *d, combinePath(d->folder, e.name));
            } else {
              SetDlgItemTextA(dialog, kNameEdit, e.name.c_str());
              SetFocus(GetDlgItem(dialog, kNameEdit));
              accept(dialog, *d);
            }
          }
          return TRUE;
        }
        case kTypeCombo:
          if (code == CBN_SELCHANGE) {
            int sel = static_cast<int>(SendDlgItemMessageA(dialog, kTypeCombo, CB_GETCURSEL, 0, 0));
            if (sel >= 0) d->type = sel;
            d->typedPattern.clear();
            fillList(dialog, *d);
          }
          return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

DialogItemTemplate item(int id, WORD atom, const char* text, DWORD style, short x, short y, short cx, short cy) {
  DialogItemTemplate i;
  i.id = static_cast<DWORD>(id);
  i.style = WS_VISIBLE | style;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  i.windowClass = NameOrOrdinal::ofOrdinal(atom);
  i.text = NameOrOrdinal::ofString(text);
  return i;
}

DialogTemplate fileDialogTemplate(const FileDialog& d) {
  constexpr WORD button = 0x80, edit = 0x81, label = 0x82, list = 0x83, combo = 0x85;
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | DS_3DLOOK;
  t.title = d.title;
  t.hasFont = true;
  t.pointSize = 8;
  t.face = "MS Sans Serif";
  t.cx = 280;
  t.cy = 160;
  t.items = {
      item(kFolderLabel, label, d.save ? "Save &in:" : "Look &in:", SS_LEFT, 7, 8, 40, 8),
      item(kFolderText, label, "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 50, 8, 223, 8),
      item(kList, list, "", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 22,
           266, 86),
      item(kNameLabel, label, "File &name:", SS_LEFT, 7, 118, 50, 8),
      item(kNameEdit, edit, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 62, 116, 150, 12),
      item(kTypeLabel, label, d.save ? "Save as &type:" : "Files of &type:", SS_LEFT, 7, 137, 53, 8),
      item(kTypeCombo, combo, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 62, 135, 150, 60),
      item(IDOK, button, d.save ? "&Save" : "&Open", BS_DEFPUSHBUTTON | WS_TABSTOP, 220, 115, 53, 14),
      item(IDCANCEL, button, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 220, 134, 53, 14),
  };
  return t;
}

// Writes the chosen path back as Win32 does; false when it does not fit.
bool deliver(const FileDialog& d) {
  OPENFILENAMEA* ofn = d.ofn;
  const std::string& path = d.chosen;
  size_t needed = path.size() + 1;
  if (needed > ofn->nMaxFile) {
    // The first two bytes of the buffer tell the size it would take.
    if (ofn->nMaxFile >= 2) {
      WORD size = static_cast<WORD>(std::min<size_t>(needed, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &size, sizeof size);
    }
    context().commDlgError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), needed);
  size_t nameAt = path.find_last_of('/');
  nameAt = nameAt == std::string::npos ? 0 : nameAt + 1;
  std::string name = path.substr(nameAt);
  size_t dot = name.find_last_of('.');
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  if (dot == std::string::npos) ofn->nFileExtension = static_cast<WORD>(path.size());
  else if (dot + 1 == name.size()) ofn->nFileExtension = 0;
  else ofn->nFileExtension = static_cast<WORD>(nameAt + dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > name.size())
    std::memcpy(ofn->lpstrFileTitle, name.c_str(), name.size() + 1);
  ofn->nFilterIndex = d.types.empty() ? 0 : static_cast<DWORD>(d.type + 1);
  ofn->Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  if (ofn->lpstrDefExt && dot != std::string::npos &&
      strcasecmp(name.c_str() + dot + 1, ofn->lpstrDefExt) != 0)
    ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  return true;
}

BOOL runFileDialog(LPOPENFILENAMEA ofn, bool save) {
  registerAll();
  Context& ctx = context();
  ctx.commDlgError = 0;
  if (!ofn) {
    ctx.commDlgError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A) {
    ctx.commDlgError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    ctx.commDlgError = CDERR_INITIALIZATION;
    return FALSE;
  }

  FileDialog d;
  d.ofn = ofn;
  d.save = save;
  d.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  d.types = parseFilter(ofn->lpstrFilter);
  int index = static_cast<int>(ofn->nFilterIndex);
  d.type = (index >= 1 && index <= static_cast<int>(d.types.size())) ? index - 1 : 0;

  std::string proposed(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  for (char& c : proposed)
    if (c == '\\') c = '/';
  std::string proposedFolder = folderPart(proposed);
  if (!proposedFolder.empty() && isFolder(proposedFolder)) {
    d.folder = proposedFolder;
    d.initialName = namePart(proposed);
  } else {
    d.initialName = proposedFolder.empty() ? proposed : namePart(proposed);
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir && isFolder(ofn->lpstrInitialDir))
      d.folder = ofn->lpstrInitialDir;
    else
      d.folder = currentFolder();
  }
  d.folder = fullPath(d.folder);

  DialogTemplate t = fileDialogTemplate(d);
  HWND dialog = createDialog(nullptr, t, ofn->hwndOwner, fileDialogProc, reinterpret_cast<LPARAM>(&d), true);
  if (!dialog) {
    ctx.commDlgError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  INT_PTR result = runModalDialog(dialog, ofn->hwndOwner);
  if (result != IDOK) return FALSE;
  return deliver(d) ? TRUE : FALSE;
}

}  // namespace
}  // namespace tw::controls

using namespace tw::controls;

TW_API BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return runFileDialog(lpofn, true); }

TW_API BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) { return runFileDialog(lpofn, false); }

TW_API DWORD WINAPI CommDlgExtendedError(void) { return context().commDlgError; }
