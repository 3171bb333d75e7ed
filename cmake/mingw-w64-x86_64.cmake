# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, so that std::thread and std::mutex exist), every program
# linked statically so that it runs without the compiler's DLLs beside it, and
# Wine to run what is built (the firmware images, test discovery, ctest):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DMOTH_WITH_QT=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MOTH_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MOTH_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MOTH_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${MOTH_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MOTH_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs what is built; scripts/wine-run.sh starts a program once more when
# Wine fails to start it without a word.
get_filename_component(_moth_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_moth_root}/scripts/wine-run.sh)
