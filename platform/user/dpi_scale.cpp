#include "user/dpi_scale.h"

#include <climits>

#include "kernel/module.h"
#include "user/user_internal.h"

namespace tw::user {

namespace {

// floor(a * num / den) and ceil(a * num / den) for any sign of a.
int scaledDown(int a, int num, int den) {
  long long v = static_cast<long long>(a) * num;
  long long q = v / den;
  if (v % den != 0 && v < 0) --q;
  return static_cast<int>(q);
}
int scaledUp(int a, int num, int den) { return -scaledDown(-a, num, den); }

thread_local DPI_AWARENESS_CONTEXT threadContext = DPI_AWARENESS_CONTEXT_UNAWARE;

// The contexts a thread may take; UNAWARE_GDISCALED draws as an unaware
// one does here.
bool known(DPI_AWARENESS_CONTEXT c) {
  return c == DPI_AWARENESS_CONTEXT_UNAWARE || c == DPI_AWARENESS_CONTEXT_SYSTEM_AWARE ||
         c == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE || c == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 ||
         c == DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED;
}

long long distanceSquared(const Rect& r, Point p) {
  long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
  long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
  return dx * dx + dy * dy;
}


}  // namespace

int ScaledMonitor::toLogicalX(int x) const {
  return physical.left + scaledDown(x - physical.left, 100, scale);
}
int ScaledMonitor::toLogicalY(int y) const { return physical.top + scaledDown(y - physical.top, 100, scale); }
int ScaledMonitor::toPhysicalX(int x) const { return physical.left + scaledUp(x - physical.left, scale, 100); }
int ScaledMonitor::toPhysicalY(int y) const { return physical.top + scaledUp(y - physical.top, scale, 100); }
Point ScaledMonitor::toLogical(Point p) const { return {toLogicalX(p.x), toLogicalY(p.y)}; }
Point ScaledMonitor::toPhysical(Point l) const { return {toPhysicalX(l.x), toPhysicalY(l.y)}; }

Rect ScaledMonitor::toPhysical(const Rect& l) const {
  return {toPhysicalX(l.left), toPhysicalY(l.top), toPhysicalX(l.right), toPhysicalY(l.bottom)};
}

Rect ScaledMonitor::toLogical(const Rect& p) const {
  if (p.empty()) return {};
  return {toLogicalX(p.left), toLogicalY(p.top), toLogicalX(p.right - 1) + 1, toLogicalY(p.bottom - 1) + 1};
}

ScaleLayout::ScaleLayout(const std::vector<display::Monitor>& monitors) {
  monitors_.clear();
  for (const display::Monitor& m : monitors) {
    if (m.rect.empty()) continue;
    ScaledMonitor s;
    s.physical = m.rect;
    s.scale = m.scale >= 100 ? m.scale : 100;
    s.logical = {m.rect.left, m.rect.top, s.toLogicalX(m.rect.right - 1) + 1, s.toLogicalY(m.rect.bottom - 1) + 1};
    if (s.scale != 100) unscaled_ = false;
    monitors_.push_back(s);
  }
  if (monitors_.empty()) monitors_.push_back({});
}

const ScaledMonitor& ScaleLayout::nearestIn(Rect ScaledMonitor::*space, Point p) const {
  const ScaledMonitor* best = &monitors_.front();
  long long bestDistance = LLONG_MAX;
  for (const ScaledMonitor& m : monitors_) {
    long long d = distanceSquared(m.*space, p);
    if (d < bestDistance) best = &m, bestDistance = d;
  }
  return *best;
}

Rect ScaleLayout::toLogical(const Rect& p) const {
  if (unscaled_ || p.empty()) return p;
  return monitorOfPhysical({p.left, p.top})
      .toLogical(p)
      .unite(monitorOfPhysical({p.right - 1, p.bottom - 1}).toLogical(p));
}

Size ScaleLayout::logicalSize() const {
  Rect all;
  for (const ScaledMonitor& m : monitors_) all = all.unite(m.logical);
  return {all.right, all.bottom};
}

Size ScaleLayout::physicalSize() const {
  Rect all;
  for (const ScaledMonitor& m : monitors_) all = all.unite(m.physical);
  return {all.right, all.bottom};
}

const ScaleLayout& scaleLayout() {
  if (!ctx().scaleLayoutRead) refreshScaleLayout();
  return ctx().scaleLayout;
}

void refreshScaleLayout() {
  display::Backend* b = display::backend();
  ctx().scaleLayout = b ? ScaleLayout(b->monitors()) : ScaleLayout();
  ctx().scaleLayoutRead = b != nullptr;
}

Point toCallerSpace(Window* w, Point logical) {
  if (!threadIsAware()) return logical;
  return scaleLayout().monitorOfFrame(topLevelOf(w)->rect).toPhysical(logical);
}

Point fromCallerSpace(Window* w, Point p) {
  if (!threadIsAware()) return p;
  return scaleLayout().monitorOfFrame(topLevelOf(w)->rect).toLogical(p);
}

bool threadIsAware() {
  return threadContext != DPI_AWARENESS_CONTEXT_UNAWARE && threadContext != DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED;
}

DPI_AWARENESS_CONTEXT threadAwareness() { return threadContext; }

AwarenessForCall::AwarenessForCall(DPI_AWARENESS_CONTEXT windowAwareness) : saved_(threadContext) {
  threadContext = windowAwareness;
}

AwarenessForCall::~AwarenessForCall() { threadContext = saved_; }

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API DPI_AWARENESS_CONTEXT WINAPI SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context) {
  if (!known(context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DPI_AWARENESS_CONTEXT old = threadContext;
  threadContext = context;
  return old;
}

TW_API DPI_AWARENESS_CONTEXT WINAPI GetThreadDpiAwarenessContext(void) { return threadContext; }

namespace {
// A program finds these by name in user32, as on Windows.
const bool exported = (tw::kernel::registerUser32Export(
                           "SetThreadDpiAwarenessContext",
                           reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&SetThreadDpiAwarenessContext))),
                       tw::kernel::registerUser32Export(
                           "GetThreadDpiAwarenessContext",
                           reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetThreadDpiAwarenessContext))),
                       true);
}  // namespace
