# Installation layout and packages. `cmake --install <build> --prefix P` and
# both packages share one layout:
#   P/lib/clap/Vantor.clap and P/lib/clap/Vantor.resources/   (the CLAP folder hosts scan)
#   P/lib/lv2/Vantor.lv2/                                     (the LV2 bundle, when the build makes one)
#   P/lib/vst3/Vantor.vst3/                                   (the VST3 bundle, when the build makes one)
#   P/bin/vantor-render
#   P/share/man/man1/vantor-render.1.gz
#   P/share/doc/vantor/          (copyright, changelog.gz, README, the tool's --help text)
# The .deb installs it under /usr; the .tar.gz under vantor-<version>/, with
# an INSTALL text at its top. The .deb alone keeps the artwork once in
# /usr/share/vantor, linked from the resource folders, and takes the editor's
# font from Debian's fonts-roboto-unhinted (cmake/PackageStaging.cmake).
set(VANTOR_CLAP_INSTALL_DIR lib/clap)
set(VANTOR_LV2_INSTALL_DIR lib/lv2)
set(VANTOR_VST3_INSTALL_DIR lib/vst3)
set(VANTOR_DOC_INSTALL_DIR share/doc/vantor)
set(VANTOR_MAN_INSTALL_DIR share/man/man1)
set(VANTOR_LV2_BUNDLE_DIR ${CMAKE_BINARY_DIR}/lv2/Vantor.lv2)

# A loadable module, not an executable: read-only like every shared library.
install(TARGETS Vantor LIBRARY DESTINATION ${VANTOR_CLAP_INSTALL_DIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${VANTOR_RESOURCES_DIR} DESTINATION ${VANTOR_CLAP_INSTALL_DIR}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The LV2 bundle is installed as the build left it, when it did make one.
install(DIRECTORY ${VANTOR_LV2_BUNDLE_DIR} DESTINATION ${VANTOR_LV2_INSTALL_DIR} OPTIONAL
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The VST3 bundle likewise.
install(DIRECTORY ${VANTOR_VST3_BUNDLE_DIR} DESTINATION ${VANTOR_VST3_INSTALL_DIR} OPTIONAL
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# What scripts/install builds: every plug-in edition and the tool.
add_custom_target(vantor_shipped)
add_dependencies(vantor_shipped Vantor)
foreach(target vantor-render VantorLv2 VantorVst3)
  if(TARGET ${target})
    add_dependencies(vantor_shipped ${target})
  endif()
endforeach()

# Compressed as Debian wants them: the highest level, no name or time stamp.
function(vantor_gzip_for_install source destination)
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9n -c ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  add_custom_target(vantor_gzip_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()

if(TARGET vantor-render)
  install(TARGETS vantor-render RUNTIME DESTINATION bin)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/vantor-render.1.in ${CMAKE_BINARY_DIR}/man/vantor-render.1 @ONLY)
  vantor_gzip_for_install(${CMAKE_BINARY_DIR}/man/vantor-render.1 ${VANTOR_MAN_INSTALL_DIR})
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
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
  DESTINATION ${VANTOR_DOC_INSTALL_DIR})
# Its version is the package's: a version bump without a changelog entry fails
# the package test.
vantor_gzip_for_install(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${VANTOR_DOC_INSTALL_DIR})

set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VENDOR "Quillmere Audio")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dynamics compressor plug-in for CLAP, LV2 and VST3 hosts")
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
# The synopsis line is CPACK_PACKAGE_DESCRIPTION_SUMMARY, which must not start
# with the package name (Debian policy 3.4.1); this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantor by Quillmere Audio is a feed-forward peak compressor with twelve
parameters, 94 factory presets, a sidechain input and a rescalable bitmap
editor. The package installs Vantor.clap and its artwork into /usr/lib/clap,
the Vantor.lv2 bundle into /usr/lib/lv2 and the Vantor.vst3 bundle into
/usr/lib/vst3, where CLAP, LV2 and VST3 hosts on Linux look, and
vantor-render, which renders audio files through the plug-in.")
# Depends comes from the staged binaries (dpkg-shlibdeps in
# cmake/PackageStaging.cmake, which says why CPack's own is off) and the font
# the editor links to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStaging.cmake)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-roboto-unhinted)
# The editor draws through X images; OpenGL is loaded only when a user asks for
# it (VANTOR_EDITOR_GLX), so it is a suggestion rather than a dependency.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS libgl1)
set(CPACK_VANTOR_SYSTEM_FONT /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf)

# The tarball alone gets the INSTALL text at its top.
set(VANTOR_TARBALL_EXTRA_DIR ${PROJECT_SOURCE_DIR}/packaging/tarball)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(CPACK_GENERATOR STREQUAL \"TGZ\")\n"
  "  set(CPACK_INSTALLED_DIRECTORIES \"${VANTOR_TARBALL_EXTRA_DIR};.\")\n"
  "endif()\n")

include(CPack)
