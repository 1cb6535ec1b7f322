# Installation into the standard places (GNUInstallDirs):
#   bin/zorvath                 the launcher: runs the game in the player's own folder
#   libexec/zorvath/zorvath     the game program itself
#   bin/zorvath-replay, bin/zorvath-solve
#   share/zorvath/              data.pak, the language files, the default config.ini
#   share/applications, share/icons, share/metainfo, share/man
# The installed files are listed in share/zorvath/install_manifest.txt, so the
# game can be removed without a build tree: xargs -d '\n' rm -f < that file.
include(GNUInstallDirs)

set(ZORVATH_INSTALL_SHAREDIR ${CMAKE_INSTALL_DATADIR}/zorvath)
set(ZORVATH_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/zorvath)

# The launcher finds the program and the data relative to itself when the
# directories are relative (a relocatable prefix), otherwise by absolute path.
function(_zorvath_rel out from to)
  if(IS_ABSOLUTE "${to}")
    set(${out} "${to}" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH _r "/prefix/${from}" "/prefix/${to}")
    set(${out} "$here/${_r}" PARENT_SCOPE)
  endif()
endfunction()
_zorvath_rel(ZORVATH_LAUNCH_SHARE ${CMAKE_INSTALL_BINDIR} ${ZORVATH_INSTALL_SHAREDIR})
_zorvath_rel(ZORVATH_LAUNCH_LIBEXEC ${CMAKE_INSTALL_BINDIR} ${ZORVATH_INSTALL_LIBEXECDIR})
configure_file(${PROJECT_SOURCE_DIR}/scripts/zorvath-launcher.sh.in
               ${PROJECT_BINARY_DIR}/install/zorvath @ONLY)

install(TARGETS zorvath RUNTIME DESTINATION ${ZORVATH_INSTALL_LIBEXECDIR})
install(PROGRAMS ${PROJECT_BINARY_DIR}/install/zorvath DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS zorvath-replay zorvath-solve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_BINARY_DIR}/data.pak ${PROJECT_SOURCE_DIR}/data/config/config.ini
        DESTINATION ${ZORVATH_INSTALL_SHAREDIR})
install(DIRECTORY ${ZORVATH_DISK_STAGE}/ DESTINATION ${ZORVATH_INSTALL_SHAREDIR}/data
        FILES_MATCHING PATTERN "*.txt")

set(_desk ${PROJECT_SOURCE_DIR}/data/desktop)
install(FILES ${_desk}/org.zorvath.Zorvath.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_desk}/org.zorvath.Zorvath.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(_size 48 128 256)
  install(FILES ${ZORVATH_ICON_DIR}/zorvath-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME org.zorvath.Zorvath.png)
endforeach()
install(FILES ${_desk}/zorvath.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${_desk}/zorvath-replay.1 ${_desk}/zorvath-solve.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Last: the list of everything installed above (and of itself), without any
# DESTDIR staging prefix, so that it names the files where they finally live.
set(_zorvath_manifest ${ZORVATH_INSTALL_SHAREDIR}/install_manifest.txt)
install(CODE "set(_zorvath_manifest \"${_zorvath_manifest}\")" CODE [[
  if(IS_ABSOLUTE "${_zorvath_manifest}")
    set(_m "${_zorvath_manifest}")
  else()
    set(_m "${CMAKE_INSTALL_PREFIX}/${_zorvath_manifest}")
  endif()
  set(_files ${CMAKE_INSTALL_MANIFEST_FILES} "${_m}")
  set(_list "")
  foreach(_f IN LISTS _files)
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
      string(REPLACE "$ENV{DESTDIR}" "" _f "${_f}")
    endif()
    string(APPEND _list "${_f}\n")
  endforeach()
  file(WRITE "$ENV{DESTDIR}${_m}" "${_list}")
  message(STATUS "Manifest: $ENV{DESTDIR}${_m}")
]])
