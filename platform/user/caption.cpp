// Tracking a caption drag and the caption's buttons.
#include "user/user_internal.h"

namespace tw::user {
namespace {

bool isInput(const display::Event& e) {
  using T = display::EventType;
  return e.type == T::PointerMove || e.type == T::ButtonPress || e.type == T::ButtonRelease ||
         e.type == T::KeyPress || e.type == T::KeyRelease;
}

}  // namespace

int pushedCaptionButton(HWND hwnd) {
  auto& p = ctx().pushedButton;
  return p.hwnd == hwnd ? p.hit : HTNOWHERE;
}

void trackCaptionDrag(HWND hwnd, Point start) {
  Window* w = findWindow(hwnd);
  display::Backend* b = screen();
  if (!w || w->isChild() || w->minimized || !b) return;
  if (b->beginSystemMove(w->backendId, start)) return;  // the desktop moves it and tells us
  Point grab{start.x - w->rect.left, start.y - w->rect.top};
  Rect original = w->rect;
  bool done = false;
  send(hwnd, WM_ENTERSIZEMOVE);
  runModalLoop(
      [&](const display::Event& e) {
        if (!isInput(e)) return false;
        noteInputState(e);
        Window* mw = findWindow(hwnd);
        if (!mw) {
          done = true;
          return true;
        }
        if (e.type == display::EventType::PointerMove) {
          setWindowRect(mw, Rect::fromSize(e.x - grab.x, e.y - grab.y, mw->rect.width(),
                                           mw->rect.height()), true);
        } else if (e.type == display::EventType::ButtonRelease && e.button == display::Button::Left) {
          done = true;
        } else if (e.type == display::EventType::KeyPress && e.vk == VK_ESCAPE) {
          setWindowRect(mw, original, true);
          done = true;
        }
        return true;
      },
      [&] { return done || !findWindow(hwnd); });
  send(hwnd, WM_EXITSIZEMOVE);
}

void trackCaptionButton(HWND hwnd, int hit) {
  Window* w = findWindow(hwnd);
  if (!w) return;
  bool done = false, over = true;
  ctx().pushedButton = {hwnd, hit};
  drawFrame(hwnd);
  runModalLoop(
      [&](const display::Event& e) {
        if (!isInput(e)) return false;
        noteInputState(e);
        Window* mw = findWindow(hwnd);
        if (!mw) {
          done = true;
          return true;
        }
        if (e.type == display::EventType::PointerMove) {
          bool now = frameHitTest(mw, {e.x, e.y}) == hit;
          if (now != over) {
            over = now;
            ctx().pushedButton = {hwnd, over ? hit : HTNOWHERE};
            drawFrame(hwnd);
          }
        } else if (e.type == display::EventType::ButtonRelease && e.button == display::Button::Left) {
          over = frameHitTest(mw, {e.x, e.y}) == hit;
          done = true;
        }
        return true;
      },
      [&] { return done || !findWindow(hwnd); });
  ctx().pushedButton = {};
  if (!findWindow(hwnd)) return;
  drawFrame(hwnd);
  if (!over) return;
  DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  if (hit == HTCLOSE) send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (hit == HTMINBUTTON && (style & WS_MINIMIZEBOX)) send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (hit == HTMAXBUTTON && (style & WS_MAXIMIZEBOX)) send(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

}  // namespace tw::user
