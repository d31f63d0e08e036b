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

namespace {

// The image resource of group `name` that suits width x height best, or
// null with the last error set.
const ResourceEntry* findIconResource(HINSTANCE instance, LPCSTR name, bool cursor, int width, int height) {
  const ResourceEntry* group = findProgramResource(instance, name, cursor ? 12 : 14);
  if (!group) return nullptr;
  auto entries = decodeGroup({group->data, group->size}, cursor);
  if (!entries) return fail(ERROR_INVALID_DATA, nullptr);
  const GroupEntry* best =
      bestEntry(*entries, width ? width : kStandardIconSize, height ? height : kStandardIconSize);
  const ResourceEntry* image = context().find(cursor ? 1 : 3, best->id);
  if (!image) return fail(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  return image;
}

// The image of a resource that iconResourceFits, at width x height.
IconImage decodeIconResource(std::span<const uint8_t> bytes, bool cursor, int width, int height) {
  std::optional<IconImage> decoded = cursor ? decodeCursorResource(bytes) : decodeIconDib(bytes);
  if (!decoded) return {};
  if (width && height) return scaleIcon(std::move(*decoded), width, height);
  return std::move(*decoded);
}

}  // namespace

std::optional<IconImage> loadIconImage(HINSTANCE instance, LPCSTR name, bool cursor, int width, int height) {
  if (!instance) {
    std::optional<IconImage> image;
    if (const std::optional<uint16_t> id = name ? resourceNumber(name) : std::nullopt; id.has_value())
      image = cursor ? systemCursorImage(id.value()) : systemIconImage(id.value());
    if (!image) return fail(ERROR_RESOURCE_NAME_NOT_FOUND, std::optional<IconImage>{});
    if (width && height) return scaleIcon(std::move(*image), width, height);
    return image;
  }
  const ResourceEntry* image = findIconResource(instance, name, cursor, width, height);
  if (!image) return std::nullopt;
  std::span<const uint8_t> bytes{image->data, image->size};
  if (!iconResourceFits(bytes, cursor)) return fail(ERROR_INVALID_DATA, std::optional<IconImage>{});
  return decodeIconResource(bytes, cursor, width, height);
}

HICON loadIcon(HINSTANCE instance, LPCSTR name, bool cursor, int width, int height, bool shared) {
  std::optional<uint16_t> id = name ? resourceNumber(name) : std::nullopt;
  auto& cache = instance ? context().shared : context().systemShared;
  std::pair<uint16_t, uint16_t> key{static_cast<uint16_t>(cursor ? 12 : 14), id.value_or(0)};
  if (shared && id && (!instance || isProgramModule(instance))) {
    auto it = cache.find(key);
    if (it != cache.end()) return static_cast<HICON>(it->second);
  }
  HICON icon = nullptr;
  if (instance) {
    // The resource's pixels are decoded when the icon is first drawn or
    // shown; what would refuse them is checked now, so a load fails as it
    // would have.
    const ResourceEntry* image = findIconResource(instance, name, cursor, width, height);
    if (!image) return nullptr;
    std::span<const uint8_t> bytes{image->data, image->size};
    if (!iconResourceFits(bytes, cursor)) return fail(ERROR_INVALID_DATA, HICON{});
    icon = gdi::createIcon([bytes, cursor, width, height] { return decodeIconResource(bytes, cursor, width, height); },
                           shared);
  } else {
    std::optional<IconImage> image = loadIconImage(instance, name, cursor, width, height);
    if (!image) return nullptr;
    icon = gdi::createIcon(std::move(*image), shared);
  }
  if (!icon) return fail(ERROR_NOT_ENOUGH_MEMORY, HICON{});
  if (shared && id) cache[key] = icon;
  return icon;
}

}  // namespace tw::res
