// The statements of a resource script that this program's script uses, with
// the defaults windres gives them. Whatever else a script holds is an error:
// a table that silently differs from what windres makes is worse than none.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "files.h"
#include "script.h"
#include "tokens.h"

namespace tw::rc {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                   WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000,
                   WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, DS_SETFONT = 0x0040,
                   SS_ICON = 0x0003, BS_DEFPUSHBUTTON = 0x0001;
constexpr uint16_t kButtonAtom = 0x0080, kStaticAtom = 0x0082;

// How deep popups and parentheses may nest: real scripts use a handful of
// levels; the limit keeps a hostile script from exhausting the stack.
constexpr int kMaxNesting = 64;

std::string describe(const Token& t) {
  switch (t.kind) {
    case TokenKind::End: return "the end of the file";
    case TokenKind::String: return "a string";
    case TokenKind::Number: return "'" + t.text + "'";
    default: return "'" + t.text + "'";
  }
}

class Parser {
 public:
  Parser(std::vector<Token> tokens, std::string scriptDir, std::vector<std::string> includeDirs)
      : t_(std::move(tokens)), scriptDir_(std::move(scriptDir)), includeDirs_(std::move(includeDirs)) {}

  std::vector<Resource> run() {
    while (peek().kind != TokenKind::End) statement();
    for (const auto& [block, where] : stringBlocks_) {
      Resource r{kString, static_cast<uint16_t>(block + 1), encodeStringBlock(strings_, block), where};
      add(std::move(r));
    }
    std::sort(out_.begin(), out_.end(), [](const Resource& a, const Resource& b) {
      return a.type != b.type ? a.type < b.type : a.name < b.name;
    });
    return std::move(out_);
  }

  std::vector<std::string> imagesRead;

 private:
  // Token access
  const Token& peek(size_t ahead = 0) const { return t_[std::min(pos_ + ahead, t_.size() - 1)]; }
  const Token& take() {
    const Token& t = t_[pos_];
    if (pos_ + 1 < t_.size()) ++pos_;
    return t;
  }
  [[noreturn]] void expected(const std::string& what) const {
    throw CompileError(peek().where, "expected " + what + ", got " + describe(peek()));
  }
  void expectPunct(const char* p) {
    if (!peek().is(p)) expected(std::string("'") + p + "'");
    take();
  }
  bool acceptPunct(const char* p) {
    if (!peek().is(p)) return false;
    take();
    return true;
  }
  bool acceptWord(const char* w) {
    if (!peek().isWord(w)) return false;
    take();
    return true;
  }
  void begin() {
    if (!acceptWord("BEGIN") && !acceptPunct("{")) expected("BEGIN");
  }
  bool atEnd() const { return peek().isWord("END") || peek().is("}"); }
  // One more level of nesting (a popup, parentheses, a unary operator) for
  // as long as it lives.
  class Nested {
   public:
    Nested(Parser& p, const char* what) : p_(p) {
      if (++p_.nesting_ > kMaxNesting)
        throw CompileError(p_.peek().where, std::string(what) + " nested deeper than " +
                                                std::to_string(kMaxNesting) + " levels");
    }
    ~Nested() { --p_.nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Parser& p_;
  };
  void end() {
    if (!atEnd()) expected("END");
    take();
  }
  std::string string(const char* what) {
    if (peek().kind != TokenKind::String) expected(what);
    return take().text;
  }

