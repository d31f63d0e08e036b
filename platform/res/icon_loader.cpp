#include "res/icon_loader.h"

#include <utility>

#include "gdi/gdi_objects.h"
#include "kernel/last_error.h"
#include "res/image_decode.h"
#include "res/resource_directory.h"
#include "res/system_cursors.h"
#include "win/kernel.h"
#include "win/res.h"

namespace tw::res {

using kernel::fail;

std::optional<IconImage> loadIconImage(HINSTANCE instance, LPCSTR name, bool cursor, int width, int height) {
  if (!instance) {
    std::optional<IconImage> image;
    if (const std::optional<uint16_t> id = name ? resourceNumber(name) : std::nullopt; id.has_value())
      image = cursor ? systemCursorImage(id.value()) : systemIconImage(id.value());
    if (!image) return fail(ERROR_RESOURCE_NAME_NOT_FOUND, std::optional<IconImage>{});
    if (width && height) return scaleIcon(std::move(*image), width, height);
    return image;
  }
  const ResourceEntry* group = findProgramResource(instance, name, cursor ? 12 : 14);
  if (!group) return std::nullopt;
  auto entries = decodeGroup({group->data, group->size}, cursor);
  if (!entries) return fail(ERROR_INVALID_DATA, std::optional<IconImage>{});
  const GroupEntry* best =
      bestEntry(*entries, width ? width : kStandardIconSize, height ? height : kStandardIconSize);
  const ResourceEntry* image = context().find(cursor ? 1 : 3, best->id);
  if (!image) return fail(ERROR_RESOURCE_NAME_NOT_FOUND, std::optional<IconImage>{});
  std::span<const uint8_t> bytes{image->data, image->size};
  std::optional<IconImage> decoded = cursor ? decodeCursorResource(bytes) : decodeIconDib(bytes);
  if (!decoded) return fail(ERROR_INVALID_DATA, std::optional<IconImage>{});
  if (width && height) return scaleIcon(std::move(*decoded), width, height);
  return decoded;
}

HICON loadIcon(HINSTANCE instance, LPCSTR name, bool cursor, int width, int height, bool shared) {
  std::optional<uint16_t> id = name ? resourceNumber(name) : std::nullopt;
  auto& cache = instance ? context().shared : context().systemShared;
  std::pair<uint16_t, uint16_t> key{static_cast<uint16_t>(cursor ? 12 : 14), id.value_or(0)};
  if (shared && id && (!instance || isProgramModule(instance))) {
    auto it = cache.find(key);
    if (it != cache.end()) return static_cast<HICON>(it->second);
  }
  std::optional<IconImage> image = loadIconImage(instance, name, cursor, width, height);
  if (!image) return nullptr;
  HICON icon = gdi::createIcon(std::move(*image), shared);
  if (!icon) return fail(ERROR_NOT_ENOUGH_MEMORY, HICON{});
  if (shared && id) cache[key] = icon;
  return icon;
}

}  // namespace tw::res
