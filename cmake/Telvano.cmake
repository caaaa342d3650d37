# telvano_library(<target> [TIMED] [DEPS <targets...>])
# TIMED: its tests time it, so it never takes TELVANO_WIDGET_FLAGS.
# A static library of every .cpp in the calling folder; headers are found
# from the repository root ("settings/IniDatei.h").
function(telvano_library target)
  cmake_parse_arguments(ARG "TIMED" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(TELVANO_WIDGET_FLAGS AND "Qt6::Widgets" IN_LIST ARG_DEPS AND NOT ARG_TIMED)
    target_compile_options(${target} PRIVATE ${TELVANO_WIDGET_FLAGS})
  endif()
  if(TELVANO_LIB_BATCH GREATER 1)
    _telvano_check_local_names(${target} "${sources}" "${headers}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TELVANO_LIB_BATCH})
    # gcc takes a batched file for a header and warns of every class whose
    # member has a type of the file's anonymous namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Free functions the program's headers declare (the simulator's excepted:
# it links none of the program's libraries). A file-level helper of that
# name would meet the declared one in a batch whose other file includes
# its header.
# Only the library folders: build folders inside the source tree hold
# generated headers that would make every build configure again.
set(_telvano_header_globs "")
foreach(folder platform settings frame comm editors recorded gauges live app dexorn fetchora)
  list(APPEND _telvano_header_globs ${CMAKE_SOURCE_DIR}/${folder}/*.h)
endforeach()
file(GLOB_RECURSE _telvano_all_headers CONFIGURE_DEPENDS ${_telvano_header_globs})
foreach(h ${_telvano_all_headers})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${h})
  get_filename_component(dir ${rel} DIRECTORY)
  file(STRINGS ${h} lines REGEX "^[A-Za-z_][^;]*[ *&][A-Za-z_][A-Za-z0-9_]* *\\(")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(namespace|return|template|using|typedef|class|struct|enum|friend)[ :]")
      continue()
    endif()
    if(line MATCHES "^[^(=]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *\\(")
      set(_telvano_public_${CMAKE_MATCH_1} ${dir})
    endif()
  endforeach()
endforeach()

# Fails the configure step when two source files of one library define the
# same name at file level that its headers do not declare, or one defines a
# name another library's header declares: compiled in one batch, two such
# helpers clash, or, worse, one file's call silently takes the other's
# overload.
function(_telvano_check_local_names target sources headers)
  file(RELATIVE_PATH target_dir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(header_text "")
  foreach(h ${headers})
    file(READ ${h} text)
    string(APPEND header_text "${text}")
  endforeach()
  set(seen "")
  set(clashes "")
  foreach(src ${sources})
    get_filename_component(file ${src} NAME)
    file(STRINGS ${src} lines REGEX "^[A-Za-z_][^;]*[ *&]~?[A-Za-z_][A-Za-z0-9_]* *[(=[{;]")
    set(names "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^(namespace|return|template|extern|using namespace|typedef|friend|else|case|default|public|private|protected)[ :]")
        continue()
      endif()
      if(line MATCHES "^(struct|class|enum class|enum|using) +([A-Za-z_][A-Za-z0-9_]*)")
        set(name ${CMAKE_MATCH_2})
      elseif(line MATCHES "^[^(=[{]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *[(=[{;]")
        set(name ${CMAKE_MATCH_1})
        # Member definitions ("T::F(") and qualified names are not local.
        string(FIND "${line}" "::${name}" qualified)
        if(NOT qualified EQUAL -1)
          continue()
        endif()
      else()
        continue()
      endif()
      list(APPEND names ${name})
    endforeach()
    list(REMOVE_DUPLICATES names)
    foreach(name ${names})
      if(DEFINED _telvano_public_${name} AND NOT _telvano_public_${name} STREQUAL target_dir
         AND NOT target_dir MATCHES "^tools/"
         AND NOT header_text MATCHES "[^A-Za-z0-9_]${name} *[(;=[{]")
        list(APPEND clashes "${name} (${file}, declared by a header in ${_telvano_public_${name}})")
      endif()
      if(DEFINED _seen_${name})
        if(NOT header_text MATCHES "[^A-Za-z0-9_]${name} *[(;=[{]")
          list(APPEND clashes "${name} (${_seen_${name}}, ${file})")
        endif()
      else()
        set(_seen_${name} ${file})
      endif()
    endforeach()
  endforeach()
  if(clashes)
    list(JOIN clashes "\n  " text)
    message(FATAL_ERROR "${target} compiles its sources in batches; these file-level names are defined "
      "in two of its files, or declared by another library's header, and declared in none of its own headers. "
      "Give each file's helper a name of its own:\n  ${text}")
  endif()
endfunction()

# Compile options of the libraries that link Qt Widgets. CI compiles them at
# -O0 in its instrumented build: they are half of the libraries' compile
# time, and their tests wait on Qt's painting and events, which are not
# instrumented. The device link, the settings and the simulated logger keep
# the build type's optimisation, so the device tests keep their timing.
set(TELVANO_WIDGET_FLAGS "" CACHE STRING "Extra compile options of the libraries that link Qt Widgets")

# Compile options of the test programs only. CI compiles them at -O0 in its
# instrumented build: the tests wait on devices and files, not on the
# processor, and the sanitizers' checks on GoogleTest's macros make even -O1
# three times slower to compile. The libraries under test keep the build
# type's optimisation (see TELVANO_WIDGET_FLAGS for the widget libraries).
set(TELVANO_TEST_FLAGS "" CACHE STRING "Extra compile options of the test programs")
# Test programs compile their sources in batches (a unity build): each test
# file parses the same GoogleTest, Qt and model headers, which is most of
# its compile time, and batches of eight halve the test programs' compile
# time. So that batched files cannot clash, each test file keeps its code in
# a namespace named after the file ("namespace FooTestFile {" in
# FooTest.cpp); the configure step names a file that does not.
# Library sources compile in batches of eight as well: parsing the Qt and
# model headers is most of each file's compile time, and batching cuts the
# libraries' compile time about fourfold. Names a file keeps to itself (in
# its anonymous namespace) must therefore differ from those of the other
# files of its library, and variables are not named "slots" or "signals"
# (Qt's macros of those names may be defined by an earlier file).
set(TELVANO_LIB_BATCH 8 CACHE STRING "Library sources compiled together (0 or 1: one by one)")
set(TELVANO_TEST_BATCH 8 CACHE STRING "Test sources compiled together (0 or 1: one by one)")

# Fails the configure step for test sources whose code is not in their
# file's namespace (support files with a header of the same name and files
# with main() are exempt).
function(_telvano_check_test_namespaces sources)
  set(missing "")
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    get_filename_component(dir ${src} DIRECTORY)
    if(EXISTS ${dir}/${stem}.h)
      continue()
    endif()
    file(READ ${src} text)
    if(text MATCHES "int main\\(" OR text MATCHES "namespace ${stem}File {")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    list(APPEND missing ${rel})
  endforeach()
  if(missing)
    list(JOIN missing "\n  " names)
    message(FATAL_ERROR "Test files are compiled in batches; put the code of each of these files "
      "(after its includes) in a namespace named after the file, e.g. \"namespace FooTestFile { ... }\":\n  ${names}")
  endif()
endfunction()

# telvano_test(<folder> DEPS <targets...>)
# One GoogleTest program per folder of tests/, every .cpp in that folder.
# Tests are listed when CTest runs, not at build time.
function(telvano_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # Every test program runs with a private HOME and XDG folders of its own.
  # Each takes the locale of its environment, as the programs do.
  add_executable(test_${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/PrivateHome.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/EnvironmentLocale.cpp)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(test_${name} PRIVATE GTest::gtest_main)
  endif()
  if(TELVANO_TEST_FLAGS)
    target_compile_options(test_${name} PRIVATE ${TELVANO_TEST_FLAGS})
  endif()
  if(TELVANO_TEST_BATCH GREATER 1)
    _telvano_check_test_namespaces("${sources}")
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TELVANO_TEST_BATCH})
  endif()
  target_compile_definitions(test_${name} PRIVATE
    TELVANO_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TELVANO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # One CTest test per GoogleTest suite, listed when CTest runs.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake)
  file(WRITE ${include_file}
    "set(name test_${name})\n"
    "set(exe \"${CMAKE_BINARY_DIR}/bin/test_${name}\")\n"
    "set(dir \"${CMAKE_CURRENT_BINARY_DIR}\")\n"
    "include(\"${CMAKE_SOURCE_DIR}/cmake/GTestSuites.cmake\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# telvano_fuzz(<name> <source> DEPS <targets...>)
# A libFuzzer target (only with -DTELVANO_FUZZ=ON and clang). The libraries
# it names get libFuzzer's coverage instrumentation; the libraries below
# them, the test programs and the benchmarks do not: the coverage guides
# the fuzzer through the parser it aims at, and everywhere else it would
# only add a third to the instrumented build's compile time and slow the
# tests down.
function(telvano_fuzz name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT TELVANO_FUZZ)
    return()
  endif()
  add_executable(${name} ${source} ${CMAKE_SOURCE_DIR}/tests/support/PrivateHome.cpp)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep})
      get_target_property(options ${dep} COMPILE_OPTIONS)
      if(NOT "-fsanitize=fuzzer-no-link" IN_LIST options)
        target_compile_options(${dep} PRIVATE -fsanitize=fuzzer-no-link)
      endif()
    endif()
  endforeach()
endfunction()

if(TELVANO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TELVANO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
