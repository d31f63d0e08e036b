/* An X11 window of one colour, with no cursor over it (headless compositors
 * draw the cursor into every capture).
 *   x_color_window NAME RRGGBB X Y WIDTH HEIGHT */
#include <stdio.h>
#include <stdlib.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(int argc, char **argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: x_color_window NAME RRGGBB X Y WIDTH HEIGHT\n");
    return 2;
  }
  Display *dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "x_color_window: cannot open the display\n");
    return 1;
  }
  unsigned long color = strtoul(argv[2], NULL, 16);
  int x = atoi(argv[3]), y = atoi(argv[4]);
  unsigned w = (unsigned)atoi(argv[5]), h = (unsigned)atoi(argv[6]);
  Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, w, h, 0, 0, color);
  XStoreName(dpy, win, argv[1]);
  XClassHint cls = {argv[1], argv[1]};
  XSetClassHint(dpy, win, &cls);
  XSizeHints hints = {0};
  hints.flags = PPosition | PMinSize | PMaxSize;
  hints.x = x;
  hints.y = y;
  hints.min_width = hints.max_width = (int)w;
  hints.min_height = hints.max_height = (int)h;
  XSetWMNormalHints(dpy, win, &hints);
  char nothing = 0;
  Pixmap empty = XCreateBitmapFromData(dpy, win, &nothing, 1, 1);
  XColor black = {0};
  Cursor none = XCreatePixmapCursor(dpy, empty, empty, &black, &black, 0, 0);
  XDefineCursor(dpy, win, none);
  XMapWindow(dpy, win);
  XFlush(dpy);
  XEvent e;
  for (;;) XNextEvent(dpy, &e);
}
