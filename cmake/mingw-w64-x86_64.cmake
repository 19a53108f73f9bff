# Cross build for 64-bit Windows with Debian's MinGW-w64 (packages
# g++-mingw-w64-x86-64-posix), as scripts/windows.sh uses it:
#   cmake -S . -B build-windows -G Ninja -DNALF_WINDOWS=OFF \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix thread model, because the batch command uses std::thread. The
# executables link the C++ and thread runtimes statically, so they run
# without the MinGW DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NALF_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NALF_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NALF_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NALF_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NALF_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
