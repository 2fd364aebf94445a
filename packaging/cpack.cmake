# SPDX-License-Identifier: GPL-3.0-or-later
# `make package` (cpack -G DEB in the build folder): humidity-lab_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "humidity-lab developers")
set(CPACK_PACKAGE_CONTACT "${HUMIDITY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the binary links come from dpkg-shlibdeps; the plugins Qt loads at run time do
# not show there: the X11 platform plugin, the Wayland one, and the Russian Qt translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, qt6-translations-l10n")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "virtual grade-8 physics lab: air humidity with a psychrometer")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The school laboratory work «Определение влажности воздуха» (determining
the relative humidity of air) for grade 8 physics, in Russian. The pupil
takes the readings of a dry and a wet thermometer of a drawn psychrometer,
works out their difference, looks the relative humidity up in the
psychrometric table and types the four answers, which the program checks.
.
On X11 the program switches the screen to 1600x900 while it runs and
restores the previous mode when it closes.")

include(CPack)
