# How every target of the project is compiled, and how a folder of src/
# offers its headers.

# Warnings everywhere. The statistics are exact to the last bit in x87
# extended precision: no contraction into fused multiply-adds and no
# fast-math reassociation, for the statistics above all and, so that no code
# copied into them later brings its own flags, as the project's policy.
function(nalf_compile_policy)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)
  else()
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER_ID}: the statistics need the 80-bit long double "
                        "of GCC or Clang on x86 (MinGW-w64 on Windows)")
  endif()
endfunction()

# nalf_exact_floating_point(<target>): the flags the statistics cannot do
# without, on the target itself whatever the project's defaults become.
function(nalf_exact_floating_point target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# nalf_headers(<target> <folder>): the target's headers are included as
# "<folder>/name.h" by the target and by whatever links it, and no other
# folder of src/ becomes reachable through it: each target sees the headers
# of the targets it depends on, so an include across the layers fails to
# compile. Where symbolic links cannot be made (Windows without developer
# mode) every target sees all of src/ instead, and the configure step warns:
# such a build no longer catches an include across the layers.
function(nalf_headers target folder)
  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  if(NOT EXISTS "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" RESULT failed SYMBOLIC)
    if(failed)
      message(WARNING "${target}: no symbolic link ${root}/${folder} (${failed}); the target "
                      "sees all of src/, so an include across the layers is not caught here.")
      set(root "${PROJECT_SOURCE_DIR}/src")
    endif()
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# nalf_window_icon(<target> <svg> <resource>): the windows' icon, the SVG
# rendered at the sizes title bars, task bars and switchers ask for, built
# into the executable under :/icon/<size>.png. Without rsvg-convert (package
# librsvg2-bin) the windows show Qt's default icon.
function(nalf_window_icon target svg resource)
  find_program(NALF_RSVG_CONVERT rsvg-convert)
  if(NOT NALF_RSVG_CONVERT)
    message(WARNING "rsvg-convert not found (package librsvg2-bin): ${target}'s windows show Qt's default icon")
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/icon)
  set(pngs)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${dir}/${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${NALF_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg}
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  qt_add_resources(${target} ${resource} PREFIX /icon BASE ${dir} FILES ${pngs})
endfunction()
