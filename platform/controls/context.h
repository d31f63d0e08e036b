// The controls layer's one context object: the state of every control and
// dialog window, keyed by its handle, and the common dialogs' last error.
#pragma once

#include <memory>
#include <unordered_map>

#include "winapi.h"

namespace tw::controls {

// The state behind one window of a control class. The class's window
// procedure finds it by handle and hands it every message.
class Control {
 public:
  explicit Control(HWND hwnd) : hwnd_(hwnd) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  HWND hwnd() const { return hwnd_; }

 protected:
  HWND hwnd_;
};

class Context {
 public:
  // The state of a live control window, or null.
  std::shared_ptr<Control> find(HWND hwnd) const;
  void attach(HWND hwnd, std::shared_ptr<Control> control);
  void detach(HWND hwnd);
  template <class T>
  T* get(HWND hwnd) const {
    return dynamic_cast<T*>(find(hwnd).get());
  }

  bool registered = false;
  // What CommDlgExtendedError reports: the outcome of the last common dialog.
  DWORD commDlgError = 0;

 private:
  std::unordered_map<HWND, std::shared_ptr<Control>> controls_;
};

Context& context();

// The window procedure of a control class whose state is T, made from the
// window's CREATESTRUCTA at WM_NCCREATE and dropped after WM_NCDESTROY. The
// state is held for the length of each message, so a window destroyed while
// one of its own messages runs does not pull the object from under it.
template <class T>
LRESULT CALLBACK controlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Context& ctx = context();
  std::shared_ptr<Control> self = ctx.find(hwnd);
  if (!self) {
    if (msg != WM_NCCREATE || !lParam) return DefWindowProcA(hwnd, msg, wParam, lParam);
    self = std::make_shared<T>(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    ctx.attach(hwnd, self);
  }
  LRESULT result = self->handle(msg, wParam, lParam);
  if (msg == WM_NCDESTROY) ctx.detach(hwnd);
  return result;
}

}  // namespace tw::controls
