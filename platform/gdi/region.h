// A region: a set of pixels kept as non-overlapping rectangles. It serves
// HRGN, the clip of a device context and the update region of a window.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "gdi/geometry.h"

namespace tw {

// The rectangles of a region. Nearly every region the program makes is a
// rectangle or a frame of a few, and one is copied into each drawing call's
// clip, so a few live in place and only more than that go to the heap.
class RectList {
 public:
  static constexpr size_t kInPlace = 4;

  RectList() = default;
  RectList(const RectList& o) { *this = o; }
  RectList& operator=(const RectList& o) {
    if (this == &o) return *this;
    if (!o.onHeap()) {
      // One copy of the places, as every drawing call's clip is made.
      heap_.clear();
      local_ = o.local_;
      size_ = o.size_;
      return *this;
    }
    clear();
    append(o.begin(), o.end());
    return *this;
  }
  RectList(RectList&& o) noexcept { *this = std::move(o); }
  RectList& operator=(RectList&& o) noexcept {
    if (this == &o) return *this;
    size_ = o.size_;
    if (o.onHeap()) {
      heap_ = std::move(o.heap_);
    } else {
      heap_.clear();
      local_ = o.local_;
    }
    o.clear();
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Rect* begin() const { return onHeap() ? heap_.data() : local_.data(); }
  const Rect* end() const { return begin() + size_; }
  Rect* begin() { return onHeap() ? heap_.data() : local_.data(); }
  Rect* end() { return begin() + size_; }
  const Rect& operator[](size_t i) const { return begin()[i]; }
  const Rect& front() const { return *begin(); }

  void clear() {
    size_ = 0;
    heap_.clear();  // keeps its storage for the next time it grows
  }
  void push_back(const Rect& r) {
    if (onHeap()) {
      heap_.push_back(r);
    } else if (size_ < kInPlace) {
      local_[size_] = r;
    } else {
      heap_.reserve(2 * kInPlace);
      heap_.assign(local_.begin(), local_.end());
      heap_.push_back(r);
    }
    ++size_;
  }
  void append(const Rect* first, const Rect* last) {
    for (; first != last; ++first) push_back(*first);
  }
  void swap(RectList& o) noexcept {
    RectList t = std::move(o);
    o = std::move(*this);
    *this = std::move(t);
  }

 private:
  bool onHeap() const { return size_ > kInPlace; }

  size_t size_ = 0;
  std::array<Rect, kInPlace> local_{};
  std::vector<Rect> heap_;  // holds all of them once there are more than kInPlace
};

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) {
    if (!r.empty()) rects_.push_back(r);
  }

  bool empty() const { return rects_.empty(); }
  const RectList& rects() const { return rects_; }
  Rect bounds() const;
  bool contains(int x, int y) const;
  // Whether the region is one rectangle (its bounds), or nothing.
  bool simple() const { return rects_.size() <= 1; }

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
  RectList rects_;  // disjoint, none empty
};

}  // namespace tw
