// The process's life: what runs when the program ends, and how it ends.
//
// ExitProcess runs the shutdown hooks (last registered first), then ends the
// process with the exit code. Tests that run the program's entry routine on
// a thread of their own install an exit handler instead; the hooks still run
// before it is called.
#pragma once

#include <functional>

namespace tw::kernel {

// Registers work for ExitProcess, such as handing the clipboard to the
// desktop's manager. Hooks run once, last registered first.
void onShutdown(std::function<void()> hook);

// Replaces the ending of the process. The handler is called with the exit
// code and must not return (a test driver longjmps or ends the thread out of
// it); if it does return, the process ends. An empty function restores the
// normal ending.
void setExitHandler(std::function<void(unsigned)> handler);

// Sets the process up as a Win32 program expects it: a write past the file
// size limit or into a closed pipe fails with an error (a full disk, a
// broken pipe) instead of killing the process. The Linux main calls it; a
// test that runs the program in a process of its own may call it too.
void setUpProcess();

// Runs and clears the shutdown hooks now, without ending anything: for a
// test driver whose program returned without calling ExitProcess.
void runShutdownHooks();

}  // namespace tw::kernel
