#include "display/screen/portal/screencast_reply.h"

#include "display/screen/portal/screen_frame.h"

namespace tw::display::screen::portal {

namespace {

bool intPair(const DBusValue* v, int& a, int& b) {
  if (!v || v->type != 'r' || v->items.size() != 2 || v->items[0].type != 'i' ||
      v->items[1].type != 'i')
    return false;
  a = static_cast<int>(v->items[0].number);
  b = static_cast<int>(v->items[1].number);
  return true;
}

}  // namespace

bool firstStream(const DBusValue& results, uint32_t& node, Rect& area) {
  const DBusValue* streams = results.find("streams", 'a');
  if (!streams || streams->items.empty()) return false;
  const DBusValue& s = streams->items[0];
  if (s.type != 'r' || s.items.size() != 2 || s.items[0].type != 'u' || s.items[1].type != 'a')
    return false;
  node = static_cast<uint32_t>(s.items[0].number);
  area = {};
  int x = 0, y = 0, w = 0, h = 0;
  const bool hasPos = intPair(s.items[1].find("position"), x, y) && x > -kMaxFrameSide &&
                      x < kMaxFrameSide && y > -kMaxFrameSide && y < kMaxFrameSide;
  if (intPair(s.items[1].find("size"), w, h) && frameSizeAllowed(w, h)) {
    if (!hasPos) x = y = 0;
    area = Rect::fromSize(x, y, w, h);
  }
  return true;
}

}  // namespace tw::display::screen::portal
