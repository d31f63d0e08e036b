// Prints the cursor the X server shows now, read with XFixes, as
//   WIDTHxHEIGHT HOTX,HOTY LEFT,TOP,RIGHT,BOTTOM
// where the last four bound the cursor's visible pixels (right and bottom
// included). Screenshots never hold the cursor, so tests ask for it here.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cursor_probe: cannot open the display\n");
    return 1;
  }
  int event = 0, error = 0;
  if (!XFixesQueryExtension(display, &event, &error)) {
    std::fprintf(stderr, "cursor_probe: the server has no XFIXES\n");
    return 1;
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (!cursor) {
    std::fprintf(stderr, "cursor_probe: no cursor image\n");
    return 1;
  }
  int left = cursor->width, top = cursor->height, right = -1, bottom = -1;
  for (int y = 0; y < cursor->height; ++y) {
    for (int x = 0; x < cursor->width; ++x) {
      // Format-32 data comes as longs; the alpha is in bits 24..31.
      if ((cursor->pixels[y * cursor->width + x] >> 24) & 0xFF) {
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
    }
  }
  std::printf("%dx%d %d,%d %d,%d,%d,%d\n", cursor->width, cursor->height, cursor->xhot, cursor->yhot, left,
              top, right, bottom);
  XFree(cursor);
  XCloseDisplay(display);
  return 0;
}
