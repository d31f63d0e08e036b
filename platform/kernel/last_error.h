// The calling thread's last-error value, as Win32 keeps it (per thread), and
// the helpers the layer's entry points use to fail the Win32 way.
#pragma once

#include "win/types.h"

namespace tw::kernel {

void setLastError(DWORD code);
DWORD lastError();

// Sets the last error and returns `result`, so a failing entry point can end
// with `return fail(ERROR_X, FALSE);`.
template <class T>
T fail(DWORD code, T result) {
  setLastError(code);
  return result;
}

}  // namespace tw::kernel
