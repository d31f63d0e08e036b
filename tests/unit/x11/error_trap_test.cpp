// Which errors an error trap takes: those of the requests made while it
// lives, whatever arrives meanwhile, innermost trap first.
#include "x11_fixture.h"  // first: the backend's names before Xlib's macros
#include "display/x11/connection.h"
#include "display/x11/error_trap.h"

namespace tw::testing_x11 {
namespace {

using display::x11::ErrorTrap;

class ErrorTrapTest : public X11Test {};

TEST_F(ErrorTrapTest, TakesTheErrorsOfItsOwnRequestsOnly) {
  auto c = display::x11::Connection::open();
  ASSERT_TRUE(c);
  Display* dpy = c->display();
  const ::Window none = 0x7FFFFFF0;  // no window of anybody's
  {
    // An error of a request made before the trap, still on its way while
    // the trap lives, is not the trap's.
    XMapWindow(dpy, none);
    ErrorTrap trap(dpy);
    XMapWindow(dpy, c->root());
    EXPECT_EQ(trap.check(), Success);
  }
  {
    // Its own request's error, also when the error comes only at the end.
    ErrorTrap trap(dpy);
    XMapWindow(dpy, none);
    EXPECT_EQ(trap.check(), BadWindow);
  }
  {
    // Nested: each trap takes the errors of the requests made in its time.
    ErrorTrap outer(dpy);
    XMapWindow(dpy, none);
    {
      ErrorTrap inner(dpy);
      XMapWindow(dpy, c->root());
      EXPECT_EQ(inner.check(), Success);
    }
    EXPECT_EQ(outer.check(), BadWindow);
  }
  {
    // A trap without a sync around a request with a reply: its error has
    // come with the reply's place.
    ErrorTrap trap(dpy, false);
    XWindowAttributes a;
    EXPECT_FALSE(XGetWindowAttributes(dpy, none, &a));
    EXPECT_EQ(trap.check(), BadWindow);
  }
}

}  // namespace
}  // namespace tw::testing_x11
