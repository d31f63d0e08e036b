#include "controls/dialog_template.h"

#include <cstring>
#include <string>

#include "kernel/utf8.h"

namespace tw::controls {
namespace {

// Reads little-endian fields from [base, base + size), remembering the
// first failure; every later read fails too.
class Reader {
 public:
  Reader(const void* data, size_t size) : base_(static_cast<const BYTE*>(data)), size_(size) {}

  bool ok() const { return ok_; }

  WORD word() {
    if (!need(2)) return 0;
    WORD v = static_cast<WORD>(base_[pos_] | (base_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  DWORD dword() {
    DWORD lo = word();
    DWORD hi = word();
    return lo | (hi << 16);
  }
  short sword() { return static_cast<short>(word()); }
  BYTE byte() {
    if (!need(1)) return 0;
    return base_[pos_++];
  }

  // A NUL-terminated UTF-16 string, in the ANSI code page (UTF-8).
  std::string string() {
    std::u16string units;
    for (;;) {
      WORD c = word();
      if (!ok_ || c == 0) break;
      units.push_back(static_cast<char16_t>(c));
    }
    std::string s;
    utf8::appendUtf16(s, units.data(), units.size());
    return s;
  }

  NameOrOrdinal nameOrOrdinal() {
    if (!need(2)) return {};
    WORD first = static_cast<WORD>(base_[pos_] | (base_[pos_ + 1] << 8));
    if (first == 0x0000) {
      pos_ += 2;
      return {};
    }
    if (first == 0xFFFF) {
      pos_ += 2;
      return NameOrOrdinal::ofOrdinal(word());
    }
    return NameOrOrdinal::ofString(string());
  }

  std::vector<BYTE> bytes(size_t n) {
    if (!need(n)) return {};
    std::vector<BYTE> v(base_ + pos_, base_ + pos_ + n);
    pos_ += n;
    return v;
  }

  // Items start on a DWORD boundary of the template.
  void alignDword() { pos_ = (pos_ + 3) & ~static_cast<size_t>(3); }

 private:
  bool need(size_t n) {
    if (!ok_ || pos_ > size_ || size_ - pos_ < n) ok_ = false;
    return ok_;
  }

  const BYTE* base_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

const char* predefinedClassName(WORD atom) {
  switch (atom) {
    case 0x0080: return "BUTTON";
    case 0x0081: return "EDIT";
    case 0x0082: return "STATIC";
    case 0x0083: return "LISTBOX";
    case 0x0084: return "SCROLLBAR";
    case 0x0085: return "COMBOBOX";
    default: return nullptr;
  }
}

std::optional<DialogTemplate> parseDialogTemplate(const void* data, size_t size) {
  if (!data) return std::nullopt;
  Reader r(data, size);
  DialogTemplate t;
  WORD version = r.word();
  WORD signature = r.word();
  if (!r.ok()) return std::nullopt;
  t.extended = signature == 0xFFFF;
  WORD count;
  if (t.extended) {
    if (version != 1) return std::nullopt;
    t.helpId = r.dword();
    t.exStyle = r.dword();
    t.style = r.dword();
  } else {
    t.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
    t.exStyle = r.dword();
  }
  count = r.word();
  t.x = r.sword();
  t.y = r.sword();
  t.cx = r.sword();
  t.cy = r.sword();
  t.menu = r.nameOrOrdinal();
  t.windowClass = r.nameOrOrdinal();
  t.title = r.string();
  if (t.style & DS_SETFONT) {
    t.hasFont = true;
    t.pointSize = r.word();
    if (t.extended) {
      t.weight = r.word();
      t.italic = r.byte();
      t.charset = r.byte();
    }
    t.face = r.string();
  }
  if (!r.ok()) return std::nullopt;

  for (WORD i = 0; i < count; ++i) {
    DialogItemTemplate item;
    r.alignDword();
    if (t.extended) {
      item.helpId = r.dword();
      item.exStyle = r.dword();
      item.style = r.dword();
    } else {
      item.style = r.dword();
      item.exStyle = r.dword();
    }
    item.x = r.sword();
    item.y = r.sword();
    item.cx = r.sword();
    item.cy = r.sword();
    item.id = t.extended ? r.dword() : r.word();
    item.windowClass = r.nameOrOrdinal();
    item.text = r.nameOrOrdinal();
    WORD extra = r.word();
    if (extra) item.creationData = r.bytes(extra);
    if (!r.ok()) return std::nullopt;
    // A control needs a class: an empty name or an unknown atom is no template.
    if (item.windowClass.kind == NameOrOrdinal::Kind::None) return std::nullopt;
    if (item.windowClass.kind == NameOrOrdinal::Kind::Ordinal && !predefinedClassName(item.windowClass.ordinal))
      return std::nullopt;
    t.items.push_back(std::move(item));
  }
  return t;
}

}  // namespace tw::controls
