// Creating and destroying windows, and walking the tree.
#include <algorithm>
#include <cstring>
#include <new>

#include "gdi/gdi_objects.h"
#include "user/frame_theme.h"
#include "user/menu.h"
#include "user/user_internal.h"
#include "winapi.h"

namespace tw::user {

namespace {

display::WindowRole roleFor(const Window& w) {
  if ((w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION) return display::WindowRole::Popup;
  if (w.owner) return display::WindowRole::Dialog;
  return display::WindowRole::Normal;
}

void unlink(Window* w) {
  if (Window* p = findWindow(w->parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
  } else {
    auto& t = ctx().topLevels;
    t.erase(std::remove(t.begin(), t.end(), w->hwnd), t.end());
  }
}

void destroyTree(HWND hwnd) {
  // WM_DESTROY reaches the window before its children; WM_NCDESTROY reaches
  // the children first.
  send(hwnd, WM_DESTROY);
  if (Window* w = findWindow(hwnd)) {
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
      if (Window* cw = findWindow(c)) {
        cw->destroying = true;
        destroyTree(c);
      }
  }
  send(hwnd, WM_NCDESTROY);
  Window* w = findWindow(hwnd);
  if (!w) return;
  unlink(w);
  if (w->backendId && screen()) screen()->destroyWindow(w->backendId);
  if (w->menu && !w->isChild()) destroyMenuTree(w->menu);
  // Its copy of the system menu is its own: no one else can free it.
  if (w->sysMenu) destroyMenuTree(w->sysMenu);
  if (ctx().clipboard.owner == hwnd) ctx().clipboard.owner = nullptr;
  if (ctx().clipboard.openedBy == hwnd) ctx().clipboard.openedBy = nullptr;
  w->cls->windows--;
  discardMessagesFor(hwnd);
  handles().erase(hwnd);
}

}  // namespace

void linkTopLevel(Window* w) {
  auto& order = ctx().topLevels;
  // New windows go to the top of their layer: topmost ones above the rest.
  auto pos = order.begin();
  if (!inTopmostLayer(w)) {
    while (pos != order.end()) {
      Window* o = findWindow(*pos);
      if (!o || !inTopmostLayer(o)) break;
      ++pos;
    }
  }
  order.insert(pos, w->hwnd);
}

bool inTopmostLayer(Window* w) {
  // An owned window stays above its owner, so a dialog of a topmost window
  // is in the topmost layer without being topmost itself.
  for (int depth = 0; w && depth < 32; ++depth) {
    if (w->exStyle & WS_EX_TOPMOST) return true;
    w = findWindow(w->owner);
  }
  return false;
}

Window* topLevelOf(Window* w) {
  while (w && w->isChild()) {
    Window* p = findWindow(w->parent);
    if (!p) break;
    w = p;
  }
  return w;
}

HWND topLevelOf(HWND hwnd) {
  Window* w = topLevelOf(findWindow(hwnd));
  return w ? w->hwnd : nullptr;
}

bool isDescendant(HWND ancestor, HWND hwnd) {
  for (Window* w = findWindow(hwnd); w; w = w->isChild() ? findWindow(w->parent) : nullptr)
    if (w->hwnd == ancestor) return true;
  return false;
}

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                   DWORD style, int x, int y, int width, int height,
                                   HWND parentHwnd, HMENU menu, HINSTANCE instance,
                                   LPVOID param) {
  auto cls = findClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parent = nullptr;
  HWND owner = nullptr;
  if (style & WS_CHILD) {
    if (!parentHwnd) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    parent = checkWindow(parentHwnd);
    if (!parent) return nullptr;
  } else if (parentHwnd) {
    // A top-level window's "parent" is its owner, always a top-level window.
    if (!checkWindow(parentHwnd)) return nullptr;
    owner = topLevelOf(parentHwnd);
  }
  if (!(style & WS_CHILD) && menu && !findMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }

  auto obj = std::make_unique<Window>();
  Window* w = obj.get();
  w->cls = cls;
  w->proc = cls->proc;
  w->exStyle = exStyle;
  w->instance = instance;
  w->extra.assign(cls->wndExtra, 0);
  // An overlapped window always has a caption and clips its siblings.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  w->style = style & ~WS_VISIBLE;
  if (style & WS_CHILD) {
    w->parent = parentHwnd;
    w->id = reinterpret_cast<UINT_PTR>(menu);
    if (Window* p = findWindow(parentHwnd)) w->awareness = p->awareness;
  } else {
    w->owner = owner;
    w->awareness = threadAwareness();
  }
  if (x == CW_USEDEFAULT) x = y = (style & WS_CHILD) ? 0 : 100;
  if (width == CW_USEDEFAULT) {
    width = (style & WS_CHILD) ? 0 : 400;
    height = (style & WS_CHILD) ? 0 : 300;
  }
  w->rect = windowRectFrom(x, y, width, height);

  HWND hwnd = static_cast<HWND>(handles().insert(HandleKind::Window, std::move(obj)));
  if (!hwnd) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  w->hwnd = hwnd;
  cls->windows++;

  if (!(style & WS_CHILD)) {
    if (menu)
      w->menu = menu;
    else if (cls->menuIsNumber)
      w->menu = LoadMenuA(cls->instance ? cls->instance : instance, MAKEINTRESOURCEA(cls->menuNumber));
    else if (!cls->menuName.empty())
      w->menu = LoadMenuA(cls->instance ? cls->instance : instance, cls->menuName.c_str());
  }

  if (parent)
    parent->children.push_back(hwnd);  // at the bottom of its siblings
  else
    linkTopLevel(w);

  // As in Windows, a new top-level window is no larger than its maximum
  // tracking size; a window manager shows no more of it anyway.
  if (!(style & WS_CHILD)) {
    Size s = trackingLimited(hwnd, {w->rect.width(), w->rect.height()});
    if (!(w = findWindow(hwnd))) return nullptr;
    w->rect = Rect::fromSize(w->rect.left, w->rect.top, s.width, s.height);
  }

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parentHwnd;
  cs.cx = w->rect.width();
  cs.cy = w->rect.height();
  cs.x = w->rect.left;
  cs.y = w->rect.top;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  auto fail = [&](DWORD error = 0) -> HWND {
    if (findWindow(hwnd)) DestroyWindow(hwnd);
    if (error) SetLastError(error);
    return nullptr;
  };
  if (!findWindow(hwnd) || !send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return fail();
  if (!(w = findWindow(hwnd))) return nullptr;
  recalcClient(w);

  // Its WM_GETMINMAXINFO may have asked for more than the layer makes.
  if (!w->isChild() && !surfaceFits(w->rect.width(), w->rect.height())) return fail(ERROR_NOT_ENOUGH_MEMORY);
  if (!w->isChild() && screen()) {
    display::WindowSpec desc;
    desc.frame = w->rect;
    desc.title = w->text;
    desc.className = cls->name;
    desc.role = roleFor(*w);
    if (Window* o = findWindow(w->owner)) desc.owner = o->backendId;
    desc.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    desc.icon = gdi::iconImage(cls->icon ? cls->icon : cls->iconSm);
    // Memory the system has not to give fails the creation, as in Win32.
    try {
      w->surface = Surface(w->rect.width(), w->rect.height(), 0);
      w->backendId = screen()->createWindow(desc);
    } catch (const std::bad_alloc&) {
      return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
  }

  if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return fail();
  if (!(w = findWindow(hwnd))) return nullptr;
  send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.width(), w->client.height()));
  if (!(w = findWindow(hwnd))) return nullptr;
  Point org = {w->rect.left + w->client.left, w->rect.top + w->client.top};
  send(hwnd, WM_MOVE, 0, pointParam(org.x, org.y));
  if (!(w = findWindow(hwnd))) return nullptr;

  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
    send(parentHwnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(hwnd));
  if (!findWindow(hwnd)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return findWindow(hwnd) ? hwnd : nullptr;
}

TW_API BOOL WINAPI DestroyWindow(HWND hwnd) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  w->destroying = true;

  // Owned windows go first, as in Win32.
  if (!w->isChild()) {
    std::vector<HWND> owned;
    for (HWND t : ctx().topLevels)
      if (Window* o = findWindow(t); o && o->owner == hwnd) owned.push_back(t);
    for (HWND o : owned) DestroyWindow(o);
  }
  if (!(w = findWindow(hwnd))) return TRUE;
  if (w->isChild() && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    if (Window* p = findWindow(w->parent); p && !p->destroying)
      send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id), reinterpret_cast<LPARAM>(hwnd));
  if (!(w = findWindow(hwnd))) return TRUE;

