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
