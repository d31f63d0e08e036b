// DrawTextA: formatted text in a rectangle. Lines break at CR, LF or CR LF
// (unless DT_SINGLELINE) and, with DT_WORDBREAK, between words that would
// pass the right edge. "&" underlines the next character and "&&" gives one
// "&", unless DT_NOPREFIX. DT_END_ELLIPSIS cuts a line too wide for the
// rectangle and ends it with "..." (the caller's string is never changed).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/dc.h"
#include "gdi/paint.h"
#include "gdi/text_painter.h"

using namespace tw;
using namespace tw::gdi;

namespace {
struct Line {
  std::string text;
  int underline = -1;  // index in text of the prefixed character
  int width = 0;
};

// Takes the prefix marks out of s: returns the visible text and where the
// underline goes (-1: none).
std::string stripPrefix(const std::string& s, int& underline) {
  std::string out;
  underline = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&') underline = static_cast<int>(out.size());
    } else if (s[i] == '&') {
      continue;  // a lone trailing "&" shows nothing
    }
    out += s[i];
  }
  return out;
}

std::string expandTabs(const std::string& s, const BitmapFont& f, bool expand) {
  if (!expand || s.find('\t') == std::string::npos) return s;
  const int stop = 8 * std::max(1, f.metrics().aveCharWidth);
  const int space = std::max(1, f.advance(' '));
  std::string out;
  int x = 0;
  for (size_t i = 0; i < s.size(); i = utf8::next(s, i)) {
    if (s[i] == '\t') {
      int next = (x / stop + 1) * stop;
      while (x < next) {
        out += ' ';
        x += space;
      }
    } else {
      out.append(s, i, utf8::next(s, i) - i);
      x += characterAdvance(f, s, i);
    }
  }
  return out;
}

// Cuts s so that it and "..." fit maxWidth (DT_END_ELLIPSIS).
std::string withEllipsis(const std::string& s, const BitmapFont& f, int maxWidth) {
  if (textWidth(f, s.data(), static_cast<int>(s.size())) <= maxWidth) return s;
  const int dots = textWidth(f, "...", 3);
  std::string out;
  int w = 0;
  for (size_t i = 0; i < s.size(); i = utf8::next(s, i)) {
    int a = characterAdvance(f, s, i);
    if (w + a + dots > maxWidth) break;
    out.append(s, i, utf8::next(s, i) - i);
    w += a;
  }
  return out + "...";
}

std::vector<std::string> hardLines(const std::string& s, bool single) {
  std::vector<std::string> lines;
  if (single) {
    lines.push_back(s);
    return lines;
  }
  std::string cur;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      cur += s[i];
    }
  }
  lines.push_back(cur);
  return lines;
}

int widthOf(const BitmapFont& f, const std::string& s) {
  return textWidth(f, s.data(), static_cast<int>(s.size()));
}

// Breaks one line between words so that each piece fits maxWidth where it
// can; a word wider than maxWidth keeps a line of its own.
std::vector<std::string> wrap(const std::string& s, const BitmapFont& f, int maxWidth) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = start, lastFit = std::string::npos;
    int w = 0;
    while (end < s.size()) {
      w += characterAdvance(f, s, end);
      if (w > maxWidth) break;
      end = utf8::next(s, end);
      if (end == s.size() || s[end] == ' ') lastFit = end;
    }
    if (end == s.size()) {
      out.push_back(s.substr(start));
      break;
    }
    if (lastFit == std::string::npos || lastFit <= start) {
      // No break fits: keep the whole word on this line.
      lastFit = s.find(' ', end);
      if (lastFit == std::string::npos) lastFit = s.size();
    }
    out.push_back(s.substr(start, lastFit - start));
    start = lastFit;
    while (start < s.size() && s[start] == ' ') ++start;
  }
  if (out.empty()) out.push_back(std::string());
  return out;
}
}  // namespace

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return 0;
  if (!lprc || (!lpchText && cchText != 0)) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cchText < 0) cchText = static_cast<int>(std::strlen(lpchText));
  const DcState& st = dc->state();
  const BitmapFont& face = faceOf(st.font);
  const int lineHeight =
      face.metrics().height + ((format & DT_EXTERNALLEADING) ? face.metrics().externalLeading : 0);
  const Rect box = rectOf(*lprc);
  const bool single = format & DT_SINGLELINE;

  std::string text = expandTabs(std::string(lpchText, static_cast<size_t>(cchText)), face,
                                format & DT_EXPANDTABS);
  std::vector<Line> lines;
  for (const std::string& hard : hardLines(text, single)) {
    std::vector<std::string> pieces;
    if ((format & DT_WORDBREAK) && !single) pieces = wrap(hard, face, box.width());
    else pieces.push_back(hard);
    for (const std::string& p : pieces) {
      Line l;
      if (format & DT_NOPREFIX) l.text = p;
      else l.text = stripPrefix(p, l.underline);
      if (format & DT_HIDEPREFIX) l.underline = -1;
      if (format & DT_END_ELLIPSIS) {
        std::string cut = withEllipsis(l.text, face, box.width());
        if (cut != l.text && l.underline >= static_cast<int>(cut.size()) - 3) l.underline = -1;
        l.text = std::move(cut);
      }
      l.width = widthOf(face, l.text);
      lines.push_back(std::move(l));
    }
  }

  const int total = lineHeight * static_cast<int>(lines.size());
  int top = box.top;
  if (single && (format & DT_VCENTER)) top = box.top + (box.height() - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) top = box.bottom - lineHeight;

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + total;
    return total;
  }

  Canvas c;
  if (!dc->open(c)) return 0;
  const Rect limit = c.toSurface(box);
  const Rect* clip = (format & DT_NOCLIP) ? nullptr : &limit;
  const uint32_t fg = c.pixel(st.textColor);
  const uint32_t bk = c.pixel(st.bkColor);
  int y = top;
  for (const Line& l : lines) {
    int x = box.left;
    if (format & DT_CENTER) x = box.left + (box.width() - l.width) / 2;
    else if (format & DT_RIGHT) x = box.right - l.width;
    Rect cell = c.toSurface(Rect::fromSize(x, y, l.width, lineHeight));
    if (clip) cell = cell.intersect(*clip);
    const int sx = x + c.offset.x, sy = y + c.offset.y;
    if (!(format & DT_PREFIXONLY)) {
      if (st.bkMode == OPAQUE) c.fill(cell, bk);
      drawGlyphs(c, face, sx, sy, l.text.data(), static_cast<int>(l.text.size()), fg, nullptr,
                 clip);
    }
    if (l.underline >= 0) {
      const int ux = sx + textWidth(face, l.text.data(), l.underline);
      const int uw = characterAdvance(face, l.text, static_cast<size_t>(l.underline));
      const int uy = sy + std::min(face.metrics().ascent + 1, face.metrics().height - 1);
      Rect u = Rect::fromSize(ux, uy, std::max(uw - 1, 1), 1);
      if (clip) u = u.intersect(*clip);
      c.fill(u, fg);
    }
    y += lineHeight;
  }
  return y - box.top;
}
