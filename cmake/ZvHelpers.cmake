# zv_library(NAME DIR): a static library of every .cpp in the folder (not its sub-folders).
function(zv_library name)
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT _srcs)
    # A folder whose first code has not landed yet still gives a target others can name.
    set(_srcs "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${_srcs}" "")
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()

# zv_test_folder(FOLDER LIBS...): one test program per *_test.cpp in tests/FOLDER, each linked with the
# given libraries, the folder's shared test helpers (every other .cpp there) and GoogleTest. Each program
# runs with a temporary folder of its own in the build tree, so the program's start-up clean-up of
# its temporary base folder, run by anyone on the machine, never reaches the tests' working folders.
function(zv_test_folder folder)
  set(_libs ${ARGN})
  set(_dir "${CMAKE_SOURCE_DIR}/tests/${folder}")
  file(GLOB _tests CONFIGURE_DEPENDS "${_dir}/*_test.cpp")
  file(GLOB _all CONFIGURE_DEPENDS "${_dir}/*.cpp")
  set(_helpers ${_all})
  if(_tests)
    list(REMOVE_ITEM _helpers ${_tests})
  endif()
  string(REPLACE "/" "_" _tag "${folder}")
  if(_helpers)
    add_library(zv_testkit_${_tag} STATIC ${_helpers})
    target_link_libraries(zv_testkit_${_tag} PUBLIC ${_libs} GTest::gtest GTest::gmock)
    target_include_directories(zv_testkit_${_tag} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
    set(_libs zv_testkit_${_tag} ${_libs})
  endif()
  foreach(_t ${_tests})
    get_filename_component(_n "${_t}" NAME_WE)
    set(_exe ${_tag}_${_n})
    add_executable(${_exe} "${_t}")
    target_link_libraries(${_exe} PRIVATE ${_libs} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${_exe} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
    target_compile_definitions(${_exe} PRIVATE ZV_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/"
                                              ZV_TEST_BIN="$<TARGET_FILE_DIR:${_exe}>/")
    set(_tmp "${CMAKE_BINARY_DIR}/test-tmp/${_exe}")
    file(MAKE_DIRECTORY "${_tmp}")
    gtest_discover_tests(${_exe} TEST_PREFIX "${_tag}." DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "TMPDIR=set:${_tmp}")
  endforeach()
endfunction()

# Libraries found through pkg-config, as imported targets PkgConfig::<NAME>.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)

# zv_fuzz_target(TAG NAME CORPUS LIBS...): the fuzz entry point TAG/fuzz/NAME_fuzz.cpp of tests/TAG,
# replayed over every file of CORPUS by the ctest test TAG.fuzz_seeds.NAME. Other compilers replay it with
# a plain main (under the sanitizers in the sanitizer build); a clang build with -DZV_FUZZ=ON makes the
# libFuzzer program fuzz_NAME instead (part of zv_fuzz_targets), which replays the seeds itself and is
# the one to fuzz with, e.g. `fuzz_NAME -max_total_time=600 -jobs=2 CORPUS_COPY`.
function(zv_fuzz_target tag name corpus)
  set(_src "${CMAKE_SOURCE_DIR}/tests/${tag}/fuzz/${name}_fuzz.cpp")
  set(_tmp "${CMAKE_BINARY_DIR}/test-tmp/${tag}_fuzz_${name}")
  file(MAKE_DIRECTORY "${_tmp}")
  if(ZV_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(_exe fuzz_${name})
    add_executable(${_exe} "${_src}")
    target_link_options(${_exe} PRIVATE -fsanitize=fuzzer)
    add_dependencies(zv_fuzz_targets ${_exe})
    add_test(NAME ${tag}.fuzz_seeds.${name} COMMAND ${_exe} -runs=0 "${corpus}")
  else()
    set(_exe ${tag}_replay_${name})
    add_executable(${_exe} "${_src}" "${CMAKE_SOURCE_DIR}/tests/document/fuzz/replay_main.cpp")
    add_test(NAME ${tag}.fuzz_seeds.${name} COMMAND ${_exe} "${corpus}")
  endif()
  target_link_libraries(${_exe} PRIVATE ${ARGN})
  target_include_directories(${_exe} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
  target_compile_definitions(${_exe} PRIVATE ZV_DEPOT_DIR="${CMAKE_SOURCE_DIR}/depot/"
                                             ZV_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/")
  set_tests_properties(${tag}.fuzz_seeds.${name} PROPERTIES ENVIRONMENT_MODIFICATION "TMPDIR=set:${_tmp}")
endfunction()
