#include "display/headless/virtual_screen.h"

#include <algorithm>
#include <cstring>

namespace tw::display::headless {


VirtualScreen::VirtualScreen(Size size) : desktop_(size.width, size.height, 0) {}

void VirtualScreen::resize(Size size) {
  Surface old = std::move(desktop_);
  desktop_ = Surface(size.width, size.height, 0);
  setDesktop(old);
}

void VirtualScreen::setDesktop(const Surface& picture) {
  desktop_.fill(desktop_.bounds(), 0);
  int w = std::min(picture.width(), desktop_.width());
  int h = std::min(picture.height(), desktop_.height());
  for (int y = 0; y < h; ++y)
    std::memcpy(desktop_.row(y), picture.row(y), static_cast<size_t>(w) * 4);
}

void VirtualScreen::setDesktop(const std::function<uint32_t(int, int)>& pixelAt) {
  for (int y = 0; y < desktop_.height(); ++y) {
    uint32_t* row = desktop_.row(y);
    for (int x = 0; x < desktop_.width(); ++x) row[x] = pixelAt(x, y) & 0xFFFFFF;
  }
}

WindowId VirtualScreen::add(const WindowSpec& desc) {
  WindowId id = nextId_++;
  Entry& e = windows_[id];
  e.info.id = id;
  e.info.frame = desc.frame;
  e.info.title = desc.title;
  e.info.className = desc.className;
  e.info.role = desc.role;
  e.info.owner = desc.owner;
  e.info.topmost = desc.topmost;
  e.pixels = Surface(desc.frame.width(), desc.frame.height(), 0);
  order_.push_back(id);
  restack();
  return id;
}

void VirtualScreen::remove(WindowId w) {
  windows_.erase(w);
  order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
}

WindowInfo* VirtualScreen::find(WindowId w) {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second.info;
}

const WindowInfo* VirtualScreen::find(WindowId w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second.info;
}

// Dialogs stay above their owner, so a dialog of a topmost window is in the
// topmost layer; popups (menus) are above everything.
int VirtualScreen::layerOf(const Entry& e) const {
  if (e.info.role == WindowRole::Popup) return 2;
  if (e.info.topmost) return 1;
  if (e.info.role == WindowRole::Dialog && e.info.owner) {
    auto it = windows_.find(e.info.owner);
    if (it != windows_.end() && it != windows_.find(e.info.id)) return layerOf(it->second);
  }
  return 0;
}

void VirtualScreen::restack() {
  std::stable_sort(order_.begin(), order_.end(), [&](WindowId a, WindowId b) {
    return layerOf(windows_.at(a)) < layerOf(windows_.at(b));
  });
}

void VirtualScreen::raise(WindowId w) {
  if (!windows_.count(w)) return;
  order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
  order_.push_back(w);
  // A window's dialogs come along above it, as transients do.
  std::vector<WindowId> dialogs;
  for (WindowId id : order_)
    if (windows_.at(id).info.owner == w && windows_.at(id).info.role == WindowRole::Dialog)
      dialogs.push_back(id);
  for (WindowId d : dialogs) {
    order_.erase(std::remove(order_.begin(), order_.end(), d), order_.end());
    order_.push_back(d);
  }
  restack();
}

void VirtualScreen::present(WindowId w, const Surface& surface, const Rect& dirty) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  Surface& dst = it->second.pixels;
  if (dst.width() != surface.width() || dst.height() != surface.height())
    dst = Surface(surface.width(), surface.height(), 0);
  Rect r = dirty.intersect(dst.bounds());
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(dst.row(y) + r.left, surface.row(y) + r.left, static_cast<size_t>(r.width()) * 4);
}

void VirtualScreen::moveTo(WindowId w, const Rect& frame) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  Entry& e = it->second;
  if (frame.width() != e.info.frame.width() || frame.height() != e.info.frame.height()) {
    // Keep what fits until the next present.
    Surface resized(frame.width(), frame.height(), 0);
    int w2 = std::min(frame.width(), e.pixels.width());
    int h2 = std::min(frame.height(), e.pixels.height());
    for (int y = 0; y < h2; ++y)
      std::memcpy(resized.row(y), e.pixels.row(y), static_cast<size_t>(std::max(w2, 0)) * 4);
    e.pixels = std::move(resized);
  }
  e.info.frame = frame;
}

std::vector<WindowInfo> VirtualScreen::stacking() const {
  std::vector<WindowInfo> out;
  for (WindowId id : order_) out.push_back(windows_.at(id).info);
  return out;
}

WindowId VirtualScreen::windowAt(Point p) const {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const WindowInfo& info = windows_.at(*it).info;
    if (info.visible && !info.minimized && info.frame.contains(p.x, p.y)) return info.id;
  }
  return 0;
}

void VirtualScreen::compose(const Rect& r, uint32_t* dst) const {
  const int width = r.width();
  if (width <= 0 || r.height() <= 0) return;
  Rect onScreen = r.intersect(desktop_.bounds());
  if (onScreen.empty()) onScreen = Rect{r.left, r.top, r.left, r.top};
  // Black off the screen only: the desktop covers the rest.
  const size_t w = static_cast<size_t>(width);
  fillPixels(dst, w * static_cast<size_t>(onScreen.top - r.top), 0);
  for (int y = onScreen.top; y < onScreen.bottom; ++y) {
    uint32_t* row = dst + static_cast<size_t>(y - r.top) * w;
    const size_t before = static_cast<size_t>(onScreen.left - r.left);
    fillPixels(row, before, 0);
    std::memcpy(row + before, desktop_.row(y) + onScreen.left, static_cast<size_t>(onScreen.width()) * 4);
    fillPixels(row + before + onScreen.width(), static_cast<size_t>(r.right - onScreen.right), 0);
  }
  fillPixels(dst + static_cast<size_t>(onScreen.bottom - r.top) * w,
             w * static_cast<size_t>(r.bottom - onScreen.bottom), 0);
  for (WindowId id : order_) {
    const Entry& e = windows_.at(id);
    if (!e.info.visible || e.info.minimized) continue;
    Rect frame = e.info.frame;
    Rect part = frame.intersect(onScreen);
    for (int y = part.top; y < part.bottom; ++y) {
      int sy = y - frame.top;
      if (sy >= e.pixels.height()) break;
      int sx = part.left - frame.left;
      int n = std::min(part.width(), e.pixels.width() - sx);
      if (n <= 0) continue;
      std::memcpy(dst + static_cast<size_t>(y - r.top) * width + (part.left - r.left),
                  e.pixels.row(sy) + sx, static_cast<size_t>(n) * 4);
    }
  }
}

}  // namespace tw::display::headless
