/* Included before everything in this folder, the generated protocol code
 * too. libwayland-client is loaded at run time, and only on a Wayland
 * session (an X11 start maps nothing more), so nothing here may refer to
 * its symbols by name: the library's entry points and the core protocol's
 * interfaces get names of our own. client_library.cpp defines the entry
 * points as calls through the loaded library; the interfaces come from the
 * core protocol's code that wayland-scanner generates for us. */
#ifndef TW_WL_NAMES_H
#define TW_WL_NAMES_H

#define wl_proxy_marshal_flags tw_wl_proxy_marshal_flags
#define wl_proxy_marshal_array_flags tw_wl_proxy_marshal_array_flags
#define wl_proxy_add_listener tw_wl_proxy_add_listener
#define wl_proxy_destroy tw_wl_proxy_destroy
#define wl_proxy_get_version tw_wl_proxy_get_version
#define wl_proxy_set_user_data tw_wl_proxy_set_user_data
#define wl_proxy_get_user_data tw_wl_proxy_get_user_data
#define wl_display_connect tw_wl_display_connect
#define wl_display_disconnect tw_wl_display_disconnect
#define wl_display_get_fd tw_wl_display_get_fd
#define wl_display_roundtrip tw_wl_display_roundtrip
#define wl_display_dispatch_pending tw_wl_display_dispatch_pending
#define wl_display_prepare_read tw_wl_display_prepare_read
#define wl_display_read_events tw_wl_display_read_events
#define wl_display_cancel_read tw_wl_display_cancel_read
#define wl_display_flush tw_wl_display_flush
#define wl_display_get_error tw_wl_display_get_error

#define wl_display_interface tw_wl_display_interface
#define wl_registry_interface tw_wl_registry_interface
#define wl_callback_interface tw_wl_callback_interface
#define wl_compositor_interface tw_wl_compositor_interface
#define wl_shm_pool_interface tw_wl_shm_pool_interface
#define wl_shm_interface tw_wl_shm_interface
#define wl_buffer_interface tw_wl_buffer_interface
#define wl_data_offer_interface tw_wl_data_offer_interface
#define wl_data_source_interface tw_wl_data_source_interface
#define wl_data_device_interface tw_wl_data_device_interface
#define wl_data_device_manager_interface tw_wl_data_device_manager_interface
#define wl_shell_interface tw_wl_shell_interface
#define wl_shell_surface_interface tw_wl_shell_surface_interface
#define wl_surface_interface tw_wl_surface_interface
#define wl_seat_interface tw_wl_seat_interface
#define wl_pointer_interface tw_wl_pointer_interface
#define wl_keyboard_interface tw_wl_keyboard_interface
#define wl_touch_interface tw_wl_touch_interface
#define wl_output_interface tw_wl_output_interface
#define wl_region_interface tw_wl_region_interface
#define wl_subcompositor_interface tw_wl_subcompositor_interface
#define wl_subsurface_interface tw_wl_subsurface_interface

#endif