  // Expressions: numbers and the constants they name, combined with | & + -
  // and the unary - and ~.
  uint32_t primary() {
    Nested level(*this, "expressions");
    const Token& t = peek();
    if (t.kind == TokenKind::Number) return take().number;
    if (acceptPunct("(")) {
      uint32_t v = expression();
      expectPunct(")");
      return v;
    }
    if (acceptPunct("-")) return 0u - primary();
    if (acceptPunct("~")) return ~primary();
    if (t.isWord("NOT"))
      throw CompileError(t.where, "NOT in a style is not supported; write the style without the bits to clear");
    if (t.kind == TokenKind::Identifier)
      throw CompileError(t.where, "unknown name '" + t.text + "'; expected a number or a #defined constant");
    expected("a number");
  }
  // C's precedence, as windres reads expressions: + and - bind tighter than
  // &, which binds tighter than |.
  uint32_t additive() {
    uint32_t v = primary();
    for (;;) {
      if (acceptPunct("+")) v += primary();
      else if (acceptPunct("-")) v -= primary();
      else return v;
    }
  }
  uint32_t conjunction() {
    uint32_t v = additive();
    while (acceptPunct("&")) v &= additive();
    return v;
  }
  uint32_t expression() {
    uint32_t v = conjunction();
    while (acceptPunct("|")) v |= conjunction();
    return v;
  }
  uint16_t word(const char* what) {
    Location where = peek().where;
    uint32_t v = expression();
    if (v > 0xFFFF && v < 0xFFFF8000u)  // negative numbers down to -32768 wrap as Win32 does
      throw CompileError(where, std::string(what) + " does not fit in 16 bits");
    return static_cast<uint16_t>(v);
  }
  int16_t coordinate() {
    Location where = peek().where;
    int32_t v = static_cast<int32_t>(expression());
    if (v < -32768 || v > 32767) throw CompileError(where, "coordinate does not fit in 16 bits");
    return static_cast<int16_t>(v);
  }

  void add(Resource r) {
    for (const Resource& o : out_)
      if (o.type == r.type && o.name == r.name)
        throw CompileError(r.where, "resource " + std::to_string(r.name) + " of this type is defined twice");
    out_.push_back(std::move(r));
  }

  void statement() {
    const Token& first = peek();
    if (first.isWord("STRINGTABLE")) {
      take();
      stringTable();
      return;
    }
    if (first.kind == TokenKind::Identifier && !peek(1).is(",") && peek(1).kind == TokenKind::Identifier) {
      // A name that was not #defined would become a named resource; this
      // script addresses everything by number, so that is a typo.
      throw CompileError(first.where, "unknown name '" + first.text +
                                          "'; expected a resource number (a number or a #defined constant)");
    }
    if (first.kind != TokenKind::Number) expected("a resource number or STRINGTABLE");
    Location where = first.where;
    uint32_t name = take().number;
    if (name == 0 || name > 0xFFFF) throw CompileError(where, "a resource number must be from 1 to 65535");
    const Token& type = peek();
    uint16_t id = static_cast<uint16_t>(name);
    if (type.kind == TokenKind::Number) {
      rawData(id, where);
      return;
    }
    if (type.kind != TokenKind::Identifier)
      expected("a resource type (MENU, ACCELERATORS, DIALOGEX, ICON, CURSOR, BITMAP or a type number)");
    take();
    if (type.isWord("MENU")) menu(id, where);
    else if (type.isWord("ACCELERATORS")) accelerators(id, where);
    else if (type.isWord("DIALOGEX")) dialog(id, where);
    else if (type.isWord("ICON")) imageFile(id, where, kGroupIcon);
    else if (type.isWord("CURSOR")) imageFile(id, where, kGroupCursor);
    else if (type.isWord("BITMAP")) imageFile(id, where, kBitmap);
    else
      throw CompileError(type.where, "unsupported resource type '" + type.text +
                                         "'; expected MENU, ACCELERATORS, DIALOGEX, ICON, CURSOR or BITMAP");
  }

  // MENU
  void menu(uint16_t name, const Location& where) {
    std::vector<MenuItem> bar = menuItems();
    if (bar.empty()) throw CompileError(where, "a menu needs at least one item");
    add({kMenu, name, encodeMenu(bar), where});
  }
  std::vector<MenuItem> menuItems() {
    begin();
    std::vector<MenuItem> items;
    while (!atEnd()) {
      MenuItem item;
      if (acceptWord("POPUP")) {
        Nested level(*this, "popups");
        item.popup = true;
        item.text = string("the popup's text");
        Location at = peek().where;
        item.children = menuItems();
        if (item.children.empty()) throw CompileError(at, "a popup needs at least one item");
      } else if (acceptWord("MENUITEM")) {
        if (acceptWord("SEPARATOR")) {
          item.separator = true;
        } else {
          item.text = string("the item's text or SEPARATOR");
          expectPunct(",");
          item.id = word("a menu command");
          if (peek().is(","))
            throw CompileError(peek().where, "menu item options (CHECKED, GRAYED and the like) are not supported");
        }
      } else {
        expected("MENUITEM, POPUP or END");
      }
      items.push_back(std::move(item));
    }
    end();
    return items;
  }

