#include "gdi/dib_section.h"

#include <cstring>

namespace tw::gdi {

DibSection::DibSection(DibFormat format) : format_(std::move(format)) {
  header_.biSize = sizeof(BITMAPINFOHEADER);
  header_.biWidth = format_.width;
  header_.biHeight = format_.topDown ? -format_.height : format_.height;
  header_.biPlanes = 1;
  header_.biBitCount = static_cast<WORD>(format_.bitCount);
  header_.biCompression = BI_RGB;
  header_.biSizeImage = static_cast<DWORD>(format_.imageSize());
  bits_ = std::make_unique<uint8_t[]>(format_.imageSize());
  std::memset(bits_.get(), 0, format_.imageSize());
}

void DibSection::load(Surface& into) const {
  const int stride = format_.stride();
  for (int y = 0; y < format_.height; ++y)
    decodeRow(format_, bits_.get() + static_cast<size_t>(format_.storedRow(y)) * stride, 0,
              format_.width, into.row(y));
}

void DibSection::store(const Surface& from, const Rect& r) {
  Rect c = r.intersect(Rect{0, 0, format_.width, format_.height});
  if (c.empty()) return;
  const int stride = format_.stride();
  NearestColor nearest(format_.colors);
  for (int y = c.top; y < c.bottom; ++y)
    encodeRow(format_, bits_.get() + static_cast<size_t>(format_.storedRow(y)) * stride, c.left,
              c.right, from.row(y) + c.left, &nearest);
}

}  // namespace tw::gdi
