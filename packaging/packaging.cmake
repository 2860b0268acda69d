# Installing the two programs, and the Debian package of them
# (`cmake --build build --target package`): the programs in /usr/bin, a
# desktop entry, an icon, manual pages, and dependencies worked out from the
# programs by dpkg-shlibdeps (package dpkg-dev).
if(UNIX AND NOT APPLE)
  include(GNUInstallDirs)
  install(TARGETS velmora velmora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/velmora.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # velmora-cli's page is written from the texts of its --help
  # (src/cli/manualpage.cpp); the window's is here. Manual pages go in
  # compressed, as Debian keeps them.
  set(cli_page ${PROJECT_BINARY_DIR}/packaging/velmora-cli.1)
  add_custom_command(OUTPUT ${cli_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND velmora_cli_manual ${cli_page} ${PROJECT_VERSION}
    DEPENDS velmora_cli_manual
    VERBATIM)
  set(manual_pages)
  foreach(page ${PROJECT_SOURCE_DIR}/packaging/velmora.1 ${cli_page})
    get_filename_component(name ${page} NAME)
    set(compressed ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
      COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${page} ${compressed}
      DEPENDS ${page}
      VERBATIM)
    list(APPEND manual_pages ${compressed})
  endforeach()
  add_custom_target(velmora_manual_pages ALL DEPENDS ${manual_pages})
  install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # What Debian asks of every package: its copyright, and its changelog,
  # compressed (a native package's: changelog.gz), whose first entry is
  # this version.
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
  add_custom_target(velmora_package_docs ALL DEPENDS ${changelog})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME velmora)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "archivos de personaje de un servidor de Drevanth Online: ventana y terminal")
  # Lines of at most 80 characters, as Debian shows them.
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
      "Velmora lista, muestra, busca, cambia y elimina los archivos de personaje\n"
      "de la carpeta de un servidor de Drevanth Online, en una ventana (velmora)\n"
      "y desde la terminal (velmora-cli), y guarda lo que cambia para deshacerlo.\n"
      "Se usa con la carpeta del servidor: velmora --carpeta /srv/juego")
  set(VELMORA_MAINTAINER "Equipo de Velmora <velmora@drevanth.example>" CACHE STRING
      "The package's maintainer: a name and an e-mail address")
  set(CPACK_PACKAGE_CONTACT "${VELMORA_MAINTAINER}")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The window needs a platform plugin, which no program links, and is laid
  # out for the fonts of fonts-wine (Tahoma, MS Sans Serif, Small Fonts).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
  include(CPack)
endif()
