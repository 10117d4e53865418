# GoogleTest for both builds: the system's library natively, and its sources
# (Debian's googletest package) built with the cross compiler for Windows,
# where CTest runs the test executables under Wine (CMAKE_CROSSCOMPILING_EMULATOR,
# see cmake/wine-run.sh).
include(GoogleTest)
if(ZRK_WINDOWS)
  set(ZRK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  if(NOT EXISTS ${ZRK_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${ZRK_GTEST_SOURCE_DIR} (Debian package googletest; run scripts/setup.sh)")
  endif()
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZRK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own sources are not ours to warn about.
  foreach(lib gtest gtest_main gmock gmock_main)
    if(TARGET ${lib})
      target_compile_options(${lib} PRIVATE -w)
    endif()
  endforeach()
  set(ZRK_GTEST_LIBS gmock gtest_main)
else()
  find_package(GTest REQUIRED)
  set(ZRK_GTEST_LIBS GTest::gmock GTest::gtest_main)
endif()

# zrk_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#               [SERIAL] [RESOURCE_LOCK <lock>])
# One GoogleTest executable; each of its cases becomes one CTest test, listed
# when CTest runs (so cross-built executables are listed under Wine, not at
# build time). Every test carries the label "native" or "wine" besides the
# given ones. Tests labelled "slow" start first and get 30 minutes instead
# of 10. Window tests add the label "gui": under Wine they then run in a
# prefix of their own on an Xvfb display that cmake/wine-run.sh starts.
# The cases of one executable run in parallel, as separate processes; under
# Wine they share one prefix (registry, drive C:). SERIAL runs the cases of
# this executable one at a time (beside other executables), for cases that
# share fixed registry keys or files; RESOURCE_LOCK <lock> does the same
# across every executable that names the same lock.
function(zrk_add_test name)
  cmake_parse_arguments(T "SERIAL" "RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${ZRK_GTEST_LIBS} zrk_options)
  # The test's own labels go through the discovery step as one value (it
  # flattens lists), so several are joined with "-": `ctest -L <label>`
  # matches any part. The build's label comes from the folder instead.
  string(REPLACE ";" "-" labels "${T_LABELS}")
  set(properties "")
  if(labels)
    list(APPEND properties LABELS ${labels})
  endif()
  set(timeout 600)
  if("slow" IN_LIST T_LABELS)
    # Long cases start first and may take up to half an hour (sanitizers,
    # Wine, a small machine).
    set(timeout 1800)
    list(APPEND properties COST 10000)
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_RESOURCE_LOCK})
  elseif(T_SERIAL)
    list(APPEND properties RESOURCE_LOCK ${name})
  endif()
  if(ZRK_WINDOWS)
    # Waits at the end for threads still starting (Wine crashes a process
    # that ends while one starts; see the file).
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/win32/started_threads_wait.cpp)
    set_property(DIRECTORY APPEND PROPERTY LABELS wine)
    if("gui" IN_LIST T_LABELS)
      # Window tests run on an Xvfb display in a prefix of their own.
      list(APPEND properties ENVIRONMENT ZRK_WINE_GUI=1)
    endif()
  else()
    set_property(DIRECTORY APPEND PROPERTY LABELS native)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${timeout} ${properties})
endfunction()
