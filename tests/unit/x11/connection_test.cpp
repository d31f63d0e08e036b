// Errors belong to the request that caused them: a checked request hears
// of its own error only, a reply's error comes in place of the reply, and
// an unchecked request's error stays an event.
#include "x11_fixture.h"  // first: the backend's names before Xlib's macros
#include "display/x11/connection.h"

namespace tw::testing_x11 {
namespace {

class ConnectionTest : public X11Test {};

TEST_F(ConnectionTest, EachRequestHearsOfItsOwnErrorOnly) {
  auto c = display::x11::Connection::open();
  ASSERT_TRUE(c);
  xcb_connection_t* x = c->xcb();
  const xcb_window_t none = 0x7FFFFFF0;  // no window of anybody's
  // An unchecked request's error, still on its way, is not the next one's.
  xcb_map_window(x, none);
  EXPECT_EQ(c->check(xcb_map_window_checked(x, c->root())), 0);
  EXPECT_EQ(c->check(xcb_map_window_checked(x, none)), XCB_WINDOW);
  int error = 0;
  EXPECT_FALSE(c->await<xcb_get_window_attributes_reply_t>(xcb_get_window_attributes(x, none), &error));
  EXPECT_EQ(error, XCB_WINDOW);
  EXPECT_TRUE(c->await<xcb_get_window_attributes_reply_t>(xcb_get_window_attributes(x, c->root()), &error));
  EXPECT_EQ(error, 0);
  // The unchecked one's came as an event, nothing else did.
  int errors = 0;
  while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
    if (e->response_type == 0) ++errors;
    std::free(e);
  }
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace tw::testing_x11
