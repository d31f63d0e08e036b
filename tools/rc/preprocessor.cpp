#include <cctype>
#include <cstring>
#include <filesystem>

#include "files.h"
#include "tokens.h"

namespace tw::rc {

namespace fs = std::filesystem;

bool Token::isWord(const char* word) const {
  if (kind != TokenKind::Identifier) return false;
  size_t i = 0;
  for (; word[i]; ++i)
    if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return i == text.size();
}

namespace {

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Scans one file's text. Lines starting with '#' are handed back whole.
class Scanner {
 public:
  Scanner(const std::string& text, std::string file) : s_(text), file_(std::move(file)) {}

  Location here() const { return {file_, line_}; }

  // The next token, or a directive line (kind End with text "#..."), or the
  // end of the file (kind End, empty text).
  Token next() {
    for (;;) {
      skipSpaceAndComments();
      if (pos_ >= s_.size()) return Token{TokenKind::End, "", 0, here()};
      if (s_[pos_] == '#' && atLineStart()) return directiveLine();
      break;
    }
    Token t;
    t.where = here();
    char c = s_[pos_];
    if (identStart(c)) {
      size_t start = pos_;
      while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
      t.kind = TokenKind::Identifier;
      t.text = s_.substr(start, pos_ - start);
      if (pos_ < s_.size() && s_[pos_] == '"' && (t.text == "L" || t.text == "l"))
        throw CompileError(t.where, "wide string literals are not supported; write \"...\"");
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return number();
    if (c == '"') return string();
    static const char* puncts = ",|&+-~()!{}*/<>=";
    if (std::strchr(puncts, c)) {
      t.kind = TokenKind::Punct;
      t.text = std::string(1, c);
      ++pos_;
      return t;
    }
    throw CompileError(t.where, std::string("unexpected character '") + c + "'");
  }

  // After a directive line was returned: its text without the '#'.
  std::string lastDirective;

 private:
  bool atLineStart() const {
    for (size_t i = pos_; i > 0; --i) {
      char c = s_[i - 1];
      if (c == '\n') return true;
      if (c != ' ' && c != '\t') return false;
    }
    return true;
  }

  void skipSpaceAndComments() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        Location start = here();
        pos_ += 2;
        while (pos_ + 1 < s_.size() && !(s_[pos_] == '*' && s_[pos_ + 1] == '/')) {
          if (s_[pos_] == '\n') ++line_;
          ++pos_;
        }
        if (pos_ + 1 >= s_.size()) throw CompileError(start, "expected the end of this comment");
        pos_ += 2;
      } else {
        return;
      }
    }
  }

  Token directiveLine() {
    Token t{TokenKind::End, "#", 0, here()};
    std::string text;
    ++pos_;
    while (pos_ < s_.size() && s_[pos_] != '\n') {
      if (s_[pos_] == '\\' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') {
        pos_ += 2;
        ++line_;
        continue;
      }
      if (s_[pos_] == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
        break;
      }
      if (s_[pos_] == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        Location start = here();
        pos_ += 2;
        while (pos_ + 1 < s_.size() && !(s_[pos_] == '*' && s_[pos_ + 1] == '/')) {
          if (s_[pos_] == '\n') ++line_;
          ++pos_;
        }
        if (pos_ + 1 >= s_.size()) throw CompileError(start, "expected the end of this comment");
        pos_ += 2;
        text += ' ';
        continue;
      }
      text += s_[pos_++];
    }
    lastDirective = text;
    return t;
  }

