# `cmake --install` lays out a tree that runs from anywhere: the programs in bin/, the folders they
# ship with in share/kelvorn/ (found through resource_path()), and on Linux a menu entry and icon.
# `cpack -G DEB` packages the same tree.
include(GNUInstallDirs)

if(WIN32)
  # A portable folder: the shipped folders beside the programs.
  set(KELVORN_INSTALL_BIN_DIR .)
  set(KELVORN_INSTALL_DATA_DIR .)
else()
  set(KELVORN_INSTALL_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(KELVORN_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kelvorn)
endif()

install(TARGETS Kelvorn kelvorn-cli RUNTIME DESTINATION ${KELVORN_INSTALL_BIN_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Resources/ DESTINATION ${KELVORN_INSTALL_DATA_DIR}/Resources)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Quillane/Resources/ DESTINATION ${KELVORN_INSTALL_DATA_DIR}/Quillane/Resources)
install(FILES ${CMAKE_SOURCE_DIR}/ToolUpdate/list.json DESTINATION ${KELVORN_INSTALL_DATA_DIR}/ToolUpdate)

if(UNIX AND NOT APPLE)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/kelvorn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/Resources/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
          RENAME kelvorn.png)
endif()

set(CPACK_PACKAGE_NAME kelvorn)
set(CPACK_PACKAGE_VENDOR "Kelvorn developers")
set(CPACK_PACKAGE_CONTACT "Kelvorn developers <kelvorn@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Modding workbench for Final Fantasy VIII")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies from the linked programs; the SVG image plugin is loaded at run time, so named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
include(CPack)
