#include "display/x11/root_source.h"

namespace tw::display::x11 {

std::unique_ptr<screen::ScreenSource> RootSource::create(Connection& c, bool probe) {
  if (probe && !c.rootReadable()) return nullptr;
  return std::make_unique<RootSource>(c);
}

}  // namespace tw::display::x11
