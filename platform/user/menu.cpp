// Menu objects: loading them from resources and the calls that read and
// change them.
#include <cctype>
#include <string>
#include <cstring>

#include "kernel/utf8.h"
#include "user/menu.h"
#include "user/user_internal.h"

namespace tw::user {

Menu* findMenu(HMENU menu) { return handles().get<Menu>(menu, HandleKind::Menu); }

namespace {
Menu* checkMenu(HMENU menu) {
  Menu* m = findMenu(menu);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

HMENU newMenu(bool popup) {
  auto m = std::make_unique<Menu>();
  m->isPopup = popup;
  return static_cast<HMENU>(handles().insert(HandleKind::Menu, std::move(m)));
}

// Reads the template's items into menu until an item with MF_END.
class TemplateReader {
 public:
  TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool word(WORD& out) {
    if (pos_ + 2 > size_) return false;
    out = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  // A NUL-terminated UTF-16 string, in the ANSI code page (UTF-8).
  bool text(std::string& out) {
    out.clear();
    std::u16string units;
    for (WORD c; word(c);) {
      if (c == 0) {
        utf8::appendUtf16(out, units.data(), units.size());
        return true;
      }
      units += static_cast<char16_t>(c);
    }
    return false;
  }
  void skip(size_t n) { pos_ += n; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool readItems(TemplateReader& r, HMENU into, int depth) {
  if (depth > 16) return false;
  for (;;) {
    WORD flags;
    if (!r.word(flags)) return false;
    MenuItem item;
    item.flags = flags & ~(MF_END | MF_POPUP);
    if (flags & MF_POPUP) {
      if (!r.text(item.text)) return false;
      item.popup = newMenu(true);
      item.flags |= MF_POPUP;
      if (!readItems(r, item.popup, depth + 1)) {
        destroyMenuTree(item.popup);
        return false;
      }
    } else {
      WORD id;
      if (!r.word(id) || !r.text(item.text)) return false;
      item.id = id;
      if (id == 0 && item.text.empty() && !(item.flags & ~MF_END)) item.flags |= MF_SEPARATOR;
    }
    findMenu(into)->items.push_back(std::move(item));
    if (flags & MF_END) return true;
  }
}

}  // namespace

void destroyMenuTree(HMENU menu) {
  Menu* m = findMenu(menu);
  if (!m) return;
  std::vector<MenuItem> items = std::move(m->items);
  for (auto& i : items)
    if (i.popup) destroyMenuTree(i.popup);
  handles().erase(menu);
}

char32_t mnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    const char32_t c = utf8::decode(text, i + 1).cp;
    return c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c;
  }
  return 0;
}

std::string shownText(const std::string& text, int* underline) {
  std::string out;
  if (underline) *underline = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') break;  // the shortcut text is drawn apart
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && underline && *underline < 0) *underline = static_cast<int>(out.size());
    }
    out += text[i];
  }
  return out;
}

HMENU parseMenuTemplate(const void* data, size_t size) {
  TemplateReader r(static_cast<const uint8_t*>(data), size);
  WORD version, offset;
  if (!data || !r.word(version) || !r.word(offset) || version != 0) return nullptr;
  r.skip(offset);
  HMENU menu = newMenu(false);
  if (!menu) return nullptr;
  if (!readItems(r, menu, 0)) {
    destroyMenuTree(menu);
    return nullptr;
  }
  return menu;
}

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name) {
  HRSRC res = FindResourceA(instance, name, RT_MENU);
  if (!res) return nullptr;  // FindResourceA said why
  HGLOBAL mem = LoadResource(instance, res);
  const void* data = mem ? LockResource(mem) : nullptr;
  DWORD size = SizeofResource(instance, res);
  HMENU menu = parseMenuTemplate(data, size);
  if (!menu) SetLastError(ERROR_INVALID_DATA);
  return menu;
}

TW_API HMENU WINAPI CreateMenu(void) { return newMenu(false); }
TW_API HMENU WINAPI CreatePopupMenu(void) { return newMenu(true); }

