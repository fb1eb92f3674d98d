# CPack runs this after it has installed the files into its staging folder and
# before it builds each package, once per generator.
#
# Every package: the ELF files are stripped the way Debian strips them
# (install(DIRECTORY) copies the LV2 bundle's module unstripped, and a plain
# strip leaves the .comment and .note sections in).
#
# The .deb only:
# - the artwork lives once, in /usr/share/vantor/Vantor.resources, where
#   Debian keeps architecture-independent data; the CLAP module's resource
#   folder links to it, and so does the LV2 bundle's when it holds the same
#   files (the editor opens its files through either link), and each artwork
#   file of the VST3 bundle's resource folder links to its shared copy;
# - the editor's font is Debian's: Roboto-Regular.ttf in each resource folder
#   becomes a relative link to the file fonts-roboto-unhinted installs, and the
#   font's licence copy goes, since the package no longer ships the font;
# - Depends is computed from the staged binaries with dpkg-shlibdeps, as CPack
#   would, ahead of the packages the configuration names. CPack's own
#   computation is off because it also adds ldconfig calls to the maintainer
#   scripts for any shared object under /usr/lib/<folder>, which a plug-in
#   module is not: nothing here goes on the library search path.
#
# Reads CPACK_VANTOR_SYSTEM_FONT, the installed path of the font the .deb
# links to, from the CPack configuration.

# Globs list links as they are, never following them into the folder they name.
cmake_policy(VERSION 3.25)

set(stage "${CPACK_TEMPORARY_DIRECTORY}")

file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${stage}/*")
set(elf_files "")
foreach(f IN LISTS staged_files)
  if(IS_SYMLINK "${f}")
    continue()
  endif()
  file(READ "${f}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    list(APPEND elf_files "${f}")
  endif()
endforeach()

find_program(VANTOR_STRIP NAMES strip REQUIRED)
foreach(f IN LISTS elf_files)
  execute_process(COMMAND "${VANTOR_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note "${f}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip failed on ${f}")
  endif()
endforeach()

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# Lists a folder's files with their hashes, to tell whether two copies agree.
function(folder_fingerprint folder out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  list(SORT files)
  set(print "")
  foreach(f IN LISTS files)
    file(SHA256 "${folder}/${f}" hash)
    string(APPEND print "${f}=${hash};")
  endforeach()
  set(${out} "${print}" PARENT_SCOPE)
endfunction()

# Replaces a folder by a relative link to the shared artwork (the link stays
# within /usr, as Debian policy wants).
function(link_to_shared_artwork folder installed_folder)
  get_filename_component(parent "${installed_folder}" DIRECTORY)
  file(RELATIVE_PATH target "${parent}" "${shared_artwork}")
  file(REMOVE_RECURSE "${folder}")
  file(CREATE_LINK "${target}" "${folder}" SYMBOLIC)
endfunction()

set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
set(shared_artwork "${prefix}/share/vantor/Vantor.resources")
set(clap_artwork "${prefix}/lib/clap/Vantor.resources")
set(lv2_artwork "${prefix}/lib/lv2/Vantor.lv2/Vantor.resources")
set(vst3_resources "${prefix}/lib/vst3/Vantor.vst3/Contents/Resources")
if(IS_DIRECTORY "${stage}${clap_artwork}" AND NOT IS_SYMLINK "${stage}${clap_artwork}")
  folder_fingerprint("${stage}${clap_artwork}" clap_print)
  file(MAKE_DIRECTORY "${stage}${prefix}/share/vantor")
  file(COPY "${stage}${clap_artwork}/" DESTINATION "${stage}${shared_artwork}")
  link_to_shared_artwork("${stage}${clap_artwork}" "${clap_artwork}")
  if(IS_DIRECTORY "${stage}${lv2_artwork}" AND NOT IS_SYMLINK "${stage}${lv2_artwork}")
    folder_fingerprint("${stage}${lv2_artwork}" lv2_print)
    if(lv2_print STREQUAL clap_print)
      link_to_shared_artwork("${stage}${lv2_artwork}" "${lv2_artwork}")
    endif()
  endif()
  # The VST3 bundle's resource folder also holds its moduleinfo.json, so it
  # cannot be one link: each artwork file the same as the shared one is.
  if(IS_DIRECTORY "${stage}${vst3_resources}")
    file(GLOB vst3_files LIST_DIRECTORIES false RELATIVE "${stage}${vst3_resources}" "${stage}${vst3_resources}/*")
    foreach(f IN LISTS vst3_files)
      set(shared "${stage}${shared_artwork}/${f}")
      if(IS_SYMLINK "${stage}${vst3_resources}/${f}" OR NOT EXISTS "${shared}" OR IS_SYMLINK "${shared}")
        continue()
      endif()
      file(SHA256 "${stage}${vst3_resources}/${f}" own_hash)
      file(SHA256 "${shared}" shared_hash)
      if(own_hash STREQUAL shared_hash)
        file(RELATIVE_PATH target "${vst3_resources}" "${shared_artwork}/${f}")
        file(REMOVE "${stage}${vst3_resources}/${f}")
        file(CREATE_LINK "${target}" "${stage}${vst3_resources}/${f}" SYMBOLIC)
      endif()
    endforeach()
  endif()
endif()

# The link is relative: it stays within /usr (Debian policy), and it resolves
# inside any root the package is unpacked into.
file(GLOB_RECURSE bundled_fonts LIST_DIRECTORIES false "${stage}/*/Roboto-Regular.ttf")
foreach(font IN LISTS bundled_fonts)
  get_filename_component(folder "${font}" DIRECTORY)
  string(REPLACE "${stage}" "" installed_folder "${folder}")
  file(RELATIVE_PATH target "${installed_folder}" "${CPACK_VANTOR_SYSTEM_FONT}")
  file(REMOVE "${font}" "${folder}/Roboto-LICENSE.txt")
  file(CREATE_LINK "${target}" "${font}" SYMBOLIC)
endforeach()

if(elf_files)
  # dpkg-shlibdeps wants a debian/control in its working folder; keep it out
  # of the staged tree.
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")
  execute_process(COMMAND dpkg-shlibdeps -O ${elf_files}
    WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE shlibdeps ERROR_VARIABLE shlibdeps_error RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT shlibdeps MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${shlibdeps_error}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" computed "${shlibdeps}")
  if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    string(APPEND computed ", ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${computed}")
endif()
