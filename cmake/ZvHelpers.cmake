# zv_library(NAME [SUBFOLDERS DIR...]): a static library of every .cpp in the folder and in the listed
# sub-folders (a sub-folder not listed is another library's). Where ZV_UNITY_LIBRARIES is on, its files
# are compiled a few to a unit (zv_unity_units).
function(zv_library name)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "SUBFOLDERS")
  set(_globs "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(_dir IN LISTS _arg_SUBFOLDERS)
    list(APPEND _globs "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp")
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_globs})
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  if(ZV_UNITY_LIBRARIES)
    # After the folder's CMakeLists.txt, which marks the files that stay alone (the target's name is put in
    # now: a deferred call reads its variables when it runs).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zv_unity_units [[${name}]])")
  endif()
endfunction()

# zv_unity_units(TARGET [SIZE]): compiles TARGET's .cpp files SIZE (eight unless told) to a unit, so the
# headers they share are read once per unit. Each unit is a generated file that includes its files by their
# path in the source tree, so the compiler cache knows a unit again in another checkout (CMake's UNITY_BUILD
# writes absolute paths). A file marked SKIP_UNITY_BUILD_INCLUSION (file-local helpers named like another
# file's) stays a unit of its own; moc still finds each file's header, which is listed with the target.
function(zv_unity_units target)
  set(_size 8)
  if(ARGC GREATER 1)
    set(_size ${ARGV1})
  endif()
  get_target_property(_srcs ${target} SOURCES)
  set(_batch "")
  set(_index 0)
  foreach(_src IN LISTS _srcs)
    get_source_file_property(_skip "${_src}" SKIP_UNITY_BUILD_INCLUSION)
    string(FIND "${_src}" "${CMAKE_SOURCE_DIR}/" _in_tree)
    if(NOT _skip AND _in_tree EQUAL 0 AND _src MATCHES "[.]cpp$")
      list(APPEND _batch "${_src}")
      list(LENGTH _batch _count)
      if(_count EQUAL _size)
        _zv_unity_unit()
      endif()
    endif()
  endforeach()
  _zv_unity_unit()
endfunction()

# Writes the unit of the files in _batch (a single file stays as it is) and empties _batch.
macro(_zv_unity_unit)
  list(LENGTH _batch _count)
  if(_count GREATER 1)
    set(_text "")
    foreach(_file IN LISTS _batch)
      file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${_file}")
      string(APPEND _text "#include \"${_rel}\"\n")
      string(REGEX REPLACE "[.]cpp$" ".h" _header "${_file}")
      if(EXISTS "${_header}")
        target_sources(${target} PRIVATE "${_header}")
      endif()
    endforeach()
    set_source_files_properties(${_batch} PROPERTIES HEADER_FILE_ONLY ON)
    set(_unit "${CMAKE_CURRENT_BINARY_DIR}/${target}_units/unit_${_index}.cpp")
    file(CONFIGURE OUTPUT "${_unit}" CONTENT "${_text}")
    target_sources(${target} PRIVATE "${_unit}")
    math(EXPR _index "${_index} + 1")
  endif()
  set(_batch "")
endmacro()

