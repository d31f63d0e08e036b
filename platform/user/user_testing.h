// Hooks for tests of the window manager and of the program above it.
#pragma once

namespace tw::user {

// While held, OpenClipboard fails as when another program has the
// clipboard open.
void holdClipboardOpenByAnotherProgram(bool held);

// MessageBeep calls so far.
int beepCount();

}  // namespace tw::user
