#include "user/logical_screen.h"

namespace tw::user {

namespace {
const ScaledMonitor& monitorOf(const Rect& frame) { return scaleLayout().monitorOfFrame(frame); }
}  // namespace

Size LogicalScreen::screenSize() {
  if (scaleLayout().unscaled()) return device_->screenSize();
  return scaleLayout().logicalSize();
}

Rect LogicalScreen::physicalFrame(const Rect& logicalFrame) const {
  return monitorOf(logicalFrame).toPhysical(logicalFrame);
}

void LogicalScreen::place(Shown& s, const Rect& frame) {
  s.frame = frame;
  s.monitor = monitorOf(frame);
}

display::WindowId LogicalScreen::createWindow(const display::WindowSpec& desc) {
  // A new backend (a test's fresh screen) may have other monitors.
  refreshScaleLayout();
  Shown s;
  place(s, desc.frame);
  display::WindowSpec onDevice = desc;
  onDevice.frame = s.monitor.toPhysical(desc.frame);
  display::WindowId id = device_->createWindow(onDevice);
  if (id) shown_[id] = std::move(s);
  return id;
}

void LogicalScreen::destroyWindow(display::WindowId w) {
  shown_.erase(w);
  device_->destroyWindow(w);
}

void LogicalScreen::moveWindow(display::WindowId w, const Rect& frame) {
  auto it = shown_.find(w);
  if (it == shown_.end()) return device_->moveWindow(w, frame);
  Shown& s = it->second;
  const int scaleBefore = s.monitor.scale;
  place(s, frame);
  device_->moveWindow(w, s.monitor.toPhysical(frame));
  // Onto a monitor of another scale, or resized: the whole window again.
  if (s.source && (s.monitor.scale != scaleBefore || s.monitor.scale != 100)) present(w, *s.source, s.source->bounds());
}

void LogicalScreen::stretch(Shown& s, const Rect& dirty) {
  const Surface& src = *s.source;
  const ScaledMonitor& m = s.monitor;
  const Rect onDevice = m.toPhysical(s.frame);
  if (s.stretched.width() != onDevice.width() || s.stretched.height() != onDevice.height())
    s.stretched = Surface(onDevice.width(), onDevice.height(), 0);
  const Rect part = m.toPhysical(dirty.offset(s.frame.left, s.frame.top))
                        .offset(-onDevice.left, -onDevice.top)
                        .intersect(s.stretched.bounds());
  for (int y = part.top; y < part.bottom; ++y) {
    const int sy = m.toLogicalY(onDevice.top + y) - s.frame.top;
    if (sy < 0 || sy >= src.height()) continue;
    const uint32_t* from = src.row(sy);
    uint32_t* to = s.stretched.row(y);
    for (int x = part.left; x < part.right; ++x) {
      const int sx = m.toLogicalX(onDevice.left + x) - s.frame.left;
      if (sx >= 0 && sx < src.width()) to[x] = from[sx];
    }
  }
}

void LogicalScreen::present(display::WindowId w, const Surface& surface, const Rect& dirty) {
  auto it = shown_.find(w);
  if (it == shown_.end()) return device_->present(w, surface, dirty);
  Shown& s = it->second;
  s.source = &surface;
  if (s.monitor.scale == 100) {
    s.stretched = Surface();
    return device_->present(w, surface, dirty);
  }
  stretch(s, dirty);
  const Rect onDevice = s.monitor.toPhysical(s.frame);
  const Rect part = s.monitor.toPhysical(dirty.offset(s.frame.left, s.frame.top)).offset(-onDevice.left, -onDevice.top);
  device_->present(w, s.stretched, part.intersect(s.stretched.bounds()));
}

bool LogicalScreen::beginSystemMove(display::WindowId w, Point p) {
  return device_->beginSystemMove(w, scaleLayout().toPhysical(p));
}

bool LogicalScreen::waitEvent(display::Event& out, int timeoutMs) {
  if (!device_->waitEvent(out, timeoutMs)) return false;
  if (out.type == display::EventType::ScreenChanged) refreshScaleLayout();
  const ScaleLayout& layout = scaleLayout();
  if (layout.unscaled()) return true;
  Point p = layout.toLogical(Point{out.x, out.y});
  out.x = p.x;
  out.y = p.y;
  auto it = shown_.find(out.window);
  if (it == shown_.end()) return true;
  Shown& s = it->second;
  if (out.type == display::EventType::WindowMoved) {
    // The desktop moved the window: its new place, its logical size.
    const ScaledMonitor& m = layout.monitorOfPhysical({out.rect.left, out.rect.top});
    Point at = m.toLogical(Point{out.rect.left, out.rect.top});
    out.rect = Rect::fromSize(at.x, at.y, s.frame.width(), s.frame.height());
  } else if (out.type == display::EventType::Expose && !out.rect.empty()) {
    const Rect onDevice = s.monitor.toPhysical(s.frame);
    out.rect = s.monitor.toLogical(out.rect.offset(onDevice.left, onDevice.top)).offset(-s.frame.left, -s.frame.top);
  }
  return true;
}

Point LogicalScreen::pointerPosition() { return scaleLayout().toLogical(device_->pointerPosition()); }

void LogicalScreen::warpPointer(Point p) { device_->warpPointer(scaleLayout().toPhysical(p)); }

}  // namespace tw::user
