// What the selection owners of our tests (the clipboard test's and the
// hostile client's) say to a requestor, as ICCCM has an owner say it.
#pragma once

#include <X11/Xlib.h>

namespace tw::testing_x11 {

// Answers a SelectionRequest: the value is in property, or None refuses.
inline void answerRequest(Display* d, const XSelectionRequestEvent& r, Atom property) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.property = property;
  reply.xselection.time = r.time;
  XSendEvent(d, r.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

// Begins an INCR transfer that claims size bytes (an owner may lie): from
// here on each deletion of the requestor's property asks for the next
// chunk, and the requestor's window going away ends it.
inline void beginIncr(Display* d, const XSelectionRequestEvent& r, long size) {
  XSelectInput(d, r.requestor, PropertyChangeMask | StructureNotifyMask);
  XChangeProperty(d, r.requestor, r.property, XInternAtom(d, "INCR", False), 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&size), 1);
  answerRequest(d, r, r.property);
}

}  // namespace tw::testing_x11
