# Helpers shared by every library's CMakeLists.txt.

# kiv_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A static library with include/ as its public face and src/ private.
function(kiv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(ARG_PUBLIC_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# kiv_tests(<name> SOURCES ... DEPS ...)
# One GoogleTest executable; each test case becomes a ctest test.
# The test's working directory is the folder of its sources, so fixtures
# beside the tests are found by relative path.
function(kiv_tests name)
  if(NOT KIV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  # Fixtures live in tests/data beside the tests, whether the tests are
  # declared from the library's folder or from its tests/ folder.
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
    set(data_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  else()
    set(data_dir ${CMAKE_CURRENT_SOURCE_DIR}/data)
  endif()
  target_compile_definitions(${name} PRIVATE KIV_TEST_DATA_DIR="${data_dir}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()

# kiv_bench(<name> SOURCES ... DEPS ...)
function(kiv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/KivEmbed.cmake)
