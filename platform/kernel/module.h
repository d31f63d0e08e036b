// The modules the layer knows: the program itself and the HTML Help
// stand-in. Both are entries of the handle table of kind Module.
#pragma once

#include <string>

#include "kernel/handles.h"
#include "win/kernel.h"

namespace tw::kernel {

struct ModuleObject : HandleObject {
  enum class Which { Program, HtmlHelp } which;
  explicit ModuleObject(Which w) : which(w) {}
};

// The program's module: a permanent entry made on first use.
HMODULE programModule();
ModuleObject* findModule(HMODULE h);

// The folder GetSystemDirectoryA reports; the stand-in lives "in" it.
inline constexpr const char* kSystemDirectory = "/usr/lib/tintwell-system";
inline constexpr const char* kHtmlHelpLibrary = "hhctrl.ocx";

// The path GetModuleFileNameA reports for a module.
std::string modulePath(const ModuleObject& module);

}  // namespace tw::kernel
