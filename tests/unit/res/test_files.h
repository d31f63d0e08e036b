// Reading the committed images and their pixel maps in the tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pixmap.h"

namespace restest {

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string imagePath(const std::string& name) { return std::string(TW_SOURCE_DIR) + "/resources/images/" + name; }

inline tw::pixmap::Pixmap readMap(const std::string& stem) {
  std::vector<uint8_t> text = readFile(imagePath(stem + ".txt"));
  tw::pixmap::ParseError err;
  auto map = tw::pixmap::parse(std::string(text.begin(), text.end()), err);
  if (!map) throw std::runtime_error(stem + ".txt:" + std::to_string(err.line) + ": " + err.message);
  return *map;
}

// The colour a map's pixel stands for, 0x00RRGGBB.
inline uint32_t mapColour(const tw::pixmap::Pixmap& map, size_t i) {
  if (map.kind == tw::pixmap::Kind::Cursor) return map.index[i] ? 0xFFFFFF : 0;
  return tw::pixmap::kStandardColours[map.index[i]].rgb;
}

}  // namespace restest
