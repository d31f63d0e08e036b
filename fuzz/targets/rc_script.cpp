// The resource compiler's preprocessor and parser on any script. The script
// stands in for one beside the program's own, so its includes and images
// can name the real ones. The only way out of a bad script is CompileError;
// anything else escaping is a fault, which the fuzzer reports as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = std::string(TW_SOURCE_DIR) + "/resources/fuzzed.rc";
  try {
    tw::rc::CompiledScript script = tw::rc::compileText(path, std::string(reinterpret_cast<const char*>(data), size));
    // What compiles can be written.
    (void)tw::rc::writeRes(script);
  } catch (const tw::rc::CompileError& e) {
    // The tool prints it as the one line of its failure.
    if (e.where().line < 0 || e.message().empty() || e.message().find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
