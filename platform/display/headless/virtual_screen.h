// The headless backend's screen: a desktop picture and the windows shown on
// it, each with the pixels last presented, stacked in layers (normal,
// topmost, popups). Composing reads what a user would see; the cursor is not
// part of the picture, as in a screenshot.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "display/backend.h"

namespace tw::display::headless {

// What tests can read of one of our windows.
struct WindowInfo {
  WindowId id = 0;
  Rect frame;
  std::string title;
  std::string className;
  WindowRole role = WindowRole::Normal;
  WindowId owner = 0;
  bool topmost = false;
  bool visible = false;
  bool minimized = false;
};

class VirtualScreen {
 public:
  explicit VirtualScreen(Size size);

  Size size() const { return {desktop_.width(), desktop_.height()}; }
  // Resizing keeps the desktop picture's top-left part, black where it adds.
  void resize(Size size);
  void setDesktop(const Surface& picture);  // top-left aligned, black beyond
  void setDesktop(const std::function<uint32_t(int x, int y)>& pixelAt);
  const Surface& desktop() const { return desktop_; }

  WindowId add(const WindowSpec& desc);
  void remove(WindowId w);
  WindowInfo* find(WindowId w);
  const WindowInfo* find(WindowId w) const;
  void raise(WindowId w);
  // The window's pixels as last presented; the frame's size.
  void present(WindowId w, const Surface& surface, const Rect& dirty);
  void moveTo(WindowId w, const Rect& frame);

  // Bottom to top, as composed.
  std::vector<WindowInfo> stacking() const;
  // The topmost shown window whose frame holds screen point p, or 0.
  WindowId windowAt(Point p) const;
  void compose(const Rect& r, uint32_t* dst) const;

 private:
  struct Entry {
    WindowInfo info;
    Surface pixels;
  };
  int layerOf(const Entry& e) const;
  void restack();

  Surface desktop_;
  std::map<WindowId, Entry> windows_;
  std::vector<WindowId> order_;  // bottom to top
  WindowId nextId_ = 1;
};

}  // namespace tw::display::headless
