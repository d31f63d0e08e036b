// LoadBitmapA: an RT_BITMAP resource becomes a colour bitmap of its own,
// which the caller deletes with DeleteObject.
#include "gdi/gdi_objects.h"
#include "kernel/last_error.h"
#include "res/image_decode.h"
#include "res/resource_directory.h"
#include "winapi.h"

using tw::kernel::fail;

TW_API HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  // The system's own bitmaps (a null instance) are not provided.
  if (!hInstance) return fail(ERROR_RESOURCE_NAME_NOT_FOUND, HBITMAP{});
  const tw::res::ResourceEntry* e = tw::res::findProgramResource(hInstance, lpBitmapName, 2);
  if (!e) return nullptr;
  std::optional<tw::Surface> pixels = tw::res::decodeDib({e->data, e->size});
  if (!pixels) return fail(ERROR_INVALID_DATA, HBITMAP{});
  HBITMAP bitmap = tw::gdi::createBitmap(std::move(*pixels));
  return bitmap ? bitmap : fail(ERROR_NOT_ENOUGH_MEMORY, HBITMAP{});
}
