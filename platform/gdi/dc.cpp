#include "gdi/dc.h"

#include <algorithm>
#include <cstring>

#include "display/backend.h"
#include "gdi/context.h"
#include "gdi/objects.h"

namespace tw::gdi {

namespace {
GdiObject* gdiObject(HGDIOBJ h) {
  const HandleTable::Found found = handles().inspect(h);
  switch (found.kind) {
    case HandleKind::Bitmap:
    case HandleKind::Brush:
    case HandleKind::Pen:
    case HandleKind::Font:
    case HandleKind::Region:
      return static_cast<GdiObject*>(found.object);
    default:
      return nullptr;
  }
}

// Copies device rectangle r of src into out, black outside src.
void copyOut(const Surface& src, const Rect& r, uint32_t* out) {
  const int w = r.width();
  Rect in = r.intersect(src.bounds());
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* dst = out + static_cast<size_t>(y - r.top) * w;
    if (in.empty() || y < in.top || y >= in.bottom) {
      std::fill(dst, dst + w, 0u);
      continue;
    }
    std::fill(dst, dst + (in.left - r.left), 0u);
    std::memcpy(dst + (in.left - r.left), src.row(y) + in.left,
                sizeof(uint32_t) * static_cast<size_t>(in.width()));
    std::fill(dst + (in.right - r.left), dst + w, 0u);
  }
}
}  // namespace

DeviceContext::DeviceContext(Kind kind, std::shared_ptr<DrawTarget> target)
    : kind_(kind), target_(std::move(target)) {
  Context& ctx = Context::get();
  state_.brush = static_cast<HBRUSH>(ctx.stock(WHITE_BRUSH));
  state_.pen = static_cast<HPEN>(ctx.stock(BLACK_PEN));
  state_.font = ctx.systemFont();
  if (kind_ == Kind::Memory) state_.bitmap = ctx.defaultBitmap();
  take(state_.brush);
  take(state_.pen);
  take(state_.font);
  if (state_.bitmap) take(state_.bitmap);
}

void DeviceContext::release() {
  drop(state_.brush);
  drop(state_.pen);
  drop(state_.font);
  if (state_.bitmap) {
    if (BitmapObject* b = handles().get<BitmapObject>(state_.bitmap, HandleKind::Bitmap))
      if (b->selectedIn == handle_) b->selectedIn = nullptr;
    drop(state_.bitmap);
  }
  state_.brush = nullptr;
  state_.pen = nullptr;
  state_.font = nullptr;
  state_.bitmap = nullptr;
  target_.reset();
}

void DeviceContext::take(HGDIOBJ obj) {
  if (GdiObject* o = gdiObject(obj)) ++o->selectCount;
}

void DeviceContext::drop(HGDIOBJ obj) {
  if (GdiObject* o = gdiObject(obj)) o->selectCount = std::max(0, o->selectCount - 1);
}

BitmapObject* DeviceContext::selectedBitmap() const {
  BitmapObject* b = handles().get<BitmapObject>(state_.bitmap, HandleKind::Bitmap);
  if (!b) b = handles().get<BitmapObject>(Context::get().defaultBitmap(), HandleKind::Bitmap);
  return b;
}

bool DeviceContext::open(Canvas& c) {
  switch (kind_) {
    case Kind::Memory: {
      BitmapObject* b = selectedBitmap();
      c.bitmap = b;
      c.surface = &b->surface();
      c.mono = b->mono();
      c.offset = state_.viewport;
      c.clip = Region(c.surface->bounds());
      if (state_.clip) c.clip.intersect(*state_.clip);
      return true;
    }
    case Kind::Window: {
      Point origin;
      Surface* s = target_ ? target_->resolve(origin, c.clip) : nullptr;
      if (!s) return false;
      c.surface = s;
      c.target = target_.get();
      c.offset = {origin.x + state_.viewport.x, origin.y + state_.viewport.y};
      c.clip.intersect(s->bounds());
      if (state_.clip) {
        Region own = *state_.clip;
        own.offset(origin.x, origin.y);
        c.clip.intersect(own);
      }
      return true;
    }
    case Kind::Screen:
      c.offset = state_.viewport;
      return true;
  }
  return false;
}

