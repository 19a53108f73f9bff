# Installation and packages (scripts/package.sh).
#
# Linux: the programs in bin/, the two window programs' desktop entries,
# icons (SVG, plus PNG sizes when rsvg-convert is there) and AppStream
# metadata (NALF_it's and NALF_it Analisi's), the manual pages,
# and the licence and changelog in Debian's form under share/doc/nalf-it/.
# CPack writes a Debian package (installed under /usr) and a portable .tar.gz
# with the same tree below one folder: its bin/ is the programs' own folder,
# where NALF_it keeps its data file.
#
# Windows and macOS: the programs plus, through Qt's deployment script, the Qt
# libraries and plugins they load, so that the install folder runs on a
# machine without Qt; CPack makes a .zip of it.

include(GNUInstallDirs)

# NALF_APP_ID (the top CMakeLists.txt) names the desktop entry, the icon and
# the metadata.
# Debian package names take no underscore.
set(NALF_DEB_PACKAGE nalf-it)
set(NALF_PACKAGE_MAINTAINER "The NALF_it developers <nalf-it@example.org>" CACHE STRING
  "Maintainer of the Debian package, as \"Name <address>\"")
set(_nalf_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_nalf_gen ${PROJECT_BINARY_DIR}/packaging)

# No console window on Windows; an application bundle on macOS.
set_target_properties(nalf_it nalf_it_analisi PROPERTIES WIN32_EXECUTABLE ON MACOSX_BUNDLE ON)

install(TARGETS nalf_it nalf_it_analisi nalf_it-batch nalf_it-power
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  BUNDLE DESTINATION .)

# A static Qt (scripts/qt-mingw.sh's) is inside the executables: nothing to
# deploy, but its licence and the relinking note go with them.
get_target_property(_nalf_qt_type Qt6::Core TYPE)
if((WIN32 OR APPLE) AND NOT _nalf_qt_type STREQUAL "STATIC_LIBRARY")
  # The batch command sits beside the window program and uses a subset of the
  # Qt libraries deployed for it.
  unset(_nalf_deploy)
  if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
    qt_generate_deploy_app_script(TARGET nalf_it OUTPUT_SCRIPT _nalf_deploy
      NO_UNSUPPORTED_PLATFORM_ERROR)
  elseif(Qt6_VERSION VERSION_GREATER_EQUAL 6.3)
    qt_generate_deploy_app_script(TARGET nalf_it FILENAME_VARIABLE _nalf_deploy
      NO_UNSUPPORTED_PLATFORM_ERROR)
  else()
    message(WARNING "Qt ${Qt6_VERSION} has no deployment script: run windeployqt or "
      "macdeployqt on the install folder before copying it to a machine without Qt")
  endif()
  if(_nalf_deploy)
    install(SCRIPT ${_nalf_deploy})
  endif()
