// A device context: a painter bound to a surface, with the attributes and
// selected objects of a Win32 DC. Three kinds: a memory DC draws into the
// bitmap selected into it; a window DC into a DrawTarget the window manager
// gives; the screen DC reads the screen through the display backend.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/draw_target.h"
#include "gdi/region.h"
#include "kernel/handles.h"
#include "winapi.h"

namespace tw::gdi {

struct DcState {
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT textAlign = TA_TOP | TA_LEFT;
  int stretchMode = BLACKONWHITE;
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;  // memory DCs
  Point viewport;            // logical + viewport = device
  Point penPos;              // logical
  std::optional<Region> clip;  // device pixels; none: no clip of the program's
};

class DeviceContext : public HandleObject {
 public:
  enum class Kind { Memory, Window, Screen };

  DeviceContext(Kind kind, std::shared_ptr<DrawTarget> target);

  // Lets go of the selected objects; called before the handle is erased
  // (never from the destructor, which may run as the table goes away).
  void release();

  Kind kind() const { return kind_; }
  HDC handle() const { return handle_; }
  void setHandle(HDC h) { handle_ = h; }
  DcState& state() { return state_; }
  const DcState& state() const { return state_; }

  // Resolves the DC for one drawing call. False when it cannot draw: its
  // window is gone. A screen DC gives a canvas without surface.
  bool open(Canvas& c);

  // Reads device rectangle r into out (r.width() * r.height() pixels, rows
  // top-down); black where the DC has no pixels. False when the DC cannot
  // be read (its window is gone).
  bool read(const Rect& r, uint32_t* out);
  // Whether reading the DC gives monochrome pixels.
  bool mono();

  // Selects obj, keeping the objects' select counts; returns the previous
  // object of that kind, or null when obj cannot go into this DC.
  HGDIOBJ select(HGDIOBJ obj);
  // Takes the selections of another state (RestoreDC).
  void restore(const DcState& s);

  std::vector<DcState> saved;  // SaveDC

 private:
  BitmapObject* selectedBitmap() const;
  void take(HGDIOBJ obj);
  void drop(HGDIOBJ obj);
  HGDIOBJ swap(HGDIOBJ& slot, HGDIOBJ obj);

  Kind kind_;
  std::shared_ptr<DrawTarget> target_;
  HDC handle_ = nullptr;
  DcState state_;
};

// Checked lookup, with ERROR_INVALID_HANDLE on failure.
DeviceContext* dcOf(HDC h);

// Win32's CLR_INVALID-free colour: what a COLORREF names without the
// palette flags of its top byte.
inline uint32_t rgbOf(COLORREF c) { return c & 0x00FFFFFF; }

}  // namespace tw::gdi
