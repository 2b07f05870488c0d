# Shared build settings and the helpers every area uses.

# Log calls report their own __FILE__; strip the checkout path so that messages read
# "Runtime/Allocator/MemoryManager.cpp" wherever the tree lives.
add_compile_options(
  -Wall -Wextra -Wno-unused-parameter
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
)
option(MIREL_DEBUG_INFO "Compile with debug information" ON)
# Without full debug information (CI) the line tables that sanitizer builds keep name the sources
# relative to the checkout too: the objects do not depend on where the clone lies, and the
# compiler cache below can hand one clone's objects to another.
if(NOT MIREL_DEBUG_INFO)
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
endif()

# The compiler cache: with ccache installed (tools/install-deps.sh installs it) every compilation
# goes through it (the launcher ${CMAKE_BINARY_DIR}/mirel-ccache), so a build compiles again only
# sources whose text, included files, compiler or options changed, also in a fresh build folder.
# The cache is ccache's own, outside the clone (~/.cache/ccache, or CCACHE_DIR); ccache keys each
# object on the compiler's identity, the command and the contents of every file compiled, so it
# never changes what is built. MIREL_COMPILER_CACHE=OFF, or no ccache, compiles without it.
#   - Depend mode: ccache takes the included files from the dependency file the compiler writes
#     for Ninja anyway, instead of running the preprocessor on every miss. That needs a source's
#     text to be the same wherever the clone lies: the jumbo batches are written so (below).
#   - With debug information (the developers' default) objects name their build folder, where a
#     debugger finds the sources: the cache serves the same folder only (ccache hashes it).
#   - Without it (MIREL_DEBUG_INFO=OFF, what CI builds), with Ninja, a clone in any folder hits:
#     CCACHE_BASEDIR makes ccache hash the checkout's paths relative to the build folder; ccache
#     runs the compiler with the command as written, so the launcher itself hands the compiler
#     the checkout's files by those relative paths (the compiler writes the paths it was given
#     into the objects: the sanitizers' source locations, the names of lambdas, where no prefix
#     map reaches), and the prefix maps strip what remains of __FILE__ and of the line tables.
#     An object is then the same in every clone, compiled or taken from the cache. Definitions
#     (-D...) keep their paths: they are the build's own, ccache keys on them, and the few test
#     sources that are told a path of the build compile again in another folder.
#   - The precompiled header of the test sources is cached with the sloppiness
#     "pch_defines,time_macros" (no source uses __DATE__ or __TIME__); clang's only without time
#     stamps in it (-fno-pch-timestamp). gcc's header holds no path of the clone. clang's holds
#     the absolute paths of its inputs, of the folder it was compiled in and of the folder it was
#     written to, and ccache keys every test object on the header's bytes: compiled as CMake
#     writes the command, each clone would have a header of its own and share no test object.
#     Where objects are shared between clones, the launcher compiles clang's header from its
#     system includes alone (the #include <...> lines of CMake's header, which must name only
#     headers outside the checkout), read from standard input in the folder "/" and written to
#     standard output, without the checkout's include paths: its bytes are then the same in every
#     clone, and so are the keys of the test objects. Without it a test batch under ASan costs
#     about a sixth more CPU time.
option(MIREL_COMPILER_CACHE "Compile through ccache when it is installed" ON)
find_program(MIREL_CCACHE ccache)
if(MIREL_COMPILER_CACHE AND MIREL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(settings "export CCACHE_SLOPPINESS=\"\${CCACHE_SLOPPINESS:+\$CCACHE_SLOPPINESS,}pch_defines,time_macros\"\nexport CCACHE_DEPEND=\${CCACHE_DEPEND:-1}\n")
  if(NOT MIREL_DEBUG_INFO AND CMAKE_GENERATOR MATCHES "Ninja")
    file(RELATIVE_PATH relative_source ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
    string(REGEX REPLACE "/$" "" relative_source "${relative_source}")
    add_compile_options(-fmacro-prefix-map=${relative_source}/=)
    set(pch_branch "")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # The precompiled header's compilation (-emit-pch), written the same in every clone (above).
      # CMake's command compiles an empty source that includes its header cmake_pch.hxx:
      # "-Xclang -include -Xclang <cmake_pch.hxx>", then "-o <header.pch>", "-c <source>".
      set(pch_branch [=[
case " $* " in
*" -emit-pch "*)
  header=
  output=
  count=$#
  while [ "$count" -gt 0 ]; do
    argument=$1
    shift
    count=$((count - 1))
    case $argument in
      -Xclang)
        if [ "$1" = -include ]; then header=$3; shift 3; count=$((count - 3)); continue; fi ;;
      -o) output=$1; shift; count=$((count - 1)); continue ;;
      -c) shift; count=$((count - 1)); continue ;;
      -iquote) shift; count=$((count - 1)); continue ;;
      -MF) argument=$1; shift; count=$((count - 1))
        case $argument in /*) ;; *) argument=$PWD/$argument ;; esac
        set -- "$@" -MF "$argument"; continue ;;
    esac
    case $argument in
      *"$root"*) continue ;;
    esac
    set -- "$@" "$argument"
  done
  if [ -z "$header" ] || [ -z "$output" ] || grep -q '^#include [^<]' "$header"; then
    echo "mirel-ccache: the tests' precompiled header takes only <...> includes: $header" >&2
    exit 1
  fi
  grep '^#include <' "$header" | (cd / && exec "$@" - -o -) >"$output.tmp" && exec mv -f "$output.tmp" "$output"
  exit 1 ;;
esac
]=])
    endif()
    # Every other argument that is the checkout or a path in it, and every -I of it, becomes
    # relative to the build folder's top, where Ninja runs the compiler.
    string(APPEND settings "export CCACHE_BASEDIR=\"${CMAKE_SOURCE_DIR}\"\n"
      "root=\"${CMAKE_SOURCE_DIR}\"\nrelative=\"${relative_source}\"\n" "${pch_branch}" "count=$#\n"
      "while [ \"$count\" -gt 0 ]; do\n  argument=$1\n  shift\n  count=$((count - 1))\n"
      "  case $argument in\n    \"$root\") argument=$relative ;;\n"
      "    \"$root\"/*) argument=$relative/\${argument#\"$root\"/} ;;\n"
      "    -I\"$root\") argument=-I$relative ;;\n"
      "    -I\"$root\"/*) argument=-I$relative/\${argument#-I\"$root\"/} ;;\n"
      "  esac\n  set -- \"$@\" \"$argument\"\ndone\n")
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
  set(launcher ${CMAKE_BINARY_DIR}/mirel-ccache)
  file(WRITE ${launcher}.in "#!/bin/sh\n# Written by cmake/Mirel.cmake: the compiler launcher.\n${settings}exec \"${MIREL_CCACHE}\" \"\$@\"\n")
  file(COPY_FILE ${launcher}.in ${launcher} ONLY_IF_DIFFERENT)
  file(CHMOD ${launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
# The project's code builds warning-free; a new warning fails the build. Third-party headers are
# included as system headers and stay out of it.
option(MIREL_WARNINGS_AS_ERRORS "Treat compiler warnings in the project's code as errors" ON)
if(MIREL_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# lld links the test binaries and the player in about half the time of the default linker; the
# build uses it when the compiler can reach it. On one thread: Ninja runs the links side by side
# with each other and with compilations, and lld's own threads then only cost time (measured on a
# busy machine: an ASan test binary 1.0 CPU-seconds against 1.6, the player 0.8 against 1.2, each
# also sooner done).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld MIREL_HAVE_LLD)
if(MIREL_HAVE_LLD)
  add_link_options(-fuse-ld=lld -Wl,--threads=1)
endif()

# Code layout of the measured builds: every function in a section of its own, so that the linker
# can place the functions the player's frame runs (cmake/frame-functions.order, written by
# tools/frame-functions/update.sh) side by side at the start of the text. Between two frames Mesa's
# vertex and raster work evicts the caches and TLBs; spread over the whole binary, the frame's
# few hundred functions then cost a page walk and misses each. Measured, 18 runs each way: the GUI
# layer benchmark's player path went from a median of 1.11-1.13x the hand-batched GL (worst
# 1.24x) to 1.10x (worst 1.15x); the empty player loop pass from 1.49-1.67 us to 1.24-1.31 us.
# Sanitizer builds are not measured, and other linkers than lld take no symbol order: both keep
# the default layout.
set(MIREL_FRAME_FUNCTIONS_ORDER ${CMAKE_SOURCE_DIR}/cmake/frame-functions.order)
if(MIREL_HAVE_LLD AND MIREL_SANITIZE STREQUAL "")
  set(MIREL_PLACES_FRAME_FUNCTIONS ON)
  add_compile_options(-ffunction-sections)
else()
  set(MIREL_PLACES_FRAME_FUNCTIONS OFF)
endif()
# mirel_place_frame_functions(<executable>): links the executable with the frame's functions
# placed first.
function(mirel_place_frame_functions target)
  if(MIREL_PLACES_FRAME_FUNCTIONS)
    target_link_options(${target} PRIVATE -Wl,--symbol-ordering-file=${MIREL_FRAME_FUNCTIONS_ORDER} -Wl,--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${MIREL_FRAME_FUNCTIONS_ORDER})
  endif()
endfunction()

# Static libraries are thin archives, indexed as they are written: an archive lists its objects
# instead of copying them, and no separate ranlib runs (the libraries are only linked from the
# build tree).
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcsT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qsT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "")
endforeach()

# The engine's libraries, their sources in the checkout and the libraries each links, one line a
# library ("name<TAB>source;source<TAB>library;library"), written to mirel-libraries.txt in the build
# folder for tools/check-includes.py, which holds every include to the direction of those links.
# Deferred to the end of the configuration, before the jumbo batches replace the source lists.
function(mirel_write_library_manifest)
  mirel_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(text "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(relative_sources "")
    foreach(source ${sources})
      if(source MATCHES "\\$<")
        continue()
      endif()
      set(path ${source})
      if(NOT IS_ABSOLUTE ${path})
        set(path ${source_dir}/${path})
      endif()
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE in_checkout)
      if(in_checkout AND NOT path MATCHES "^${CMAKE_BINARY_DIR}/" AND EXISTS ${path})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
        list(APPEND relative_sources ${relative})
      endif()
    endforeach()
    get_target_property(links ${target} LINK_LIBRARIES)
    set(linked "")
    foreach(link ${links})
      if(TARGET ${link} AND link IN_LIST targets)
        list(APPEND linked ${link})
      endif()
    endforeach()
    string(APPEND text "${target}\t${relative_sources}\t${linked}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/mirel-libraries.txt.in "${text}")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/mirel-libraries.txt.in ${CMAKE_BINARY_DIR}/mirel-libraries.txt ONLY_IF_DIFFERENT)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL mirel_write_library_manifest)

# Jumbo builds: each library's and each test binary's sources are compiled in batches, one
# translation unit per batch, so the headers they share are parsed once per batch instead of once
# per source (measured: a batch compiles in 0.35 to 0.45 of the time of its sources one by one).
# The price: names at file scope (also in anonymous namespaces) must differ between the sources
# of one target. A source that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION.
option(MIREL_JUMBO_BUILD "Compile the sources of each target in batches" ON)
set(MIREL_JUMBO_BATCH_SIZE 8 CACHE STRING "Sources per jumbo batch")
if(MIREL_JUMBO_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${MIREL_JUMBO_BATCH_SIZE})
  # In a batch every source is an included file, and gcc would then flag every class that uses a
  # type of an anonymous namespace (test fixtures do); that warning means nothing here.
  add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
  # The batches are written here rather than by CMake, which includes each source by its absolute
  # path: a batch's text would then differ between two clones, and ccache could only match it by
  # preprocessing it (a quarter to half a second a batch, on every hit and every miss). These
  # batches include each source by its path in the checkout ("Runtime/Utilities/Word.cpp", found
  # through -iquote <checkout>), so that the same batch has the same text in every clone and its
  # __FILE__ reads as in a build without batches. They follow CMake's own rules: per target whose
  # UNITY_BUILD is on, per language, in source order, UNITY_BUILD_BATCH_SIZE sources a batch,
  # leaving out sources with SKIP_UNITY_BUILD_INCLUSION or per-source compile settings, and
  # generated sources (in the build folder, outside the checkout's paths).
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL mirel_write_jumbo_batches)
endif()

function(mirel_collect_targets directory out)
  get_property(found DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    mirel_collect_targets(${subdirectory} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(mirel_write_jumbo_batches)
  mirel_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(batched ${target} UNITY_BUILD)
    get_target_property(mode ${target} UNITY_BUILD_MODE)
    if(NOT batched OR (mode AND NOT mode STREQUAL "BATCH"))
      continue()
    endif()
    get_target_property(batch_size ${target} UNITY_BUILD_BATCH_SIZE)
    get_target_property(sources ${target} SOURCES)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(kept "")
    set(CXX_sources "")
    set(C_sources "")
    foreach(source ${sources})
      set(language "")
      set(path ${source})
      if(NOT source MATCHES "\\$<")
        # A relative name is the target's folder's, or its build folder's for a generated file.
        if(NOT IS_ABSOLUTE ${source})
          set(path ${source_dir}/${source})
          if(NOT EXISTS ${path} AND EXISTS ${binary_dir}/${source})
            set(path ${binary_dir}/${source})
          endif()
          get_source_file_property(generated ${path} TARGET_DIRECTORY ${target} GENERATED)
          if(NOT EXISTS ${path} AND NOT generated)
            set(path ${binary_dir}/${source})
          endif()
        endif()
        if(path MATCHES "\\.(cpp|cc|cxx)$")
          set(language CXX)
        elseif(path MATCHES "\\.c$")
          set(language C)
        endif()
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE in_checkout)
        if(NOT in_checkout OR path MATCHES "^${CMAKE_BINARY_DIR}/")
          set(language "")
        endif()
        get_source_file_property(value ${path} TARGET_DIRECTORY ${target} LANGUAGE)
        if(value AND NOT value STREQUAL language)
          set(language "")
        endif()
        foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY EXTERNAL_OBJECT GENERATED
                         COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
          get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
          if(value AND NOT value STREQUAL "NOTFOUND")
            set(language "")
          endif()
        endforeach()
      endif()
      if(language)
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
        list(APPEND ${language}_sources ${relative})
      else()
        list(APPEND kept ${path})
      endif()
    endforeach()
    set(batches "")
    foreach(language CXX C)
      set(extension cxx)
      if(language STREQUAL "C")
        set(extension c)
      endif()
      list(LENGTH ${language}_sources count)
      if(count EQUAL 0)
        continue()
      endif()
      if(NOT batch_size OR batch_size LESS_EQUAL 0)
        set(batch_size ${count})
      endif()
      set(index 0)
      set(batch 0)
      while(index LESS count)
        set(text "/* Written by cmake/Mirel.cmake: jumbo batch ${batch} of ${target}. */\n")
        set(in_batch 0)
        while(index LESS count AND in_batch LESS batch_size)
          list(GET ${language}_sources ${index} relative)
          string(APPEND text "#include \"${relative}\"\n")
          math(EXPR index "${index} + 1")
          math(EXPR in_batch "${in_batch} + 1")
        endwhile()
        set(file ${binary_dir}/mirel-jumbo/${target}/jumbo_${batch}_${extension}.${extension})
        file(WRITE ${file}.in "${text}")
        file(COPY_FILE ${file}.in ${file} ONLY_IF_DIFFERENT)
        list(APPEND batches ${file})
        math(EXPR batch "${batch} + 1")
      endwhile()
    endforeach()
    if(batches)
      set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
      target_compile_options(${target} PRIVATE -iquote ${CMAKE_SOURCE_DIR})
    endif()
    set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
  endforeach()
