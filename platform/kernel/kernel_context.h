// The kernel subset's one piece of state: everything the process-wide
// entry points remember between calls.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/global_heap.h"
#include "kernel/help_viewer.h"
#include "win/types.h"

namespace tw::kernel {

struct KernelContext {
  // Process end.
  std::mutex hooksMutex;
  std::vector<std::function<void()>> shutdownHooks;
  std::function<void(unsigned)> exitHandler;

  // The program's module and its path.
  HMODULE programModule = nullptr;
  std::optional<std::string> modulePathOverride;
  std::string executablePath;  // read once from /proc/self/exe

  GlobalHeap heap;

  // Bytes WriteFile may still write before failing as a full disk would;
  // none while no fault is injected.
  std::optional<size_t> writeBudget;
  // The error FlushFileBuffers and a file's CloseHandle report while a
  // fault is injected; 0: none.
  DWORD flushFault = 0;
  DWORD closeFault = 0;

  // A test's clock for GetTickCount; empty: the system's.
  std::function<uint32_t()> tickSource;

  // The HTML Help stand-in, loaded by LoadLibrary and counted like a DLL.
  HMODULE helpModule = nullptr;
  HMODULE user32Module = nullptr;  // permanent once made
  unsigned helpModuleLoads = 0;
  HelpViewer helpViewer;
};

KernelContext& context();

}  // namespace tw::kernel
