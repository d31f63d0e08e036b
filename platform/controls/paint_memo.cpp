#include "controls/paint_memo.h"

#include <algorithm>
#include <cstring>

#include "user/user_internal.h"
#include "user/window_target.h"

namespace tw::controls {
namespace {

// Larger controls are always painted: their copy would cost more memory
// than their paint costs time.
constexpr long kLargestKept = 128 * 128;

// Where the client area lies in its top-level's surface, when every pixel
// of it is the window's own: shown, not cut by a parent, a sibling above or
// the surface's edge. Null otherwise.
const Surface* wholeClientIn(HWND hwnd, Rect& inSurface) {
  user::Window* w = user::findWindow(hwnd);
  if (!w) return nullptr;
  user::Window* top = user::topLevelOf(w);
  if (!top) return nullptr;
  const Rect client = w->clientBounds();
  if (client.empty() || static_cast<long>(client.width()) * client.height() > kLargestKept) return nullptr;
  const Point off = user::surfaceOffset(w);
  inSurface = client.offset(off.x + w->client.left, off.y + w->client.top);
  const Region visible = user::WindowTarget(hwnd, user::WindowTarget::Area::Client).visible();
  if (!visible.simple() || visible.bounds() != inSurface) return nullptr;
  if (inSurface.intersect(top->surface.bounds()) != inSurface) return nullptr;
  return &top->surface;
}

}  // namespace

bool PaintMemo::paintsWholeClient(HWND hwnd) {
  const user::Window* w = user::findWindow(hwnd);
  return w && w->update.simple() && w->update.bounds() == w->clientBounds();
}

bool PaintMemo::shows(HWND hwnd, const Key& key) const {
  if (!kept_ || key != key_) return false;
  Rect area;
  const Surface* s = wholeClientIn(hwnd, area);
  if (!s || pixels_.size() != static_cast<size_t>(area.width()) * area.height()) return false;
  const uint32_t* kept = pixels_.data();
  for (int y = area.top; y < area.bottom; ++y, kept += area.width()) {
    const uint32_t* row = s->row(y) + area.left;
    if (std::memcmp(row, kept, static_cast<size_t>(area.width()) * sizeof *row) != 0) return false;
  }
  return true;
}

void PaintMemo::keep(HWND hwnd, bool wholePaint, Key key) {
  Rect area;
  const Surface* s = wholePaint ? wholeClientIn(hwnd, area) : nullptr;
  if (!s) return forget();
  pixels_.resize(static_cast<size_t>(area.width()) * area.height());
  uint32_t* out = pixels_.data();
  for (int y = area.top; y < area.bottom; ++y, out += area.width()) {
    const uint32_t* row = s->row(y) + area.left;
    std::copy(row, row + area.width(), out);
  }
  key_ = std::move(key);
  kept_ = true;
}

void PaintMemo::forget() {
  kept_ = false;
  key_.clear();
  pixels_.clear();
}

}  // namespace tw::controls
