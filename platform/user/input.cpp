// Hardware events become the messages a user's action causes: hit testing,
// WM_SETCURSOR, activation by click, capture and the keyboard focus as
// Win32 does them.
#include "kernel/utf8.h"
#include "user/us_keyboard.h"
#include "user/user_internal.h"

namespace tw::user {
namespace {

constexpr UINT kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;  // SM_CXDOUBLECLK

HWND windowOfBackend(display::WindowId id) {
  if (!id) return nullptr;
  for (HWND t : ctx().topLevels)
    if (Window* w = findWindow(t); w && w->backendId == id) return t;
  return nullptr;
}

void setKey(int vk, bool down) {
  auto& k = ctx().keys[vk & 0xFF];
  if (down) {
    if (!(k & 0x80)) k ^= 0x01;  // the toggle flips on each new press
    k |= 0x80;
  } else {
    k &= ~0x80;
  }
}

bool keyDown(int vk) { return (ctx().keys[vk & 0xFF] & 0x80) != 0; }

// The generic and the sided codes move together, as GetKeyState shows them.
void updateKeyState(uint32_t vk, bool down) {
  setKey(static_cast<int>(vk), down);
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: setKey(VK_SHIFT, down); break;
    case VK_LCONTROL: case VK_RCONTROL: setKey(VK_CONTROL, down); break;
    case VK_LMENU: case VK_RMENU: setKey(VK_MENU, down); break;
    case VK_SHIFT: setKey(VK_LSHIFT, down); break;
    case VK_CONTROL: setKey(VK_LCONTROL, down); break;
    case VK_MENU: setKey(VK_LMENU, down); break;
  }
}

uint32_t genericVk(uint32_t vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
  }
  return vk;
}

// A set-1 scan code for the key, as a PC keyboard sends it.
uint32_t scanCode(uint32_t vk, bool* extended) {
  static const char* const row1 = "QWERTYUIOP";
  static const char* const row2 = "ASDFGHJKL";
  static const char* const row3 = "ZXCVBNM";
  *extended = false;
  for (int i = 0; row1[i]; ++i) if (vk == static_cast<uint32_t>(row1[i])) return 0x10 + i;
  for (int i = 0; row2[i]; ++i) if (vk == static_cast<uint32_t>(row2[i])) return 0x1E + i;
  for (int i = 0; row3[i]; ++i) if (vk == static_cast<uint32_t>(row3[i])) return 0x2C + i;
  if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
  if (vk == '0') return 0x0B;
  if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
  switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_OEM_2: return 0x35;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PLUS: return 0x0D;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_PERIOD: return 0x34;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
  }
  *extended = true;
  switch (vk) {
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_UP: return 0x48;
    case VK_DOWN: return 0x50;
    case VK_HOME: return 0x47;
    case VK_END: return 0x4F;
    case VK_PRIOR: return 0x49;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
  }
  *extended = false;
  return vk & 0x7F;
}

void queueInput(const MSG& m) {
  auto& input = ctx().input;
  // Pointer moves are folded, as Windows does, so a fast drag is not a
  // backlog.
  if (m.message == WM_MOUSEMOVE && !input.empty() && input.back().message == WM_MOUSEMOVE &&
      input.back().hwnd == m.hwnd) {
    input.back() = m;
    return;
  }
  input.push_back(m);
}

