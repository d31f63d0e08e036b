// A system library opened at run time, so that a start which never needs it
// maps none of it: libpng until the first PNG, and the libraries only a
// Wayland desktop needs. A library once opened stays mapped for the
// process's life: some start threads and register atexit handlers that must
// not outlive their code, and objects they made may outlive their user.
#pragma once

#include <dlfcn.h>

#include <initializer_list>
#include <string>

namespace tw::display {

class SharedLibrary {
 public:
  // Opens the first of the sonames that loads; none: ok() is false and
  // error() says why.
  explicit SharedLibrary(std::initializer_list<const char*> sonames) {
    for (const char* name : sonames) {
      handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (handle_) return;
      const char* why = dlerror();
      error_ = why ? why : name;
    }
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool ok() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }

  // Fills slot with the named symbol; false (and error() names it) when the
  // library lacks it.
  template <typename Fn>
  bool bind(Fn*& slot, const char* name) {
    slot = nullptr;
    if (!handle_) return false;  // error() keeps why it did not open
    slot = reinterpret_cast<Fn*>(dlsym(handle_, name));
    if (!slot) error_ = std::string("missing symbol ") + name;
    return slot != nullptr;
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace tw::display
