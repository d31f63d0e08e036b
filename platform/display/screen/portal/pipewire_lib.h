// libpipewire-0.3, reached through a table filled at run time (the SPA
// parts it needs are inline in its headers). The ScreenCast portal hands
// the screen over as a PipeWire video stream.
#pragma once

#include <pipewire/pipewire.h>

namespace tw::display::screen::portal {

#define TW_PIPEWIRE_FUNCTIONS(X)                                                  \
  X(pw_init) X(pw_thread_loop_new) X(pw_thread_loop_destroy)                      \
  X(pw_thread_loop_start) X(pw_thread_loop_stop) X(pw_thread_loop_lock)           \
  X(pw_thread_loop_unlock) X(pw_thread_loop_get_loop) X(pw_context_new)           \
  X(pw_context_destroy) X(pw_context_connect_fd) X(pw_core_disconnect)            \
  X(pw_stream_new) X(pw_stream_destroy) X(pw_stream_add_listener)                 \
  X(pw_stream_connect) X(pw_stream_dequeue_buffer) X(pw_stream_queue_buffer)      \
  X(pw_stream_update_params) X(pw_properties_new) X(pw_stream_state_as_string)

struct PipeWireLib {
#define TW_PW_SLOT(fn) decltype(&::fn) fn = nullptr;
  TW_PIPEWIRE_FUNCTIONS(TW_PW_SLOT)
#undef TW_PW_SLOT
};

// The library, loaded and initialised on first use; null when missing.
const PipeWireLib* pipewireLib(const char** why = nullptr);

}  // namespace tw::display::screen::portal