WPARAM mouseKeys() {
  WPARAM k = 0;
  if (keyDown(VK_LBUTTON)) k |= MK_LBUTTON;
  if (keyDown(VK_RBUTTON)) k |= MK_RBUTTON;
  if (keyDown(VK_MBUTTON)) k |= MK_MBUTTON;
  if (keyDown(VK_SHIFT)) k |= MK_SHIFT;
  if (keyDown(VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

UINT buttonMessage(display::Button b, bool down, bool client) {
  UINT base;
  switch (b) {
    case display::Button::Right: base = client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN; break;
    case display::Button::Middle: base = client ? WM_MBUTTONDOWN : WM_NCMBUTTONDOWN; break;
    default: base = client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN; break;
  }
  return down ? base : base + 1;
}

int buttonVk(display::Button b) {
  switch (b) {
    case display::Button::Right: return VK_RBUTTON;
    case display::Button::Middle: return VK_MBUTTON;
    default: return VK_LBUTTON;
  }
}

// The enabled window a disabled owner's click goes to instead: its dialog.
HWND enabledPopupOf(HWND owner) {
  for (HWND t : ctx().topLevels)
    if (Window* w = findWindow(t); w && w->owner == owner && w->visible && w->enabled()) return t;
  return nullptr;
}

void pointerEvent(const display::Event& e) {
  auto& c = ctx();
  Point p{e.x, e.y};
  c.pointer = p;
  bool press = e.type == display::EventType::ButtonPress;
  bool release = e.type == display::EventType::ButtonRelease;
  if (press || release) updateKeyState(buttonVk(e.button), press);
  if (press) c.altAlone = false;
  POINT pt{p.x, p.y};

  HWND target;
  LRESULT hit = HTCLIENT;
  UINT client = press || release ? buttonMessage(e.button, press, true) : WM_MOUSEMOVE;
  if (c.capture && findWindow(c.capture)) {
    target = c.capture;
  } else {
    target = windowFromScreenPoint(p);
    if (!target) {
      // Over the desktop: another program's business, and no double click
      // can span it.
      if (press) c.lastClick = {};
      return;
    }
    HWND top = topLevelOf(target);
    Window* tw = findWindow(top);
    if (!tw->enabled()) {
      // Its modal dialog is what takes the click.
      send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTERROR, client));
      if (press) {
        if (HWND popup = enabledPopupOf(top)) activate(popup, true);
      }
      return;
    }
    hit = send(target, WM_NCHITTEST, 0, pointParam(p.x, p.y));
    while (hit == HTTRANSPARENT) {
      Window* w = findWindow(target);
      if (!w || !w->isChild()) return;
      target = w->parent;
      hit = send(target, WM_NCHITTEST, 0, pointParam(p.x, p.y));
    }
    if (!findWindow(target)) return;
    UINT forCursor = hit == HTCLIENT ? client : (press || release ? buttonMessage(e.button, press, false) : WM_NCMOUSEMOVE);
    send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, forCursor));
    if (!findWindow(target)) return;
    if (press && top != c.active && !tw->noActivate) {
      LRESULT ma = send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, forCursor));
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) activate(top, true);
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
      if (!findWindow(target)) return;
    } else if (press && top == c.active && !tw->active && tw->backendId && screen()) {
      // Another program took the desktop's keyboard meanwhile (our caption
      // shows it): a click takes it back, as it would on Windows.
      screen()->focusWindow(tw->backendId);
    }
  }

  Window* w = findWindow(target);
  if (!w) return;
  MSG m{target, 0, 0, 0, e.time, pt};
  if (hit == HTCLIENT) {
    Point o = clientOriginOnScreen(w);
    m.message = client;
    m.wParam = mouseKeys();
    m.lParam = pointParam(p.x - o.x, p.y - o.y);
  } else {
    m.message = press || release ? buttonMessage(e.button, press, false) : WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = pointParam(p.x, p.y);
  }
  if (press) {
    bool dblClickable = hit != HTCLIENT || (w->cls->style & CS_DBLCLKS);
    auto& last = c.lastClick;
    if (dblClickable && last.hwnd == target && last.message == m.message &&
        e.time - last.time <= kDoubleClickMs && std::abs(last.at.x - p.x) <= kDoubleClickDistance / 2 &&
        std::abs(last.at.y - p.y) <= kDoubleClickDistance / 2) {
      m.message += 2;  // ...DOWN -> ...DBLCLK
      last = {};
    } else {
      last = {target, m.message, e.time, p};
    }
  }
  queueInput(m);
}

void keyEvent(const display::Event& e) {
  auto& c = ctx();
  bool down = e.type == display::EventType::KeyPress;
  uint32_t vk = genericVk(e.vk);
  bool wasDown = keyDown(static_cast<int>(vk));
  bool altBefore = keyDown(VK_MENU);
  updateKeyState(e.vk, down);
  if (down && !e.repeat && !wasDown) c.altAlone = vk == VK_MENU;
  else if (down && vk != VK_MENU) c.altAlone = false;

  bool alt = vk == VK_MENU ? (down || altBefore) : keyDown(VK_MENU);
  bool ctrl = keyDown(VK_CONTROL);
  HWND target = c.focus && findWindow(c.focus) ? c.focus : c.active;
  if (!target || !findWindow(target)) return;
  Window* top = findWindow(topLevelOf(target));
  if (!top || !top->enabled()) return;
  bool sys = (alt && !ctrl) || vk == VK_F10 || !c.focus;

  bool extended = false;
  uint32_t scan = scanCode(vk, &extended);
  DWORD lp = 1 | (scan << 16) | (extended ? 1u << 24 : 0) | (alt && !ctrl ? 1u << 29 : 0);
  if (down) {
    if (wasDown || e.repeat) lp |= 1u << 30;
  } else {
    lp |= (1u << 30) | (1u << 31);
  }
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  MSG m{target, message, vk,
        static_cast<LPARAM>(lp), e.time, {c.pointer.x, c.pointer.y}};
  if (down) {
    uint32_t ch = e.ch ? e.ch : usKeyCharacter(vk, keyDown(VK_SHIFT));
    c.keyChars.push_back({target, vk, m.lParam, e.time, ch});
    while (c.keyChars.size() > 64) c.keyChars.pop_front();
  }
  queueInput(m);
}

