// The Linux start of a program built on the layer: sets the process up as
// Windows would have it, then runs the program's own entry routine, which
// ends the process with ExitProcess.
#include "display/backend.h"
#include "kernel/process.h"
#include "winapi.h"

// The program's entry routine (app/), the Win32 programs' start with no
// language runtime before it.
extern "C" void WINAPI tintwellEntry(void);

int main() {
  // A write past the file-size limit must fail with EFBIG (a full disk, to
  // the program) rather than kill the process.
  tw::kernel::setUpProcess();

  // Without a display there is no desktop to run on; the backend has said
  // why on stderr.
  tw::display::Backend* screen = tw::display::backend();
  if (!screen) return 1;
  // The desktop keeps the clipboard once we are gone.
  tw::kernel::onShutdown([screen] { screen->shutdown(); });

  tintwellEntry();
  // The entry routine ends with ExitProcess; one that returns ends here.
  ExitProcess(0);
}
