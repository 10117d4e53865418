# Fuzz targets: clang's libFuzzer in the native-fuzz preset, and the same
# targets replayed on their inputs in the ordinary native test build.
#
# zrk_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...> [CORPUS <dir>]
#                     [MAX_LEN <bytes>])
#
# With ZRK_FUZZ it builds <name> with -fsanitize=fuzzer (plus ASan and
# UBSan) and registers it as the CTest test "fuzz.<name>" with the label
# "fuzz": it runs for ZRK_FUZZ_SECONDS seconds, starting from the seed files
# in CORPUS and the kept inputs of the folder (neither is ever written to)
# and keeping what it finds in a scratch corpus in the build tree. A crash
# fails the test and leaves the input beside the scratch corpus. MAX_LEN
# raises the input size above what libFuzzer takes from the seeds (at least
# 4 KiB).
#
# In a native test build (ZRK_TESTS, not Windows) it builds <name> with
# fuzz/replay_main.cpp instead and registers the test "fuzz_replay.<name>"
# (label "native"), which runs the target once on every seed and every kept
# input. Kept inputs are committed files in the folder's `kept/` (inputs a
# fuzzer found that crashed, once fixed, and shapes worth keeping): a found
# input stays a test.
set(ZRK_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzz target runs under CTest")
if(NOT TARGET zrk_fuzz_targets)
  add_custom_target(zrk_fuzz_targets)
endif()

function(zrk_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  set(seeds)
  if(F_CORPUS)
    get_filename_component(seeds ${F_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(kept)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/kept)
    set(kept ${CMAKE_CURRENT_SOURCE_DIR}/kept)
  endif()
  if(NOT ZRK_FUZZ)
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${F_LIBS} zrk_test_support zrk_options)
    add_test(NAME fuzz_replay.${name} COMMAND $<TARGET_FILE:${name}> ${seeds} ${kept}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS native TIMEOUT 600)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} zrk_options)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(zrk_fuzz_targets ${name})
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  set(max_len)
  if(F_MAX_LEN)
    set(max_len -max_len=${F_MAX_LEN})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            $<TARGET_FILE:${name}> -max_total_time=${ZRK_FUZZ_SECONDS}
            -rss_limit_mb=2048 -timeout=25 -print_final_stats=0
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${max_len}
            ${scratch} ${seeds} ${kept}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  file(MAKE_DIRECTORY ${scratch})
endfunction()
