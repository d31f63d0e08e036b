#include "script.h"

namespace tw::rc {

namespace {

class Writer {
 public:
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void wide(const std::string& s) {
    for (unsigned char c : s) u16(c);
    u16(0);
  }
  void nameOrOrdinal(const NameOrOrdinal& n) {
    if (n.isOrdinal) {
      u16(0xFFFF);
      u16(n.ordinal);
    } else {
      wide(n.text);
    }
  }
  void alignTo4() {
    while (out.size() % 4) out.push_back(0);
  }
  std::vector<uint8_t> out;
};

constexpr uint16_t kMfPopup = 0x0010;
constexpr uint16_t kMfEnd = 0x0080;

void menuItems(Writer& w, const std::vector<MenuItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    uint16_t flags = i + 1 == items.size() ? kMfEnd : 0;
    if (item.popup) {
      w.u16(flags | kMfPopup);
      w.wide(item.text);
      menuItems(w, item.children);
    } else {
      w.u16(flags);
      w.u16(item.separator ? 0 : item.id);
      w.wide(item.separator ? "" : item.text);
    }
  }
}

}  // namespace

std::vector<uint8_t> encodeMenu(const std::vector<MenuItem>& bar) {
  Writer w;
  w.u16(0);  // version
  w.u16(0);  // header size beyond these two words
  menuItems(w, bar);
  return w.out;
}

std::vector<uint8_t> encodeAccelerators(const std::vector<Accelerator>& table) {
  Writer w;
  for (size_t i = 0; i < table.size(); ++i) {
    w.u16(table[i].flags | (i + 1 == table.size() ? 0x80 : 0));
    w.u16(table[i].key);
    w.u16(table[i].command);
    w.u16(0);
  }
  return w.out;
}

std::vector<uint8_t> encodeStringBlock(const std::map<uint16_t, std::string>& strings, uint16_t block) {
  Writer w;
  for (unsigned i = 0; i < 16; ++i) {
    auto it = strings.find(static_cast<uint16_t>(block * 16 + i));
    if (it == strings.end()) {
      w.u16(0);
      continue;
    }
    w.u16(static_cast<uint16_t>(it->second.size()));
    for (unsigned char c : it->second) w.u16(c);
  }
  return w.out;
}

std::vector<uint8_t> encodeDialog(const Dialog& d) {
  Writer w;
  w.u16(1);       // dlgVer
  w.u16(0xFFFF);  // signature of the extended form
  w.u32(d.helpId);
  w.u32(d.exStyle);
  w.u32(d.style);
  w.u16(static_cast<uint16_t>(d.controls.size()));
  w.u16(d.x);
  w.u16(d.y);
  w.u16(d.cx);
  w.u16(d.cy);
  w.u16(0);  // no menu
  w.u16(0);  // the standard dialog class
  w.wide(d.caption);
  if (d.hasFont) {
    w.u16(d.pointSize);
    w.u16(d.weight);
    w.u8(d.italic);
    w.u8(d.charset);
    w.wide(d.face);
  }
  for (const DialogControl& c : d.controls) {
    w.alignTo4();
    w.u32(c.helpId);
    w.u32(c.exStyle);
    w.u32(c.style);
    w.u16(c.x);
    w.u16(c.y);
    w.u16(c.cx);
    w.u16(c.cy);
    w.u32(c.id);
    w.nameOrOrdinal(c.windowClass);
    w.nameOrOrdinal(c.text);
    w.u16(0);  // no creation data
  }
  return w.out;
}

namespace {

uint16_t rd16(const std::vector<uint8_t>& b, size_t o) { return b[o] | (b[o + 1] << 8); }
uint32_t rd32(const std::vector<uint8_t>& b, size_t o) { return rd16(b, o) | (uint32_t(rd16(b, o + 2)) << 16); }

}  // namespace

