# The two Windows installers, made by CPack from the same staged files as the
# portable zip (included by Packaging.cmake before CPack):
#   NSIS      NALF_it-<version>-setup.exe: all users or the current user only
#             (packaging/windows/NSIS.template.in, NSIS's MultiUser.nsh);
#   External  NALF_it-<version>-x64.msi: the Windows Installer package for
#             deployment by an IT department, per machine
#             (packaging/windows/msi.cmake and NALF_it.wxs.in, with wixl).
# Both add bin/NALF_it.installed beside the program; the zip has none.
#
# To package the same binaries under another version number (an upgrade
# check), give cpack -D CPACK_PACKAGE_VERSION=<version>.

# CPack looks for NSIS.template.in on the module path.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)

list(APPEND CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/windows/msi.cmake)
set(CPACK_NALF_MSI_TEMPLATE ${PROJECT_SOURCE_DIR}/packaging/windows/NALF_it.wxs.in)
set(CPACK_NALF_MSI_ICON ${PROJECT_BINARY_DIR}/packaging/windows/NALF_it.ico)
# Never change it: Windows Installer knows the versions of one program by it.
set(CPACK_NALF_MSI_UPGRADE_CODE D9EF0DE4-2B0B-43B8-B605-E2956AD41B31)

# The uninstall entry's key, the same for every version and both modes.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PROJECT_NAME})
