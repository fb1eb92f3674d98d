# Installation layout and packages. `cmake --install <build> --prefix P` and
# both packages share one layout:
#   P/lib/clap/Vantor.clap and P/lib/clap/Vantor.resources/   (the CLAP folder hosts scan)
#   P/bin/vantor-render
#   P/share/doc/vantor/                                       (the tool's --help text, README)
# The .deb installs it under /usr; the .tar.gz under vantor-<version>/, with
# an INSTALL text at its top.
set(VANTOR_CLAP_INSTALL_DIR lib/clap)
set(VANTOR_DOC_INSTALL_DIR share/doc/vantor)

# A loadable module, not an executable: read-only like every shared library.
install(TARGETS Vantor LIBRARY DESTINATION ${VANTOR_CLAP_INSTALL_DIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${VANTOR_RESOURCES_DIR} DESTINATION ${VANTOR_CLAP_INSTALL_DIR}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(TARGET vantor-render)
  install(TARGETS vantor-render RUNTIME DESTINATION bin)
  # The tool's own --help text is its manual.
  set(render_help ${CMAKE_BINARY_DIR}/doc/vantor-render.txt)
  add_custom_command(
    OUTPUT ${render_help}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND vantor-render --help > ${render_help}
    DEPENDS vantor-render
    COMMENT "Writing vantor-render --help into the package docs")
  add_custom_target(vantor_render_help ALL DEPENDS ${render_help})
  install(FILES ${render_help} DESTINATION ${VANTOR_DOC_INSTALL_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${VANTOR_DOC_INSTALL_DIR})

set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VENDOR "Quillmere Audio")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vantor dynamics compressor (CLAP plug-in) and its vantor-render tool")
set(CPACK_PACKAGE_CONTACT "Quillmere Audio <support@quillmere.audio>")
set(CPACK_PACKAGE_FILE_NAME vantor-${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")

set(CPACK_DEBIAN_PACKAGE_NAME vantor)
set(CPACK_DEBIAN_FILE_NAME vantor_${PROJECT_VERSION}_amd64.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantor dynamics compressor, a CLAP audio plug-in
A feed-forward peak compressor with twelve parameters, 94 factory presets,
a sidechain input and a rescalable bitmap editor. Installs Vantor.clap and
its artwork into /usr/lib/clap, where every CLAP host on Linux looks, and
vantor-render, which renders audio files through the plug-in.")
# Dependencies come from the binaries themselves (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# The tarball alone gets the INSTALL text at its top.
set(VANTOR_TARBALL_EXTRA_DIR ${PROJECT_SOURCE_DIR}/packaging/tarball)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(CPACK_GENERATOR STREQUAL \"TGZ\")\n"
  "  set(CPACK_INSTALLED_DIRECTORIES \"${VANTOR_TARBALL_EXTRA_DIR};.\")\n"
  "endif()\n")

include(CPack)
