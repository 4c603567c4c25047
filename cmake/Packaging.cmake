# The packages.
#
# Linux: `cpack -G DEB` in a Release build folder makes tideload_<version>_amd64.deb
# from the install rules (scripts/package-deb).
# Windows: scripts/package-windows reads windows-package.txt from the Windows
# build folder (the version and the programs this source tree builds for
# Windows), builds those programs and makes the installer with makensis
# (packaging/windows/tideload.nsi) and the portable zip.

if(WIN32)
  set(content "version=${PROJECT_VERSION}\n")
  foreach(program IN ITEMS tideload tideboot tideload-cli sbintool nmeadump)
    if(TARGET ${program})
      string(APPEND content "program=${program}=$<TARGET_FILE:${program}>\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/windows-package.txt CONTENT "${content}")
  return()
endif()

install(FILES packaging/debian/README.Debian packaging/debian/copyright
        DESTINATION share/doc/tideload)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tideload)
set(CPACK_PACKAGE_CONTACT "tideload developers <tideload@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware upgrade wizard for Class A AIS transponders")
set(CPACK_PACKAGE_DESCRIPTION [=[
tideload walks a service technician through the firmware upgrade of a Class A
AIS transponder over a serial line (RS-232 or a USB virtual COM port):
tideload upgrades the firmware, tideboot the bootloaders, tideload-cli does
the same without a window. sbintool builds and checks firmware images and
nmeadump decodes logs of NMEA 0183 sentences and AIS messages.
.
Serial ports belong to the dialout group: add yourself to it
(sudo usermod -aG dialout $USER) and log in again before the first upgrade.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# Debian's own package names for the libraries the programs link, with the
# versions they need, worked out by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
