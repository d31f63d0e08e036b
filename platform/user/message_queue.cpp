// The one message queue: posted messages first, then input, then WM_PAINT,
// then WM_QUIT. Sent messages call the window procedure directly.
#include <algorithm>

#include "gdi/context.h"
#include "user/user_internal.h"

namespace tw::user {
namespace {

bool matches(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (filter && m.hwnd != filter) {
    return false;
  }
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

bool takeFrom(std::deque<MSG>& queue, MSG* out, HWND filter, UINT min, UINT max, UINT remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!matches(*it, filter, min, max)) continue;
    *out = *it;
    if (remove & PM_REMOVE) queue.erase(it);
    return true;
  }
  return false;
}

// A hardware event: one already read, or one the backend has ready now.
bool pendingEvent(display::Event& e, bool wait) {
  auto& events = ctx().events;
  if (!events.empty()) {
    e = events.front();
    events.pop_front();
    return true;
  }
  display::Backend* b = screen();
  return b && b->waitEvent(e, wait ? -1 : 0);
}

}  // namespace

LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = findWindow(hwnd);
  if (!w || !w->proc) return 0;
  return callProc(w->proc, hwnd, msg, wParam, lParam);
}

LRESULT callProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The thread runs in the window's awareness for the call, whatever the
  // caller had switched to, and gets its own back after it.
  Window* target = findWindow(hwnd);
  AwarenessForCall inWindowsAwareness(target ? target->awareness : threadAwareness());
  if (msg != WM_PAINT) return proc(hwnd, msg, wParam, lParam);
  const uint64_t before = gdi::Context::get().screenReads;
  const LRESULT r = proc(hwnd, msg, wParam, lParam);
  if (Window* w = findWindow(hwnd)) w->showsScreen = gdi::Context::get().screenReads != before;
  return r;
}

bool nextMessage(MSG* out, HWND filter, UINT min, UINT max, UINT remove, bool block,
                 const std::function<bool()>& stop) {
  auto& c = ctx();
  for (;;) {
    if (stop && stop()) return false;
    if (takeFrom(c.posted, out, filter, min, max, remove)) break;
    if (takeFrom(c.input, out, filter, min, max, remove)) break;
    display::Event e;
    if (c.shownUnpresented) presentAll();
    if (pendingEvent(e, false)) {
      if (!(c.inputHook && c.inputHook(e))) processEvent(e);
      continue;
    }
    if (min == 0 && max == 0 ? true : (WM_PAINT >= min && WM_PAINT <= max)) {
      if (HWND p = findWindowToPaint(filter)) {
        *out = MSG{p, WM_PAINT, 0, 0, c.messageTime, c.messagePos};
        if (Window* w = findWindow(p); w && w->update.empty()) {
          // An internal paint is a one-off; a real update region stays until
          // it is validated.
          if (remove & PM_REMOVE) w->internalPaint = false;
        }
        return true;
      }
    }
    if (c.quitPending) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(c.quitCode), 0, c.messageTime, c.messagePos};
      if (remove & PM_REMOVE) c.quitPending = false;
      return true;
    }
    if (!block) return false;
    presentAll();
    if (stop && stop()) return false;
    if (!screen()) {
      // No display: nothing can ever arrive.
      *out = MSG{nullptr, WM_QUIT, 0, 0, c.messageTime, c.messagePos};
      return true;
    }
    if (pendingEvent(e, true)) c.events.push_back(e);
  }
  c.messageTime = out->time;
  c.messagePos = out->pt;
  return true;
}

void runModalLoop(const std::function<bool(const display::Event&)>& hook,
                  const std::function<bool()>& done) {
  auto& c = ctx();
  auto saved = c.inputHook;
  c.inputHook = hook;
  while (!done()) {
    MSG m;
    if (!nextMessage(&m, nullptr, 0, 0, PM_REMOVE, true, done)) break;
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  ctx().inputHook = saved;
}

void presentAll() {
  ctx().shownUnpresented = false;
  display::Backend* b = screen();
  if (!b) return;
  for (HWND t : ctx().topLevels) {
    Window* w = findWindow(t);
    if (!w || !w->backendId || w->dirty.empty()) continue;
    Rect r = w->dirty.intersect(w->surface.bounds());
    w->dirty = {};
    if (!r.empty()) b->present(w->backendId, w->surface, r);
  }
}

void presentOver(const Rect& deviceArea) {
  display::Backend* b = screen();
  if (!b) return;
  const Rect area = scaleLayout().toLogical(deviceArea);
  for (HWND t : ctx().topLevels) {
    Window* w = findWindow(t);
    if (!w || !w->backendId || w->dirty.empty() || !w->visible || w->minimized) continue;
    Rect r = w->dirty.intersect(w->surface.bounds());
    const Rect onScreen = screenRect(w);
    if (r.offset(onScreen.left, onScreen.top).intersect(area).empty()) continue;
    w->dirty = {};
    if (!r.empty()) b->present(w->backendId, w->surface, r);
  }
}

void discardMessagesFor(HWND hwnd) {
  auto drop = [hwnd](std::deque<MSG>& q) {
    q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
            q.end());
  };
  drop(ctx().posted);
  drop(ctx().input);
}

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!checkWindow(hwnd)) return 0;
  return send(hwnd, msg, wParam, lParam);
}

TW_API BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !checkWindow(hwnd)) return FALSE;
  auto& c = ctx();
  Point p = screen() ? screen()->pointerPosition() : Point{};
  c.posted.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), {p.x, p.y}});
  return TRUE;
}

TW_API LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam,
                                      LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

TW_API BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_NOACCESS);
    return -1;
  }
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !checkWindow(hwnd)) return -1;
  nextMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

TW_API BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax,
                                UINT removeMsg) {
  if (!msg) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !checkWindow(hwnd)) return FALSE;
  return nextMessage(msg, hwnd, filterMin, filterMax, removeMsg, false) ? TRUE : FALSE;
}

TW_API LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  Window* w = checkWindow(msg->hwnd);
  if (!w || !w->proc) return 0;
  return callProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

TW_API void WINAPI PostQuitMessage(int exitCode) {
  ctx().quitPending = true;
  ctx().quitCode = exitCode;
}

TW_API BOOL WINAPI WaitMessage(void) {
  auto& c = ctx();
  if (!c.posted.empty() || !c.input.empty() || !c.events.empty()) return TRUE;
  if (findWindowToPaint(nullptr) || c.quitPending) return TRUE;
  presentAll();
  display::Event e;
  if (screen() && screen()->waitEvent(e, -1)) c.events.push_back(e);
  return TRUE;
}

TW_API LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(ctx().messageTime); }

TW_API DWORD WINAPI GetMessagePos(void) {
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(ctx().messagePos.x),
                                     static_cast<WORD>(ctx().messagePos.y)));
}
