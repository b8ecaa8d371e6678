# Build speed, for cold builds (CI on two cores). Each library and each test program compiles as a
# unity build: CMake joins its sources in batches of ZV_UNITY_BATCH files,
# so the shared headers are parsed once per batch instead of once per file. The code, its -O2 and its floating-point
# flags do not change. The files of one batch share one translation unit, so the names a file keeps
# to itself (anonymous namespace, static) must differ from its neighbours': a new file whose local
# names clash with another file's of the same library is given specific names. -DZV_UNITY=OFF
# builds file by file.
# ZV_PCH (in the top CMakeLists.txt, on by default) precompiles the test framework's headers, which
# every test file includes, once for all test programs.
option(ZV_UNITY "Build the libraries in unity batches" ON)
# Test programs too. A batch changes the order in which a test program runs its tests, so every
# test starts from the state it needs rather than the one an earlier test leaves behind.
# -DZV_UNITY_TESTS=OFF builds the test programs file by file.
option(ZV_UNITY_TESTS "Build the test programs in unity batches as well" ON)
# 16 files a batch: against 8 it takes a quarter less compile time on a cold build; 32 gains
# nothing more and leaves two cores less to share at the end.
set(ZV_UNITY_BATCH 16 CACHE STRING "Source files per unity batch")

# The programs link with gold where the toolchain has it: for a large test program it takes half
# the CPU time of the default linker (4.2 against 7.9 s for the scene processing tests).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold ZV_LINKER_GOLD)
if(ZV_LINKER_GOLD)
  add_link_options(-fuse-ld=gold)
endif()

# A test program's own code (fixtures, expectations, mocks) is the bulk of the compile time and
# runs once: at -O1 it compiles in a quarter less time. The libraries it tests keep -O2, and the
# floating-point flags hold at every level, so the results do not change. A precompiled header
# that these options do not fit is reported (-Winvalid-pch) rather than silently parsed again.
# SDL's and GTK's compile flags define _REENTRANT (which glibc no longer needs), so every test
# program defines it: one precompiled header then fits them all.
set(ZV_TEST_COMPILE_OPTIONS -O1 -Winvalid-pch -D_REENTRANT)

# zv_fast_build(<target> [TEST])
function(zv_fast_build TARGET)
  cmake_parse_arguments(ZV "TEST" "" "" ${ARGN})
  if(ZV_UNITY AND (NOT ZV_TEST OR ZV_UNITY_TESTS))
    set_target_properties(${TARGET} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${ZV_UNITY_BATCH})
    # A batch includes its sources, so the compiler takes a type of a file's own anonymous namespace
    # used in that file's named types for one from a header: the warning means nothing here.
    target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
  endif()
  if(ZV_TEST)
    target_compile_options(${TARGET} PRIVATE ${ZV_TEST_COMPILE_OPTIONS})
  endif()
  if(ZV_TEST AND ZV_PCH)
    zv_test_pch()
    target_precompile_headers(${TARGET} REUSE_FROM zv_test_pch)
  endif()
endfunction()

# zv_test_pch(): the one precompiled test framework header that every test program reuses. It is
# built once with the test programs' own flags (the compiler takes a precompiled header only where
# the options match); built per program it cost more than it saved.
function(zv_test_pch)
  if(TARGET zv_test_pch)
    return()
  endif()
  add_library(zv_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(zv_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(zv_test_pch PRIVATE ${ZV_TEST_COMPILE_OPTIONS})
  target_precompile_headers(zv_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()
# zv_library(<name> [DEPS <targets>...] [TEST_GROUPS <group> <filter> ...])
# Builds every .cpp/.c of the calling folder (recursively) into the static library <name>,
# except *_test.cpp, which become the one test executable <name>_test registered with CTest.
# TEST_GROUPS splits that program's run into several CTest entries, so that ctest -j runs its long
# tests side by side: each <group> is the entry <name>.<group> running the tests its GoogleTest
# <filter> matches (suites joined by ':'), and the entry <name> runs every test no group takes.
# Every test thus runs exactly once, and `ctest -R <name>` selects them all.
function(zv_library NAME)
  cmake_parse_arguments(ZV "" "" "DEPS;TEST_GROUPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(lib_sources)
  set(test_sources)
  foreach(src ${all_sources})
    if(src MATCHES "/(testing|program)/")
      # Test support and program entry points are built by their folder's CMakeLists.txt.
    elseif(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()
  if(NOT lib_sources)
    # A folder with headers only still gets a target, so dependents can name it.
    set(lib_sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${NAME} STATIC ${lib_sources})
  zv_fast_build(${NAME})
  set_property(GLOBAL APPEND PROPERTY ZV_LIBRARIES ${NAME})
  target_link_libraries(${NAME} PUBLIC ${ZV_DEPS} Threads::Threads)
  if(test_sources)
    add_executable(${NAME}_test ${test_sources})
    target_link_libraries(${NAME}_test PRIVATE ${NAME} zv_test_main GTest::gtest GTest::gmock)
    zv_fast_build(${NAME}_test TEST)
    set(test_entries ${NAME})
    set(rest_filter)
    while(ZV_TEST_GROUPS)
      list(POP_FRONT ZV_TEST_GROUPS group filter)
      if(NOT filter)
        message(FATAL_ERROR "zv_library(${NAME}): test group ${group} has no filter")
      endif()
      add_test(NAME ${NAME}.${group} COMMAND ${NAME}_test --gtest_brief=1 --gtest_filter=${filter})
      list(APPEND test_entries ${NAME}.${group})
      string(APPEND rest_filter ":${filter}")
    endwhile()
    if(rest_filter)
      string(SUBSTRING "${rest_filter}" 1 -1 rest_filter)
      add_test(NAME ${NAME} COMMAND ${NAME}_test --gtest_brief=1 --gtest_filter=-${rest_filter})
    else()
      add_test(NAME ${NAME} COMMAND ${NAME}_test --gtest_brief=1)
    endif()
    set_tests_properties(${test_entries} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ZV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZV_BINARY_DIR=${CMAKE_BINARY_DIR}"
      TIMEOUT 1500)
  endif()
endfunction()
