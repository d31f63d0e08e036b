// The strings of a list box or a combo box, with their item data, and the
// drawing of a column of rows shared by the list box and the combo box's
// drop-down list.
#pragma once

#include <string>
#include <vector>

#include "winapi.h"

namespace tw::controls {

class ItemList {
 public:
  struct Item {
    std::string text;
    LPARAM data = 0;
  };

  int count() const { return static_cast<int>(items_.size()); }
  bool valid(int index) const { return index >= 0 && index < count(); }
  const Item& at(int index) const { return items_[index]; }
  Item& at(int index) { return items_[index]; }

  // Appends s, or inserts it in case-insensitive order when sorted; returns its index.
  int add(const char* s, bool sorted);
  // Inserts s before index (-1: at the end); returns its index or -1.
  int insert(int index, const char* s);
  bool erase(int index);
  void clear() { items_.clear(); }
  // The first item from after `start` (wrapping; -1: from the top) whose text
  // begins with s, or equals it when exact; case-insensitive. -1 if none.
  int find(const char* s, int start, bool exact) const;

 private:
  std::vector<Item> items_;
};

// Paints rows [top, top + rows) of items into area with the row height
// given: the selected row highlighted, and a focus rectangle around the
// caret row while the list has the focus. The DC holds the list's font and
// colours.
void paintRows(HDC dc, const ItemList& items, const RECT& area, int top, int rowHeight,
               int selected, int caret, bool focused);

// Copies an item's text for LB_GETTEXT / CB_GETLBTEXT; returns its length or -1.
LRESULT copyItemText(const ItemList& items, int index, char* buffer);

}  // namespace tw::controls
