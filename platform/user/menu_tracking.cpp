// The menu's modal loop: the menu bar, its popups and the system menu, by
// mouse and by keyboard. Popups are windows of ours (Popup role), painted
// through WM_PAINT like any other, so the program keeps being repainted
// while a menu is open.
#include <algorithm>
#include <cctype>

#include "gdi/text_painter.h"
#include "gdi/ui_font.h"
#include "user/frame_theme.h"
#include "user/menu.h"
#include "user/user_internal.h"

namespace tw::user {
namespace {

constexpr int kPopupBorder = 3;   // a raised edge and one pixel of face
constexpr int kItemHeight = 18;   // SM_CYMENU - 1
constexpr int kSeparatorHeight = 8;
constexpr int kCheckColumn = 17;  // left of the text: where a check mark goes
constexpr int kArrowColumn = 17;  // right of the text: the submenu arrow
constexpr const char* kPopupClass = "#32768";

int textWidth(const std::string& s) { return gdi::textWidth(uiFont(), s.data(), static_cast<int>(s.size())); }

HBRUSH sys(int color) { return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(color + 1)); }

void fill(HDC dc, const Rect& r, int color) {
  RECT rc{r.left, r.top, r.right, r.bottom};
  FillRect(dc, &rc, sys(color));
}

// Text with its mnemonic underlined, in the DC's text colour.
void drawMenuText(HDC dc, int x, int y, const std::string& text) {
  int underline;
  std::string shown = shownText(text, &underline);
  TextOutA(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
  if (underline >= 0) {
    int ux = x + textWidth(shown.substr(0, underline));
    int uw = gdi::characterAdvance(uiFont(), shown, static_cast<size_t>(underline)) - 1;
    Rect line = Rect::fromSize(ux, y + uiFont().metrics().ascent + 1, std::max(uw, 1), 1);
    HBRUSH b = CreateSolidBrush(GetTextColor(dc));
    RECT rc{line.left, line.top, line.right, line.bottom};
    FillRect(dc, &rc, b);
    DeleteObject(b);
  }
}

struct Level {
  HMENU menu = nullptr;
  HWND window = nullptr;
  int hilite = -1;
  int parentItem = -1;  // the item of the level above (or of the bar) that opened it
};

}  // namespace

struct MenuTracker {
  HWND owner = nullptr;
  HMENU bar = nullptr;     // null for a popup tracked alone
  bool system = false;     // the items are system commands
  int barHilite = -1;
  std::vector<Level> levels;
  bool done = false;
  UINT command = 0;
  bool keyboard = false;
  DWORD openedAt = 0;  // the time of the click that opened it
};

namespace {

using Tracker = MenuTracker;

// ---- Layout ----

std::vector<Rect> barItems(Window* w) {
  std::vector<Rect> out;
  Menu* m = findMenu(w->menu);
  if (!m) return out;
  FrameLayout f = FrameTheme::layout(w->style, w->exStyle, true, w->size());
  int x = f.menu.left;
  for (const MenuItem& i : m->items) {
    int width = textWidth(shownText(i.text, nullptr)) + 2 * FrameTheme::kMenuItemPadding;
    out.push_back({x, f.menu.top, x + width, f.menu.bottom - 1});
    x += width;
  }
  return out;
}

int itemHeight(const MenuItem& i) { return i.separator() ? kSeparatorHeight : kItemHeight; }

Size popupSize(Menu* m) {
  int textW = 0, shortcutW = 0, h = 2 * kPopupBorder;
  for (const MenuItem& i : m->items) {
    textW = std::max(textW, textWidth(shownText(i.text, nullptr)));
    size_t tab = i.text.find('\t');
    if (tab != std::string::npos) shortcutW = std::max(shortcutW, textWidth(i.text.substr(tab + 1)) + 12);
    h += itemHeight(i);
  }
  return {2 * kPopupBorder + kCheckColumn + textW + shortcutW + kArrowColumn, h};
}

Rect popupItemRect(Menu* m, int index, int width) {
  int y = kPopupBorder;
  for (int k = 0; k < index; ++k) y += itemHeight(m->items[k]);
  return {kPopupBorder, y, width - kPopupBorder, y + itemHeight(m->items[index])};
}

// ---- The popup window ----

Level* levelOf(HWND hwnd) {
  if (!ctx().menu) return nullptr;
  for (Level& l : ctx().menu->levels)
    if (l.window == hwnd) return &l;
  return nullptr;
}

void paintPopup(HWND hwnd, HDC dc) {
  Level* l = levelOf(hwnd);
  Window* w = findWindow(hwnd);
  Menu* m = l ? findMenu(l->menu) : nullptr;
  if (!w || !m) return;
  int width = w->client.width(), height = w->client.height();
  fill(dc, {0, 0, width, height}, COLOR_MENU);
  RECT edge{0, 0, width, height};
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const int textY = (kItemHeight - uiFont().metrics().height) / 2;
  for (int k = 0; k < static_cast<int>(m->items.size()); ++k) {
    const MenuItem& i = m->items[k];
    Rect r = popupItemRect(m, k, width);
    if (i.separator()) {
      int y = r.top + kSeparatorHeight / 2 - 1;
      fill(dc, {r.left + 1, y, r.right - 1, y + 1}, COLOR_3DSHADOW);
      fill(dc, {r.left + 1, y + 1, r.right - 1, y + 2}, COLOR_3DHILIGHT);
      continue;
    }
    bool hot = k == l->hilite;
    bool grey = (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    if (hot) fill(dc, r, COLOR_HIGHLIGHT);
    int x = r.left + kCheckColumn;
    std::string label = i.text.substr(0, i.text.find('\t'));
    std::string shortcut =
        i.text.find('\t') == std::string::npos ? std::string() : i.text.substr(i.text.find('\t') + 1);
    auto drawAll = [&](int dx, int dy, int color) {
      SetTextColor(dc, GetSysColor(color));
      drawMenuText(dc, x + dx, r.top + textY + dy, label);
      if (!shortcut.empty()) {
        int sx = r.right - kArrowColumn - textWidth(shortcut);
        TextOutA(dc, sx + dx, r.top + textY + dy, shortcut.c_str(), static_cast<int>(shortcut.size()));
      }
    };
    if (grey && !hot) {
      drawAll(1, 1, COLOR_3DHILIGHT);
      drawAll(0, 0, COLOR_3DSHADOW);
    } else {
      drawAll(0, 0, grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    }
    int mark = hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    if (i.flags & MF_CHECKED) {
      int cx = r.left + 4, cy = r.top + 6;
      for (int d = 0; d < 7; ++d) {
        int yy = d < 3 ? cy + 2 + d : cy + 4 - (d - 2);
        fill(dc, Rect::fromSize(cx + d, yy, 1, 3), mark);
      }
    }
    if (i.popup) {  // a small arrow pointing right
      int ax = r.right - 10, ay = r.top + r.height() / 2;
      for (int d = 0; d < 4; ++d) fill(dc, {ax + d, ay - 3 + d, ax + d + 1, ay + 4 - d}, mark);
    }
  }
}

LRESULT CALLBACK popupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paintPopup(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void ensurePopupClass() {
  if (findClass(kPopupClass)) return;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = popupProc;
  wc.lpszClassName = kPopupClass;
  RegisterClassExA(&wc);
}

// ---- Opening and closing ----

void redrawBar() {
  if (ctx().menu && ctx().menu->bar && findWindow(ctx().menu->owner)) drawFrame(ctx().menu->owner);
}

void menuSelect(HMENU menu, int index) {
  Menu* m = findMenu(menu);
  if (!ctx().menu || !m) return;
  if (index < 0 || index >= static_cast<int>(m->items.size())) return;
  const MenuItem& i = m->items[index];
  UINT flags = (i.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR)) | MF_HILITE |
               (i.popup ? MF_POPUP : 0) | (ctx().menu->system ? MF_SYSMENU : 0) |
               (ctx().menu->keyboard ? 0 : MF_MOUSESELECT);
  UINT id = i.popup ? static_cast<UINT>(index) : i.id;
  send(ctx().menu->owner, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(menu));
}

void closeFrom(size_t level) {
  while (ctx().menu && ctx().menu->levels.size() > level) {
    HWND w = ctx().menu->levels.back().window;
    ctx().menu->levels.pop_back();
    if (findWindow(w)) DestroyWindow(w);
  }
}

void setHilite(Level& l, int index) {
  if (l.hilite == index) return;
  l.hilite = index;
  if (findWindow(l.window)) InvalidateRect(l.window, nullptr, FALSE);
  if (index >= 0) menuSelect(l.menu, index);
}

void openPopup(HMENU menu, Point at, int parentItem, bool hiliteFirst) {
  Menu* m = findMenu(menu);
  if (!ctx().menu || !m) return;
  send(ctx().menu->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
       MAKELPARAM(parentItem, ctx().menu->system ? 1 : 0));
  if (!(m = findMenu(menu)) || m->items.empty()) return;
  ensurePopupClass();
  Size s = popupSize(m);
  Size scr = screen() ? screen()->screenSize() : Size{1024, 768};
  if (at.x + s.width > scr.width) at.x = std::max(0, scr.width - s.width);
  if (at.y + s.height > scr.height) at.y = std::max(0, scr.height - s.height);
  HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, at.x,
                               at.y, s.width, s.height, ctx().menu->owner, nullptr, nullptr, nullptr);
  Window* pw = findWindow(popup);
  if (!pw) return;
  pw->noActivate = true;
  Level l;
  l.menu = menu;
  l.window = popup;
  l.parentItem = parentItem;
  ctx().menu->levels.push_back(l);
  ShowWindow(popup, SW_SHOWNA);
  if (hiliteFirst) {
    for (int k = 0; k < static_cast<int>(m->items.size()); ++k)
      if (!m->items[k].separator()) {
        setHilite(ctx().menu->levels.back(), k);
        break;
      }
  }
}

void openBarItem(int index, bool hiliteFirst) {
  Window* w = findWindow(ctx().menu->owner);
  Menu* bar = findMenu(ctx().menu->bar);
  if (!w || !bar || index < 0 || index >= static_cast<int>(bar->items.size())) return;
  closeFrom(0);
  ctx().menu->barHilite = index;
  menuSelect(ctx().menu->bar, index);
  redrawBar();
  const MenuItem& item = bar->items[index];
  if (!item.popup) return;
  std::vector<Rect> items = barItems(w);
  Point o = windowOriginOnScreen(w);
  openPopup(item.popup, {o.x + items[index].left, o.y + items[index].bottom + 1}, index, hiliteFirst);
}

void openSubmenu(size_t level, bool hiliteFirst) {
  Level& l = ctx().menu->levels[level];
  Menu* m = findMenu(l.menu);
  Window* w = findWindow(l.window);
  if (!m || !w || l.hilite < 0) return;
  const MenuItem& i = m->items[l.hilite];
  if (!i.popup) return;
  closeFrom(level + 1);
  Rect r = popupItemRect(m, l.hilite, w->rect.width());
  openPopup(i.popup, {w->rect.right - kPopupBorder, w->rect.top + r.top - kPopupBorder}, l.hilite,
            hiliteFirst);
}

void choose(const MenuItem& i) {
  if (!i.selectable() || i.popup) return;
  ctx().menu->command = i.id;
  ctx().menu->done = true;
}

// ---- Input ----

int popupItemAt(const Level& l, Point screenPoint) {
  Window* w = findWindow(l.window);
  Menu* m = findMenu(l.menu);
  if (!w || !m || !w->rect.contains(screenPoint.x, screenPoint.y)) return -2;  // not in it
  Point p{screenPoint.x - w->rect.left, screenPoint.y - w->rect.top};
  for (int k = 0; k < static_cast<int>(m->items.size()); ++k)
    if (popupItemRect(m, k, w->rect.width()).contains(p.x, p.y))
      return m->items[k].separator() ? -1 : k;
  return -1;
}

// The deepest level under the point, or -1.
int levelAt(Point p, int* item) {
  for (int k = static_cast<int>(ctx().menu->levels.size()) - 1; k >= 0; --k) {
    int i = popupItemAt(ctx().menu->levels[k], p);
    if (i != -2) {
      *item = i;
      return k;
    }
  }
  return -1;
}

int barItemAt(Point p) {
  if (!ctx().menu->bar) return -1;
  Window* w = findWindow(ctx().menu->owner);
  return w ? menuBarItemAt(w, p) : -1;
}

void pointer(const display::Event& e) {
  Point p{e.x, e.y};
  int item = -1;
  int level = levelAt(p, &item);
  using T = display::EventType;
  if (level >= 0) {
    ctx().menu->keyboard = false;
    Level& l = ctx().menu->levels[level];
    if (e.type == T::PointerMove || e.type == T::ButtonPress) {
      if (l.hilite != item) {
        setHilite(l, item);
        closeFrom(level + 1);
      }
      Menu* m = findMenu(l.menu);
      if (m && item >= 0 && m->items[item].popup && ctx().menu->levels.size() == static_cast<size_t>(level) + 1)
        openSubmenu(level, false);
    } else if (e.type == T::ButtonRelease && item >= 0) {
      if (Menu* m = findMenu(l.menu)) choose(m->items[item]);
    }
    return;
  }
  if (ctx().menu->system && e.type == T::ButtonPress) {
    // A second click on the small icon closes the menu, and a double click
    // closes the window, as Windows has it.
    Window* ow = findWindow(ctx().menu->owner);
    if (ow && frameHitTest(ow, p) == HTSYSMENU) {
      if (!ctx().menu->keyboard && e.time - ctx().menu->openedAt <= GetDoubleClickTime())
        ctx().menu->command = SC_CLOSE;
      ctx().menu->done = true;
      return;
    }
  }
  int bar = barItemAt(p);
  if (bar >= 0) {
    if (e.type == T::ButtonPress) {
      ctx().menu->keyboard = false;
      if (bar == ctx().menu->barHilite && !ctx().menu->levels.empty()) {
        ctx().menu->done = true;  // a second click on the open item closes the menu
      } else {
        openBarItem(bar, false);
      }
    } else if (e.type == T::PointerMove && bar != ctx().menu->barHilite && !ctx().menu->levels.empty()) {
      openBarItem(bar, false);
    }
    return;
  }
  // Elsewhere: a press ends the menu; moves leave the deepest hilite.
  if (e.type == T::ButtonPress) {
    ctx().menu->done = true;
  } else if (e.type == T::PointerMove && !ctx().menu->levels.empty()) {
    Level& deepest = ctx().menu->levels.back();
    Menu* m = findMenu(deepest.menu);
    if (m && deepest.hilite >= 0 && !m->items[deepest.hilite].popup) setHilite(deepest, -1);
  }
}

void stepHilite(Level& l, int dir) {
  Menu* m = findMenu(l.menu);
  if (!m || m->items.empty()) return;
  int n = static_cast<int>(m->items.size());
  int k = l.hilite;
  for (int tries = 0; tries < n; ++tries) {
    k = k < 0 ? (dir > 0 ? 0 : n - 1) : (k + dir + n) % n;
    if (!m->items[k].separator()) break;
  }
  setHilite(l, k);
}

void stepBar(int dir) {
  Menu* bar = findMenu(ctx().menu->bar);
  if (!bar || bar->items.empty()) return;
  int n = static_cast<int>(bar->items.size());
  int next = (ctx().menu->barHilite + dir + n) % n;
  bool wasOpen = !ctx().menu->levels.empty();
  if (wasOpen) {
    openBarItem(next, true);
  } else {
    ctx().menu->barHilite = next;
    menuSelect(ctx().menu->bar, next);
    redrawBar();
  }
}

void key(const display::Event& e) {
  if (e.type != display::EventType::KeyPress) return;
  ctx().menu->keyboard = true;
  auto& levels = ctx().menu->levels;
  switch (e.vk) {
    case VK_ESCAPE:
      if (levels.size() > 1 || (levels.size() == 1 && ctx().menu->bar))
        closeFrom(levels.size() - 1);
      else
        ctx().menu->done = true;
      return;
    case VK_MENU:
    case VK_F10:
      ctx().menu->done = true;
      return;
    case VK_LEFT:
      if (levels.size() > 1)
        closeFrom(levels.size() - 1);
      else if (ctx().menu->bar)
        stepBar(-1);
      return;
    case VK_RIGHT:
      if (!levels.empty()) {
        Level& l = levels.back();
        Menu* m = findMenu(l.menu);
        if (m && l.hilite >= 0 && m->items[l.hilite].popup) {
          openSubmenu(levels.size() - 1, true);
          return;
        }
      }
      if (ctx().menu->bar) stepBar(1);
      return;
    case VK_UP:
    case VK_DOWN:
      if (levels.empty()) {
        if (ctx().menu->bar && ctx().menu->barHilite >= 0) openBarItem(ctx().menu->barHilite, true);
      } else {
        stepHilite(levels.back(), e.vk == VK_DOWN ? 1 : -1);
      }
      return;
    case VK_RETURN:
      if (levels.empty()) {
        if (ctx().menu->bar && ctx().menu->barHilite >= 0) openBarItem(ctx().menu->barHilite, true);
      } else {
        Level& l = levels.back();
        Menu* m = findMenu(l.menu);
        if (!m || l.hilite < 0) return;
        if (m->items[l.hilite].popup)
          openSubmenu(levels.size() - 1, true);
        else
          choose(m->items[l.hilite]);
      }
      return;
  }
  if (!e.ch || e.ch < 0x20) return;
  const char32_t c = e.ch < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(e.ch))) : e.ch;
  Menu* m = levels.empty() ? findMenu(ctx().menu->bar) : findMenu(levels.back().menu);
  if (!m) return;
  for (int k = 0; k < static_cast<int>(m->items.size()); ++k) {
    if (mnemonicOf(m->items[k].text) != c) continue;
    if (levels.empty()) {
      openBarItem(k, true);
    } else {
      setHilite(levels.back(), k);
      if (m->items[k].popup)
        openSubmenu(levels.size() - 1, true);
      else
        choose(m->items[k]);
    }
    return;
  }
  MessageBeep(0);
}

bool hook(const display::Event& e) {
  using T = display::EventType;
  if (!ctx().menu) return false;
  switch (e.type) {
    case T::PointerMove:
    case T::ButtonPress:
    case T::ButtonRelease:
      noteInputState(e);
      pointer(e);
      return true;
    case T::KeyPress:
    case T::KeyRelease:
      noteInputState(e);
      key(e);
      return true;
    case T::GrabLost:
    case T::FocusOut:
      ctx().menu->done = true;
      return false;
    default:
      return false;
  }
}

// Runs the loop with `t` as the menu being tracked; the command chosen, or 0.
UINT run(Tracker& t, const std::function<void()>& start) {
  if (ctx().menu) return 0;  // one menu at a time
  HWND owner = t.owner;
  ctx().menu = &t;
  ctx().menuLoops++;
  Window* ow = findWindow(owner);
  if (ow && screen() && ow->backendId) screen()->grabPointer(ow->backendId);
  send(owner, WM_ENTERMENULOOP, t.bar ? FALSE : TRUE, 0);
  if (t.bar) send(owner, WM_INITMENU, reinterpret_cast<WPARAM>(t.bar), 0);
  start();
  runModalLoop(hook, [&] { return t.done || !findWindow(owner); });
  closeFrom(0);
  t.barHilite = -1;
  redrawBar();
  if (screen()) {
    if (HWND cap = GetCapture(); cap && findWindow(cap)) {
      Window* top = topLevelOf(findWindow(cap));
      if (top && top->backendId) screen()->grabPointer(top->backendId);
    } else {
      screen()->ungrabPointer();
    }
  }
  ctx().menu = nullptr;
  ctx().menuLoops--;
  send(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  send(owner, WM_EXITMENULOOP, t.bar ? FALSE : TRUE, 0);
  return t.command;
}

HMENU systemMenuOf(Window* w) {
  if (findMenu(w->sysMenu)) return w->sysMenu;
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING | (w->minimized ? 0 : MF_GRAYED), SC_RESTORE, "&Restore");
  AppendMenuA(m, MF_STRING | (w->minimized ? MF_GRAYED : 0), SC_MOVE, "&Move");
  if (w->style & WS_THICKFRAME) AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
  if (w->style & WS_MINIMIZEBOX)
    AppendMenuA(m, MF_STRING | (w->minimized ? MF_GRAYED : 0), SC_MINIMIZE, "Mi&nimize");
  if (w->style & WS_MAXIMIZEBOX) AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING | MF_DEFAULT, SC_CLOSE, "&Close\tAlt+F4");
  w->sysMenu = m;
  return m;
}

}  // namespace

