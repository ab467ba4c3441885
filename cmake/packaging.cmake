# `cpack -G DEB` in the build folder makes a Debian package of what
# `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME raffolo)
set(CPACK_PACKAGE_VENDOR "Raffolo")
set(CPACK_PACKAGE_CONTACT "Raffolo developers <raffolo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keep a file of people and draw people from it at random")
set(CPACK_PACKAGE_DESCRIPTION
    "Raffolo keeps a file of people for raffles and prize draws: type people in
or import them from comma-delimited text, mark those who must not be drawn and
draw any number of distinct people. Each pick is dated, counted and kept in a
history; results, the history and a listing go to plain-text reports.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Raffolo)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links come from dpkg-shlibdeps; Qt's platform
# plugins (how it draws on X11 or Wayland) are loaded at run time, so they
# are named here, and xdg-open shows the reports in the text editor.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")

include(CPack)
