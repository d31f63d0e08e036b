// A system library opened at run time, so that a program started on an X11
// desktop maps none of the libraries only a Wayland desktop needs.
#pragma once

#include <string>

namespace tw::display::screen::portal {

class SharedLibrary {
 public:
  // Opens the first of the sonames that loads; none: ok() is false and
  // error() says why.
  explicit SharedLibrary(std::initializer_list<const char*> sonames);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool ok() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }

  // Fills *slot with the named symbol; false (and error() names it) when the
  // library lacks it.
  template <typename Fn>
  bool bind(Fn*& slot, const char* name) {
    slot = reinterpret_cast<Fn*>(symbol(name));
    return slot != nullptr;
  }

 private:
  void* symbol(const char* name);

  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace tw::display::screen::portal