  Token number() {
    Token t{TokenKind::Number, "", 0, here()};
    size_t start = pos_;
    uint64_t v = 0;
    if (s_[pos_] == '0' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
      pos_ += 2;
      if (pos_ >= s_.size() || hexValue(s_[pos_]) < 0)
        throw CompileError(t.where, "expected hexadecimal digits after 0x");
      while (pos_ < s_.size() && hexValue(s_[pos_]) >= 0) {
        v = v * 16 + hexValue(s_[pos_++]);
        if (v > 0xFFFFFFFFull) throw CompileError(t.where, "number too large for 32 bits");
      }
    } else {
      if (s_[pos_] == '0' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))
        throw CompileError(t.where, "octal numbers are not supported; write the number without a leading 0");
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
        v = v * 10 + (s_[pos_++] - '0');
        if (v > 0xFFFFFFFFull) throw CompileError(t.where, "number too large for 32 bits");
      }
    }
    while (pos_ < s_.size() && (s_[pos_] == 'L' || s_[pos_] == 'l' || s_[pos_] == 'U' || s_[pos_] == 'u'))
      ++pos_;
    if (pos_ < s_.size() && identChar(s_[pos_]))
      throw CompileError(t.where, "expected a number, got '" + s_.substr(start, pos_ - start + 1) + "'");
    t.text = s_.substr(start, pos_ - start);
    t.number = static_cast<uint32_t>(v);
    return t;
  }

  // A quoted string: "" stands for one quote; backslash escapes are those of
  // C, with octal escapes of at most three digits, as windres reads them.
  Token string() {
    Token t{TokenKind::String, "", 0, here()};
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size() || s_[pos_] == '\n') throw CompileError(t.where, "expected the closing quote of this string");
      char c = s_[pos_++];
      if (c == '"') {
        if (pos_ < s_.size() && s_[pos_] == '"') {
          t.text += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (static_cast<unsigned char>(c) >= 0x80)
        throw CompileError(here(), "only ASCII text is supported in strings; write other characters as escapes");
      if (c != '\\') {
        t.text += c;
        continue;
      }
      if (pos_ >= s_.size()) throw CompileError(t.where, "expected the closing quote of this string");
      char e = s_[pos_++];
      if (e == '\n') throw CompileError(t.where, "expected the closing quote of this string on its line");
      switch (e) {
        case 'n': t.text += '\n'; break;
        case 't': t.text += '\t'; break;
        case 'r': t.text += '\r'; break;
        case 'a': t.text += '\a'; break;
        case 'b': t.text += '\b'; break;
        case 'f': t.text += '\f'; break;
        case 'v': t.text += '\v'; break;
        case '\\': t.text += '\\'; break;
        case '"': t.text += '"'; break;
        case '\'': t.text += '\''; break;
        case 'x': {
          int digits = 0, v = 0;
          while (digits < 2 && pos_ < s_.size() && hexValue(s_[pos_]) >= 0) {
            v = v * 16 + hexValue(s_[pos_++]);
            ++digits;
          }
          if (digits == 0) throw CompileError(here(), "expected hexadecimal digits after \\x");
          if (pos_ < s_.size() && hexValue(s_[pos_]) >= 0)
            throw CompileError(here(), "\\x takes two hexadecimal digits; the digit after them is ambiguous");
          t.text += static_cast<char>(v);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0', digits = 1;
            while (digits < 3 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7') {
              v = v * 8 + (s_[pos_++] - '0');
              ++digits;
            }
            if (v > 0xFF) throw CompileError(here(), "octal escape larger than one byte");
            t.text += static_cast<char>(v);
          } else {
            throw CompileError(here(), "unknown escape " + quotedName(std::string("\\") + e));
          }
      }
    }
    return t;
  }

  const std::string& s_;
  std::string file_;
  size_t pos_ = 0;
  int line_ = 1;
};

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The same file by any of its names, for #pragma once and include cycles.
std::string fileKey(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

}  // namespace

Preprocessor::Preprocessor(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs)) {}

std::vector<Token> Preprocessor::run(const std::string& path) {
  std::string text;
  FileRead read = readWholeFile(path, text);
  if (read == FileRead::Missing) throw CompileError({path, 0}, "cannot read the file");
  if (read != FileRead::Ok) throw CompileError({path, 0}, "the script " + describeFileRead(read));
  return runText(path, text);
}

std::vector<Token> Preprocessor::runText(const std::string& path, const std::string& text) {
  std::vector<Token> out;
  filesRead_.push_back(path);
  file(path, text, out);
  Token end;
  end.where = {path, out.empty() ? 1 : out.back().where.line};
  out.push_back(end);
  return out;
}

bool Preprocessor::isDefined(const std::string& name) const {
  uint32_t v;
  return macros_.count(name) || (systemHeaders_ && builtinConstant(name, v));
}

void Preprocessor::file(const std::string& path, const std::string& text, std::vector<Token>& out) {
  includeStack_.push_back(path);
  includeKeys_.push_back(fileKey(path));
  size_t depth = conditions_.size();
  Scanner scan(text, path);
  std::string dir = fs::path(path).parent_path().string();
  for (;;) {
    Token t = scan.next();
    if (t.kind == TokenKind::End && t.text.empty()) break;
    if (t.kind == TokenKind::End) {
      directive(scan.lastDirective, t.where, dir, out);
      continue;
    }
    if (!reading()) continue;
    expand(t, out);
  }
  if (conditions_.size() != depth) throw CompileError(scan.here(), "expected #endif before the end of the file");
  includeStack_.pop_back();
  includeKeys_.pop_back();
}

// Replaces defined names by what they stand for, again within what they
// stand for, without recursion: a chain of definitions as long as the script
// allows costs a level of the list below, not of the stack. A name being
// replaced stands for itself inside its own replacement, as in C.
void Preprocessor::expand(const Token& token, std::vector<Token>& out) {
  struct Level {
    const std::string* name;
    const std::vector<Token>* body;
    size_t next;
  };
  std::vector<Level> levels;
  const Token* t = &token;
  for (;;) {
    if (++expansionWork_ > kMaxExpansionTokens)
      throw CompileError(token.where, "the script and its macros expand to more than " +
                                          std::to_string(kMaxExpansionTokens) + " tokens; do macros repeat one another?");
    bool replaced = false;
    if (t->kind == TokenKind::Identifier) {
      auto it = macros_.find(t->text);
      bool active = false;
      for (const Level& l : levels) active = active || *l.name == t->text;
      if (it != macros_.end() && !active) {
        if (levels.size() >= kMaxMacroNesting)
          throw CompileError(token.where, "macros nested deeper than " + std::to_string(kMaxMacroNesting) +
                                              " levels in the expansion of '" + token.text + "'");
        levels.push_back({&it->first, &it->second, 0});
        replaced = true;
      } else {
        uint32_t v;
        if (systemHeaders_ && builtinConstant(t->text, v)) {
          Token n = *t;
          n.kind = TokenKind::Number;
          n.number = v;
          n.where = token.where;
          out.push_back(std::move(n));
          replaced = true;
        }
      }
    }
    if (!replaced) {
      out.push_back(*t);
      out.back().where = token.where;
    }
    for (;;) {
      if (levels.empty()) return;
      Level& l = levels.back();
      if (l.next < l.body->size()) {
        t = &(*l.body)[l.next++];
        break;
      }
      levels.pop_back();
    }
  }
}

