# Installing on Linux and the Debian package. Included from the top-level
# CMakeLists.txt after every target exists.
#
#   cmake --install build --prefix /usr/local   # bin/, share/, lib/udev/rules.d/
#   scripts/package                              # build-package/package/kestrix-console_<v>_<arch>.deb
#
# The data files live beside this file; the icons are drawn by kx-artgen.
if(NOT UNIX OR APPLE)
  return()
endif()
include(GNUInstallDirs)

set(KESTRIX_APP_ID com.corvane.KestrixConsole)
set(KESTRIX_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the adapter's udev rule goes, relative to the install prefix")
set(KESTRIX_SCREENSHOT_URL "https://corvane.example/kestrix-console/screenshots/main-window-en.png" CACHE STRING
    "Public address of docs/screenshots/main-window-en.png, for the AppStream metainfo")
set(KESTRIX_RELEASE_DATE "2026-12-14" CACHE STRING "Release date of this version (YYYY-MM-DD)")
set(KESTRIX_PACKAGE_MAINTAINER "Kestrix Console maintainers <kestrix-console@corvane.example>" CACHE STRING
    "Maintainer field of the Debian package")

set(linux_src ${CMAKE_CURRENT_LIST_DIR})
set(linux_out ${CMAKE_BINARY_DIR}/linux)

# ---------------------------------------------------------------- data files
# The screenshot's size, from its PNG header (width and height are the
# big-endian 32-bit words at bytes 16 and 20).
file(READ ${CMAKE_SOURCE_DIR}/docs/screenshots/main-window-en.png png_header OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${png_header}" 0 8 png_w)
string(SUBSTRING "${png_header}" 8 8 png_h)
math(EXPR KESTRIX_SCREENSHOT_WIDTH "0x${png_w}")
math(EXPR KESTRIX_SCREENSHOT_HEIGHT "0x${png_h}")
configure_file(${linux_src}/${KESTRIX_APP_ID}.metainfo.xml.in ${linux_out}/${KESTRIX_APP_ID}.metainfo.xml @ONLY)

set(linux_generated)
foreach(page kestrix-console kestrix-sim kestrix-eq)
  configure_file(${linux_src}/${page}.1 ${linux_out}/man/${page}.1 @ONLY)
  add_custom_command(
    OUTPUT ${linux_out}/man/${page}.1.gz
    COMMAND gzip -9 -n -f -k ${linux_out}/man/${page}.1
    DEPENDS ${linux_out}/man/${page}.1
    VERBATIM)
  list(APPEND linux_generated ${linux_out}/man/${page}.1.gz)
endforeach()

set(icon_files)
foreach(size 48 128 256)
  list(APPEND icon_files ${linux_out}/icons/hicolor/${size}x${size}/apps/${KESTRIX_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:kx-artgen> --icons ${linux_out}/icons --icon-name ${KESTRIX_APP_ID}
  DEPENDS kx-artgen
  COMMENT "Drawing the application icon"
  VERBATIM)
add_custom_target(kx-linux-data ALL DEPENDS ${linux_generated} ${icon_files})

# ---------------------------------------------------------------- install rules
# The programs installed, named once: the install rule and the target that
# builds everything installed (kx-installed, what scripts/package builds)
# both come from this list.
set(kx_installed_programs kestrix-console kestrix-eq)
if(TARGET kestrix-sim)
  list(APPEND kx_installed_programs kestrix-sim)
endif()
install(TARGETS ${kx_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${linux_src}/${KESTRIX_APP_ID}.desktop ${linux_src}/${KESTRIX_APP_ID}.Simulated.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linux_out}/${KESTRIX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${linux_out}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${linux_generated} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${linux_src}/70-kestrix-ch340.rules DESTINATION ${KESTRIX_UDEV_RULES_DIR})
# Everything the rules above install that a build makes: the programs and the
# generated data (man pages, icons). With CMAKE_SKIP_INSTALL_ALL_DEPENDENCY
# the install (and cpack) builds nothing itself, so a package build builds
# this and nothing else (no tests, no benchmarks).
add_custom_target(kx-installed DEPENDS ${kx_installed_programs} kx-linux-data)

# ---------------------------------------------------------------- Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrix-console)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tune a Kestrix ten-output car-audio processor over USB serial")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kestrix Console is the desktop program with which a car-audio installer tunes
a Kestrix ten-output digital signal processor over its CH340 USB serial
adapter: sources, mix matrix, 31-band EQ, crossovers, level, delay, phase and
scenes, in Chinese or English. A built-in simulated machine (kestrix-console
--simulate, kestrix-sim) lets it run without hardware. A udev rule gives the
logged-in user the adapter. kestrix-eq fits the EQ of a channel in a scene
file to a measurement and exchanges filter lists, without the machine.")
# The Qt libraries (widgets, serial port, SVG and print support for the graph
# pictures and the tuning sheet) come from the binaries' own links
# (dpkg-shlibdeps; the fit's Eigen is header-only, so nothing at run time); the fonts are loaded by name at run time: a CJK sans for
# the Chinese captions (embedded, as a subset, in Chinese tuning sheets) and
# the Arial-metric Liberation family (with its Narrow cut) that the forms were
# laid out for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk, fonts-liberation")
# Reloads the udev rules and applies them to an adapter already plugged in.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${linux_src}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
