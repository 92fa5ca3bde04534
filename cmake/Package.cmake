# `cpack -G DEB` in the build folder: orvesta_<version>_<arch>.deb of what Install.cmake puts in
# place, under /usr. dpkg-shlibdeps names the libraries the programs need as Debian packages.
set(CPACK_PACKAGE_NAME "orvesta")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Orvesta developers")
set(CPACK_PACKAGE_CONTACT "${ORVESTA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode music disk of six Scream Tracker 3 songs")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# Directories as Debian expects them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis line comes from the summary above; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvesta lists six S3M songs in a menu and plays the chosen one while an
80x50 text player screen shows live what every channel does: instrument,
note, effect, volume bar and panning, with the song's position, speed and
tempo. The screens fade through the palette as a VGA card did, and a bass
drum strike can flash the background. It runs in a window drawn with the
VGA console fonts, or in a terminal.
.
The disk brings six songs of its own, composed by the program itself
(orvesta --demo). The package also holds orvesta-modinfo, which prints
the facts of S3M modules as JSON lines.")

include(CPack)
