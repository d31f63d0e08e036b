// tw_rc: compiles a resource script into a C++ source that holds every
// resource as the bytes of its standard binary form, for the Linux build.
//
//   tw_rc [-I DIR]... SCRIPT.rc -o OUT.cpp [--symbol NAME] [--res OUT.res]
//
// Errors go to stderr as FILE:LINE: message, with exit code 1; no output file
// is written then.
#include <fstream>
#include <iostream>

#include "script.h"

namespace {

bool writeFile(const std::string& path, const void* data, size_t size) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

int usage() {
  std::cerr << "usage: tw_rc [-I DIR]... SCRIPT.rc -o OUT.cpp [--symbol NAME] [--res OUT.res]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> includeDirs;
  std::string script, cppOut, resOut, symbol = "tintwellResources";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "-I") includeDirs.push_back(value());
    else if (a.rfind("-I", 0) == 0) includeDirs.push_back(a.substr(2));
    else if (a == "-o") cppOut = value();
    else if (a == "--symbol") symbol = value();
    else if (a == "--res") resOut = value();
    else if (!a.empty() && a[0] == '-') return usage();
    else if (script.empty()) script = a;
    else return usage();
  }
  if (script.empty() || (cppOut.empty() && resOut.empty()) || symbol.empty()) return usage();
  try {
    tw::rc::CompiledScript compiled = tw::rc::compileFile(script, includeDirs);
    if (!cppOut.empty()) {
      std::string cpp = tw::rc::writeCpp(compiled, symbol);
      if (!writeFile(cppOut, cpp.data(), cpp.size())) {
        std::cerr << cppOut << ": cannot write\n";
        return 1;
      }
    }
    if (!resOut.empty()) {
      std::vector<uint8_t> res = tw::rc::writeRes(compiled);
      if (!writeFile(resOut, res.data(), res.size())) {
        std::cerr << resOut << ": cannot write\n";
        return 1;
      }
    }
  } catch (const tw::rc::CompileError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    // Every limit should have been met by a CompileError; should one have
    // been missed, still fail as the build expects, with one line.
    std::cerr << script << ": cannot compile: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
