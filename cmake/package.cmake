# Packages made by cpack from the install rules: a Debian package of the
# Linux program (cpack -G DEB; scripts/package), with its dependencies
# found by dpkg-shlibdeps. The Windows zip is made beside it by
# scripts/package from the cross build (cmake/windows.cmake's install rules).
set(CPACK_PACKAGE_NAME tintwell)
set(CPACK_PACKAGE_VENDOR "Tintwell")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tiny always-on-top colour picker")
set(CPACK_PACKAGE_DESCRIPTION "Drag the pipette anywhere on the screen: the screen around that point
appears in a 60 by 60 magnifier, and its colour shows as R, G, B and
#RRGGBB. Nudge the point with the arrow keys, copy values or the capture
area to the clipboard, or save the capture area as a BMP file.")
# A packager names themselves: -DTINTWELL_MAINTAINER="Name <address>"
# (install.cmake, which signs the changelog with it too).
set(CPACK_PACKAGE_CONTACT ${TINTWELL_MAINTAINER})
set(CPACK_STRIP_FILES ON)
# The package installs where the build was configured to (scripts/package
# configures /usr), so the paths named in the man page hold.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries opened at run time, which dpkg-shlibdeps cannot see: libpng for
# the clipboard's image/png; the keyboard's layouts, dead keys and Compose
# (libxkbcommon-x11, with the compose tables of libx11-data), without which
# keys go through the core mapping; on Wayland desktops the compositor's
# capture (libwayland-client) and the portal's routes (libdbus, libpipewire).
# The xcb libraries are linked: dpkg-shlibdeps names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpng16-16")
# Help opens through xdg-open; without it the program still runs. Keys go
# through libxkbcommon-x11 with the compose tables of libx11-data, and text
# in scripts beyond Latin is drawn from xfonts-base's fixed fonts, inflated
# by zlib (all opened at run time); without them keys take the core mapping
# and such characters show as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, libxkbcommon-x11-0, libx11-data, libwayland-client0, libdbus-1-3, libpipewire-0.3-0, xfonts-base, zlib1g")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xchm")

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
