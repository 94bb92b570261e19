# One static library per area of the source tree. Sources are found by glob so
# that adding a file needs no edit here; anything under a "tests/" folder is
# built into the area's test program instead.
# -Wno-restrict: GCC 12 reports string concatenation in optimised builds as an
# overlapping memcpy (a false positive of the standard library's inlined code).
# The dependencies come in as imported targets, so their headers are system
# headers (-isystem) and their warnings never reach these flags.
set(SOWMERE_WARNINGS -Wall -Wextra -Werror=return-type -Wno-restrict)
if(SOWMERE_WERROR)
  list(APPEND SOWMERE_WARNINGS -Werror)
endif()

# SLOW_TESTS names (as a gtest filter) the tests of the area that play long
# stretches of the game: they get 600 s in place of 120 s.
function(sowmere_area name dir)
  cmake_parse_arguments(AREA "" "SLOW_TESTS" "DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  set(lib_sources "")
  set(test_sources "")
  foreach(src ${all_sources})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/${dir} ${src})
    if(rel MATCHES "(^|/)testing/")
      # shared test support, built once as platform_testing
    elseif(rel MATCHES "(^|/)tests/")
      list(APPEND test_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()

  set(cpp_sources ${lib_sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(cpp_sources)
    add_library(${name} STATIC ${lib_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${AREA_DEPS})
    target_compile_options(${name} PRIVATE ${SOWMERE_WARNINGS})
  else()
    # An area with no code yet still exists so that the layers above can name it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${AREA_DEPS})
  endif()

  if(SOWMERE_TESTS)
    set(test_cpp ${test_sources})
    list(FILTER test_cpp INCLUDE REGEX "\\.cpp$")
    if(test_cpp)
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ${name} platform_testing)
      target_compile_options(${name}_tests PRIVATE ${SOWMERE_WARNINGS})
      target_compile_definitions(${name}_tests PRIVATE
        SOWMERE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      set(others "")
      if(AREA_SLOW_TESTS)
        set(others TEST_FILTER "-${AREA_SLOW_TESTS}")
        gtest_discover_tests(${name}_tests
          WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
          DISCOVERY_TIMEOUT 60
          TEST_FILTER "${AREA_SLOW_TESTS}"
          PROPERTIES TIMEOUT 600 LABELS ${name})
      endif()
      gtest_discover_tests(${name}_tests
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        ${others}
        PROPERTIES TIMEOUT 120 LABELS ${name})
    endif()
  endif()
endfunction()

# Test support shared by every area's tests (temporary folders, frame stepping,
# loopback servers). Built only with the tests.
function(sowmere_testing)
  if(SOWMERE_TESTS)
    file(GLOB testing_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/testing/*.cpp)
    add_library(platform_testing STATIC ${testing_sources})
    target_link_libraries(platform_testing PUBLIC platform GTest::gtest GTest::gmock
                          GTest::gtest_main PkgConfig::HTTPLIB)
    target_compile_options(platform_testing PRIVATE ${SOWMERE_WARNINGS})
    target_compile_definitions(platform_testing PRIVATE SOWMERE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