  // Off the screen first, then the focus, the capture and the activation
  // leave it.
  if (w->visible) {
    w->visible = false;
    if (w->isChild()) {
      if (Window* p = findWindow(w->parent); p && !p->destroying) exposeParentArea(w, w->rect);
    } else if (w->backendId && screen()) {
      screen()->showWindow(w->backendId, false);
    }
  }
  captureLeavesTree(hwnd);
  focusLeavesTree(hwnd);
  if (!(w = findWindow(hwnd))) return TRUE;
  if (!w->isChild() && ctx().active == hwnd) activateNextAfter(hwnd);

  destroyTree(hwnd);
  return TRUE;
}

TW_API BOOL WINAPI IsWindow(HWND hwnd) { return findWindow(hwnd) != nullptr; }

TW_API BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Window* w = findWindow(hwnd);
  return w && reallyVisible(w);
}

TW_API BOOL WINAPI IsIconic(HWND hwnd) {
  Window* w = findWindow(hwnd);
  return w && w->minimized;
}

TW_API BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  Window* w = findWindow(hwnd);
  return w && w->isChild() && parent && hwnd != parent && isDescendant(parent, hwnd);
}

TW_API HWND WINAPI GetParent(HWND hwnd) {
  Window* w = checkWindow(hwnd);
  if (!w) return nullptr;
  return w->isChild() ? w->parent : w->owner;
}