endif()
if(WIN32 OR APPLE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
endif()
if(WIN32)
  # NALF_it Analisi's own icon for its Start-menu shortcuts (the setup's and
  # the MSI's), beside the program: its executable carries NALF_it's.
  find_program(NALF_RSVG_CONVERT rsvg-convert)
  find_program(NALF_ICOTOOL icotool)
  set(NALF_ANALYSIS_ICO ${_nalf_gen}/windows/NALF_it-analisi.ico)
  set(_svg ${_nalf_pkg}/${NALF_ANALYSIS_APP_ID}.svg)
  set(_pngs)
  set(_commands)
  foreach(size 16 24 32 48 256)
    set(_png ${_nalf_gen}/windows/analisi-${size}.png)
    list(APPEND _pngs ${_png})
    list(APPEND _commands COMMAND ${NALF_RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${_svg})
  endforeach()
  list(POP_BACK _pngs _big)
  add_custom_command(OUTPUT ${NALF_ANALYSIS_ICO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_nalf_gen}/windows
    ${_commands}
    COMMAND ${NALF_ICOTOOL} -c -o ${NALF_ANALYSIS_ICO} ${_pngs} -r ${_big}
    DEPENDS ${_svg}
    COMMENT "Making NALF_it Analisi's Windows icon"
    VERBATIM)
  add_custom_target(nalf_analysis_windows_icon ALL DEPENDS ${NALF_ANALYSIS_ICO})
  install(FILES ${NALF_ANALYSIS_ICO} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(WIN32 AND _nalf_qt_type STREQUAL "STATIC_LIBRARY")
  # The licences of what is linked in, from the build machine's Debian
  # packages (the sources the cross build used).
  set(_nalf_licences
    /usr/share/common-licenses/LGPL-3 LGPL-3.txt
    /usr/share/common-licenses/GPL-3 GPL-3.txt
    /usr/share/doc/libqt6core6/copyright Qt-copyright.txt
    /usr/share/doc/mingw-w64-common/copyright MinGW-w64-copyright.txt
    /usr/share/doc/gcc-mingw-w64-base/copyright GCC-runtime-copyright.txt)
  while(_nalf_licences)
    list(POP_FRONT _nalf_licences _from _to)
    if(NOT EXISTS ${_from})
      message(FATAL_ERROR "${_from} is missing: the Windows packages must carry it as ${_to}")
    endif()
    configure_file(${_from} ${_nalf_gen}/licenses/${_to} COPYONLY)
    install(FILES ${_nalf_gen}/licenses/${_to} DESTINATION licenses)
  endwhile()
  execute_process(COMMAND dpkg-query -W "-f=\${Version}" qt6-base-dev
    OUTPUT_VARIABLE NALF_QT_DEBIAN_VERSION ERROR_QUIET)
  configure_file(${_nalf_pkg}/windows/RELINKING.txt.in ${_nalf_gen}/RELINKING.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${_nalf_gen}/RELINKING.txt DESTINATION .)
  # Qt's own dialogs (Save As, its completer, printing) in Italian: the
  # translation of the same Qt version, from Debian's qt6-translations-l10n,
  # beside the program in translations/, where the program looks for it.
  set(NALF_QTBASE_IT_QM /usr/share/qt6/translations/qtbase_it.qm CACHE FILEPATH
    "Qt's Italian translation (qtbase_it.qm) for the Windows packages")
  if(NOT EXISTS ${NALF_QTBASE_IT_QM})
    message(FATAL_ERROR "${NALF_QTBASE_IT_QM} is missing (package qt6-translations-l10n): "
      "the Windows packages carry it so that Qt's dialogs speak Italian")
  endif()
  install(FILES ${NALF_QTBASE_IT_QM} DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
endif()

if(UNIX AND NOT APPLE)
  set(_nalf_share ${CMAKE_INSTALL_DATADIR})
  set(_nalf_doc ${_nalf_share}/doc/${NALF_DEB_PACKAGE})
  foreach(_id ${NALF_APP_ID} ${NALF_ANALYSIS_APP_ID})
    install(FILES ${_nalf_pkg}/${_id}.desktop DESTINATION ${_nalf_share}/applications)
    install(FILES ${_nalf_pkg}/${_id}.metainfo.xml DESTINATION ${_nalf_share}/metainfo)
    install(FILES ${_nalf_pkg}/${_id}.svg DESTINATION ${_nalf_share}/icons/hicolor/scalable/apps)
  endforeach()

  # Built with everything else: the PNG icons and the compressed manual pages
  # and changelog.
  set(_nalf_built)
  find_program(NALF_RSVG_CONVERT rsvg-convert)
  if(NALF_RSVG_CONVERT)
    foreach(_id ${NALF_APP_ID} ${NALF_ANALYSIS_APP_ID})
      set(_nalf_svg ${_nalf_pkg}/${_id}.svg)
      foreach(size 16 22 24 32 48 64 128 256)
        set(_dir ${_nalf_gen}/icons/${size}x${size})
        set(_png ${_dir}/${_id}.png)
        add_custom_command(OUTPUT ${_png}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
          COMMAND ${NALF_RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${_nalf_svg}
          DEPENDS ${_nalf_svg}
          COMMENT "Rendering the ${size}x${size} icon of ${_id}"
          VERBATIM)
        list(APPEND _nalf_built ${_png})
        install(FILES ${_png} DESTINATION ${_nalf_share}/icons/hicolor/${size}x${size}/apps)
      endforeach()
    endforeach()
  else()
    message(STATUS "rsvg-convert not found (package librsvg2-bin): "
      "only the scalable icon is installed")
  endif()

  # gzip -9n: the best compression and no name or time in the header, so the
  # same text always makes the same file.
  find_program(NALF_GZIP gzip REQUIRED)
  function(_nalf_gzip source output)
    get_filename_component(_name ${output} NAME_WLE)
    set(_copy ${_nalf_gen}/gz/${_name})
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${_copy}
      COMMAND ${NALF_GZIP} -9nf ${_copy}
      DEPENDS ${source}
      VERBATIM)
  endfunction()
  foreach(page NALF_it.1 NALF_it-analisi.1 nalf_it-batch.1 nalf_it-power.1)
    _nalf_gzip(${_nalf_pkg}/${page} ${_nalf_gen}/gz/${page}.gz)
    list(APPEND _nalf_built ${_nalf_gen}/gz/${page}.gz)
    install(FILES ${_nalf_gen}/gz/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  _nalf_gzip(${_nalf_pkg}/changelog ${_nalf_gen}/gz/changelog.gz)
  list(APPEND _nalf_built ${_nalf_gen}/gz/changelog.gz)
  install(FILES ${_nalf_gen}/gz/changelog.gz DESTINATION ${_nalf_doc})
  file(MAKE_DIRECTORY ${_nalf_gen}/gz)
  add_custom_target(nalf_package_files ALL DEPENDS ${_nalf_built})

  # The licence in Debian's copyright format: the notice from LICENSE, then
  # its permission text with each line indented by one space and "." for an
  # empty line.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE _license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _match "${_license}")
  set(NALF_COPYRIGHT "${CMAKE_MATCH_1}")
  string(FIND "${_license}" "Permission is hereby granted" _start)
  if(NOT NALF_COPYRIGHT OR _start LESS 0)
    message(FATAL_ERROR "LICENSE has no copyright line or no MIT permission text")
  endif()
  string(SUBSTRING "${_license}" ${_start} -1 _license)
  string(STRIP "${_license}" _license)
  string(REPLACE "\n" "\n " _license " ${_license}")
  string(REGEX REPLACE "\n [ ]*\n" "\n .\n" NALF_LICENSE_TEXT "${_license}")
  configure_file(${_nalf_pkg}/copyright.in ${_nalf_gen}/copyright @ONLY)
  install(FILES ${_nalf_gen}/copyright DESTINATION ${_nalf_doc})
endif()

# --- CPack -------------------------------------------------------------------
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The NALF_it developers")
set(CPACK_PACKAGE_CONTACT "${NALF_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-case discrepancy test for neuropsychology")
set(CPACK_PACKAGE_DESCRIPTION
  "NALF_it is for clinical neuropsychologists who test a single patient against
a control sample. Given the control sample's means and standard deviations on
two tasks X and Y, their correlation, the sample size and the patient's two
scores, it tells whether the gap between the patient's two standardized scores
is abnormal: z-scores, t with n - 1 degrees of freedom, two- and one-tailed
probabilities, and the percentage of controls expected to show a larger gap.
The interface is in Italian. The command nalf_it-batch runs the same test on
every case of a CSV file. NALF_it Analisi shows every analysis in a window:
each task's deficit with interval estimates, the Bayesian difference test,
the verdict and the report's paragraph, and the power of a study and the
number of controls it needs.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _nalf_system)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${_nalf_system})

if(WIN32)
  # The portable zip, the setup (NSIS) and the MSI, all from one build. The
  # setup and the MSI (cmake/WindowsInstallers.cmake: their template and
  # script read the settings below) put the mark NALF_it.installed beside
  # NALF_it.exe, which tells the program it is installed
  # (src/platform/data_folder.h); the zip has none.
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_NSIS_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/packaging/windows/NALF_it.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/packaging/windows/NALF_it.ico)
  # (Four backslashes: CPackConfig.cmake receives these values unescaped.)
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "FileOpen $0 '$INSTDIR\\\\bin\\\\NALF_it.installed' w\nFileClose $0")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "Delete '$INSTDIR\\\\bin\\\\NALF_it.installed'")
  set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
  if(CMAKE_HOST_UNIX)
    set(CPACK_NSIS_EXECUTABLE ${_nalf_pkg}/windows/makensis-amd64.sh)
  endif()
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstallers.cmake)
elseif(APPLE)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_DEBIAN_PACKAGE_NAME ${NALF_DEB_PACKAGE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NALF_PACKAGE_MAINTAINER}")
# The libraries come from the binaries; the fonts the windows and the reports
# are drawn in are loaded by name, and Qt's Italian translation of its own
# dialogs (qtbase_it.qm) by file, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
# The Debian package installs under the prefix the build was configured for
# (/usr in the release preset): NALF_it in that prefix's bin folder knows
# itself installed and keeps its data file in the user's folder.
# The installer is named NALF_it-<version>-setup.exe, with the version cpack
# packages (cpack -D CPACK_PACKAGE_VERSION=... for the upgrade checks).
file(WRITE ${_nalf_gen}/cpack_options.cmake
  "if(CPACK_GENERATOR STREQUAL \"DEB\")\n"
  "  set(CPACK_PACKAGING_INSTALL_PREFIX \"${CMAKE_INSTALL_PREFIX}\")\n"
  "elseif(CPACK_GENERATOR STREQUAL \"NSIS\")\n"
  "  set(CPACK_PACKAGE_FILE_NAME \"${PROJECT_NAME}-\${CPACK_PACKAGE_VERSION}-setup\")\n"
  "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${_nalf_gen}/cpack_options.cmake)

include(CPack)

# The packages' checks (tests/package), ctest entries of the build that makes
# them: the release preset turns them on (ctest --preset package). That build
# has no other tests (BUILD_TESTING off), so testing is enabled here.
option(NALF_PACKAGE_CHECKS "Register the checks of the packages in dist/ as ctest entries" OFF)
if(NALF_PACKAGE_CHECKS AND NOT CMAKE_CROSSCOMPILING)
  enable_testing()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${PROJECT_BINARY_DIR}/tests/package)
endif()