void windowEvent(const display::Event& e) {
  HWND hwnd = windowOfBackend(e.window);
  Window* w = findWindow(hwnd);
  if (!w) return;
  switch (e.type) {
    case display::EventType::CloseRequest:
      PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case display::EventType::Expose:
      markChanged(w, e.rect.empty() ? w->surface.bounds() : e.rect);
      break;
    case display::EventType::FocusIn:
      if (ctx().active != hwnd && w->enabled() && !w->noActivate)
        activate(hwnd, false);
      else if (ctx().active == hwnd && !w->active)
        send(hwnd, WM_NCACTIVATE, TRUE, 0);
      break;
    case display::EventType::FocusOut:
      // Another program has the keyboard: the caption shows it. The window
      // stays the active one of ours, so keys the desktop still sends us
      // (a pointer-root focus) are not lost.
      if (ctx().active == hwnd && w->active && ctx().menuLoops == 0) send(hwnd, WM_NCACTIVATE, FALSE, 0);
      break;
    case display::EventType::WindowMoved:
      if (e.rect.width() == w->rect.width() && e.rect.height() == w->rect.height() &&
          e.rect != w->rect) {
        w->rect = e.rect;
        WINDOWPOS pos{hwnd, nullptr, e.rect.left, e.rect.top, e.rect.width(), e.rect.height(),
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE};
        send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
      }
      break;
    case display::EventType::Minimized:
      if (!w->minimized) {
        w->minimized = true;
        send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case display::EventType::Restored:
      if (w->minimized) {
        // Restored, a window is drawn afresh, as on Windows.
        w->minimized = false;
        w->dirty = w->surface.bounds();
        invalidateFrame(w);
        invalidateClient(w, nullptr, true, Children::All);
        send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.width(), w->client.height()));
      }
      break;
    default:
      break;
  }
}

}  // namespace

void processEvent(const display::Event& e) {
  switch (e.type) {
    case display::EventType::PointerMove:
    case display::EventType::ButtonPress:
    case display::EventType::ButtonRelease:
      pointerEvent(e);
      break;
    case display::EventType::KeyPress:
    case display::EventType::KeyRelease:
      keyEvent(e);
      break;
    case display::EventType::GrabLost:
      grabLost();
      break;
    case display::EventType::ScreenChanged:
      break;  // the metrics read the backend each time
    case display::EventType::ScreenUpdated:
      repaintScreenViews();
      break;
    case display::EventType::ScreenUnreadable:
      if (ctx().screenNotice) ctx().screenNotice(display::unreadableScreenNotice());
      break;
    case display::EventType::ScreenNotice:
      if (ctx().screenNotice) ctx().screenNotice(e.text.c_str());
      break;
    default:
      windowEvent(e);
      break;
  }
}

void noteInputState(const display::Event& e) {
  switch (e.type) {
    case display::EventType::PointerMove:
      ctx().pointer = {e.x, e.y};
      break;
    case display::EventType::ButtonPress:
    case display::EventType::ButtonRelease:
      ctx().pointer = {e.x, e.y};
      updateKeyState(buttonVk(e.button), e.type == display::EventType::ButtonPress);
      ctx().altAlone = false;
      ctx().lastClick = {};  // a click a tracking loop used pairs with nothing
      break;
    case display::EventType::KeyPress:
    case display::EventType::KeyRelease:
      updateKeyState(e.vk, e.type == display::EventType::KeyPress);
      ctx().altAlone = false;
      break;
    default:
      break;
  }
}

uint32_t keyCharFor(const MSG& msg, bool* found) {
  auto& chars = ctx().keyChars;
  for (auto it = chars.rbegin(); it != chars.rend(); ++it)
    if (it->hwnd == msg.hwnd && it->vk == msg.wParam && it->lParam == msg.lParam &&
        it->time == msg.time) {
      *found = true;
      return it->ch;
    }
  *found = false;
  return usKeyCharacter(static_cast<uint32_t>(msg.wParam), keyDown(VK_SHIFT));
}

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return m == WM_KEYUP || m == WM_SYSKEYUP;
  bool found;
  uint32_t ch = keyCharFor(*msg, &found);
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  if (ctrl && !alt) {
    // Ctrl with a letter gives its control code, 1 to 26.
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
      ch &= 0x1F;
    else if (ch >= 0x20)
      ch = 0;
  }
  if (!ch) return TRUE;
  // An ANSI window gets a character beyond ASCII as Windows gives one of a
  // multibyte code page: one character message per byte of the code page's
  // form (UTF-8 here), lead byte first, each with the key's lParam.
  char bytes[4];
  const int n = utf8::encode(ch, bytes);
  for (int i = 0; i < n; ++i)
    PostMessageA(msg->hwnd, m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(bytes[i]),
                 msg->lParam);
  return TRUE;
}

TW_API SHORT WINAPI GetKeyState(int vk) {
  uint8_t k = ctx().keys[vk & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

TW_API SHORT WINAPI GetAsyncKeyState(int vk) {
  uint8_t k = ctx().keys[vk & 0xFF];
  return static_cast<SHORT>((k & 0x80) ? 0x8000 : 0);
}
