# Makes the hostile-archive generator (tests/hostile) and the test support
# it builds on available to a build without the tests (benchmarks, fuzz
# targets); a build with the tests has them already.
if(NOT TARGET zrk_test_support)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/tests/support)
endif()
if(NOT TARGET zrk_hostile_archives)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/hostile ${CMAKE_BINARY_DIR}/tests/hostile)
endif()
