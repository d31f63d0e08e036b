#include "controls/item_list.h"

#include <cstring>
#include <strings.h>

namespace tw::controls {

int ItemList::add(const char* s, bool sorted) {
  Item item{s ? s : "", 0};
  if (!sorted) {
    items_.push_back(std::move(item));
    return count() - 1;
  }
  int index = 0;
  while (index < count() && strcasecmp(items_[index].text.c_str(), item.text.c_str()) <= 0) ++index;
  items_.insert(items_.begin() + index, std::move(item));
  return index;
}

int ItemList::insert(int index, const char* s) {
  if (index == -1) index = count();
  if (index < 0 || index > count()) return -1;
  items_.insert(items_.begin() + index, Item{s ? s : "", 0});
  return index;
}

bool ItemList::erase(int index) {
  if (!valid(index)) return false;
  items_.erase(items_.begin() + index);
  return true;
}

int ItemList::find(const char* s, int start, bool exact) const {
  if (!s || count() == 0) return -1;
  size_t n = std::strlen(s);
  int first = valid(start) ? start + 1 : 0;
  for (int k = 0; k < count(); ++k) {
    int i = (first + k) % count();
    const std::string& t = items_[i].text;
    bool match = exact ? strcasecmp(t.c_str(), s) == 0 : strncasecmp(t.c_str(), s, n) == 0;
    if (match) return i;
  }
  return -1;
}

void paintRows(HDC dc, const ItemList& items, const RECT& area, int top, int rowHeight,
               int selected, int caret, bool focused) {
  COLORREF text = GetTextColor(dc);
  COLORREF back = GetBkColor(dc);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  for (int i = top, y = area.top; y < area.bottom && (i < items.count() || (i == 0 && focused)); ++i, y += rowHeight) {
    RECT row{area.left, y, area.right, y + rowHeight};
    if (i < items.count()) {
      bool isSelected = i == selected;
      if (isSelected) {
        FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      }
      const std::string& s = items.at(i).text;
      RECT cell = row;
      cell.left += 2;
      DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &cell,
                DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
      if (isSelected) SetTextColor(dc, text);
    }
    if (focused && i == (items.count() ? caret : 0)) DrawFocusRect(dc, &row);
    if (items.count() == 0) break;
  }
  SetBkMode(dc, oldMode);
  SetBkColor(dc, back);
}

LRESULT copyItemText(const ItemList& items, int index, char* buffer) {
  if (!items.valid(index)) return -1;
  const std::string& s = items.at(index).text;
  if (buffer) std::memcpy(buffer, s.c_str(), s.size() + 1);
  return static_cast<LRESULT>(s.size());
}

}  // namespace tw::controls
