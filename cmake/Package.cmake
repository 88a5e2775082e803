# The Debian package, made by `cpack -G DEB` in a build folder: the program, its man page and the
# copyright file, installed under /usr. Its dependencies are worked out by dpkg-shlibdeps from
# the shared libraries the program links.
set(MANUAL_PACKAGE_MAINTAINER "the manual developers <manual@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME manual)
set(CPACK_PACKAGE_VENDOR "the manual developers")
set(CPACK_PACKAGE_CONTACT "${MANUAL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen viewer for the QUILLON PARLOR SET manual")
set(CPACK_PACKAGE_DESCRIPTION
    "manual shows the manual of the card and board game collection\n"
    "QUILLON PARLOR SET, MANUAL.TXT, in a framed window on an emulated\n"
    "80 x 25 PC text screen. It scrolls the manual by line and by page,\n"
    "searches it, and prints it or the collection's order form through the\n"
    "system's print spooler.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printing runs lp (cups-client, which brings the CUPS library that is loaded when a job is
# printed), and a text queue turns the job into pages with cups-filters' texttopdf. The viewer
# works without them, so they are recommended, not required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, cups-filters")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

find_package(Git QUIET)
if(NOT GIT_EXECUTABLE)
  set(GIT_EXECUTABLE git)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageDate.cmake.in
               ${PROJECT_BINARY_DIR}/PackageDate.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/PackageDate.cmake)
include(CPack)
