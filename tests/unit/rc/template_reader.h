// Test-side readers of the binary resource forms, written apart from the
// compiler's writers so the tests check the bytes, not the code.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rctest {

using Bytes = std::vector<uint8_t>;

class Reader {
 public:
  explicit Reader(const Bytes& b) : b_(b) {}
  size_t pos() const { return pos_; }
  bool done() const { return pos_ >= b_.size(); }
  uint8_t u8() { need(1); return b_[pos_++]; }
  uint16_t u16() { need(2); uint16_t v = b_[pos_] | (b_[pos_ + 1] << 8); pos_ += 2; return v; }
  uint32_t u32() { uint32_t lo = u16(); return lo | (uint32_t(u16()) << 16); }
  int16_t s16() { return static_cast<int16_t>(u16()); }
  // A NUL-terminated UTF-16 string, narrowed (the tests use ASCII only).
  std::string wide() {
    std::string s;
    for (uint16_t c; (c = u16()) != 0;) s += static_cast<char>(c);
    return s;
  }
  // 0xFFFF and an ordinal, or a string: ordinals come back as "#123".
  std::string nameOrOrdinal() {
    need(2);
    if (b_[pos_] == 0xFF && b_[pos_ + 1] == 0xFF) {
      u16();
      return "#" + std::to_string(u16());
    }
    return wide();
  }
  void align4() { pos_ = (pos_ + 3) & ~size_t(3); }

 private:
  void need(size_t n) const {
    if (pos_ + n > b_.size()) throw std::runtime_error("read past the end of the resource");
  }
  const Bytes& b_;
  size_t pos_ = 0;
};

inline Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The resources of a .res file by (type, number).
using ResMap = std::map<std::pair<uint16_t, uint16_t>, Bytes>;
inline ResMap parseRes(const Bytes& file) {
  ResMap out;
  Reader r(file);
  while (!r.done()) {
    size_t start = r.pos();
    uint32_t dataSize = r.u32(), headerSize = r.u32();
    uint16_t typeMark = r.u16(), type = r.u16(), nameMark = r.u16(), name = r.u16();
    if (typeMark != 0xFFFF || nameMark != 0xFFFF) throw std::runtime_error("named resource in .res");
    size_t data = start + headerSize;
    if (data + dataSize > file.size()) throw std::runtime_error("truncated .res");
    if (type != 0) out[{type, name}] = Bytes(file.begin() + data, file.begin() + data + dataSize);
    size_t next = (data + dataSize + 3) & ~size_t(3);
    while (r.pos() < next && !r.done()) r.u8();
  }
  return out;
}

// One string table block: 16 counted strings.
inline std::vector<std::string> stringBlock(const Bytes& b) {
  Reader r(b);
  std::vector<std::string> out;
  for (int i = 0; i < 16; ++i) {
    std::string s;
    for (uint16_t n = r.u16(); n; --n) s += static_cast<char>(r.u16());
    out.push_back(s);
  }
  return out;
}

struct MenuEntry {
  int depth;
  uint16_t flags;
  uint16_t id;
  std::string text;
};
inline void menuItems(Reader& r, int depth, std::vector<MenuEntry>& out) {
  for (;;) {
    uint16_t flags = r.u16();
    MenuEntry e{depth, flags, 0, ""};
    if (!(flags & 0x10)) e.id = r.u16();
    e.text = r.wide();
    out.push_back(e);
    if (flags & 0x10) menuItems(r, depth + 1, out);
    if (flags & 0x80) return;
  }
}
inline std::vector<MenuEntry> menu(const Bytes& b) {
  Reader r(b);
  if (r.u16() != 0 || r.u16() != 0) throw std::runtime_error("menu header");
  std::vector<MenuEntry> out;
  menuItems(r, 0, out);
  if (!r.done()) throw std::runtime_error("bytes after the menu's end");
  return out;
}

struct DialogItem {
  uint32_t helpId, exStyle, style;
  int16_t x, y, cx, cy;
  uint32_t id;
  std::string windowClass, text;
};
struct DialogTemplate {
  uint32_t helpId, exStyle, style;
  int16_t x, y, cx, cy;
  std::string menu, windowClass, caption;
  uint16_t pointSize = 0, weight = 0;
  uint8_t italic = 0, charset = 0;
  std::string face;
  std::vector<DialogItem> items;
};
inline DialogTemplate dialog(const Bytes& b) {
  Reader r(b);
  DialogTemplate d;
  if (r.u16() != 1 || r.u16() != 0xFFFF) throw std::runtime_error("not an extended dialog template");
  d.helpId = r.u32();
  d.exStyle = r.u32();
  d.style = r.u32();
  uint16_t count = r.u16();
  d.x = r.s16(); d.y = r.s16(); d.cx = r.s16(); d.cy = r.s16();
  d.menu = r.nameOrOrdinal();
  d.windowClass = r.nameOrOrdinal();
  d.caption = r.wide();
  if (d.style & 0x40) {
    d.pointSize = r.u16();
    d.weight = r.u16();
    d.italic = r.u8();
    d.charset = r.u8();
    d.face = r.wide();
  }
  for (unsigned i = 0; i < count; ++i) {
    r.align4();
    DialogItem it;
    it.helpId = r.u32(); it.exStyle = r.u32(); it.style = r.u32();
    it.x = r.s16(); it.y = r.s16(); it.cx = r.s16(); it.cy = r.s16();
    it.id = r.u32();
    it.windowClass = r.nameOrOrdinal();
    it.text = r.nameOrOrdinal();
    uint16_t extra = r.u16();
    for (unsigned k = 0; k < extra; ++k) r.u8();
    d.items.push_back(it);
  }
  if (!r.done()) throw std::runtime_error("bytes after the dialog's last item");
  return d;
}

}  // namespace rctest
