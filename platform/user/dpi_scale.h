// The display scale as the system applies it to programs that are not aware
// of it: each thread has an awareness context, and a DPI-unaware thread is
// told logical coordinates, each monitor's extent divided by its own scale
// from its top-left corner, while screen reads stay in device pixels. A
// window takes the awareness of the thread that made it (a child its
// parent's), and the thread runs in the window's awareness while the
// system calls its window procedure.
#pragma once

#include <vector>

#include "display/backend.h"
#include "winapi.h"

namespace tw::user {

// One monitor in both spaces: its device pixels and, for an unaware
// program, the same top-left with the extent divided by the scale.
struct ScaledMonitor {
  Rect physical;
  Rect logical;
  int scale = 100;  // percent

  // The logical pixel that shows device pixel p (floor), and the first
  // device pixel of logical pixel l (ceil), so that a point taken from
  // logical to device and back is the same point. Points off the monitor
  // are carried on by the same rule.
  Point toLogical(Point p) const;
  Point toPhysical(Point l) const;
  int toLogicalX(int x) const;
  int toLogicalY(int y) const;
  int toPhysicalX(int x) const;
  int toPhysicalY(int y) const;
  // Device pixels of a logical rectangle, and the logical pixels a device
  // rectangle touches.
  Rect toPhysical(const Rect& l) const;
  Rect toLogical(const Rect& p) const;
};

class ScaleLayout {
 public:
  ScaleLayout() = default;
  explicit ScaleLayout(const std::vector<display::Monitor>& monitors);

  bool unscaled() const { return unscaled_; }
  // The monitor holding the point (device or logical), else the nearest.
  const ScaledMonitor& monitorOfPhysical(Point p) const { return nearestIn(&ScaledMonitor::physical, p); }
  const ScaledMonitor& monitorOfLogical(Point l) const { return nearestIn(&ScaledMonitor::logical, l); }
  // The monitor a window is shown on, and whose scale stretches it: the one
  // under the centre of its logical frame.
  const ScaledMonitor& monitorOfFrame(const Rect& frame) const {
    return monitorOfLogical({(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2});
  }
  Point toLogical(Point p) const { return monitorOfPhysical(p).toLogical(p); }
  Point toPhysical(Point l) const { return monitorOfLogical(l).toPhysical(l); }
  // The logical pixels a device rectangle touches, through the monitors of
  // both its corners.
  Rect toLogical(const Rect& p) const;
  // The screen as an unaware program measures it, and as it is.
  Size logicalSize() const;
  Size physicalSize() const;

 private:
  const ScaledMonitor& nearestIn(Rect ScaledMonitor::*space, Point p) const;

  std::vector<ScaledMonitor> monitors_{ScaledMonitor{}};
  bool unscaled_ = true;
};

// The layout of the display's monitors, kept current by ScreenChanged.
const ScaleLayout& scaleLayout();
void refreshScaleLayout();

class Window;
// A screen point of the window's own, logical one as the window manager
// keeps it, in the calling thread's terms (device pixels when it is aware),
// and back.
Point toCallerSpace(Window* w, Point logical);
Point fromCallerSpace(Window* w, Point p);

// Whether the calling thread is told device pixels: true in a system- or
// per-monitor-aware context. (A system-aware thread is treated as a
// per-monitor-aware one: this layer has no system DPI apart from the
// monitors' own.)
bool threadIsAware();
DPI_AWARENESS_CONTEXT threadAwareness();
// Runs a window procedure's call in the window's awareness, and gives the
// caller's back after it.
class AwarenessForCall {
 public:
  explicit AwarenessForCall(DPI_AWARENESS_CONTEXT windowAwareness);
  ~AwarenessForCall();
  AwarenessForCall(const AwarenessForCall&) = delete;
  AwarenessForCall& operator=(const AwarenessForCall&) = delete;

 private:
  DPI_AWARENESS_CONTEXT saved_;
};

}  // namespace tw::user
