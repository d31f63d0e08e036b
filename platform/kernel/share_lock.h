// Win32 share modes between our own openers, in this process and in others,
// kept with open-file-description locks on bytes far past any file's end.
// Each open announces what it does (reads, writes) and what it forbids
// others (no read, no write, no delete sharing); an open that would break an
// earlier one's terms, or whose terms an earlier one breaks, is refused.
// Programs that take no such locks are not held back, as on any POSIX system.
#pragma once

#include "win/types.h"

namespace tw::kernel {

// Takes the locks of an open of `fd` (opened for reading, or read-write)
// with Win32 access bits `access` and share bits `share`. False, with
// nothing left locked, when another open conflicts. The locks last until
// the descriptor is closed.
bool claimShare(int fd, DWORD access, DWORD share);

// False when some open of the file at `path` shares no deletion: the file
// may then be neither deleted nor renamed, nor replaced by a rename.
bool deletionShared(const char* path);

}  // namespace tw::kernel
