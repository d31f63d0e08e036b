// The desktop as the window manager sees it: the display backend with every
// coordinate in logical pixels, as the system tells a DPI-unaware program.
// Window frames, the pointer and the input's places are divided by the
// scale of their monitor; each window is shown stretched, pixels repeated,
// over the device pixels its logical frame covers. At 100% on every
// monitor it hands everything to the backend as it is.
//
// Screen reads are not its business: the screen DC reads device pixels
// through the backend itself.
#pragma once

#include <map>

#include "display/backend.h"
#include "user/dpi_scale.h"

namespace tw::user {

class LogicalScreen : public display::Backend {
 public:
  void attach(display::Backend* device) { device_ = device; }
  display::Backend* device() const { return device_; }

  const char* name() const override { return device_->name(); }
  Size screenSize() override;
  bool readScreen(const Rect& r, uint32_t* dst) override { return device_->readScreen(r, dst); }
  std::vector<display::Monitor> monitors() override { return device_->monitors(); }
  display::WindowId createWindow(const display::WindowSpec& desc) override;
  void destroyWindow(display::WindowId w) override;
  void showWindow(display::WindowId w, bool visible) override { device_->showWindow(w, visible); }
  void moveWindow(display::WindowId w, const Rect& frame) override;
  void setTitle(display::WindowId w, const std::string& title) override { device_->setTitle(w, title); }
  void raiseWindow(display::WindowId w) override { device_->raiseWindow(w); }
  void minimizeWindow(display::WindowId w) override { device_->minimizeWindow(w); }
  void focusWindow(display::WindowId w) override { device_->focusWindow(w); }
  void present(display::WindowId w, const Surface& surface, const Rect& dirty) override;
  bool beginSystemMove(display::WindowId w, Point p) override;
  bool waitEvent(display::Event& out, int timeoutMs) override;
  void wake() override { device_->wake(); }
  Point pointerPosition() override;
  void warpPointer(Point p) override;
  void setCursor(const IconImage* cursor) override { device_->setCursor(cursor); }
  bool grabPointer(display::WindowId w) override { return device_->grabPointer(w); }
  void ungrabPointer() override { device_->ungrabPointer(); }
  void offerClipboard(const display::ClipboardOffer& offer) override { device_->offerClipboard(offer); }
  bool fetchClipboardText(std::string& out) override { return device_->fetchClipboardText(out); }
  void shutdown() override { device_->shutdown(); }

  // The device pixels a window's logical frame covers, for aware callers.
  Rect physicalFrame(const Rect& logicalFrame) const;

 private:
  struct Shown {
    Rect frame;                  // logical
    ScaledMonitor monitor;       // whose scale stretches it
    const Surface* source = nullptr;  // the window's own, as last presented
    Surface stretched;           // device pixels, when the scale is not 100%
  };
  void place(Shown& s, const Rect& frame);
  void stretch(Shown& s, const Rect& dirty);

  display::Backend* device_ = nullptr;
  std::map<display::WindowId, Shown> shown_;
};

}  // namespace tw::user
