#include "display/x11/x11_backend.h"

#include "display/x11/x11_display.h"

namespace tw::display::x11 {

std::unique_ptr<Backend> create() {
  std::unique_ptr<Connection> conn = Connection::open();
  if (!conn) return nullptr;
  return std::make_unique<X11Display>(std::move(conn));
}

}  // namespace tw::display::x11
