// Where a window's device contexts draw: its top-level's surface, at the
// window's offset, clipped as Win32 clips a window DC (the client area or
// the whole window, inside every ancestor's client area, less the children
// when WS_CLIPCHILDREN, and for a paint DC the update region as well). It
// holds the window by handle, so a DC that outlives its window draws nowhere.
#pragma once

#include <optional>

#include "gdi/draw_target.h"
#include "winapi.h"

namespace tw::user {

class Window;

class WindowTarget : public DrawTarget {
 public:
  enum class Area { Client, Window };
  WindowTarget(HWND hwnd, Area area, std::optional<Region> paintRegion = std::nullopt)
      : hwnd_(hwnd), area_(area), paint_(std::move(paintRegion)) {}

  Surface* surface() override;
  Point origin() override;
  Region visible() override;
  void changed(const Rect& r) override;
  Surface* resolve(Point& origin, Region& visible) override;

 private:
  Point origin(Window* w);
  void visible(Window* w, Region& out);

  HWND hwnd_;
  Area area_;
  std::optional<Region> paint_;  // client coordinates
  // What resolve found last for a top-level window, and the fields it
  // followed from.
  bool kept_ = false;
  Rect keptRect_, keptClient_;
  DWORD keptStyle_ = 0;
  bool keptVisible_ = false;
  Point keptOrigin_;
  Region keptRegion_;
};

}  // namespace tw::user