TW_API HWND WINAPI GetDesktopWindow(void) { return nullptr; }

TW_API HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
  Window* w = checkWindow(hwnd);
  if (!w) return nullptr;
  const std::vector<HWND>* siblings = &ctx().topLevels;
  if (w->isChild())
    if (Window* p = findWindow(w->parent)) siblings = &p->children;
  auto it = std::find(siblings->begin(), siblings->end(), hwnd);
  switch (cmd) {
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front();
    case GW_OWNER: return w->isChild() ? nullptr : w->owner;
    case GW_HWNDFIRST: return siblings->empty() ? nullptr : siblings->front();
    case GW_HWNDLAST: return siblings->empty() ? nullptr : siblings->back();
    case GW_HWNDNEXT:
      return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

TW_API HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* w = checkWindow(dialog);
  if (!w) return nullptr;
  for (HWND c : w->children)
    if (Window* cw = findWindow(c); cw && static_cast<int>(cw->id) == id) return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

TW_API int WINAPI GetDlgCtrlID(HWND hwnd) {
  Window* w = checkWindow(hwnd);
  if (!w || !w->isChild()) return 0;
  return static_cast<int>(w->id);
}

TW_API HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
  auto cls = className ? findClass(className) : nullptr;
  if (className && !cls) return nullptr;
  for (HWND t : ctx().topLevels) {
    Window* w = findWindow(t);
    if (!w || w->destroying) continue;
    if (cls && w->cls != cls) continue;
    if (windowName && w->text != windowName) continue;
    return t;
  }
  return nullptr;
}
