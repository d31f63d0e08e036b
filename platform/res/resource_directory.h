// The program's compiled-in resources and the state the loaders keep: the
// shared icons and cursors, handed out once per resource and never freed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "res/resource_entry.h"
#include "win/types.h"

namespace tw::res {

class ResourceContext {
 public:
  // The directory lookups use: the program's resources (the tintwell
  // resource library's) unless a test has set another one. Setting null
  // goes back to the program's; either way the shared handles are forgotten.
  const ResourceEntry* directory() const;
  void setDirectory(const ResourceEntry* entries);

  // The entry of that type and number, or null.
  const ResourceEntry* find(uint16_t type, uint16_t id) const;
  // Whether any entry has that type.
  bool hasType(uint16_t type) const;
  // Whether p points at an entry of the directory.
  bool isEntry(const void* p) const;

  // Shared handles by (resource type, number): LoadIconA, LoadCursorA,
  // LoadAcceleratorsA and LR_SHARED loads give the same handle every time.
  // Kept apart for the system's own cursors and icons (instance null).
  std::map<std::pair<uint16_t, uint16_t>, void*> shared;
  std::map<std::pair<uint16_t, uint16_t>, void*> systemShared;

 private:
  const ResourceEntry* override_ = nullptr;
};

ResourceContext& context();

// How a resource name given to the API reads: a number (MAKEINTRESOURCE or
// a "#123" string) or nothing for a name, which compiled-in resources lack.
std::optional<uint16_t> resourceNumber(LPCSTR name);

// Resolves a module handle for resource lookups: null and the program's
// module mean the program's resources. False (with the last error set) for
// anything else.
bool isProgramModule(HMODULE module);

// Finds a resource of the program, setting the last error as FindResourceA
// does when there is none.
const ResourceEntry* findProgramResource(HMODULE module, LPCSTR name, uint16_t type);

}  // namespace tw::res
