// The GDI layer's one context: the stock objects, the default bitmap of
// memory DCs, the system colours with their brushes, and the scratch
// buffers the blits reuse so that a blit allocates nothing once warm.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/geometry.h"
#include "winapi.h"

namespace tw::gdi {

class BrushObject;
class RegionObject;

class Context {
 public:
  static Context& get();

  // GetStockObject(i); null for an index we have no object for.
  HGDIOBJ stock(int index) const;
  // The 1x1 monochrome bitmap every memory DC starts with.
  HBITMAP defaultBitmap() const { return defaultBitmap_; }
  HFONT systemFont() const;

  static constexpr int kSysColors = 31;  // COLOR_SCROLLBAR .. COLOR_MENUBAR
  // 0 for an index out of range.
  bool validSysColor(int index) const { return index >= 0 && index < kSysColors; }
  COLORREF sysColor(int index) const { return validSysColor(index) ? sysColors_[index] : 0; }
  void setSysColor(int index, COLORREF c);
  HBRUSH sysBrush(int index) const;

  // Reads of the screen so far: the window manager compares it around a
  // paint to learn which windows show the screen, and repaints those when
  // a newer frame of the screen arrives.
  uint64_t screenReads = 0;
  // Set by the window manager: shows what our windows drew over the screen
  // rectangle r (screen pixels) before it is read, so that a read sees the
  // drawing that came before it, as on a classic desktop.
  void (*showDrawingOver)(const Rect& r) = nullptr;
  // Set by the window manager: the screen's size as the calling thread is
  // told it (logical pixels for a thread unaware of the display scale).
  // Without it, the device's own size.
  Size (*screenSizeForThread)() = nullptr;

  // Scratch for blits: a source buffer and the column and row maps.
  std::vector<uint32_t> source;
  std::vector<int> columns;
  std::vector<int> rows;

  // Text drawn on its background, kept as the pixels of its cells for the
  // next time the same run is drawn: a panel writes the same few labels at
  // every paint. The least recently drawn goes first.
  struct TextRun {
    std::string text;
    const void* face = nullptr;
    uint32_t fg = 0, bk = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // width x height, rows top-down
    uint64_t drawn = 0;
  };
  static constexpr int kTextRuns = 8;
  std::array<TextRun, kTextRuns> textRuns;
  uint64_t textRunsDrawn = 0;

  // A region and a brush the program deleted, kept to be the next one it
  // creates: a paint makes and deletes a few of each, and so they cost no
  // trip through the heap.
  std::unique_ptr<RegionObject> spareRegion;
  std::unique_ptr<BrushObject> spareBrush;

 private:
  Context();
  HGDIOBJ stock_[18] = {};
  HBITMAP defaultBitmap_ = nullptr;
  COLORREF sysColors_[kSysColors];
  HBRUSH sysBrushes_[kSysColors] = {};
};

// The classic "Windows Standard" value of system colour index (0 if none).
COLORREF standardSysColor(int index);

}  // namespace tw::gdi