TW_API BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR text) {
  Menu* m = checkMenu(menu);
  if (!m) return FALSE;
  MenuItem item;
  item.flags = flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT |
                        MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  if (flags & MF_POPUP) {
    if (!findMenu(reinterpret_cast<HMENU>(idNewItem))) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    item.popup = reinterpret_cast<HMENU>(idNewItem);
    findMenu(item.popup)->isPopup = true;
  } else if (!(flags & MF_SEPARATOR)) {
    item.id = static_cast<UINT>(idNewItem);
  }
  if (text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))) item.text = text;
  m->items.push_back(item);
  return TRUE;
}

TW_API BOOL WINAPI DestroyMenu(HMENU menu) {
  if (!checkMenu(menu)) return FALSE;
  // A window that still shows it lets go of it.
  for (HWND t : ctx().topLevels)
    if (Window* w = findWindow(t)) {
      if (w->menu == menu) w->menu = nullptr;
      if (w->sysMenu == menu) w->sysMenu = nullptr;
    }
  destroyMenuTree(menu);
  return TRUE;
}

TW_API HMENU WINAPI GetMenu(HWND hwnd) {
  Window* w = checkWindow(hwnd);
  if (!w || w->isChild()) return nullptr;
  return findMenu(w->menu) ? w->menu : nullptr;
}

TW_API BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  if (w->isChild() || (menu && !checkMenu(menu))) {
    if (w->isChild()) SetLastError(ERROR_CHILD_WINDOW_MENU);
    return FALSE;
  }
  if (w->menu == menu) return TRUE;
  w->menu = menu;
  recalcClient(w);
  if (!(w = findWindow(hwnd))) return TRUE;
  invalidateFrame(w);
  invalidateClient(w, nullptr, true, Children::All);
  send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.width(), w->client.height()));
  return TRUE;
}

TW_API HMENU WINAPI GetSubMenu(HMENU menu, int pos) {
  Menu* m = checkMenu(menu);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[pos].popup;
}

TW_API int WINAPI GetMenuItemCount(HMENU menu) {
  Menu* m = checkMenu(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

TW_API UINT WINAPI GetMenuItemID(HMENU menu, int pos) {
  Menu* m = checkMenu(menu);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const MenuItem& i = m->items[pos];
  if (i.popup) return static_cast<UINT>(-1);
  return i.id;
}

namespace {
const MenuItem* findItem(HMENU menu, UINT id, UINT flags) {
  Menu* m = findMenu(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) return id < m->items.size() ? &m->items[id] : nullptr;
  for (const MenuItem& i : m->items) {
    if (!i.popup && !i.separator() && i.id == id) return &i;
    if (i.popup)
      if (const MenuItem* d = findItem(i.popup, id, flags)) return d;
  }
  return nullptr;
}
}  // namespace

TW_API UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags) {
  if (!checkMenu(menu)) return static_cast<UINT>(-1);
  const MenuItem* i = findItem(menu, id, flags);
  if (!i) return static_cast<UINT>(-1);
  UINT state = i->flags & ~MF_POPUP;
  if (i->popup) state |= MF_POPUP | (static_cast<UINT>(GetMenuItemCount(i->popup)) << 8);
  return state;
}

TW_API int WINAPI GetMenuStringA(HMENU menu, UINT id, LPSTR text, int maxCount, UINT flags) {
  if (!checkMenu(menu)) return 0;
  const MenuItem* i = findItem(menu, id, flags);
  if (!i) return 0;
  int n = static_cast<int>(i->text.size());
  if (!text || maxCount <= 0) return n;
  n = std::min(n, maxCount - 1);
  std::memcpy(text, i->text.data(), n);
  text[n] = 0;
  return n;
}

TW_API BOOL WINAPI DrawMenuBar(HWND hwnd) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  if (reallyVisible(w)) drawFrame(hwnd);
  return TRUE;
}
