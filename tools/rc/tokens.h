// The token stream of a resource script after preprocessing: #include,
// #define, #undef, #ifdef/#ifndef/#else/#endif and #pragma once are done, and
// defined names are replaced by what they stand for.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace tw::rc {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;     // identifier or punctuation as written; a string's decoded bytes
  uint32_t number = 0;  // numbers
  Location where;

  bool is(const char* punct) const { return kind == TokenKind::Punct && text == punct; }
  bool isWord(const char* word) const;  // an identifier, compared without case
};

// Reads a script and everything it includes. System headers (<windows.h>,
// <winresrc.h>) are not read: they make the constants the compiler knows by
// value available instead.
class Preprocessor {
 public:
  // Limits far beyond any real script, which keep a hostile one from
  // exhausting the machine: every token handed out or replaced counts
  // towards the first.
  static constexpr size_t kMaxExpansionTokens = 500'000;
  static constexpr size_t kMaxMacroNesting = 256;
  static constexpr size_t kMaxIncludeNesting = 64;

  // Folders searched for "quoted" includes after the including file's own.
  explicit Preprocessor(std::vector<std::string> includeDirs = {});

  // The whole token stream of the file, ending with one End token.
  std::vector<Token> run(const std::string& path);

  // The same for a script held in memory; its includes are looked up beside
  // `path` as if the text were that file.
  std::vector<Token> runText(const std::string& path, const std::string& text);

  // Every file read, the script first: what a build must depend on.
  const std::vector<std::string>& filesRead() const { return filesRead_; }

 private:
  void file(const std::string& path, const std::string& text, std::vector<Token>& out);
  void directive(const std::string& line, const Location& where, const std::string& dir,
                 std::vector<Token>& out);
  void expand(const Token& token, std::vector<Token>& out);
  bool isDefined(const std::string& name) const;

  std::vector<std::string> includeDirs_;
  std::vector<std::string> filesRead_;
  std::set<std::string> onceFiles_;
  std::vector<std::string> includeStack_;
  std::vector<std::string> includeKeys_;  // the same files by their canonical names
  std::map<std::string, std::vector<Token>> macros_;
  bool systemHeaders_ = false;
  size_t expansionWork_ = 0;  // tokens the expansion of the whole script has handled

  struct Condition {
    bool active;      // this branch is being read
    bool parentActive;
    bool seenElse;
  };
  std::vector<Condition> conditions_;
  bool reading() const { return conditions_.empty() || conditions_.back().active; }
};

// The value of a constant that the system headers define, if it is one.
bool builtinConstant(const std::string& name, uint32_t& value);

}  // namespace tw::rc
