/* Preloaded into xdg-desktop-portal-wlr 0.7 for the tests, so that its
 * screen cast runs on a compositor without a GPU. That version starts a
 * cast only once wlr-screencopy has offered a DMA-BUF format as well as a
 * shared-memory one; sway on the pixman renderer offers shared memory only.
 * The shim adds the missing linux_dmabuf event to each screencopy frame
 * (same size, XRGB8888). Our stream consumer asks for shared memory only,
 * so no DMA-BUF buffer is ever made.
 *
 * It wraps wl_proxy_add_listener: the listener of every
 * zwlr_screencopy_frame_v1 passes through ours, which forwards each event
 * in the protocol's order of events. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <string.h>
#include <wayland-client-core.h>

/* zwlr_screencopy_frame_v1's events, version 3, in protocol order. */
struct frame_listener {
  void (*buffer)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*flags)(void *, struct wl_proxy *, uint32_t);
  void (*ready)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t);
  void (*failed)(void *, struct wl_proxy *);
  void (*damage)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*linux_dmabuf)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t);
  void (*buffer_done)(void *, struct wl_proxy *);
};

#define DRM_FORMAT_XRGB8888 0x34325258u

/* The portal uses one listener for all its frames and one frame at a time. */
static const struct frame_listener *portal;
static uint32_t width, height;
static int dmabuf_offered;

static void on_buffer(void *d, struct wl_proxy *f, uint32_t format, uint32_t w, uint32_t h,
                      uint32_t stride) {
  width = w;
  height = h;
  dmabuf_offered = 0;
  portal->buffer(d, f, format, w, h, stride);
}
static void on_flags(void *d, struct wl_proxy *f, uint32_t v) { portal->flags(d, f, v); }
static void on_ready(void *d, struct wl_proxy *f, uint32_t a, uint32_t b, uint32_t c) {
  portal->ready(d, f, a, b, c);
}
static void on_failed(void *d, struct wl_proxy *f) { portal->failed(d, f); }
static void on_damage(void *d, struct wl_proxy *f, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  portal->damage(d, f, x, y, w, h);
}
static void on_linux_dmabuf(void *d, struct wl_proxy *f, uint32_t format, uint32_t w, uint32_t h) {
  dmabuf_offered = 1;
  portal->linux_dmabuf(d, f, format, w, h);
}
static void on_buffer_done(void *d, struct wl_proxy *f) {
  if (!dmabuf_offered && portal->linux_dmabuf)
    portal->linux_dmabuf(d, f, DRM_FORMAT_XRGB8888, width, height);
  portal->buffer_done(d, f);
}

static const struct frame_listener ours = {on_buffer, on_flags,        on_ready,      on_failed,
                                           on_damage, on_linux_dmabuf, on_buffer_done};

int wl_proxy_add_listener(struct wl_proxy *proxy, void (**implementation)(void), void *data) {
  static int (*real)(struct wl_proxy *, void (**)(void), void *);
  if (!real)
    real = (int (*)(struct wl_proxy *, void (**)(void), void *))dlsym(RTLD_NEXT,
                                                                       "wl_proxy_add_listener");
  if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0) {
    portal = (const struct frame_listener *)implementation;
    return real(proxy, (void (**)(void)) & ours, data);
  }
  return real(proxy, implementation, data);
}
