# The Windows build with mingw-w64's other compiler, the one whose C++ runtime has POSIX
# threads (Debian: x86_64-w64-mingw32-g++-posix). The program uses no thread of that runtime;
# CI builds it both ways so that it keeps to what both compilers take.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER ${BREVOR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BREVOR_MINGW_PREFIX}-g++-posix)
