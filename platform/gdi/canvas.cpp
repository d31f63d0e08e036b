#include "gdi/canvas.h"

#include <algorithm>
#include <cstring>

#include "gdi/rop.h"

namespace tw::gdi {

uint32_t Canvas::pixel(COLORREF c) const {
  uint32_t p = pixelFromColorref(c & 0x00FFFFFF);
  return mono ? monoPixel(p) : p;
}

namespace {
// Sets n pixels from p on, four at a time, and tells whether any of them
// was different before (nonzero if so). A row's last pixels are one store
// that overlaps the ones before it: those hold v already.
uint32_t fillRun(uint32_t* p, size_t n, uint32_t v) {
  if (n < 4) {
    uint32_t d = 0;
    for (size_t i = 0; i < n; ++i) {
      d |= p[i] ^ v;
      p[i] = v;
    }
    return d;
  }
  typedef uint32_t Four __attribute__((vector_size(16)));
  const Four four = {v, v, v, v};
  Four differ = {};
  auto step = [&](size_t i) {
    Four old;
    std::memcpy(&old, p + i, sizeof old);
    differ |= old ^ four;
    std::memcpy(p + i, &four, sizeof four);
  };
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    step(i);
    step(i + 4);
    step(i + 8);
    step(i + 12);
  }
  for (; i + 4 <= n; i += 4) step(i);
  if (i < n) step(n - 4);
  // Both halves at once: fewer moves than the four lanes one by one.
  uint64_t halves[2];
  std::memcpy(halves, &differ, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}
}  // namespace

void Canvas::patternFill(const Rect& r, uint8_t code, uint32_t pattern) {
  eachClipped(r, [&](const Rect& part) {
    const size_t stride = static_cast<size_t>(surface->width());
    const size_t n = static_cast<size_t>(part.width());
    uint32_t* row = surface->row(part.top) + part.left;
    // The rows that differ, so a fill over what is there already reports
    // nothing.
    int first = part.bottom, last = part.top - 1;
    auto differs = [&](int y) {
      first = std::min(first, y);
      last = y;
    };
    if (code == 0xF0 && n == 1) {
      // A column, as the sides of rings and frames are: the first and the
      // last pixel that differ, looked for from both ends, and every pixel
      // between them set.
      int y = part.top;
      while (y < part.bottom && *row == pattern) {
        ++y;
        row += stride;
      }
      if (y == part.bottom) return Rect{};
      int end = part.bottom - 1;
      for (const uint32_t* at = row + (end - y) * stride; end > y && *at == pattern; at -= stride) --end;
      for (int py = y; py <= end; ++py, row += stride) *row = pattern;
      return Rect{part.left, y, part.right, end + 1};
    } else if (code == 0xF0) {
      for (int y = part.top; y < part.bottom; ++y, row += stride)
        if (fillRun(row, n, pattern)) differs(y);
    } else {
      for (int y = part.top; y < part.bottom; ++y, row += stride)
        for (size_t x = 0; x < n; ++x) row[x] = rop3(code, pattern, 0, row[x]);
      return part;
    }
    return Rect{part.left, first, part.right, last + 1};
  });
}

void Canvas::plot(int x, int y, uint32_t p) {
  if (!surface) return;
  if (!clip.contains(x, y)) return;
  surface->setPixel(x, y, p);
  touched(Rect{x, y, x + 1, y + 1});
}

namespace {
// What reporting r costs, in the units of one pixel copied: presenting a
// change copies it row by row, so each report and each row has a price of
// its own beside the pixels.
long long reportCost(const Rect& r) {
  constexpr long long kReport = 2400, kRow = 80;
  return kReport + static_cast<long long>(r.height()) * (kRow + r.width());
}
}  // namespace

void Canvas::touched(const Rect& r) {
  // A window's changes join one rectangle of its own until they are
  // presented, so one is all it needs from here. A bitmap's go back to a
  // DIB section's bits, which must get no pixel the drawing left alone.
  if (!bitmap) {
    dirty_[0] = dirtyCount_ ? dirty_[0].unite(r) : r;
    dirtyCount_ = 1;
    return;
  }
  // Most drawing lands inside what the same call changed already (ink on
  // its cell's background), or is the call's first change.
  for (int i = 0; i < dirtyCount_; ++i)
    if (dirty_[i].unite(r) == dirty_[i]) return;
  if (dirtyCount_ == 0) {
    dirty_[dirtyCount_++] = r;
    return;
  }
  // Join r to the kept rectangle it is cheapest to report together with.
  int best = -1;
  long long bestSaving = 0;
  for (int i = 0; i < dirtyCount_; ++i) {
    const long long saving =
        reportCost(dirty_[i]) + reportCost(r) - reportCost(dirty_[i].unite(r));
    if (best < 0 || saving > bestSaving) {
      best = i;
      bestSaving = saving;
    }
  }
  if (best < 0 || (bestSaving < 0 && dirtyCount_ < kDirtyRects)) {
    dirty_[dirtyCount_++] = r;
    return;
  }
  dirty_[best] = dirty_[best].unite(r);
  // The grown rectangle may now hold others.
  for (int i = 0; i < dirtyCount_;) {
    if (i != best && dirty_[best].unite(dirty_[i]) == dirty_[best]) {
      dirty_[i] = dirty_[--dirtyCount_];
      if (best == dirtyCount_) best = i;
      continue;
    }
    ++i;
  }
}

void Canvas::flush() {
  for (int i = 0; i < dirtyCount_; ++i) {
    if (bitmap) bitmap->commit(dirty_[i]);
    if (target) target->changed(dirty_[i]);
  }
  dirtyCount_ = 0;
}

}  // namespace tw::gdi
