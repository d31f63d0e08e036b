// A wl_shm buffer in a memory file of ours, for the compositor to copy a
// capture into. The compositor holds the file too: it is sealed so that it
// cannot be cut short under our mapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct wl_shm;
struct wl_buffer;

namespace tw::display::screen::wayland {

class ShmBuffer {
 public:
  // A memory file of size bytes that no one can shrink; -1 on failure.
  static int sealedFile(size_t size);
  // Null when the memory cannot be had.
  static std::unique_ptr<ShmBuffer> create(wl_shm* shm, int width, int height, int stride, uint32_t format);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  bool fits(int width, int height, int stride, uint32_t format) const {
    return width == width_ && height == height_ && stride == stride_ && format == format_;
  }
  wl_buffer* buffer() const { return buffer_; }
  const uint8_t* data() const { return static_cast<const uint8_t*>(data_); }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  uint32_t format() const { return format_; }

 private:
  ShmBuffer() = default;
  int fd_ = -1;
  void* data_ = nullptr;
  size_t size_ = 0;
  wl_buffer* buffer_ = nullptr;
  int width_ = 0, height_ = 0, stride_ = 0;
  uint32_t format_ = 0;
};

}  // namespace tw::display::screen::wayland