  // ACCELERATORS
  void accelerators(uint16_t name, const Location& where) {
    begin();
    std::vector<Accelerator> table;
    while (!atEnd()) table.push_back(accelerator());
    end();
    if (table.empty()) throw CompileError(where, "an accelerator table needs at least one entry");
    add({kAccelerator, name, encodeAccelerators(table), where});
  }
  Accelerator accelerator() {
    Accelerator a;
    Location where = peek().where;
    std::string keyText;
    bool isString = peek().kind == TokenKind::String;
    uint32_t keyNumber = 0;
    if (isString) keyText = take().text;
    else keyNumber = expression();
    expectPunct(",");
    a.command = word("an accelerator's command");
    bool virtkey = false, ascii = false;
    while (acceptPunct(",")) {
      const Token& o = peek();
      if (o.isWord("VIRTKEY")) virtkey = true;
      else if (o.isWord("ASCII")) ascii = true;
      else if (o.isWord("NOINVERT")) a.flags |= 0x02;
      else if (o.isWord("SHIFT")) a.flags |= 0x04;
      else if (o.isWord("CONTROL")) a.flags |= 0x08;
      else if (o.isWord("ALT")) a.flags |= 0x10;
      else expected("ASCII, VIRTKEY, NOINVERT, ALT, SHIFT or CONTROL");
      take();
    }
    if (virtkey && ascii) throw CompileError(where, "an accelerator is either ASCII or VIRTKEY, not both");
    if (virtkey) a.flags |= 0x01;
    if (!virtkey && (a.flags & (0x04 | 0x08)))
      throw CompileError(where, "SHIFT and CONTROL apply to VIRTKEY accelerators only");
    if (isString) {
      if (keyText.size() == 2 && keyText[0] == '^') {
        // windres makes "^C" a VIRTKEY with CONTROL, other compilers the
        // character 3: say which one is meant.
        throw CompileError(where, "the \"^X\" form is read differently by resource compilers; write \"X\", "
                                  "id, VIRTKEY, CONTROL or the character's number");
      } else if (keyText.size() == 1) {
        unsigned char c = static_cast<unsigned char>(keyText[0]);
        if (virtkey && !(std::isupper(c) || std::isdigit(c)))
          throw CompileError(where, "a VIRTKEY given as a string must be an upper-case letter or a digit");
        a.key = c;
      } else {
        throw CompileError(where, "expected one character, or ^ and a letter, as the accelerator's key");
      }
    } else {
      if (keyNumber > 0xFFFF) throw CompileError(where, "an accelerator's key does not fit in 16 bits");
      a.key = static_cast<uint16_t>(keyNumber);
    }
    return a;
  }

  // STRINGTABLE
  void stringTable() {
    begin();
    while (!atEnd()) {
      Location where = peek().where;
      uint16_t id = word("a string's number");
      acceptPunct(",");
      std::string text = string("the string's text");
      if (text.size() > 0xFFFF) throw CompileError(where, "a string of the table holds at most 65535 characters");
      if (strings_.count(id)) throw CompileError(where, "string " + std::to_string(id) + " is defined twice");
      strings_[id] = text;
      stringBlocks_.emplace(static_cast<uint16_t>(id / 16), where);
    }
    end();
  }