# Where scripts/install-deps.sh puts the npm tools only the tests use; the tests run with a home folder of
# their own, so they are told this place rather than finding it from the home folder.
if(DEFINED ENV{ZV_TEST_TOOLS_DIR})
  set(_tools_default "$ENV{ZV_TEST_TOOLS_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_tools_default "$ENV{XDG_CACHE_HOME}/zentrova-test-tools")
elseif(DEFINED ENV{HOME})
  set(_tools_default "$ENV{HOME}/.cache/zentrova-test-tools")
else()
  set(_tools_default "${CMAKE_SOURCE_DIR}/.cache/zentrova-test-tools")
endif()
set(ZV_TEST_TOOLS_DIR "${_tools_default}" CACHE PATH "Folder of the npm tools the tests use")

# Suites that are helper processes started by other tests (a second instance holding a lock, a copy opening a
# project beside a planted lock name), never tests of their own: left out when the tests of a program are listed
# for ctest (a negative GoogleTest filter, the suites' patterns joined by ":").
set(ZV_HELPER_SUITES "LockHolder.*:PlantedLockOpener.*")

# zv_test_home_env(NAME OUT): the environment changes (for ENVIRONMENT_MODIFICATION) that give the test program
# NAME a home, XDG folders and a temporary folder of its own under the build tree: whatever the program, Qt,
# the web engine, the sound server's client or fontconfig write for "the user" stays there, and the program's
# start-up clean-up of its temporary base folder, run by anyone on the machine, never reaches the tests'
# working folders. The 8-bit code page is Windows-1252 whatever the locale the tests run under; a test of
# another code page sets it itself. The folders are made when ctest reads the tests (zv_test_home_script).
function(zv_test_home_env name out)
  set(_home "${CMAKE_BINARY_DIR}/test-homes/${name}")
  set(${out}
      "HOME=set:${_home}" "XDG_CONFIG_HOME=set:${_home}/.config" "XDG_DATA_HOME=set:${_home}/.local/share"
      "XDG_CACHE_HOME=set:${_home}/.cache" "XDG_STATE_HOME=set:${_home}/.local/state"
      "XDG_RUNTIME_DIR=set:${_home}/.runtime" "TMPDIR=set:${CMAKE_BINARY_DIR}/test-tmp/${name}"
      "ZV_TEST_TOOLS_DIR=set:${ZV_TEST_TOOLS_DIR}" "ZV_CODE_PAGE=set:1252"
      PARENT_SCOPE)
endfunction()

# zv_test_home_script(NAME): CTest script lines that make NAME's folders (the runtime folder private, as the
# XDG rules ask), so a removed test home comes back at the next run.
function(zv_test_home_script name out)
  set(_home "${CMAKE_BINARY_DIR}/test-homes/${name}")
  set(${out}
      "file(MAKE_DIRECTORY [==[${_home}/.config]==] [==[${_home}/.local/share]==] [==[${_home}/.cache]==]
  [==[${_home}/.local/state]==] [==[${_home}/.runtime]==] [==[${CMAKE_BINARY_DIR}/test-tmp/${name}]==])
file(CHMOD [==[${_home}/.runtime]==] DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
"
      PARENT_SCOPE)
endfunction()

# zv_plain_test_homes(): gives every test of the current folder added with add_test (fuzz seed replays and
# the like) a home of its own named after the test, as zv_test_folder does for its programs. Called at the end
# of the folder (deferred by zv_test_folder and zv_fuzz_target), when all its tests exist.
function(zv_plain_test_homes)
  get_property(_done DIRECTORY PROPERTY ZV_PLAIN_TEST_HOMES_DONE)
  if(_done)
    return()
  endif()
  set_property(DIRECTORY PROPERTY ZV_PLAIN_TEST_HOMES_DONE TRUE)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  set(_script_text "")
  foreach(_t IN LISTS _tests)
    zv_test_home_env("${_t}" _env)
    zv_test_home_script("${_t}" _mk)
    string(APPEND _script_text "${_mk}")
    set_property(TEST "${_t}" APPEND PROPERTY ENVIRONMENT_MODIFICATION ${_env})
  endforeach()
  if(_script_text)
    string(MD5 _id "${CMAKE_CURRENT_BINARY_DIR}")
    set(_script "${CMAKE_CURRENT_BINARY_DIR}/plain_test_homes_${_id}.cmake")
    file(WRITE "${_script}" "${_script_text}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_script}")
  endif()
endfunction()

# The tests' own code (test programs, their kits, seed replays) builds with light optimisation: the
# libraries under test keep the build's level, while test code, mostly assertion macros, compiles a good
# deal faster than at -O2. Appended after the build type's flags, so this level is the one used. clang (the
# sanitizer build) compiles test code under the sanitizers at -O0 in about two thirds of its -Og time; GCC is
# fastest at -Og.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ZV_TEST_CODE_OPTIONS -O0)
else()
  set(ZV_TEST_CODE_OPTIONS -Og)
endif()

# zv_automoc_if_needed(TARGET SOURCES...): turns moc on for TARGET when one of its sources declares a Qt
# object (moc is off outside the window libraries).
function(zv_automoc_if_needed target)
  foreach(_src IN LISTS ARGN)
    file(STRINGS "${_src}" _qt_objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(_qt_objects)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

# zv_test_folder(FOLDER [ONE_PROGRAM MAIN_SOURCE | ONE_GTEST_PROGRAM] LIBS...): one test program per *_test.cpp
# in tests/FOLDER, each linked with the given libraries, the folder's shared test helpers (every other .cpp
# there) and GoogleTest. With ONE_PROGRAM, all of them make the single program FOLDER_tests instead, whose
# main() is in MAIN_SOURCE (a path from the folder): a folder of many programs that each link the same large
# libraries spends most of its build linking them. ONE_GTEST_PROGRAM makes that program with GoogleTest's own
# main(), GoogleTest's headers precompiled and its files compiled eight to a unit (zv_unite_test_program).
# Every test runs with a home and a temporary folder of its own in the build tree (zv_test_home_env).
function(zv_test_folder folder)
  cmake_language(DEFER CALL zv_plain_test_homes)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "ONE_GTEST_PROGRAM" "ONE_PROGRAM" "")
  set(_libs ${_arg_UNPARSED_ARGUMENTS})
  set(_dir "${CMAKE_SOURCE_DIR}/tests/${folder}")
  file(GLOB _tests CONFIGURE_DEPENDS "${_dir}/*_test.cpp")
  file(GLOB _all CONFIGURE_DEPENDS "${_dir}/*.cpp")
  set(_helpers ${_all})
  if(_tests)
    list(REMOVE_ITEM _helpers ${_tests})
  endif()
  set(_main "")
  if(_arg_ONE_PROGRAM)
    get_filename_component(_main "${_dir}/${_arg_ONE_PROGRAM}" ABSOLUTE)
    list(REMOVE_ITEM _helpers "${_main}")
  endif()
  string(REPLACE "/" "_" _tag "${folder}")
  # A core folder in a build without the core tests (ZV_CORE_TESTS off) builds its programs only on demand
  # and lists none of them unless zv_program_build_tests or zv_emulator_tests asks (tests/CMakeLists.txt).
  set(_exclude "")
  if(ZV_CORE_FOLDER AND NOT ZV_CORE_TESTS)
    set(_exclude EXCLUDE_FROM_ALL)
  endif()
  if(_helpers)
    add_library(zv_testkit_${_tag} STATIC ${_exclude} ${_helpers})
    target_link_libraries(zv_testkit_${_tag} PUBLIC ${_libs} GTest::gtest GTest::gmock)
    target_include_directories(zv_testkit_${_tag} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
    target_compile_options(zv_testkit_${_tag} PRIVATE ${ZV_TEST_CODE_OPTIONS})
    zv_automoc_if_needed(zv_testkit_${_tag} ${_helpers})
    set(_libs zv_testkit_${_tag} ${_libs})
  endif()
  if(_main)
    zv_test_program(${_tag}_tests "${_tag}" "${_exclude}" "${_libs}" ${_main} ${_tests})
  elseif(_arg_ONE_GTEST_PROGRAM)
    zv_test_program(${_tag}_tests "${_tag}" "${_exclude}" "${_libs};GTest::gtest_main" ${_tests})
    zv_unite_test_program(${_tag}_tests 8 <gtest/gtest.h> <gmock/gmock.h>)
  else()
    set(_programs "")
    foreach(_t ${_tests})
      get_filename_component(_n "${_t}" NAME_WE)
      zv_test_program(${_tag}_${_n} "${_tag}" "${_exclude}" "${_libs};GTest::gtest_main" ${_t})
      list(APPEND _programs ${_tag}_${_n})
    endforeach()
    # Programs built only on demand would each be built whole for the header they share: left alone.
    if(NOT _exclude)
      cmake_language(EVAL CODE "cmake_language(DEFER CALL zv_share_test_headers [[${_programs}]])")
    endif()
  endif()
endfunction()

# zv_share_test_headers(PROGRAMS): GoogleTest's headers, which every test file includes and which take a good
# part of a small test file's compile, parsed once for the programs of a folder. A precompiled header serves
# only files compiled with the settings it was made with, so the programs are grouped by their definitions,
# options, include folders and libraries (a folder's CMakeLists.txt adds some to single programs, which runs
# before this), and the first of each group of two or more makes the header the others use.
function(zv_share_test_headers programs)
  set(_groups "")
  foreach(_p IN LISTS programs)
    set(_key "")
    foreach(_prop COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES LINK_LIBRARIES AUTOMOC)
      get_target_property(_value ${_p} ${_prop})
      string(APPEND _key "${_prop}=${_value};")
    endforeach()
    string(SHA1 _key "${_key}")
    if(NOT DEFINED _group_${_key})
      list(APPEND _groups ${_key})
    endif()
    list(APPEND _group_${_key} ${_p})
  endforeach()
  foreach(_key IN LISTS _groups)
    list(LENGTH _group_${_key} _count)
    if(_count LESS 2)
      continue()
    endif()
    list(POP_FRONT _group_${_key} _maker)
    target_precompile_headers(${_maker} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    zv_cache_precompiled(${_maker})
    foreach(_p IN LISTS _group_${_key})
      target_precompile_headers(${_p} REUSE_FROM ${_maker})
      zv_cache_precompiled(${_p})
    endforeach()
  endforeach()
endfunction()

# zv_window_test_program(TARGET [HEADER...]): a folder's one window test program parses the GoogleTest and Qt
# headers its files share once (with the HEADERs given), and compiles its files six to a unit (see
# zv_unite_test_program).
function(zv_window_test_program target)
  zv_unite_test_program(${target} 6 <gtest/gtest.h> <QApplication> <QTest> <QTimer> <filesystem> <fstream>
                        <functional> <memory> <string> <vector> ${ARGN})
endfunction()

# zv_unite_test_program(TARGET SIZE HEADER...): a folder's one test program with the HEADERs precompiled and its
# files compiled SIZE to a unit: reading a precompiled header costs a GCC compile about as much as a small test
# file's own code, and a unit reads it once. Helpers local to a test file are named apart from every other
# file's of the folder (those that several files need live in the shared headers), or a unit will not compile.
function(zv_unite_test_program target size)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  zv_cache_precompiled(${target})
  # GCC warns of a test class whose fixture lies in an unnamed namespace when its file is included in a unit;
  # each file is compiled in one unit only, so no other file can see another definition of that fixture.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zv_unity_units [[${target}]] ${size})")
endfunction()

# zv_cache_precompiled(TARGET): the compiler cache takes a file built with a precompiled header only when told
# that the header's macros and time stamps do not matter, nor the time stamps of the headers it reads (the
# precompiled header is written just before the files that read it, and a fresh checkout's headers are new);
# GCC must name the header in its preprocessed text, and clang must leave the time stamps out of the
# precompiled header, or every build writes a different one and no file that reads it is served again.
function(zv_cache_precompiled target)
  if(NOT CCACHE_PROGRAM)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    CXX_COMPILER_LAUNCHER
    "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CCACHE_PROGRAM}")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# zv_test_program(PROGRAM TAG EXCLUDE LIBS SOURCES...): one test program of zv_test_folder.
function(zv_test_program exe tag exclude libs)
  add_executable(${exe} ${exclude} ${ARGN})
  target_link_libraries(${exe} PRIVATE ${libs} GTest::gtest GTest::gmock)
  target_include_directories(${exe} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
  target_compile_options(${exe} PRIVATE ${ZV_TEST_CODE_OPTIONS})
  zv_automoc_if_needed(${exe} ${ARGN})
  if(exclude)
    set_target_properties(${exe} PROPERTIES ZV_UNLISTED_TESTS "${tag}")
  else()
    zv_discover_tests(${exe} "${tag}" "*")
  endif()
endfunction()

# zv_discover_tests(PROGRAM TAG FILTER): lists the tests of PROGRAM matching the gtest filter FILTER as
# TAG.<suite>.<test>, each run with a home and a temporary folder of its own in the build tree
# (zv_test_home_env), named after the test: tests of one program run side by side. The tests are listed when
# ctest runs; a script of ours, read after that list, gives each its environment (gtest_discover_tests cannot
# pass a property holding a list) and makes its folders.
function(zv_discover_tests exe tag filter)
  gtest_discover_tests(${exe} TEST_PREFIX "${tag}." DISCOVERY_TIMEOUT 60 TEST_LIST ${exe}_TESTS
                       TEST_FILTER "${filter}-${ZV_HELPER_SUITES}" PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # The per-test lines, with @T@ for the test's name (a folder name: "/" of a parameterised test is kept).
  zv_test_home_env("@T@" _env)
  zv_test_home_script("@T@" _mk)
  string(REPLACE "@T@" "\${_t}" _env "${_env}")
  string(REPLACE "@T@" "\${_t}" _mk "${_mk}")
  string(REPLACE "[==[" "\"" _mk "${_mk}")
  string(REPLACE "]==]" "\"" _mk "${_mk}")
  set(_script "${CMAKE_CURRENT_BINARY_DIR}/${exe}_environment.cmake")
  file(WRITE "${_script}" "foreach(_t IN LISTS ${exe}_TESTS)
${_mk}  set_tests_properties(\"\${_t}\" PROPERTIES ENVIRONMENT_MODIFICATION \"${_env}\")
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_script}")
endfunction()

# Libraries found through pkg-config, as imported targets PkgConfig::<NAME>.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)

# zv_fuzz_target(TAG NAME CORPUS LIBS...): the fuzz entry point TAG/fuzz/NAME_fuzz.cpp of tests/TAG,
# replayed over every file of CORPUS by the ctest test TAG.fuzz_seeds.NAME. Other compilers replay it with
# a plain main (under the sanitizers in the sanitizer build); a clang build with -DZV_FUZZ=ON makes the
# libFuzzer program fuzz_NAME instead (part of zv_fuzz_targets), which replays the seeds itself and is
# the one to fuzz with, e.g. `fuzz_NAME -max_total_time=600 -jobs=2 CORPUS_COPY`.
function(zv_fuzz_target tag name corpus)
  if(ZV_CORE_FOLDER AND NOT ZV_CORE_TESTS)
    return()
  endif()
  cmake_language(DEFER CALL zv_plain_test_homes)
  set(_src "${CMAKE_SOURCE_DIR}/tests/${tag}/fuzz/${name}_fuzz.cpp")
  if(ZV_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(_exe fuzz_${name})
    add_executable(${_exe} "${_src}")
    target_link_options(${_exe} PRIVATE -fsanitize=fuzzer)
    add_dependencies(zv_fuzz_targets ${_exe})
    add_test(NAME ${tag}.fuzz_seeds.${name} COMMAND ${_exe} -runs=0 "${corpus}")
  else()
    set(_exe ${tag}_replay_${name})
    # The replaying main is the same for every program: compiled once.
    if(NOT TARGET zv_fuzz_replay_main)
      add_library(zv_fuzz_replay_main OBJECT "${CMAKE_SOURCE_DIR}/tests/document/fuzz/replay_main.cpp")
      target_compile_options(zv_fuzz_replay_main PRIVATE ${ZV_TEST_CODE_OPTIONS})
    endif()
    add_executable(${_exe} "${_src}" $<TARGET_OBJECTS:zv_fuzz_replay_main>)
    target_compile_options(${_exe} PRIVATE ${ZV_TEST_CODE_OPTIONS})
    add_test(NAME ${tag}.fuzz_seeds.${name} COMMAND ${_exe} "${corpus}")
  endif()
  target_link_libraries(${_exe} PRIVATE ${ARGN})
  target_include_directories(${_exe} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
endfunction()
