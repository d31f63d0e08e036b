// LoadLibrary for the one library the program loads at run time: HTML Help.
// Its stand-in is built in; it is found by its name, or by its full path in
// the system folder, and nowhere else (a library of that name planted beside
// the program or in the current folder is never "loaded").
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/kernel_context.h"
#include "kernel/last_error.h"
#include "kernel/module.h"
#include "kernel/process.h"
#include "kernel/posix_errors.h"
#include "win/kernel.h"

namespace tw::kernel {

namespace {

// Has HtmlHelpA's signature (HTMLHELPPROCA).
HWND WINAPI htmlHelpStandIn(HWND, LPCSTR file, UINT command, DWORD_PTR) {
  KernelContext& ctx = context();
  ctx.helpViewer.reap();
  if (command != HH_DISPLAY_TOPIC || !file || !*file || file[0] == '-') return nullptr;
  // "help.chm::/topic.htm>window" names a topic and a window in the file;
  // the desktop's viewer takes the file alone.
  std::string path = file;
  if (size_t topic = path.find("::"); topic != std::string::npos) path.resize(topic);
  if (size_t window = path.find('>'); window != std::string::npos) path.resize(window);
  char full[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return nullptr;
  ctx.helpViewer.open(full);
  return nullptr;  // we have no help window to name
}

// Whether `name` asks for the HTML Help library where a careful program
// finds it: by its bare name, or at its place in the system folder.
bool namesHtmlHelp(const std::string& name) {
  size_t sep = name.find_last_of("/\\");
  std::string file = sep == std::string::npos ? name : name.substr(sep + 1);
  if (lstrcmpiA(file.c_str(), kHtmlHelpLibrary) != 0) return false;
  if (sep == std::string::npos) return true;
  std::string folder = name.substr(0, sep);
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder == kSystemDirectory;
}

HMODULE loadLibrary(LPCSTR name) {
  if (!name || !*name) return fail(ERROR_INVALID_PARAMETER, HMODULE{});
  if (!namesHtmlHelp(name)) return fail(ERROR_MOD_NOT_FOUND, HMODULE{});
  KernelContext& ctx = context();
  if (!ctx.helpModule) {
    ctx.helpModule = static_cast<HMODULE>(handles().insert(
        HandleKind::Module, std::make_unique<ModuleObject>(ModuleObject::Which::HtmlHelp)));
    if (!ctx.helpModule) return fail(ERROR_NOT_ENOUGH_MEMORY, HMODULE{});
    onShutdown([] { context().helpViewer.reap(); });
  }
  ++ctx.helpModuleLoads;
  return ctx.helpModule;
}

}  // namespace

}  // namespace tw::kernel

using namespace tw;
using namespace tw::kernel;

TW_API HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) { return loadLibrary(lpLibFileName); }

TW_API HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (hFile) return fail(ERROR_INVALID_PARAMETER, HMODULE{});
  // Every search order finds the stand-in in the system folder, which the
  // flags a program may pass (LOAD_LIBRARY_SEARCH_SYSTEM32 and the like)
  // all include.
  return loadLibrary(lpLibFileName);
}

TW_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  ModuleObject* module = findModule(hModule);
  if (!module) return fail(ERROR_MOD_NOT_FOUND, FARPROC{});
  if (!lpProcName || IS_INTRESOURCE(lpProcName)) return fail(ERROR_PROC_NOT_FOUND, FARPROC{});
  if (module->which == ModuleObject::Which::HtmlHelp && std::strcmp(lpProcName, "HtmlHelpA") == 0)
    // Through void(*)(): the one pointer type every function pointer may pass by.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&htmlHelpStandIn));
  if (module->which == ModuleObject::Which::User32)
    if (FARPROC entry = user32Export(lpProcName)) return entry;
  return fail(ERROR_PROC_NOT_FOUND, FARPROC{});
}

TW_API BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  ModuleObject* module = findModule(hLibModule);
  if (!module) return fail(ERROR_MOD_NOT_FOUND, FALSE);
  if (module->which != ModuleObject::Which::HtmlHelp) return TRUE;  // never unloaded
  KernelContext& ctx = context();
  if (ctx.helpModuleLoads > 0 && --ctx.helpModuleLoads == 0) {
    handles().erase(ctx.helpModule);
    ctx.helpModule = nullptr;
  }
  return TRUE;
}
