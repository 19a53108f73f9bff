# CPack's External generator runs this script on the staged install tree (the
# same files the zip and the setup carry) to make the Windows Installer
# package with wixl (Debian's wixl, from msitools):
#   <name>-<version>-x64.msi
# It adds bin/NALF_it.installed, the marker that makes the program keep its
# figures in the user's data folder.
#
# Run by hand, outside CPack, it takes the same variables with -D:
#   cmake -DCPACK_TEMPORARY_DIRECTORY=<staged tree> -DCPACK_PACKAGE_VERSION=1.0
#         -DCPACK_NALF_MSI_OUTPUT_DIR=<folder> ... -P msi.cmake

foreach(var CPACK_TEMPORARY_DIRECTORY CPACK_PACKAGE_NAME CPACK_PACKAGE_VERSION CPACK_PACKAGE_VENDOR
    CPACK_NALF_MSI_TEMPLATE CPACK_NALF_MSI_ICON CPACK_NALF_MSI_UPGRADE_CODE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "msi.cmake: ${var} is not set")
  endif()
endforeach()
find_program(NALF_WIXL wixl)
find_program(NALF_WIXL_HEAT wixl-heat)
if(NOT NALF_WIXL OR NOT NALF_WIXL_HEAT)
  message(FATAL_ERROR "The MSI package needs wixl and wixl-heat (Debian package wixl)")
endif()

set(_stage ${CPACK_TEMPORARY_DIRECTORY})
foreach(_file bin/NALF_it.exe bin/NALF_it-analisi.exe bin/NALF_it-analisi.ico)
  if(NOT EXISTS ${_stage}/${_file})
    message(FATAL_ERROR "msi.cmake: no ${_file} in ${_stage}")
  endif()
endforeach()
file(WRITE ${_stage}/bin/NALF_it.installed "")

# Windows Installer versions have three numbers: 1.0 is 1.0.0.
string(REGEX MATCHALL "[0-9]+" _parts "${CPACK_PACKAGE_VERSION}")
list(LENGTH _parts _count)
if(_count LESS 1 OR _count GREATER 3)
  message(FATAL_ERROR "msi.cmake: version ${CPACK_PACKAGE_VERSION} is not one to three numbers")
endif()
while(_count LESS 3)
  list(APPEND _parts 0)
  math(EXPR _count "${_count} + 1")
endwhile()
list(JOIN _parts . NALF_MSI_VERSION)

# The ProductCode follows from the UpgradeCode and the version: a new one for
# each version, the same one whenever the same version is packaged again.
string(UUID NALF_MSI_PRODUCT_CODE NAMESPACE ${CPACK_NALF_MSI_UPGRADE_CODE}
  NAME "product ${NALF_MSI_VERSION} x64" TYPE SHA1 UPPER)
string(UUID NALF_MSI_SHORTCUT_GUID NAMESPACE ${CPACK_NALF_MSI_UPGRADE_CODE}
  NAME "start menu entry" TYPE SHA1 UPPER)
string(UUID NALF_MSI_ANALYSIS_SHORTCUT_GUID NAMESPACE ${CPACK_NALF_MSI_UPGRADE_CODE}
  NAME "analysis start menu entry" TYPE SHA1 UPPER)
string(UUID NALF_MSI_FOLDER_GUID NAMESPACE ${CPACK_NALF_MSI_UPGRADE_CODE}
  NAME "program folder" TYPE SHA1 UPPER)
set(NALF_MSI_UPGRADE_CODE ${CPACK_NALF_MSI_UPGRADE_CODE})
set(NALF_MSI_NAME ${CPACK_PACKAGE_NAME})
set(NALF_MSI_MANUFACTURER ${CPACK_PACKAGE_VENDOR})
set(NALF_MSI_SUMMARY ${CPACK_PACKAGE_DESCRIPTION_SUMMARY})
set(NALF_MSI_CONTACT ${CPACK_PACKAGE_CONTACT})
# wixl takes source files only by paths relative to the .wxs.
set(NALF_MSI_ICON NALF_it.ico)
foreach(var NALF_MSI_NAME NALF_MSI_MANUFACTURER NALF_MSI_SUMMARY NALF_MSI_CONTACT)
  string(REPLACE "&" "&amp;" ${var} "${${var}}")
  string(REPLACE "<" "&lt;" ${var} "${${var}}")
  string(REPLACE ">" "&gt;" ${var} "${${var}}")
  string(REPLACE "\"" "&quot;" ${var} "${${var}}")
endforeach()

set(_work ${CPACK_TEMPORARY_DIRECTORY}-msi)
file(REMOVE_RECURSE ${_work})
file(MAKE_DIRECTORY ${_work})
configure_file(${CPACK_NALF_MSI_TEMPLATE} ${_work}/product.wxs @ONLY)
configure_file(${CPACK_NALF_MSI_ICON} ${_work}/NALF_it.ico COPYONLY)
file(RELATIVE_PATH _stage_from_work ${_work} ${_stage})

# The staged files, in a stable order, as components of INSTALLDIR.
file(GLOB_RECURSE _files RELATIVE ${_stage} LIST_DIRECTORIES false ${_stage}/*)
list(SORT _files)
list(JOIN _files "\n" _list)
file(WRITE ${_work}/files.txt "${_list}\n")
execute_process(COMMAND ${NALF_WIXL_HEAT} -p "" --component-group ProgramFiles
    --directory-ref INSTALLDIR --var var.Stage --win64
  INPUT_FILE ${_work}/files.txt OUTPUT_FILE ${_work}/files.wxs
  RESULT_VARIABLE _status ERROR_VARIABLE _errors)
if(_status)
  message(FATAL_ERROR "wixl-heat failed (${_status}): ${_errors}")
endif()

set(_name ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-x64.msi)
if(CPACK_NALF_MSI_OUTPUT_DIR)
  set(_msi ${CPACK_NALF_MSI_OUTPUT_DIR}/${_name})
else()
  set(_msi ${_work}/${_name})
endif()
execute_process(COMMAND ${NALF_WIXL} --arch x64 -D Stage=${_stage_from_work} -D Win64=yes
    -o ${_msi} product.wxs files.wxs
  WORKING_DIRECTORY ${_work}
  RESULT_VARIABLE _status OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
if(_status)
  message(FATAL_ERROR "wixl failed (${_status}):\n${_output}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${_msi})
