// The headless backend's input: a queue that tests fill from their own thread
// and the program's thread drains. The queue also carries the idle
// handshake: the program is idle when it waits for an event with nothing
// queued, and a test reads the program's state only then. The mutex that
// guards the queue orders every write the program made before it blocked
// against every read the test makes after waitIdle returned.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "display/backend.h"

namespace tw::display::headless {

// Thrown out of pop() on the program's thread once the test has abandoned
// the program (it ended without the program finishing); the scenario driver
// catches it where the program's thread began.
struct ProgramAbandoned {};

class EventQueue {
 public:
  void push(const Event& e);
  // The program's side: the next event, or false when the time ran out or
  // wake() was called. timeoutMs -1 waits without limit.
  bool pop(Event& out, int timeoutMs);
  void wake();

  // The test's side: waits until the program's thread is blocked in pop()
  // without a time limit and nothing is queued, or until the program has
  // ended (programEnded). False when timeoutMs passed first.
  bool waitIdle(int timeoutMs);
  // The program's thread has ended (or started again).
  void setProgramEnded(bool ended);
  bool empty() const;
  // From now on pop() throws ProgramAbandoned.
  void abandon();

 private:
  bool idleLocked() const { return ended_ || (waitingForever_ && events_.empty()); }

  mutable std::mutex mutex_;
  std::condition_variable eventReady_;
  std::condition_variable idleReady_;
  std::deque<Event> events_;
  bool woken_ = false;
  bool waitingForever_ = false;
  bool ended_ = false;
  bool abandoned_ = false;
};

}  // namespace tw::display::headless
