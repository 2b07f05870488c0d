# Shared build settings and the helpers every area uses.

# Log calls report their own __FILE__; strip the checkout path so that messages read
# "Runtime/Allocator/MemoryManager.cpp" wherever the tree lives.
add_compile_options(
  -Wall -Wextra -Wno-unused-parameter
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
)

# With clang the address build also carries libFuzzer's coverage instrumentation, so the same
# objects serve the sanitizer tests and the fuzz targets (tests/Fuzz, linked with
# -fsanitize=fuzzer). Other compilers build the sanitizer tests only.
set(MIREL_FUZZ OFF)
if(MIREL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(MIREL_FUZZ ON)
  endif()
elseif(MIREL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT MIREL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MIREL_SANITIZE must be empty, 'address' or 'thread'")
endif()

# mirel_add_library(<target> SOURCES ... [DEPS ...])
# One static library per engine area; include paths are rooted at the checkout.
function(mirel_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# mirel_add_test(<target> LABEL <label> SOURCES ... [DEPS ...])
# One GoogleTest binary per area, each test case registered with ctest and labelled.
function(mirel_add_test target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} mirel_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# mirel_add_benchmark(<target> SOURCES ... [DEPS ...])
function(mirel_add_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

include(GoogleTest)
