# Compiler settings shared by every target.
add_library(zrk_options INTERFACE)
target_include_directories(zrk_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(zrk_options INTERFACE -Wall -Wextra)
if(ZRK_WINDOWS)
  # Windows 95 / NT 4 as the oldest targets; ANSI APIs unless a file asks for W.
  target_compile_definitions(zrk_options INTERFACE
    _WIN32_WINNT=0x0400 WINVER=0x0400 _WIN32_IE=0x0400 WIN32_LEAN_AND_MEAN NOMINMAX)
  # Every .exe stands on its own: no libgcc, libstdc++ or winpthread DLLs.
  target_link_options(zrk_options INTERFACE -static -static-libgcc -static-libstdc++)
  # No link time in the PE header: the same sources give the same bytes, so
  # every build of the stub is the one the programs carry.
  target_link_options(zrk_options INTERFACE -Wl,--no-insert-timestamp)
endif()
if(ZRK_SANITIZE)
  target_compile_options(zrk_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zrk_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZRK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZRK_FUZZ needs clang (configure with the native-fuzz preset)")
  endif()
  # Coverage for libFuzzer in every library; only the fuzz targets link the
  # fuzzer's main (see cmake/ZrkFuzzing.cmake).
  target_compile_options(zrk_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g)
  target_link_options(zrk_options INTERFACE -fsanitize=address,undefined)
endif()

# A build for size (MinSizeRel) may still want its engine fast: with this
# option the codec, crypto and archive libraries are compiled with -O2 and
# everything else keeps the build type's flags. The shipped Windows build
# (preset windows-release) turns it on; the self-extractor's own nested
# build does not, so the stub stays small.
option(ZRK_FAST_ENGINE "Compile the codec, crypto and archive libraries with -O2 in every build type" OFF)
function(zrk_build_for_speed target)
  if(ZRK_FAST_ENGINE)
    # Target options come after the build type's flags, so this -O2 wins.
    target_compile_options(${target} PRIVATE -O2)
  endif()
endfunction()

# Adds every folder below the current source folder that has a
# CMakeLists.txt, in name order: the one folder per layer of tests/, fuzz/
# and bench/.
function(zrk_add_layer_folders)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder ${folders})
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