endfunction()

# The limits every fuzz target runs under, also when ctest replays its seeds (its tests labelled
# Fuzz): the same as tools/run-fuzzers.sh's, which in CI leaves the replay to ctest (FUZZ_REPLAY).
set(MIREL_FUZZ_LIMITS -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024)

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
# Debug information costs about a quarter of the compile time and most of the link time of the
# test binaries. A build that only runs the tests once (CI) leaves it out: a failing test names its
# file and line without it.
if(NOT MIREL_DEBUG_INFO)
  foreach(flags CMAKE_C_FLAGS_RELWITHDEBINFO CMAKE_CXX_FLAGS_RELWITHDEBINFO CMAKE_C_FLAGS_DEBUG CMAKE_CXX_FLAGS_DEBUG)
    string(REGEX REPLACE "(^| )-g( |$)" " " ${flags} "${${flags}}")
  endforeach()
endif()

# Sanitizer builds find faults; nobody measures them. -O1 keeps their reports exact and compiles in
# about 0.85 of the time of -O2, and line tables are all a report's stack needs.
if(NOT MIREL_SANITIZE STREQUAL "")
  add_compile_options(-O1 $<IF:$<CXX_COMPILER_ID:Clang>,-gline-tables-only,-g1>)
endif()

# mirel_add_library(<target> SOURCES ... [DEPS ...])
# One static library per engine area; include paths are rooted at the checkout.
function(mirel_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# Test code is compiled for debugging, not speed: not optimised at all (-O0). The test batches
# compile in about 0.95 of the CPU time they take at -Og (measured: a cold build of every target,
# side by side on two processors each), the test code's own run time is a small part of any
# test's, and every variable stays visible in a debugger. The engine's own libraries keep the
# build type's optimisation, which is what the tests exercise.
# Under the sanitizers unoptimised test code misses nothing either (every local stays in memory,
# where ASan watches it); clang's -Og there is its -O1, about 2.4 times the CPU time of -O0 with
# ASan's and UBSan's instrumentation. The engine's libraries keep -O1 there.
set(MIREL_TEST_COMPILE_OPTIONS -O0)
# Fixture descriptions use designated initialisers and name only the fields they set.
list(APPEND MIREL_TEST_COMPILE_OPTIONS -Wno-missing-field-initializers)
# The fuzz targets need the coverage instrumentation in the engine's libraries and in their own
# sources; test code gains nothing from it and compiles about 0.85 of the time without it.
if(MIREL_FUZZ)
  list(APPEND MIREL_TEST_COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()

# mirel_test_compile_settings(<target>)
# The settings every test source shares: the test options above and one precompiled header
# (GoogleTest and the standard headers the tests use most), built once by mirel_test_support and
# reused by every test binary.
function(mirel_test_compile_settings target)
  target_compile_options(${target} PRIVATE ${MIREL_TEST_COMPILE_OPTIONS})
  if(NOT target STREQUAL "mirel_test_support")
    target_precompile_headers(${target} REUSE_FROM mirel_test_support)
  endif()
endfunction()

# By default ctest runs every test case in a process of its own, which is what a developer wants
# from a failing case. A process costs far more to start and end than most cases take: under
# AddressSanitizer 0.2 to 0.4 CPU-seconds (the Utilities tests: 21.6 CPU-seconds as 54 processes,
# 0.9 as two); in the plain build the GL tests load Mesa's driver and the managed tests start the
# runtime in every process (the plain suite: 332 CPU-seconds as 1663 processes, 75 as 52). CI
# registers each test binary as one ctest test that runs all its cases in one process
# (GoogleTest still prints each case, and any failing case fails it). A test that is not built is
# then reported as not run, so select only what was built: every test also carries its binary's
# name as a label (`ctest -L '^test_threads$'`).
option(MIREL_TESTS_PER_BINARY "Register each test binary with ctest as one test instead of one test per case" OFF)
# The binaries whose cases need a process each, registered per case in either mode:
# test_mono_level's cases each start the player's engine, which starts once per process. Under
# ThreadSanitizer the user defaults' kill-while-saving test forks a child after earlier cases'
# threads, which saves too slowly there in a shared process.
set(MIREL_TESTS_PER_CASE_DEFAULT test_mono_level)
if(MIREL_SANITIZE STREQUAL "thread")
  list(APPEND MIREL_TESTS_PER_CASE_DEFAULT test_platform_foundation)
endif()
set(MIREL_TESTS_PER_CASE "${MIREL_TESTS_PER_CASE_DEFAULT}" CACHE STRING
  "Test binaries that keep one ctest test per case under MIREL_TESTS_PER_BINARY")
# The binaries that take longest as one process, mostly waiting for the players they run: ctest
# starts them first so that they do not end the run alone (a fresh build has no timings of its
# own for ctest to order by).
set(MIREL_TESTS_LONGEST test_player_runs test_gfxdevice_gles20 test_gfxdevice_gles11 test_integration
  test_commonwebplugin test_player_window test_shell test_platform_foundation)
# Binaries whose cases, one process each way, would take longer than every other binary
# together: under MIREL_TESTS_PER_BINARY each is registered as this many processes, GoogleTest
# dealing its cases out among them (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), which ctest runs
# side by side. Their cases spend most of their time waiting for the players they start, so
# there are more of them than a small machine has processors (see TEST_JOBS in the Makefile).
set(MIREL_TESTS_SHARDS test_player_runs=12)

# mirel_add_test(<target> LABEL <label> SOURCES ... [DEPS ...] [ENVIRONMENT <VAR=value>...])
# One GoogleTest binary per area, each test case registered with ctest and labelled.
function(mirel_add_test target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} mirel_test_home mirel_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  mirel_test_compile_settings(${target})
  # The desktop's URL opener is the tests' own, which opens nothing (tests/Support/bin).
  set(properties LABELS ${ARG_LABEL} ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${CMAKE_SOURCE_DIR}/tests/Support/bin")
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(MIREL_TESTS_PER_BINARY AND NOT target IN_LIST MIREL_TESTS_PER_CASE)
    # A whole binary gets the time its cases had together (ctest's --timeout is per test).
    set(shards 1)
    foreach(entry IN LISTS MIREL_TESTS_SHARDS)
      if(entry MATCHES "^${target}=([0-9]+)$")
        set(shards ${CMAKE_MATCH_1})
      endif()
    endforeach()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
      set(name ${target})
      if(shards GREATER 1)
        set(name ${target}_shard_${shard})
      endif()
      add_test(NAME ${name} COMMAND ${target})
      set_tests_properties(${name} PROPERTIES ${properties} TIMEOUT 1800)
      if(shards GREATER 1)
        set(environment ${ARG_ENVIRONMENT} GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
      endif()
      set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL};${target}")
      list(FIND MIREL_TESTS_LONGEST ${target} rank)
      if(rank GREATER_EQUAL 0)
        list(LENGTH MIREL_TESTS_LONGEST count)
        math(EXPR cost "1000 * (${count} - ${rank})")
        set_tests_properties(${name} PROPERTIES COST ${cost})
      endif()
    endforeach()
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ${properties})
    # The binary's name joins the cases' labels once ctest has listed them (a list cannot pass
    # through the discovery's PROPERTIES); the cases of a binary that is not built get none.
    set(labels ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${labels} "if(DEFINED ${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${ARG_LABEL};${target}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
  endif()
endfunction()

# mirel_add_benchmark(<target> SOURCES ... [DEPS ...])
function(mirel_add_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  mirel_place_frame_functions(${target})
endfunction()

# mirel_find_x11(): the imported targets X11::X11 and X11::Xtst, from pkg-config. CMake's FindX11
# probes every X extension library with a test compilation each: 6 of the 20 seconds of a
# configure.
function(mirel_find_x11)
  if(TARGET X11::X11)
    return()
  endif()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MIREL_X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
  pkg_check_modules(MIREL_XTST REQUIRED IMPORTED_TARGET GLOBAL xtst)
  add_library(X11::X11 ALIAS PkgConfig::MIREL_X11)
  add_library(X11::Xtst ALIAS PkgConfig::MIREL_XTST)
endfunction()

include(GoogleTest)
