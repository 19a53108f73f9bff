#!/bin/sh
# makensis for 64-bit installers: CPack splits CPACK_NSIS_EXECUTABLE's
# pre-arguments at spaces, so the target, one argument with a space, is given
# here. The 32-bit default stub would not run where only 64-bit Windows
# programs can (Wine without its 32-bit half, Windows on ARM's x64 emulation).
exec makensis "-XTarget amd64-unicode" "$@"
