// The modules the layer knows: the program itself, the HTML Help stand-in
// and user32, whose entry points a program may look up by name. All are
// entries of the handle table of kind Module.
#pragma once

#include <string>

#include "kernel/handles.h"
#include "win/kernel.h"

namespace tw::kernel {

struct ModuleObject : HandleObject {
  enum class Which { Program, HtmlHelp, User32 } which;
  explicit ModuleObject(Which w) : which(w) {}
};

// The program's module: a permanent entry made on first use.
HMODULE programModule();
ModuleObject* findModule(HMODULE h);

// The folder GetSystemDirectoryA reports; the stand-in lives "in" it.
inline constexpr const char* kSystemDirectory = "/usr/lib/tintwell-system";
inline constexpr const char* kHtmlHelpLibrary = "hhctrl.ocx";

// user32: a permanent entry made on first use. GetProcAddress finds in it
// the entry points that the layer's user part registers (it lies above
// this one), and no others.
HMODULE user32Module();
inline constexpr const char* kUser32Library = "user32.dll";
void registerUser32Export(const char* name, FARPROC entry);
FARPROC user32Export(const char* name);

// The path GetModuleFileNameA reports for a module.
std::string modulePath(const ModuleObject& module);

}  // namespace tw::kernel
