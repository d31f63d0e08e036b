#include "res/resource_directory.h"

#include <cstdlib>
#include <cstring>

#include "kernel/handles.h"
#include "kernel/last_error.h"
#include "kernel/module.h"
#include "win/kernel.h"

// The program's resources, defined by the source tw_rc generates from the
// resource script (the tintwell_resources library). Weak, so that the layer
// links without them: a test of the layer alone sees an empty directory.
extern const tw::res::ResourceEntry tintwellResources[] __attribute__((weak));

namespace tw::res {

namespace {

const ResourceEntry kEmpty[] = {{0, 0, nullptr, 0}};

}  // namespace

ResourceContext& context() {
  static ResourceContext instance;
  return instance;
}

const ResourceEntry* ResourceContext::directory() const {
  if (override_) return override_;
  return tintwellResources ? tintwellResources : kEmpty;
}

void ResourceContext::setDirectory(const ResourceEntry* entries) {
  override_ = entries;
  shared.clear();
}

const ResourceEntry* ResourceContext::find(uint16_t type, uint16_t id) const {
  for (const ResourceEntry* e = directory(); e->type; ++e)
    if (e->type == type && e->id == id) return e;
  return nullptr;
}

bool ResourceContext::hasType(uint16_t type) const {
  for (const ResourceEntry* e = directory(); e->type; ++e)
    if (e->type == type) return true;
  return false;
}

bool ResourceContext::isEntry(const void* p) const {
  for (const ResourceEntry* e = directory(); e->type; ++e)
    if (e == p) return true;
  return false;
}

std::optional<uint16_t> resourceNumber(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
  if (name[0] != '#' || !name[1]) return std::nullopt;
  char* end = nullptr;
  unsigned long v = std::strtoul(name + 1, &end, 10);
  if (*end || v > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(v);
}

bool isProgramModule(HMODULE module) {
  if (!module || module == kernel::programModule()) return true;
  kernel::setLastError(handles().kindOf(module) == HandleKind::Module ? ERROR_RESOURCE_DATA_NOT_FOUND
                                                                     : ERROR_INVALID_HANDLE);
  return false;
}

const ResourceEntry* findProgramResource(HMODULE module, LPCSTR name, uint16_t type) {
  if (!isProgramModule(module)) return nullptr;
  if (!name) return kernel::fail(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  if (!context().hasType(type)) return kernel::fail(ERROR_RESOURCE_TYPE_NOT_FOUND, nullptr);
  std::optional<uint16_t> id = resourceNumber(name);
  const ResourceEntry* e = id ? context().find(type, *id) : nullptr;
  if (!e) return kernel::fail(ERROR_RESOURCE_NAME_NOT_FOUND, static_cast<const ResourceEntry*>(nullptr));
  return e;
}

}  // namespace tw::res
