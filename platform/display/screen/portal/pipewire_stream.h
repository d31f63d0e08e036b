// A PipeWire video stream consumer on a thread loop of its own: the newest
// buffer is kept, and becomes the latest frame of a FrameStore when a read
// wants one (want()), so that only the frames a read uses are converted. Buffers come
// from another program: their sizes, strides and offsets are checked
// against the negotiated format and the memory they lie in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "display/screen/portal/screen_frame.h"

namespace tw::display::screen::portal {

class PipeWireStream {
 public:
  // Connects to the remote fd (taken over) and the stream's node, asking
  // for at most frameRate frames a second. area is where the stream's
  // frames lie in root coordinates; empty: at the origin, one buffer pixel
  // per root pixel. On the stream's thread: onStreaming when the producer
  // starts streaming (its first frame may wait for a change of the
  // screen), onFrame after each frame put in the store, onEnd once when the stream ends
  // (failed: it broke, rather than the producer ending it).
  struct Callbacks {
    std::function<void()> onStreaming;
    std::function<void()> onFrame;
    std::function<void(const std::string&, bool failed)> onEnd;
  };
  static std::unique_ptr<PipeWireStream> open(int fd, uint32_t node, Rect area, int frameRate,
                                              FrameStore& store, Callbacks callbacks,
                                              std::string& why);
  ~PipeWireStream();

  // A read needs the screen as it is: the newest buffer held becomes the
  // store's latest frame now (dated by its arrival), and so does the next
  // one to come. Any thread.
  void want();

  struct Impl;

 private:
  explicit PipeWireStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tw::display::screen::portal
