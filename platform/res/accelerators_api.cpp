// LoadAcceleratorsA: the table's 8-byte entries (flags, key, command,
// padding; 0x80 in the flags of the last one) as an AcceleratorTable.
#include <memory>

#include "kernel/handles.h"
#include "kernel/last_error.h"
#include "res/accelerators.h"
#include "res/resource_directory.h"
#include "winapi.h"

using tw::kernel::fail;

TW_API HACCEL WINAPI LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName) {
  std::optional<uint16_t> id = lpTableName ? tw::res::resourceNumber(lpTableName) : std::nullopt;
  const tw::res::ResourceEntry* e = tw::res::findProgramResource(hInstance, lpTableName, 9);
  if (!e) return nullptr;
  // A table loaded from the module is the module's: every load gives the
  // same handle and it lasts as long as the program.
  auto key = std::make_pair(uint16_t{9}, *id);
  auto& shared = tw::res::context().shared;
  if (auto it = shared.find(key); it != shared.end()) return static_cast<HACCEL>(it->second);

  auto table = std::make_unique<tw::res::AcceleratorTable>();
  bool ended = false;
  for (size_t o = 0; o + 8 <= e->size && !ended; o += 8) {
    const unsigned char* p = e->data + o;
    ACCEL a;
    a.fVirt = static_cast<BYTE>(p[0] & 0x7F);
    a.key = static_cast<WORD>(p[2] | (p[3] << 8));
    a.cmd = static_cast<WORD>(p[4] | (p[5] << 8));
    ended = (p[0] & 0x80) != 0;
    table->entries.push_back(a);
  }
  if (!ended || table->entries.empty()) return fail(ERROR_INVALID_DATA, HACCEL{});
  void* h = tw::handles().insert(tw::HandleKind::Accelerators, std::move(table), true);
  shared[key] = h;
  return static_cast<HACCEL>(h);
}

TW_API BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel) {
  tw::HandleTable& table = tw::handles();
  if (table.kindOf(hAccel) != tw::HandleKind::Accelerators) return fail(ERROR_INVALID_ACCEL_HANDLE, FALSE);
  if (table.isPermanent(hAccel)) return TRUE;  // a loaded table stays with its module
  return table.erase(hAccel) ? TRUE : fail(ERROR_INVALID_ACCEL_HANDLE, FALSE);
}
