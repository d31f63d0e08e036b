// The clipboard: Win32's formats CF_TEXT and CF_BITMAP, owned by the
// clipboard once set, and offered to the desktop when it is closed.
#include <cstring>

#include "gdi/gdi_objects.h"
#include "kernel/global_memory.h"
#include "user/user_internal.h"
#include "user/user_testing.h"

namespace tw::user {
namespace {

void freeContents() {
  auto& cb = ctx().clipboard;
  if (cb.text) GlobalFree(cb.text);
  if (cb.bitmap) DeleteObject(cb.bitmap);
  if (cb.fetched) GlobalFree(cb.fetched);
  cb.text = nullptr;
  cb.bitmap = nullptr;
  cb.fetched = nullptr;
}

bool openByUs() {
  auto& cb = ctx().clipboard;
  if (!cb.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
  }
  return true;
}

void offer() {
  auto& cb = ctx().clipboard;
  display::Backend* b = screen();
  if (!b) return;
  display::ClipboardOffer o;
  void* data = nullptr;
  size_t size = 0;
  if (cb.text && kernel::globalBlock(cb.text, &data, &size)) {
    o.hasText = true;
    const char* s = static_cast<const char*>(data);
    o.text.assign(s, strnlen(s, size));
  }
  if (cb.bitmap)
    if (const Surface* s = gdi::bitmapSurface(cb.bitmap)) {
      o.hasImage = true;
      o.image = *s;
    }
  b->offerClipboard(o);
}

}  // namespace

void holdClipboardOpenByAnotherProgram(bool held) { ctx().clipboard.heldByOther = held; }

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API BOOL WINAPI OpenClipboard(HWND owner) {
  auto& cb = ctx().clipboard;
  if (owner && !checkWindow(owner)) return FALSE;
  if (cb.heldByOther) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (cb.open) {
    // Open already: only the same window may open it again.
    if (cb.openedBy == owner) return TRUE;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  cb.open = true;
  cb.openedBy = owner;
  cb.changed = false;
  return TRUE;
}

TW_API BOOL WINAPI CloseClipboard(void) {
  auto& cb = ctx().clipboard;
  if (!openByUs()) return FALSE;
  cb.open = false;
  cb.openedBy = nullptr;
  if (cb.changed) offer();
  cb.changed = false;
  return TRUE;
}

TW_API BOOL WINAPI EmptyClipboard(void) {
  auto& cb = ctx().clipboard;
  if (!openByUs()) return FALSE;
  freeContents();
  cb.owner = cb.openedBy;
  cb.changed = true;
  return TRUE;
}

TW_API HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  auto& cb = ctx().clipboard;
  if (!openByUs()) return nullptr;
  switch (format) {
    case CF_TEXT:
      if (!data || !kernel::globalBlock(data, nullptr, nullptr)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      if (cb.text && cb.text != data) GlobalFree(cb.text);
      cb.text = data;
      break;
    case CF_BITMAP:
      if (!data || handles().kindOf(data) != HandleKind::Bitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      if (cb.bitmap && cb.bitmap != data) DeleteObject(cb.bitmap);
      cb.bitmap = static_cast<HBITMAP>(data);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  cb.changed = true;
  return data;
}

TW_API HANDLE WINAPI GetClipboardData(UINT format) {
  auto& cb = ctx().clipboard;
  if (!openByUs()) return nullptr;
  if (format == CF_BITMAP) return cb.bitmap;
  if (format != CF_TEXT) return nullptr;
  if (cb.text) return cb.text;
  // Another program's text, copied into a block the clipboard keeps.
  std::string text;
  display::Backend* b = screen();
  if (!b || !b->fetchClipboardText(text)) return nullptr;
  if (cb.fetched) GlobalFree(cb.fetched);
  cb.fetched = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!cb.fetched) return nullptr;
  void* p = GlobalLock(cb.fetched);
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(cb.fetched);
  return cb.fetched;
}

TW_API BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  auto& cb = ctx().clipboard;
  if (format == CF_BITMAP) return cb.bitmap != nullptr;
  if (format != CF_TEXT) return FALSE;
  if (cb.text) return TRUE;
  std::string text;
  display::Backend* b = screen();
  return b && b->fetchClipboardText(text);
}

TW_API HWND WINAPI GetClipboardOwner(void) {
  HWND o = ctx().clipboard.owner;
  return findWindow(o) ? o : nullptr;
}

TW_API HWND WINAPI GetOpenClipboardWindow(void) {
  auto& cb = ctx().clipboard;
  return cb.open ? cb.openedBy : nullptr;
}
