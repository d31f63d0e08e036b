#include "gdi/region.h"

namespace tw {

namespace {
// The parts of a that lie outside b: at most four rectangles.
void cut(const Rect& a, const Rect& b, RectList& out) {
  Rect i = a.intersect(b);
  if (i.empty()) {
    out.push_back(a);
    return;
  }
  if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}
}  // namespace

Rect Region::bounds() const {
  Rect b;
  for (const Rect& r : rects_) b = b.unite(r);
  return b;
}

bool Region::contains(int x, int y) const {
  for (const Rect& r : rects_)
    if (r.contains(x, y)) return true;
  return false;
}

void Region::add(const Rect& r) {
  if (r.empty()) return;
  if (rects_.empty()) {
    rects_.push_back(r);
    return;
  }
  // Already covered, as a repeated invalidation of a whole window is.
  for (const Rect& have : rects_)
    if (have.intersect(r) == r) return;
  // Keep the rectangles disjoint: add only the parts not yet covered.
  RectList pieces;
  pieces.push_back(r);
  for (const Rect& have : rects_) {
    RectList next;
    for (const Rect& p : pieces) cut(p, have, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  rects_.append(pieces.begin(), pieces.end());
}

void Region::subtract(const Rect& r) {
  if (r.empty()) return;
  RectList next;
  for (const Rect& have : rects_) cut(have, r, next);
  rects_.swap(next);
}

void Region::intersect(const Rect& r) {
  if (rects_.size() == 1) {
    Rect i = rects_.front().intersect(r);
    if (i.empty()) rects_.clear();
    else *rects_.begin() = i;
    return;
  }
  RectList next;
  for (const Rect& have : rects_) {
    Rect i = have.intersect(r);
    if (!i.empty()) next.push_back(i);
  }
  rects_.swap(next);
}

void Region::unite(const Region& o) {
  for (const Rect& r : o.rects_) add(r);
}

void Region::intersect(const Region& o) {
  if (o.rects_.size() == 1) {
    intersect(o.rects_.front());
    return;
  }
  RectList next;
  for (const Rect& a : rects_)
    for (const Rect& b : o.rects_) {
      Rect i = a.intersect(b);
      if (!i.empty()) next.push_back(i);
    }
  rects_.swap(next);
}

void Region::subtract(const Region& o) {
  for (const Rect& r : o.rects_) subtract(r);
}

void Region::offset(int dx, int dy) {
  for (Rect& r : rects_) r = r.offset(dx, dy);
}

bool operator==(const Region& a, const Region& b) {
  // Same pixel set: each covers the other.
  Region d = a;
  d.subtract(b);
  if (!d.empty()) return false;
  d = b;
  d.subtract(a);
  return d.empty();
}

}  // namespace tw
