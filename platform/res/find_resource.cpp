// FindResourceA and friends over the compiled-in directory. An HRSRC is the
// address of a directory entry and the HGLOBAL of LoadResource the address
// of its bytes, as in Win32; both are checked against the directory, so a
// wrong handle fails instead of being read.
#include "kernel/last_error.h"
#include "res/resource_directory.h"
#include "winapi.h"

using tw::kernel::fail;
using tw::res::context;
using tw::res::ResourceEntry;

namespace {

const ResourceEntry* entryOf(HMODULE module, HRSRC info) {
  if (!tw::res::isProgramModule(module)) return nullptr;
  if (!info || !context().isEntry(info)) return fail(ERROR_INVALID_HANDLE, nullptr);
  return reinterpret_cast<const ResourceEntry*>(info);
}

}  // namespace

TW_API HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  if (!lpType) return fail(ERROR_RESOURCE_TYPE_NOT_FOUND, HRSRC{});
  std::optional<uint16_t> type = tw::res::resourceNumber(lpType);
  if (!type) {
    if (!tw::res::isProgramModule(hModule)) return nullptr;
    return fail(ERROR_RESOURCE_TYPE_NOT_FOUND, HRSRC{});
  }
  const ResourceEntry* e = tw::res::findProgramResource(hModule, lpName, *type);
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(e));
}

TW_API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  const ResourceEntry* e = entryOf(hModule, hResInfo);
  return e ? const_cast<unsigned char*>(e->data) : nullptr;
}

TW_API LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

TW_API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  const ResourceEntry* e = entryOf(hModule, hResInfo);
  return e ? e->size : 0;
}

// Resources stay in the module for its whole life; there is nothing to free.
TW_API BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
