// Making and ending device contexts, SaveDC/RestoreDC, GetDeviceCaps.
#include <memory>

#include "display/backend.h"
#include "gdi/context.h"
#include "gdi/dc.h"
#include "gdi/dc_factory.h"

namespace tw::gdi {

namespace {
HDC insertDC(std::unique_ptr<DeviceContext> dc) {
  DeviceContext* raw = dc.get();
  HDC h = static_cast<HDC>(handles().insert(HandleKind::DeviceContext, std::move(dc)));
  if (!h) {
    raw->release();
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  raw->setHandle(h);
  return h;
}

void endDC(HDC h, DeviceContext* dc) {
  dc->release();
  handles().erase(h);
}
}  // namespace

HDC createTargetDC(std::shared_ptr<DrawTarget> target) {
  Context::get();
  return insertDC(std::make_unique<DeviceContext>(DeviceContext::Kind::Window, std::move(target)));
}

HDC createScreenDC() {
  Context::get();
  return insertDC(std::make_unique<DeviceContext>(DeviceContext::Kind::Screen, nullptr));
}

bool destroyDC(HDC h) {
  DeviceContext* dc = dcOf(h);
  if (!dc || dc->kind() == DeviceContext::Kind::Memory) return false;
  endDC(h, dc);
  return true;
}

bool isTargetDC(HDC h) {
  auto* dc = handles().get<DeviceContext>(h, HandleKind::DeviceContext);
  return dc && dc->kind() != DeviceContext::Kind::Memory;
}

}  // namespace tw::gdi

using namespace tw;
using namespace tw::gdi;

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (hdc && !dcOf(hdc)) return nullptr;
  Context::get();
  return insertDC(std::make_unique<DeviceContext>(DeviceContext::Kind::Memory, nullptr));
}

BOOL WINAPI DeleteDC(HDC hdc) {
  DeviceContext* dc = dcOf(hdc);
  // Window and screen DCs go back with ReleaseDC or EndPaint.
  if (!dc || dc->kind() != DeviceContext::Kind::Memory) return FALSE;
  endDC(hdc, dc);
  return TRUE;
}

int WINAPI SaveDC(HDC hdc) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state());
  return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  int depth = static_cast<int>(dc->saved.size());
  // A negative number counts back from the latest save.
  int level = nSavedDC < 0 ? depth + 1 + nSavedDC : nSavedDC;
  if (level < 1 || level > depth) return FALSE;
  DcState s = dc->saved[level - 1];
  dc->saved.resize(level - 1);
  dc->restore(s);
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  if (!dcOf(hdc)) return 0;
  Size device;
  if (display::Backend* b = display::backend()) device = b->screenSize();
  const auto forThread = Context::get().screenSizeForThread;
  const Size screen = forThread ? forThread() : device;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return screen.width;
    case VERTRES: return screen.height;
    case DESKTOPHORZRES: return device.width;
    case DESKTOPVERTRES: return device.height;
    case HORZSIZE: return screen.width * 254 / 960;
    case VERTSIZE: return screen.height * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case COLORRES: return 24;
    default: return 0;
  }
}
