// Errors of the resource compiler: where in which file, and what was expected.
// The compiler stops at the first one; it never writes a partial table.
#pragma once

#include <stdexcept>
#include <string>

namespace tw::rc {

struct Location {
  std::string file;
  int line = 0;
};

// A name from the script in quotes, as it can be shown on the one line of an
// error: characters outside printable ASCII as \xNN.
inline std::string quotedName(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "\"";
}

class CompileError : public std::runtime_error {
 public:
  CompileError(Location where, const std::string& message)
      : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": " + message),
        where_(std::move(where)),
        message_(message) {}
  const Location& where() const { return where_; }
  const std::string& message() const { return message_; }

 private:
  Location where_;
  std::string message_;
};

}  // namespace tw::rc