bool DeviceContext::read(const Rect& r, uint32_t* out) {
  if (r.empty()) return true;
  switch (kind_) {
    case Kind::Memory:
      copyOut(selectedBitmap()->surface(), r, out);
      return true;
    case Kind::Window: {
      Surface* s = target_ ? target_->surface() : nullptr;
      if (!s) return false;
      Point o = target_->origin();
      copyOut(*s, r.offset(o.x, o.y), out);
      return true;
    }
    case Kind::Screen: {
      // A desktop that lets no program read the screen fails the read, as
      // a screen that cannot be read does under Win32: never a black that
      // would look like a colour.
      Context& ctx = Context::get();
      ctx.screenReads++;
      if (ctx.showDrawingOver) ctx.showDrawingOver(r);
      display::Backend* b = display::backend();
      return b && b->readScreen(r, out);
    }
  }
  return false;
}

bool DeviceContext::mono() { return kind_ == Kind::Memory && selectedBitmap()->mono(); }

HGDIOBJ DeviceContext::swap(HGDIOBJ& slot, HGDIOBJ obj) {
  HGDIOBJ prev = slot;
  take(obj);
  drop(prev);
  slot = obj;
  return prev;
}

HGDIOBJ DeviceContext::select(HGDIOBJ obj) {
  switch (handles().kindOf(obj)) {
    case HandleKind::Brush: {
      HGDIOBJ slot = state_.brush;
      HGDIOBJ prev = swap(slot, obj);
      state_.brush = static_cast<HBRUSH>(slot);
      return prev;
    }
    case HandleKind::Pen: {
      HGDIOBJ slot = state_.pen;
      HGDIOBJ prev = swap(slot, obj);
      state_.pen = static_cast<HPEN>(slot);
      return prev;
    }
    case HandleKind::Font: {
      HGDIOBJ slot = state_.font;
      HGDIOBJ prev = swap(slot, obj);
      state_.font = static_cast<HFONT>(slot);
      return prev;
    }
    case HandleKind::Bitmap: {
      // Only a memory DC holds a bitmap, and a bitmap sits in one DC at a
      // time (the shared default bitmap excepted).
      if (kind_ != Kind::Memory) return nullptr;
      auto* b = handles().get<BitmapObject>(obj, HandleKind::Bitmap);
      HBITMAP def = Context::get().defaultBitmap();
      if (b->selectedIn && b->selectedIn != handle_) return nullptr;
      if (auto* old = handles().get<BitmapObject>(state_.bitmap, HandleKind::Bitmap))
        if (old->selectedIn == handle_) old->selectedIn = nullptr;
      if (obj != def) b->selectedIn = handle_;
      HGDIOBJ slot = state_.bitmap;
      HGDIOBJ prev = swap(slot, obj);
      state_.bitmap = static_cast<HBITMAP>(slot);
      return prev;
    }
    default:
      return nullptr;
  }
}

void DeviceContext::restore(const DcState& s) {
  Context& ctx = Context::get();
  auto pick = [](HGDIOBJ want, HGDIOBJ fallback, HandleKind kind) {
    return handles().kindOf(want) == kind ? want : fallback;
  };
  select(pick(s.brush, ctx.stock(WHITE_BRUSH), HandleKind::Brush));
  select(pick(s.pen, ctx.stock(BLACK_PEN), HandleKind::Pen));
  select(pick(s.font, ctx.systemFont(), HandleKind::Font));
  if (kind_ == Kind::Memory) {
    HGDIOBJ bm = pick(s.bitmap, ctx.defaultBitmap(), HandleKind::Bitmap);
    if (!select(bm)) select(ctx.defaultBitmap());
  }
  HBRUSH brush = state_.brush;
  HPEN pen = state_.pen;
  HFONT font = state_.font;
  HBITMAP bitmap = state_.bitmap;
  state_ = s;
  state_.brush = brush;
  state_.pen = pen;
  state_.font = font;
  state_.bitmap = bitmap;
}

DeviceContext* dcOf(HDC h) {
  auto* dc = h ? handles().get<DeviceContext>(h, HandleKind::DeviceContext) : nullptr;
  if (!dc) fail(ERROR_INVALID_HANDLE);
  return dc;
}

}  // namespace tw::gdi
