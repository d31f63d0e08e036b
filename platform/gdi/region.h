// A region: a set of pixels kept as non-overlapping rectangles. It serves
// HRGN, the clip of a device context and the update region of a window.
#pragma once

#include <vector>

#include "gdi/geometry.h"

namespace tw {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) { add(r); }

  bool empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  Rect bounds() const;
  bool contains(int x, int y) const;

  void clear() { rects_.clear(); }
  void add(const Rect& r);            // union
  void subtract(const Rect& r);
  void intersect(const Rect& r);
  void unite(const Region& o);
  void intersect(const Region& o);
  void subtract(const Region& o);
  void offset(int dx, int dy);
  friend bool operator==(const Region& a, const Region& b);

 private:
  std::vector<Rect> rects_;  // disjoint, none empty
};

}  // namespace tw
