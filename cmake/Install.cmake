# What `cmake --install` puts in place (prefix /usr/local unless given): the three programs,
# their manual pages, the desktop entry and icon, and the licence texts.
include(GNUInstallDirs)

find_program(ORVESTA_GZIP gzip REQUIRED)
set(ORVESTA_PACKAGE_MAINTAINER "The Orvesta developers <orvesta@example.org>" CACHE STRING
    "Maintainer named in the package and its changelog")

install(TARGETS orvesta orvesta-modinfo orvesta-demo-songs
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog carry the version of project(); they are installed
# compressed, as Debian keeps them. gzip -n leaves out the time stamp, so a rebuild gives the
# same bytes.
function(orvesta_gzipped_file source name destination)
  set(plain "${CMAKE_BINARY_DIR}/installed/${name}")
  configure_file("${source}" "${plain}" @ONLY)
  add_custom_command(
    OUTPUT "${plain}.gz"
    COMMAND "${ORVESTA_GZIP}" -9nkf "${plain}"
    DEPENDS "${plain}"
    VERBATIM)
  list(APPEND orvesta_gzipped "${plain}.gz")
  set(orvesta_gzipped "${orvesta_gzipped}" PARENT_SCOPE)
  install(FILES "${plain}.gz" DESTINATION "${destination}")
endfunction()

set(orvesta_gzipped "")
set(ORVESTA_MAN_PAGES orvesta orvesta-modinfo orvesta-demo-songs)
foreach(page IN LISTS ORVESTA_MAN_PAGES)
  orvesta_gzipped_file("${CMAKE_SOURCE_DIR}/man/${page}.1.in" "${page}.1"
                       "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()
string(TIMESTAMP ORVESTA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
orvesta_gzipped_file("${CMAKE_SOURCE_DIR}/packaging/changelog.in" "changelog"
                     "${CMAKE_INSTALL_DOCDIR}")
add_custom_target(orvesta_gzipped_docs ALL DEPENDS ${orvesta_gzipped})

install(FILES "${CMAKE_SOURCE_DIR}/packaging/orvesta.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
if(NOT ORVESTA_ICON_DIR MATCHES "/icons/hicolor$")
  message(FATAL_ERROR "the icon folder is not known; tools/Icon.cmake sets it")
endif()
install(DIRECTORY "${ORVESTA_ICON_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
install(FILES "${CMAKE_SOURCE_DIR}/frontend/FONTS.md" "${CMAKE_SOURCE_DIR}/packaging/copyright"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The checks install into scratch folders of their own, never into the system.
if(ORVESTA_BUILD_TESTS)
  foreach(check IN ITEMS "install_tree:check-install.sh" "install_docs:check-docs.sh"
                         "package_deb:check-deb.sh")
    string(REPLACE ":" ";" check "${check}")
    list(GET check 0 testName)
    list(GET check 1 script)
    add_test(NAME ${testName}
             COMMAND bash "${CMAKE_SOURCE_DIR}/packaging/tests/${script}" "${CMAKE_BINARY_DIR}"
                     "${CMAKE_SOURCE_DIR}" "${PROJECT_VERSION}")
    # Labelled, so the sanitizer runs can leave out checks of packaging that test no code.
    set_tests_properties(${testName} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS packaging)
  endforeach()
endif()
