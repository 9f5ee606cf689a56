# zov_discover_tests(<target> <working dir>)
#
# Registers the GoogleTest cases of <target> with ctest. They run with TMPDIR in
# a directory of the build tree that the fixture zov_test_files makes empty
# first and checks is empty again at the end, beside every working directory.
function(zov_discover_tests target wd)
  file(MAKE_DIRECTORY ${wd})
  set_property(GLOBAL APPEND PROPERTY ZOV_TEST_WORKING_DIRS ${wd})
  gtest_discover_tests(${target} WORKING_DIRECTORY ${wd} DISCOVERY_TIMEOUT 120
    PROPERTIES FIXTURES_REQUIRED zov_test_files
               ENVIRONMENT "TMPDIR=${ZOV_TEST_TMPDIR}"
               ENVIRONMENT_MODIFICATION "TEST_TMPDIR=set:${ZOV_TEST_TMPDIR}")
endfunction()

# zov_component(<name> [DIR <dir>] [DEPS lib...] [TEST_DEPS lib...])
#
# One static library from the *.cpp files of <dir> (default: the calling
# directory), and, when <dir>/test holds *.cpp files, one GoogleTest executable
# <name>_tests built from them and registered with ctest.
function(zov_source_names target dir)
  # Reports print the file a check sits in: a unit's own sources by their bare
  # name, headers of other components as <Component>/<file>.
  # The same maps for the relative paths a compiler launcher (a compile
  # cache with a base directory) may pass instead of the absolute ones.
  file(RELATIVE_PATH rel_src ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/src)
  file(RELATIVE_PATH rel_dir ${CMAKE_BINARY_DIR} ${dir})
  target_compile_options(${target} PRIVATE
    -fmacro-prefix-map=${rel_src}/=../
    -fmacro-prefix-map=${rel_dir}/=
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/src/=../
    -fmacro-prefix-map=${dir}/=)
endfunction()

function(zov_component name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIR)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    zov_source_names(${name} ${dir})
  else()
    # Headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(ZOV_BUILD_TESTS AND EXISTS ${dir}/test)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${dir}/test/*.cpp)
    if(tsrcs)
      add_executable(${name}_tests ${tsrcs} ${PROJECT_SOURCE_DIR}/src/testsupport/privateCwd.cpp)
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gtest_main)
      target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
      target_compile_definitions(${name}_tests PRIVATE
        ZOV_TEST_DATA="${dir}/test/data"
        ZOV_REAL_DATA="${PROJECT_SOURCE_DIR}/testdata"
        ZOV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        ZOV_BINARY_DIR="${PROJECT_BINARY_DIR}")
      zov_source_names(${name}_tests ${dir})
      set(wd ${CMAKE_CURRENT_BINARY_DIR}/testwd)
      if(ARG_DIR)
        set(wd ${CMAKE_CURRENT_BINARY_DIR}/${ARG_DIR}/testwd)
      endif()
      zov_discover_tests(${name}_tests ${wd})
    endif()
  endif()
endfunction()
