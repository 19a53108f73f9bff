# Cross build for 64-bit Windows with Debian's MinGW-w64 (packages
# g++-mingw-w64-x86-64-posix), as scripts/windows.sh uses it:
#   cmake --preset windows-batch      (or windows, with Qt)
# which is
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

# Boost.Math is headers only, the same for every target: the build host's
# copy (Debian's libboost-math-dev), seen through a folder of its own so that
# no other header of the host leaks into the Windows build.
if(NOT Boost_INCLUDE_DIR AND EXISTS /usr/include/boost/version.hpp
   AND NOT EXISTS /usr/${NALF_MINGW_TRIPLET}/include/boost)
  set(_nalf_boost ${CMAKE_BINARY_DIR}/boost-include)
  if(NOT EXISTS ${_nalf_boost}/boost)
    file(MAKE_DIRECTORY ${_nalf_boost})
    file(CREATE_LINK /usr/include/boost ${_nalf_boost}/boost SYMBOLIC)
  endif()
  set(Boost_INCLUDE_DIR ${_nalf_boost} CACHE PATH "Boost's headers (the build host's)")
endif()
