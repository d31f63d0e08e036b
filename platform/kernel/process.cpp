#include "kernel/process.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#ifdef TW_LEAK_CHECK_AT_EXIT
#include <sanitizer/lsan_interface.h>
#endif

#include "kernel/kernel_context.h"
#include "kernel/kernel_testing.h"
#include "kernel/last_error.h"
#include "kernel/module.h"

namespace tw::kernel {

void onShutdown(std::function<void()> hook) {
  std::lock_guard<std::mutex> guard(context().hooksMutex);
  context().shutdownHooks.push_back(std::move(hook));
}

void setExitHandler(std::function<void(unsigned)> handler) {
  context().exitHandler = std::move(handler);
}

void setUpProcess() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

void runShutdownHooks() {
  // Take them out first: a hook may end up in ExitProcess again.
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard<std::mutex> guard(context().hooksMutex);
    hooks.swap(context().shutdownHooks);
  }
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (*it) (*it)();
}

void setTickSourceForTest(std::function<uint32_t()> now) { context().tickSource = std::move(now); }

void setModulePathForTest(const char* path) {
  if (path)
    context().modulePathOverride = path;
  else
    context().modulePathOverride.reset();
}

HMODULE programModule() {
  KernelContext& ctx = context();
  if (!ctx.programModule)
    ctx.programModule = static_cast<HMODULE>(handles().insert(
        HandleKind::Module, std::make_unique<ModuleObject>(ModuleObject::Which::Program), true));
  return ctx.programModule;
}

HMODULE user32Module() {
  KernelContext& ctx = context();
  if (!ctx.user32Module)
    ctx.user32Module = static_cast<HMODULE>(handles().insert(
        HandleKind::Module, std::make_unique<ModuleObject>(ModuleObject::Which::User32), true));
  return ctx.user32Module;
}

namespace {
// Registered from static initialisers of other layers: made on first use.
std::map<std::string, FARPROC>& user32Exports() {
  static std::map<std::string, FARPROC> exports;
  return exports;
}
}  // namespace

void registerUser32Export(const char* name, FARPROC entry) { user32Exports()[name] = entry; }

FARPROC user32Export(const char* name) {
  auto it = user32Exports().find(name);
  return it == user32Exports().end() ? nullptr : it->second;
}

ModuleObject* findModule(HMODULE h) { return handles().get<ModuleObject>(h, HandleKind::Module); }

std::string modulePath(const ModuleObject& module) {
  if (module.which == ModuleObject::Which::HtmlHelp)
    return std::string(kSystemDirectory) + "/" + kHtmlHelpLibrary;
  if (module.which == ModuleObject::Which::User32) return std::string(kSystemDirectory) + "/" + kUser32Library;
  KernelContext& ctx = context();
  if (ctx.modulePathOverride) return *ctx.modulePathOverride;
  if (ctx.executablePath.empty()) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) ctx.executablePath.assign(buf, static_cast<size_t>(n));
  }
  return ctx.executablePath;
}

}  // namespace tw::kernel

using namespace tw;
using namespace tw::kernel;

TW_API void WINAPI ExitProcess(UINT uExitCode) {
  runShutdownHooks();
  if (auto handler = context().exitHandler) handler(uExitCode);
  std::fflush(nullptr);
#ifdef TW_LEAK_CHECK_AT_EXIT
  // _exit skips the leak checker's look at the end of the process: take it
  // here, while every live object is still reachable from the layer's state.
  __lsan_do_leak_check();
#endif
  // Not exit(): static destructors of the layer would run while other
  // threads (a backend's, a test's) may still use it. Win32 ends just as hard.
  _exit(static_cast<int>(uExitCode));
}

TW_API void WINAPI GetStartupInfoA(LPSTARTUPINFOA info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->cb = sizeof *info;
  // Tests start the program in a show state (minimized, say) this way, as a
  // shell's shortcut would on Windows.
  const char* show = std::getenv("TINTWELL_SHOWWINDOW");
  if (show && *show) {
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(show, &end, 10);
    if (errno == 0 && *end == '\0' && v <= 0xFFFF && show[0] != '-') {
      info->dwFlags = STARTF_USESHOWWINDOW;
      info->wShowWindow = static_cast<WORD>(v);
    }
  }
}

TW_API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return programModule();
  if (context().helpModule && lstrcmpiA(lpModuleName, kHtmlHelpLibrary) == 0)
    return context().helpModule;
  // The system's own library, always loaded; its name may come without
  // the extension.
  if (lstrcmpiA(lpModuleName, kUser32Library) == 0 || lstrcmpiA(lpModuleName, "user32") == 0)
    return user32Module();
  return fail(ERROR_MOD_NOT_FOUND, HMODULE{});
}

TW_API DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  ModuleObject* module = findModule(hModule ? hModule : programModule());
  if (!module) return fail(ERROR_MOD_NOT_FOUND, DWORD{0});
  std::string path = modulePath(*module);
  if (nSize == 0 || !lpFilename) return fail(ERROR_INSUFFICIENT_BUFFER, DWORD{0});
  if (path.size() < nSize) {
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  // Cut to the buffer, still terminated, and say so (Windows Vista and later).
  std::memcpy(lpFilename, path.data(), nSize - 1);
  lpFilename[nSize - 1] = '\0';
  return fail(ERROR_INSUFFICIENT_BUFFER, nSize);
}

TW_API DWORD WINAPI GetTickCount(void) {
  if (const auto& now = context().tickSource) return now();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

TW_API void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  timespec ts{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
