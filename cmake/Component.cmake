# zov_component(<name> [DEPS lib...] [TEST_DEPS lib...])
#
# One static library from the *.cpp files of the calling directory, and, when
# a test/ folder exists, one GoogleTest executable <name>_tests from its *.cpp
# files, registered with ctest.
function(zov_source_names target dir)
  # Reports print the file a check sits in: a unit's own sources by their bare
  # name, headers of other components as <Component>/<file>.
  target_compile_options(${target} PRIVATE
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/src/=../
    -fmacro-prefix-map=${dir}/=)
endfunction()

function(zov_component name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    zov_source_names(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    # Headers only (or not written yet).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(ZOV_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/test)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/*.cpp)
    if(tsrcs)
      add_executable(${name}_tests ${tsrcs})
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gtest_main)
      target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/testsupport)
      target_compile_definitions(${name}_tests PRIVATE
        ZOV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/test/data"
        ZOV_BENCH_DATA="${PROJECT_SOURCE_DIR}/../shared/bench"
        ZOV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      zov_source_names(${name}_tests ${CMAKE_CURRENT_SOURCE_DIR})
      set(wd ${CMAKE_CURRENT_BINARY_DIR}/testwd)
      file(MAKE_DIRECTORY ${wd})
      gtest_discover_tests(${name}_tests WORKING_DIRECTORY ${wd} DISCOVERY_TIMEOUT 120)
    endif()
  endif()
endfunction()
