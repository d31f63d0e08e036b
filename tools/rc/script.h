// What a resource script describes, and the standard Win32 binary form of
// each resource: the bytes a resource compiler puts into a .res file and the
// system's loaders read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace tw::rc {

// Resource types by number, as the system numbers them.
enum ResourceType : uint16_t {
  kCursor = 1,
  kBitmap = 2,
  kIcon = 3,
  kMenu = 4,
  kDialog = 5,
  kString = 6,
  kAccelerator = 9,
  kGroupCursor = 12,
  kGroupIcon = 14,
};

// One compiled resource: type, number and its bytes.
struct Resource {
  uint16_t type = 0;
  uint16_t name = 0;
  std::vector<uint8_t> data;
  Location where;
  // Given as raw data in the script: windres marks it pure, whatever its type.
  bool rawData = false;
};

// A name or number as a template stores it: 0xFFFF and the number, or a
// NUL-terminated UTF-16 string.
struct NameOrOrdinal {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::string text;
};

struct MenuItem {
  std::string text;
  uint16_t id = 0;
  bool separator = false;
  std::vector<MenuItem> children;  // a popup when not empty or `popup`
  bool popup = false;
};

struct Accelerator {
  uint8_t flags = 0;  // FVIRTKEY 0x01, FNOINVERT 0x02, FSHIFT 0x04, FCONTROL 0x08, FALT 0x10
  uint16_t key = 0;
  uint16_t command = 0;
};

struct DialogControl {
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  NameOrOrdinal windowClass;
  NameOrOrdinal text;
};

struct Dialog {
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  bool hasFont = false;
  uint16_t pointSize = 0;
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 1;
  std::string face;
  std::vector<DialogControl> controls;
};

// The binary forms. Texts are single-byte ASCII, widened to UTF-16.
std::vector<uint8_t> encodeMenu(const std::vector<MenuItem>& bar);
std::vector<uint8_t> encodeAccelerators(const std::vector<Accelerator>& table);
// One block of the string table: the 16 counted strings of ids block*16 ..
// block*16+15 (the resource's number is block + 1); absent ids are empty.
std::vector<uint8_t> encodeStringBlock(const std::map<uint16_t, std::string>& strings, uint16_t block);
std::vector<uint8_t> encodeDialog(const Dialog& dialog);

// Splits an .ico or .cur file into its images and the group directory, as
// resource compilers do. `nextOrdinal` numbers the images and is advanced.
// Throws CompileError (at `where`) for a file that is not a valid icon or
// cursor file.
void splitIconFile(const std::vector<uint8_t>& file, bool cursor, uint16_t name, uint16_t& nextOrdinal,
                   const Location& where, std::vector<Resource>& out);
// A .bmp file without its 14-byte file header.
std::vector<uint8_t> bitmapResource(const std::vector<uint8_t>& file, const Location& where);

// All resources of a script, in the order a .res file lists them (by type,
// then number).
struct CompiledScript {
  std::vector<Resource> resources;
  std::vector<std::string> dependencies;  // every file read
};

// Compiles the script at `path`; throws CompileError at the first error.
CompiledScript compileFile(const std::string& path, const std::vector<std::string>& includeDirs = {});
// The same for a script in memory that stands in for `path`.
CompiledScript compileText(const std::string& path, const std::string& text,
                           const std::vector<std::string>& includeDirs = {});

// Output forms: a C++ source holding the resource directory, and a .res file.
std::string writeCpp(const CompiledScript& script, const std::string& symbol);
std::vector<uint8_t> writeRes(const CompiledScript& script);

}  // namespace tw::rc