int menuBarItemAt(Window* w, Point screenPoint) {
  Point o = windowOriginOnScreen(w);
  Point p{screenPoint.x - o.x, screenPoint.y - o.y};
  std::vector<Rect> items = barItems(w);
  for (int k = 0; k < static_cast<int>(items.size()); ++k)
    if (items[k].contains(p.x, p.y)) return k;
  return -1;
}

void drawMenuBar(HWND hwnd, HDC dc, int hilite) {
  Window* w = findWindow(hwnd);
  Menu* m = w ? findMenu(w->menu) : nullptr;
  if (!m) return;
  if (hilite == -2) hilite = ctx().menu && ctx().menu->owner == hwnd && ctx().menu->bar ? ctx().menu->barHilite : -1;
  FrameLayout f = FrameTheme::layout(w->style, w->exStyle, true, w->size());
  fill(dc, f.menu, COLOR_MENU);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  std::vector<Rect> items = barItems(w);
  const int textY = (f.menu.height() - 1 - uiFont().metrics().height) / 2;
  for (int k = 0; k < static_cast<int>(items.size()); ++k) {
    const MenuItem& i = m->items[k];
    bool hot = k == hilite;
    bool grey = (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    if (hot) fill(dc, items[k], COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    drawMenuText(dc, items[k].left + FrameTheme::kMenuItemPadding, items[k].top + textY, i.text);
  }
}

void trackMenuBar(HWND hwnd, int item, bool keyboard, uint32_t mnemonic) {
  HWND top = topLevelOf(hwnd);
  Window* w = findWindow(top);
  Menu* bar = w ? findMenu(w->menu) : nullptr;
  if (!bar || bar->items.empty()) {
    if (mnemonic) MessageBeep(0);
    return;
  }
  int start = item;
  if (mnemonic) {
    start = -1;
    // A character message carries one byte: only ASCII names a mnemonic here.
    const char32_t c = mnemonic < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(mnemonic))) : 0;
    for (int k = 0; c && k < static_cast<int>(bar->items.size()); ++k)
      if (mnemonicOf(bar->items[k].text) == c) {
        start = k;
        break;
      }
    if (start < 0) {
      MessageBeep(0);
      return;
    }
  }
  if (!keyboard && start < 0) return;
  Tracker t;
  t.owner = top;
  t.bar = w->menu;
  t.keyboard = keyboard;
  UINT cmd = run(t, [&] {
    if (keyboard && !mnemonic) {
      ctx().menu->barHilite = 0;
      menuSelect(ctx().menu->bar, 0);
      redrawBar();
    } else {
      openBarItem(start, keyboard);
    }
  });
  if (cmd) PostMessageA(top, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
}

void trackSystemMenu(HWND hwnd, bool keyboard) {
  HWND top = topLevelOf(hwnd);
  Window* w = findWindow(top);
  if (!w || !(w->style & WS_SYSMENU)) return;
  HMENU menu = systemMenuOf(w);
  FrameLayout f = FrameTheme::layout(w->style, w->exStyle, w->menu != nullptr, w->size());
  Point o = windowOriginOnScreen(w);
  Point at{o.x + f.border, o.y + f.border + FrameTheme::kCaption - 1};
  Tracker t;
  t.owner = top;
  t.system = true;
  t.keyboard = keyboard;
  t.openedAt = static_cast<DWORD>(GetMessageTime());
  UINT cmd = run(t, [&] { openPopup(menu, at, 0, keyboard); });
  if (cmd) {
    Point p = ctx().pointer;
    PostMessageA(top, WM_SYSCOMMAND, cmd, pointParam(p.x, p.y));
  }
}

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = checkWindow(hwnd);
  if (!w || w->isChild()) return nullptr;
  if (revert) {
    if (findMenu(w->sysMenu)) DestroyMenu(w->sysMenu);
    w->sysMenu = nullptr;
    return nullptr;
  }
  return systemMenuOf(w);
}

TW_API BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  if (!findMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!checkWindow(hwnd)) return FALSE;
  Size s = popupSize(findMenu(menu));
  if (flags & TPM_CENTERALIGN) x -= s.width / 2;
  else if (flags & TPM_RIGHTALIGN) x -= s.width;
  if (flags & TPM_VCENTERALIGN) y -= s.height / 2;
  else if (flags & TPM_BOTTOMALIGN) y -= s.height;
  Tracker t;
  t.owner = hwnd;
  UINT cmd = run(t, [&] { openPopup(menu, {x, y}, 0, false); });
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
  if (cmd && !(flags & TPM_NONOTIFY)) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
  return TRUE;
}
