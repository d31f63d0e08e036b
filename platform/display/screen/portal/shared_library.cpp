#include "display/screen/portal/shared_library.h"

#include <dlfcn.h>

namespace tw::display::screen::portal {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> sonames) {
  for (const char* name : sonames) {
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_) return;
    const char* why = dlerror();
    error_ = why ? why : name;
  }
}

SharedLibrary::~SharedLibrary() {
  // Left mapped: the libraries start threads and register atexit handlers
  // that must not outlive their code.
}

void* SharedLibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  void* p = dlsym(handle_, name);
  if (!p) error_ = std::string("missing symbol ") + name;
  return p;
}

}  // namespace tw::display::screen::portal