void splitIconFile(const std::vector<uint8_t>& file, bool cursor, uint16_t name, uint16_t& nextOrdinal,
                   const Location& where, std::vector<Resource>& out) {
  const char* what = cursor ? "cursor" : "icon";
  auto bad = [&](const std::string& why) {
    return CompileError(where, std::string("not a valid ") + what + " file: " + why);
  };
  if (file.size() < 6) throw bad("shorter than its header");
  if (rd16(file, 0) != 0 || rd16(file, 2) != (cursor ? 2 : 1))
    throw bad(cursor ? "expected the cursor file type 2" : "expected the icon file type 1");
  uint16_t count = rd16(file, 4);
  if (count == 0) throw bad("it holds no image");
  if (file.size() < 6 + size_t(count) * 16) throw bad("its directory is cut off");

  Writer group;
  group.u16(0);
  group.u16(cursor ? 2 : 1);
  group.u16(count);
  for (unsigned i = 0; i < count; ++i) {
    size_t e = 6 + size_t(i) * 16;
    uint8_t width = file[e], height = file[e + 1], colours = file[e + 2], reserved = file[e + 3];
    uint16_t planesOrX = rd16(file, e + 4), bitsOrY = rd16(file, e + 6);
    uint32_t size = rd32(file, e + 8), offset = rd32(file, e + 12);
    if (size < 40 || offset > file.size() || size > file.size() - offset)
      throw bad("image " + std::to_string(i + 1) + " lies outside the file");
    uint32_t headerSize = rd32(file, offset);
    if (headerSize != 40) throw bad("image " + std::to_string(i + 1) + " has no BITMAPINFOHEADER");
    int32_t dibWidth = static_cast<int32_t>(rd32(file, offset + 4));
    int32_t dibHeight = static_cast<int32_t>(rd32(file, offset + 8));
    uint16_t dibPlanes = rd16(file, offset + 12), dibBits = rd16(file, offset + 14);
    if (dibWidth != (width ? width : 256) || dibHeight != 2 * (height ? height : 256))
      throw bad("image " + std::to_string(i + 1) + " differs in size from its directory entry");

    uint16_t ordinal = nextOrdinal++;
    Resource image;
    image.type = cursor ? kCursor : kIcon;
    image.name = ordinal;
    image.where = where;
    if (cursor) {
      // A cursor image starts with its hotspot, which the file keeps in
      // the directory entry.
      Writer hot;
      hot.u16(planesOrX);
      hot.u16(bitsOrY);
      image.data = hot.out;
    }
    image.data.insert(image.data.end(), file.begin() + offset, file.begin() + offset + size);

    if (cursor) {
      group.u16(static_cast<uint16_t>(dibWidth));
      group.u16(static_cast<uint16_t>(dibHeight));
      group.u16(dibPlanes);
      group.u16(dibBits);
    } else {
      if (planesOrX != dibPlanes || bitsOrY != dibBits)
        throw bad("image " + std::to_string(i + 1) + " differs in planes or bit count from its directory entry");
      group.u8(width);
      group.u8(height);
      group.u8(colours);
      group.u8(reserved);
      group.u16(planesOrX);
      group.u16(bitsOrY);
    }
    group.u32(static_cast<uint32_t>(image.data.size()));
    group.u16(ordinal);
    out.push_back(std::move(image));
  }
  Resource dir;
  dir.type = cursor ? kGroupCursor : kGroupIcon;
  dir.name = name;
  dir.where = where;
  dir.data = group.out;
  out.push_back(std::move(dir));
}

std::vector<uint8_t> bitmapResource(const std::vector<uint8_t>& file, const Location& where) {
  if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M')
    throw CompileError(where, "not a valid bitmap file: expected a BMP file header");
  uint32_t headerSize = rd32(file, 14);
  if (headerSize < 40 || headerSize > file.size() - 14)
    throw CompileError(where, "not a valid bitmap file: expected a BITMAPINFOHEADER");
  return std::vector<uint8_t>(file.begin() + 14, file.end());
}

}  // namespace tw::rc
