# Debian package of the program: `cpack -G DEB` in a build folder (see README, "Installing").
# Installs under /usr: the program, its data folder (share/pelka-device), the udev rule, the menu
# entry, the icon in the hicolor theme and the AppStream metainfo file. The library dependencies
# are computed from the installed binaries by dpkg-shlibdeps; what the program needs at run time
# without linking to it (the fonts its language set asks for) is listed by hand.

set(CPACK_PACKAGE_NAME "pelka-device")
set(CPACK_PACKAGE_VENDOR "PELKA")
set(CPACK_PACKAGE_CONTACT "PELKA RT-519XN Device maintainers <support@pelka.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Configuration utility for the PELKA RT-519XN keyboard, mouse, mousepad and headset")
set(CPACK_PACKAGE_DESCRIPTION
    "Configures keys and buttons, macros, lighting, sensitivity stages, recoil patterns and
profiles of the supported USB keyboard, mouse (cable or wireless receiver), lit mousepad
and headset. A udev rule gives the user at the seat access to the devices, so the
program runs without root.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")

set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its platform plugins and image formats at run time (the X11 and Wayland plugins come
# with libqt6gui6, which shlibdeps finds); the language font set maps to these faces.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# After installation the udev rule takes effect for devices already plugged in.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/resources/linux/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
