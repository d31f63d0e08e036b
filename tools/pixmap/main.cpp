// tw_pixmap: turns text pixel maps into .ico, .cur and .bmp files.
//
//   tw_pixmap MAP.txt OUT        writes OUT
//   tw_pixmap --check MAP.txt OUT  exits 1 when OUT differs from what MAP.txt makes
//   tw_pixmap MAP.txt OUT.png    writes an icon as a PNG (for the desktop's icon theme)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "pixmap.h"

namespace {

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 3 && !check) {
    std::cerr << "usage: tw_pixmap [--check] MAP.txt OUT[.png]\n";
    return 2;
  }
  std::string source = argv[argc - 2], target = argv[argc - 1];
  std::string text;
  if (!readFile(source, text)) {
    std::cerr << source << ": cannot read\n";
    return 1;
  }
  tw::pixmap::ParseError err;
  auto map = tw::pixmap::parse(text, err);
  if (!map) {
    std::cerr << source << ":" << err.line << ": " << err.message << "\n";
    return 1;
  }
  const bool png = target.size() > 4 && target.compare(target.size() - 4, 4, ".png") == 0;
  std::vector<uint8_t> bytes = png ? tw::pixmap::encodePng(*map) : tw::pixmap::encode(*map);
  if (bytes.empty()) {
    std::cerr << source << ": a cursor has no PNG form\n";
    return 1;
  }
  if (check) {
    std::string existing;
    if (!readFile(target, existing) || existing != std::string(bytes.begin(), bytes.end())) {
      std::cerr << target << ": does not match " << source << "\n";
      return 1;
    }
    return 0;
  }
  std::ofstream out(target, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << target << ": cannot write\n";
    return 1;
  }
  return 0;
}
