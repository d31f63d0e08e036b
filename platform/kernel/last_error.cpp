#include "kernel/last_error.h"

#include "win/kernel.h"

namespace tw::kernel {

namespace {
// Win32 keeps the last error per thread; tests run the program on a thread
// of their own and must not see the test thread's errors.
thread_local DWORD threadLastError = ERROR_SUCCESS;
}  // namespace

void setLastError(DWORD code) { threadLastError = code; }
DWORD lastError() { return threadLastError; }

}  // namespace tw::kernel

TW_API DWORD WINAPI GetLastError(void) { return tw::kernel::lastError(); }
TW_API void WINAPI SetLastError(DWORD dwErrCode) { tw::kernel::setLastError(dwErrCode); }
