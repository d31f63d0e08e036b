// Hooks for tests of the kernel subset and of the program above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tw::kernel {

// Makes GetModuleFileNameA report `path` for the program's module (null: the
// real executable again), so the help-path derivation can be tried on paths
// such as "/x/App.Data/picker".
void setModulePathForTest(const char* path);

// Fault injection for files: after `bytes` more bytes have been written by
// WriteFile (over all handles), every write fails with ERROR_DISK_FULL, as a
// full disk would, having written what still fitted. Cleared by
// clearWriteFault(), with the faults below.
void failWritesAfter(size_t bytes);
void clearWriteFault();

// FlushFileBuffers, or the CloseHandle of a file, fails with `error`
// (ERROR_WRITE_FAULT, ERROR_DISK_FULL...), as a disk that reports a failed
// write only when the data is forced out does; the file is closed all the
// same. Until clearWriteFault().
void failFlushWith(unsigned long error);
void failCloseWith(unsigned long error);

// Makes GetTickCount read `now` instead of the system's clock (empty: the
// system's again), so that a test which replays input with its own times
// sees the same times in everything the program posts.
void setTickSourceForTest(std::function<uint32_t()> now);

}  // namespace tw::kernel
