# make package: a Debian package of everything `cmake --install` puts in
# place, its Depends found by dpkg-shlibdeps; on Windows a zip of the
# programs with the README and the licence.
set(CPACK_PACKAGE_NAME orvantis)
set(CPACK_PACKAGE_VENDOR "The ORVANTIS authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compiles a 2-D BSP tree from a line-list file")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME orvantis-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The ORVANTIS authors")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"ORVANTIS reads a line list (vertices, then wall segments with a top, a
bottom and a colour) and compiles it into a BSP tree, choosing at each
node the splitter that splits the fewest others, and saves the tree as
text in 16.16 fixed point. The desktop program compiles plainly, visibly
or a step at a time; orvantis-compile does the same with no display, and
orvantis-headless runs the desktop program on a scripted front end.")
endif()
include(CPack)