  // DIALOGEX
  void dialog(uint16_t name, const Location& where) {
    Dialog d;
    d.x = coordinate();
    expectPunct(",");
    d.y = coordinate();
    expectPunct(",");
    d.cx = coordinate();
    expectPunct(",");
    d.cy = coordinate();
    if (acceptPunct(",")) d.helpId = expression();
    uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU;  // windres's default
    uint32_t added = 0;                                  // bits CAPTION and FONT add
    for (;;) {
      if (acceptWord("STYLE")) {
        style = expression();
      } else if (acceptWord("EXSTYLE")) {
        d.exStyle = expression();
      } else if (acceptWord("CAPTION")) {
        d.caption = string("the caption's text");
        added |= WS_CAPTION;
      } else if (acceptWord("FONT")) {
        d.hasFont = true;
        d.pointSize = word("the font's point size");
        expectPunct(",");
        d.face = string("the font's face name");
        if (acceptPunct(",")) {
          d.weight = word("the font's weight");
          if (acceptPunct(",")) {
            d.italic = static_cast<uint8_t>(word("the font's italic flag") != 0);
            if (acceptPunct(",")) d.charset = static_cast<uint8_t>(word("the font's character set"));
          }
        }
        added |= DS_SETFONT;
      } else {
        break;
      }
    }
    d.style = style | added;
    if ((d.style & DS_SETFONT) && !d.hasFont)
      throw CompileError(where, "the style has DS_SETFONT but the dialog has no FONT statement");
    if (!peek().isWord("BEGIN") && !peek().is("{"))
      expected("STYLE, EXSTYLE, CAPTION, FONT or BEGIN");
    begin();
    while (!atEnd()) {
      if (d.controls.size() == 0xFFFF) throw CompileError(peek().where, "a dialog holds at most 65535 controls");
      d.controls.push_back(control());
    }
    end();
    add({kDialog, name, encodeDialog(d), where});
  }

  NameOrOrdinal textOrOrdinal(const char* what) {
    NameOrOrdinal n;
    if (peek().kind == TokenKind::String) {
      n.text = take().text;
    } else {
      n.isOrdinal = true;
      n.ordinal = word(what);
    }
    return n;
  }
  void position(DialogControl& c) {
    c.x = coordinate();
    expectPunct(",");
    c.y = coordinate();
    expectPunct(",");
    c.cx = coordinate();
    expectPunct(",");
    c.cy = coordinate();
  }
  // The optional tail of a control: [, style [, exstyle [, helpid]]] or,
  // for CONTROL, [, exstyle [, helpid]].
  bool optionalStyle(DialogControl& c, uint32_t base) {
    if (!acceptPunct(",")) return false;
    c.style = base | expression();
    if (acceptPunct(",")) {
      c.exStyle = expression();
      if (acceptPunct(",")) c.helpId = expression();
    }
    return true;
  }

