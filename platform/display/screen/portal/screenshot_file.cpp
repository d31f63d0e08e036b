#include "display/screen/portal/screenshot_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace tw::display::screen::portal {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> pathFromFileUri(const std::string& uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() > 4096 || uri.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
  std::string_view rest = std::string_view(uri).substr(scheme.size());
  // Only a local file: no host, or "localhost".
  if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '?' || c == '#') return std::nullopt;
    if (c == '%') {
      if (i + 2 >= rest.size()) return std::nullopt;
      const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      if (c == 0) return std::nullopt;
      i += 2;
    }
    path += c;
  }
  return path;
}

bool takeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
  if (path.empty() || path[0] != '/') {
    why = "not an absolute path";
    return false;
  }
  // O_NONBLOCK: a FIFO planted under the name must not hang us.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = std::string("cannot open it: ") + strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = false;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else if (st.st_uid != geteuid()) {
    why = "not our file";
  } else if (st.st_size <= 0 || static_cast<size_t>(st.st_size) > kMaxPngBytes) {
    why = "empty or too large";
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    // Delete only the file we read: the name must still be it.
    struct stat now;
    if (lstat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino) {
      why = "the file changed under its name";
    } else if (unlink(path.c_str()) != 0) {
      why = std::string("cannot delete it: ") + strerror(errno);
    } else if (got != static_cast<size_t>(st.st_size)) {
      why = "a short read";
    } else {
      ok = true;
    }
  }
  close(fd);
  if (!ok) bytes.clear();
  return ok;
}

namespace {

struct PngSource {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->bytes->size() - src->at) png_error(png, "truncated");
  memcpy(out, src->bytes->data() + src->at, n);
  src->at += n;
}

void onError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void onWarning(png_structp, png_const_charp) {}

}  // namespace

bool decodePng(const std::vector<uint8_t>& bytes, ScreenFrame& frame, std::string& why) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    why = "not a PNG";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  PngSource src{&bytes};
  // Volatile: they are read after a longjmp.
  png_bytep* volatile rows = nullptr;
  volatile bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &src, readBytes);
    png_set_user_limits(png, kMaxFrameSide, kMaxFrameSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!frameSizeAllowed(w, h)) {
      why = "a PNG beyond our size limits";
    } else {
      // Whatever its colour type and depth, read it as 8-bit B, G, R, x:
      // our own pixel order in memory.
      png_set_strip_16(png);
      png_set_palette_to_rgb(png);
      png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
      png_set_strip_alpha(png);
      png_set_bgr(png);
      png_set_filler(png, 0, PNG_FILLER_AFTER);
      png_set_interlace_handling(png);
      png_read_update_info(png, info);
      if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        why = "an unexpected PNG layout";
      } else {
        frame.width = static_cast<int>(w);
        frame.height = static_cast<int>(h);
        frame.pixels.resize(static_cast<size_t>(w) * h);
        rows = new png_bytep[h];
        for (png_uint_32 y = 0; y < h; ++y)
          rows[y] = reinterpret_cast<png_bytep>(frame.pixels.data() + static_cast<size_t>(y) * w);
        png_read_image(png, rows);
        ok = true;
      }
    }
  } else if (info) {
    why = "a damaged PNG";
  }
  delete[] rows;
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) {
    frame.width = frame.height = 0;
    frame.pixels.clear();
    return false;
  }
  // The filler byte is the high byte of each pixel: zero already.
  return true;
}

}  // namespace tw::display::screen::portal
