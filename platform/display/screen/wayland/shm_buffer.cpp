#include "display/screen/wayland/shm_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

namespace tw::display::screen::wayland {

int ShmBuffer::sealedFile(size_t size) {
  const int fd = memfd_create("tintwell-capture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  // Sealed against shrinking: the compositor gets the file too, and one
  // that cut it short would make our reads of the mapping die of SIGBUS.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0 ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, int width, int height, int stride, uint32_t format) {
  std::unique_ptr<ShmBuffer> b(new ShmBuffer);
  b->size_ = static_cast<size_t>(stride) * height;
  b->fd_ = sealedFile(b->size_);
  if (b->fd_ < 0) return nullptr;
  b->data_ = mmap(nullptr, b->size_, PROT_READ, MAP_SHARED, b->fd_, 0);
  if (b->data_ == MAP_FAILED) {
    b->data_ = nullptr;
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, b->fd_, static_cast<int32_t>(b->size_));
  b->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
  wl_shm_pool_destroy(pool);
  b->width_ = width;
  b->height_ = height;
  b->stride_ = stride;
  b->format_ = format;
  return b;
}

ShmBuffer::~ShmBuffer() {
  if (buffer_) wl_buffer_destroy(buffer_);
  if (data_) munmap(data_, size_);
  if (fd_ >= 0) close(fd_);
}

}  // namespace tw::display::screen::wayland
