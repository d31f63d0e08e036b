// Dialog templates: the binary DLGTEMPLATE and DLGTEMPLATEEX forms of a
// resource or of memory handed to DialogBoxIndirectParamA, read into one
// plain description. Reading never goes past the size given: a template that
// is truncated or malformed yields nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "winapi.h"

namespace tw::controls {

// A name that is either absent, a 16-bit ordinal or a string.
struct NameOrOrdinal {
  enum class Kind { None, Ordinal, String } kind = Kind::None;
  WORD ordinal = 0;
  std::string text;  // UTF-8, the ANSI code page

  static NameOrOrdinal ofOrdinal(WORD id) { return {Kind::Ordinal, id, {}}; }
  static NameOrOrdinal ofString(std::string s) { return {Kind::String, 0, std::move(s)}; }
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  NameOrOrdinal windowClass;  // an ordinal is one of the predefined atoms 0x0080..0x0085
  NameOrOrdinal text;
  std::vector<BYTE> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::string title;
  // With DS_SETFONT (or DS_SHELLFONT).
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = FW_NORMAL;
  BYTE italic = 0;
  BYTE charset = DEFAULT_CHARSET;
  std::string face;
  std::vector<DialogItemTemplate> items;
  // Set only by the layer's own dialogs: positions and sizes are already
  // pixels rather than dialog units.
  bool pixelUnits = false;
};

std::optional<DialogTemplate> parseDialogTemplate(const void* data, size_t size);

// The class name a predefined class atom of a template stands for, or null.
const char* predefinedClassName(WORD atom);

}  // namespace tw::controls
