# Windows resources of the two programs: the icon (made from the project's
# SVG with rsvg-convert and icotool, packages librsvg2-bin and icoutils),
# the version information and the manifest (DPI awareness per monitor, UTF-8
# as the active code page).

set(_nalf_win_svg ${PROJECT_SOURCE_DIR}/packaging/io.github.nalf_it.NALF_it.svg)
set(_nalf_win_gen ${PROJECT_BINARY_DIR}/packaging/windows)
set(NALF_ICO ${_nalf_win_gen}/NALF_it.ico)

if(NOT TARGET nalf_windows_icon)
  find_program(NALF_RSVG_CONVERT rsvg-convert)
  find_program(NALF_ICOTOOL icotool)
  if(NOT NALF_RSVG_CONVERT OR NOT NALF_ICOTOOL)
    message(FATAL_ERROR "The Windows icon needs rsvg-convert and icotool "
      "(Debian packages librsvg2-bin and icoutils)")
  endif()
  set(_pngs)
  set(_commands)
  foreach(size 16 20 24 32 40 48 64 256)
    set(_png ${_nalf_win_gen}/icon-${size}.png)
    list(APPEND _pngs ${_png})
    list(APPEND _commands COMMAND ${NALF_RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${_nalf_win_svg})
  endforeach()
  # The 256-pixel image is stored as PNG, the others as bitmaps; icotool
  # writes no time stamp, so the same SVG always makes the same icon.
  list(POP_BACK _pngs _big)
  add_custom_command(OUTPUT ${NALF_ICO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_nalf_win_gen}
    ${_commands}
    COMMAND ${NALF_ICOTOOL} -c -o ${NALF_ICO} ${_pngs} -r ${_big}
    DEPENDS ${_nalf_win_svg}
    COMMENT "Making the Windows icon"
    VERBATIM)
  add_custom_target(nalf_windows_icon DEPENDS ${NALF_ICO})
endif()

# nalf_windows_resources(<target> <description>): the icon, version
# information and manifest compiled into the target's executable.
function(nalf_windows_resources target description)
  get_target_property(_name ${target} OUTPUT_NAME)
  if(NOT _name)
    set(_name ${target})
  endif()
  set(NALF_RC_NAME ${_name})
  set(NALF_RC_FILE ${_name}.exe)
  set(NALF_RC_DESCRIPTION "${description}")
  set(NALF_RC_ICON ${NALF_ICO})
  set(NALF_RC_MANIFEST ${_nalf_win_gen}/${_name}.manifest)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE _license)
  string(REGEX MATCH "Copyright \\(c\\) [^\n]+" NALF_RC_COPYRIGHT "${_license}")
  set(_v ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  foreach(part PATCH TWEAK)
    if(PROJECT_VERSION_${part})
      string(APPEND _v .${PROJECT_VERSION_${part}})
    else()
      string(APPEND _v .0)
    endif()
  endforeach()
  set(NALF_RC_VERSION_DOTS ${_v})
  string(REPLACE "." "," NALF_RC_VERSION_COMMAS ${_v})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${NALF_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${_nalf_win_gen}/${_name}.rc @ONLY)
  target_sources(${target} PRIVATE ${_nalf_win_gen}/${_name}.rc)
  set_property(SOURCE ${_nalf_win_gen}/${_name}.rc APPEND PROPERTY OBJECT_DEPENDS ${NALF_ICO} ${NALF_RC_MANIFEST})
  add_dependencies(${target} nalf_windows_icon)
endfunction()