void Preprocessor::directive(const std::string& raw, const Location& where, const std::string& dir,
                             std::vector<Token>& out) {
  std::string line = trim(raw);
  size_t nameEnd = 0;
  while (nameEnd < line.size() && identChar(line[nameEnd])) ++nameEnd;
  std::string name = line.substr(0, nameEnd);
  std::string rest = trim(line.substr(nameEnd));

  auto word = [&](const char* what) {
    size_t e = 0;
    while (e < rest.size() && identChar(rest[e])) ++e;
    if (e == 0 || !identStart(rest[0])) throw CompileError(where, std::string("expected a name after #") + what);
    if (trim(rest.substr(e)).size()) throw CompileError(where, std::string("expected the end of the line after #") + what + " " + rest.substr(0, e));
    return rest.substr(0, e);
  };

  if (name == "ifdef" || name == "ifndef") {
    bool defined = isDefined(word(name.c_str()));
    bool cond = name == "ifdef" ? defined : !defined;
    conditions_.push_back({reading() && cond, reading(), false});
    return;
  }
  if (name == "else") {
    if (conditions_.empty() || conditions_.back().seenElse) throw CompileError(where, "#else without #ifdef or #ifndef");
    Condition& c = conditions_.back();
    c.active = c.parentActive && !c.active;
    c.seenElse = true;
    return;
  }
  if (name == "endif") {
    if (conditions_.empty()) throw CompileError(where, "#endif without #ifdef or #ifndef");
    conditions_.pop_back();
    return;
  }
  if (name == "if" || name == "elif")
    throw CompileError(where, "#" + name + " is not supported; use #ifdef or #ifndef");
  if (!reading()) return;

  if (name == "pragma") {
    if (rest == "once") onceFiles_.insert(includeKeys_.back());
    return;  // other pragmas (code_page and the like) do not change what is compiled here
  }
  if (name == "define") {
    size_t e = 0;
    while (e < rest.size() && identChar(rest[e])) ++e;
    if (e == 0 || !identStart(rest[0])) throw CompileError(where, "expected a name after #define");
    std::string macro = rest.substr(0, e);
    if (e < rest.size() && rest[e] == '(')
      throw CompileError(where, "macros with parameters are not supported");
    std::string body = rest.substr(e);
    std::vector<Token> tokens;
    Scanner scan(body, where.file);
    for (;;) {
      Token t = scan.next();
      if (t.kind == TokenKind::End) break;
      t.where = where;
      tokens.push_back(t);
    }
    macros_[macro] = tokens;
    return;
  }
  if (name == "undef") {
    macros_.erase(word("undef"));
    return;
  }
  if (name == "include") {
    if (rest.size() >= 2 && rest.front() == '<' && rest.back() == '>') {
      std::string header = rest.substr(1, rest.size() - 2);
      if (header == "windows.h" || header == "winresrc.h" || header == "winres.h") {
        systemHeaders_ = true;
        return;
      }
      throw CompileError(where, "unknown system header <" + header + ">; known are <windows.h>, <winresrc.h> and <winres.h>");
    }
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
      throw CompileError(where, "expected \"file\" or <header> after #include");
    std::string file = rest.substr(1, rest.size() - 2);
    if (file.empty()) throw CompileError(where, "expected a file name between the quotes of #include");
    std::vector<std::string> candidates{(fs::path(dir) / file).string()};
    for (const auto& d : includeDirs_) candidates.push_back((fs::path(d) / file).string());
    FileRead failure = FileRead::Missing;
    for (const auto& path : candidates) {
      std::string text;
      FileRead read = readWholeFile(path, text);
      if (read != FileRead::Ok) {
        if (failure == FileRead::Missing) failure = read;
        continue;
      }
      std::string key = fileKey(path);
      if (onceFiles_.count(key)) return;
      for (const auto& open : includeKeys_)
        if (open == key) throw CompileError(where, "\"" + file + "\" includes itself");
      if (includeStack_.size() >= kMaxIncludeNesting)
        throw CompileError(where, "includes nested deeper than " + std::to_string(kMaxIncludeNesting) + " files");
      filesRead_.push_back(path);
      this->file(path, text, out);
      return;
    }
    if (failure != FileRead::Missing)
      throw CompileError(where, "the included file \"" + file + "\" " + describeFileRead(failure));
    throw CompileError(where, "cannot find the included file \"" + file + "\"");
  }
  throw CompileError(where, "unknown directive #" + name);
}

}  // namespace tw::rc