  DialogControl control() {
    DialogControl c;
    const Token& kind = peek();
    Location where = kind.where;
    if (acceptWord("LTEXT") || acceptWord("DEFPUSHBUTTON")) {
      bool text = kind.isWord("LTEXT");
      c.text.text = string("the control's text");
      expectPunct(",");
      c.id = expression();
      expectPunct(",");
      position(c);
      c.windowClass = {true, text ? kStaticAtom : kButtonAtom, ""};
      // windres: LTEXT is a left-aligned static, in a new group unless a
      // style is given; DEFPUSHBUTTON always a tab stop.
      uint32_t base = WS_CHILD | WS_VISIBLE | (text ? 0 : BS_DEFPUSHBUTTON | WS_TABSTOP);
      if (!optionalStyle(c, base)) c.style = base | (text ? WS_GROUP : 0);
    } else if (acceptWord("ICON")) {
      c.text = textOrOrdinal("the icon's resource number");
      expectPunct(",");
      c.id = expression();
      expectPunct(",");
      c.x = coordinate();
      expectPunct(",");
      c.y = coordinate();
      if (peek().is(","))
        throw CompileError(peek().where, "an ICON control's size and style are read differently by resource "
                                         "compilers; write it as CONTROL with the class 0x0082 and SS_ICON");
      c.windowClass = {true, kStaticAtom, ""};
      c.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    } else if (acceptWord("CONTROL")) {
      c.text = textOrOrdinal("the control's text or resource number");
      expectPunct(",");
      c.id = expression();
      expectPunct(",");
      if (peek().kind == TokenKind::String) {
        c.windowClass.text = take().text;
        // windres writes a class name in capitals.
        for (char& ch : c.windowClass.text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      } else {
        c.windowClass.isOrdinal = true;
        c.windowClass.ordinal = word("the control's class atom");
      }
      expectPunct(",");
      c.style = WS_CHILD | WS_VISIBLE | expression();
      expectPunct(",");
      position(c);
      if (acceptPunct(",")) {
        c.exStyle = expression();
        if (acceptPunct(",")) c.helpId = expression();
      }
    } else {
      expected("LTEXT, DEFPUSHBUTTON, ICON, CONTROL or END");
    }
    (void)where;
    return c;
  }

  // A resource of a numbered type written out as its bytes: numbers only,
  // each stored as a WORD, or as a DWORD with the L suffix, as windres does.
  void rawData(uint16_t name, const Location& where) {
    Location typeAt = peek().where;
    uint32_t type = take().number;
    if (type == 0 || type > 0xFFFF) throw CompileError(typeAt, "a resource type number must be from 1 to 65535");
    Resource r{static_cast<uint16_t>(type), name, {}, where, true};
    begin();
    while (!atEnd()) {
      const Token& item = peek();
      if (item.kind != TokenKind::Number) expected("a number of the raw data (strings are not supported)");
      take();
      bool dword = item.text.find_first_of("Ll") != std::string::npos;
      if (!dword && item.number > 0xFFFF)
        throw CompileError(item.where, "'" + item.text + "' does not fit in a WORD; write it with the L suffix");
      for (int i = 0; i < (dword ? 4 : 2); ++i) r.data.push_back(static_cast<uint8_t>(item.number >> (8 * i)));
      if (!acceptPunct(",")) break;
    }
    end();
    add(std::move(r));
  }

  // ICON, CURSOR and BITMAP name a file beside the script.
  void imageFile(uint16_t name, const Location& where, uint16_t type) {
    std::string file = string("the image's file name");
    std::vector<std::string> candidates{(fs::path(scriptDir_) / file).string()};
    for (const auto& d : includeDirs_) candidates.push_back((fs::path(d) / file).string());
    if (file.empty()) throw CompileError(where, "expected the image's file name between the quotes");
    std::vector<uint8_t> bytes;
    FileRead result = FileRead::Missing;
    for (const auto& path : candidates) {
      std::string text;
      FileRead read = readWholeFile(path, text);
      if (read == FileRead::Ok) {
        bytes.assign(text.begin(), text.end());
        imagesRead.push_back(path);
        result = read;
        break;
      }
      if (result == FileRead::Missing) result = read;
    }
    if (result == FileRead::Missing) throw CompileError(where, "cannot find the image file " + quotedName(file));
    if (result != FileRead::Ok)
      throw CompileError(where, "the image file " + quotedName(file) + " " + describeFileRead(result));
    if (type == kBitmap) {
      add({kBitmap, name, bitmapResource(bytes, where), where});
      return;
    }
    std::vector<Resource> parts;
    bool cursor = type == kGroupCursor;
    splitIconFile(bytes, cursor, name, cursor ? nextCursor_ : nextIcon_, where, parts);
    for (auto& p : parts) add(std::move(p));
  }

  std::vector<Token> t_;
  size_t pos_ = 0;
  int nesting_ = 0;
  std::string scriptDir_;
  std::vector<std::string> includeDirs_;
  std::vector<Resource> out_;
  std::map<uint16_t, std::string> strings_;
  std::map<uint16_t, Location> stringBlocks_;
  // windres numbers icon images and cursor images apart, each from 1.
  uint16_t nextIcon_ = 1;
  uint16_t nextCursor_ = 1;
};

CompiledScript compileTokens(Preprocessor& pp, std::vector<Token> tokens, const std::string& path,
                             const std::vector<std::string>& includeDirs) {
  Parser parser(std::move(tokens), fs::path(path).parent_path().string(), includeDirs);
  CompiledScript script;
  script.resources = parser.run();
  script.dependencies = pp.filesRead();
  script.dependencies.insert(script.dependencies.end(), parser.imagesRead.begin(), parser.imagesRead.end());
  return script;
}

}  // namespace

CompiledScript compileFile(const std::string& path, const std::vector<std::string>& includeDirs) {
  Preprocessor pp(includeDirs);
  auto tokens = pp.run(path);
  return compileTokens(pp, std::move(tokens), path, includeDirs);
}

CompiledScript compileText(const std::string& path, const std::string& text,
                           const std::vector<std::string>& includeDirs) {
  Preprocessor pp(includeDirs);
  auto tokens = pp.runText(path, text);
  return compileTokens(pp, std::move(tokens), path, includeDirs);
}

}  // namespace tw::rc
