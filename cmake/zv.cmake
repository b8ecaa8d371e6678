# zv_library(<name> [DEPS <targets>...])
# Builds every .cpp/.c of the calling folder (recursively) into the static library <name>,
# except *_test.cpp, which become the one test executable <name>_test registered with CTest.
function(zv_library NAME)
  cmake_parse_arguments(ZV "" "" "DEPS" ${ARGN})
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
  set_property(GLOBAL APPEND PROPERTY ZV_LIBRARIES ${NAME})
  target_link_libraries(${NAME} PUBLIC ${ZV_DEPS} Threads::Threads)
  if(test_sources)
    add_executable(${NAME}_test ${test_sources})
    target_link_libraries(${NAME}_test PRIVATE ${NAME} zv_test_main GTest::gtest GTest::gmock)
    add_test(NAME ${NAME} COMMAND ${NAME}_test --gtest_brief=1)
    set_tests_properties(${NAME} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ZV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZV_BINARY_DIR=${CMAKE_BINARY_DIR}"
      TIMEOUT 900)
  endif()
endfunction()
