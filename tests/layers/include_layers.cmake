# Reads every source file of the program's folders (.h, .cpp, .inc, at any depth) and fails, naming file, line and
# include, where a file includes a file of a folder that is not below its own, or where a source folder is in no
# layer. Run as: cmake -DROOT=<source tree> -P include_layers.cmake  (MIN_FILES: how many files make a plausible
# tree; the default guards against a wrong ROOT)
#
# A folder is the unit a library or a concern inside one lives in; each lists the folders it may include. An include
# is resolved the way the compiler finds it: a quoted name first beside the including file, then from the source
# tree's top (the one include folder the targets share); an angle-bracket name from the top. A name that resolves to
# no file of the tree is a system, Qt, third-party or generated (moc) header and is not checked.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED MIN_FILES)
  set(MIN_FILES 100)
endif()
set(_units
  platform
  document/text document/environment document/media document/model document/outline document/files
  document/spelling document/page_logic
  swf audio publish reports
  widgets widgets/flash publish/ui audio/ui reports/ui
  workspace app
  depot/generator)
# Folders whose files belong to the unit above them: the string tables the platform library includes, and the
# script compiler the movie generator is built with.
set(_inner_folders platform/strings depot/generator/script)
# The folders read: every unit's files, at any depth; a file in a folder neither a unit nor an inner folder fails.
set(_tops platform document swf audio publish reports widgets workspace app depot/generator)

set(_document document/text document/environment document/media document/model document/outline
              document/files document/spelling document/page_logic)
set(_core platform ${_document} swf audio publish reports)
set(_windows widgets widgets/flash publish/ui audio/ui reports/ui)

set(may_platform "")
set(may_document/text platform)
set(may_document/environment platform document/text)
set(may_document/media platform)
set(may_document/model platform document/text document/environment)
set(may_document/outline platform document/text document/environment document/model)
set(may_document/files platform document/text document/environment document/model)
# The spelling check walks the texts in the outline's editors and selects what it finds there.
set(may_document/spelling platform document/text document/environment document/model document/outline)
set(may_document/page_logic platform document/text document/environment document/model)
set(may_swf platform)
set(may_audio platform)
set(may_publish platform ${_document} swf)
set(may_reports platform ${_document} publish swf)
# The shared widgets use the libraries without Qt and nothing with windows but themselves.
set(may_widgets ${_core} widgets/flash)
set(may_widgets/flash ${_core} widgets)
set(may_publish/ui ${_core} widgets widgets/flash)
set(may_audio/ui ${_core} widgets widgets/flash)
set(may_reports/ui ${_core} widgets widgets/flash)
set(may_workspace ${_core} ${_windows})
set(may_app ${_core} ${_windows} workspace)
# The movie generator runs at build time and uses the libraries without Qt only.
set(may_depot/generator ${_core})


# The unit of a path relative to ROOT: the longest entry of _units it lies in, or "" for none.
function(unit_of path out)
  set(_best "")
  string(LENGTH "" _best_len)
  foreach(_u IN LISTS _units)
    string(LENGTH "${_u}" _len)
    if(path MATCHES "^${_u}/" AND _len GREATER _best_len)
      set(_best "${_u}")
      set(_best_len ${_len})
    endif()
  endforeach()
  set(${out} "${_best}" PARENT_SCOPE)
endfunction()

# The file an include names, relative to ROOT, or "" when it is not a file of the tree.
function(resolve_include from_dir quoted name out)
  set(_candidates "")
  if(quoted)
    list(APPEND _candidates "${ROOT}/${from_dir}/${name}")
  endif()
  list(APPEND _candidates "${ROOT}/${name}")
  foreach(_c IN LISTS _candidates)
    cmake_path(NORMAL_PATH _c)
    if(EXISTS "${_c}" AND NOT IS_DIRECTORY "${_c}")
      cmake_path(IS_PREFIX ROOT "${_c}" NORMALIZE _inside)
      if(_inside)
        file(RELATIVE_PATH _rel "${ROOT}" "${_c}")
        set(${out} "${_rel}" PARENT_SCOPE)
      else()
        # A relative name that climbs out of the tree.
        set(${out} "<outside>${name}" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(_faults "")
set(_files_read 0)
set(_files "")
foreach(_top IN LISTS _tops)
  file(GLOB_RECURSE _found RELATIVE "${ROOT}" "${ROOT}/${_top}/*.h" "${ROOT}/${_top}/*.hpp" "${ROOT}/${_top}/*.cpp"
       "${ROOT}/${_top}/*.cc" "${ROOT}/${_top}/*.inc")
  list(APPEND _files ${_found})
endforeach()
list(REMOVE_DUPLICATES _files)

foreach(_f IN LISTS _files)
  math(EXPR _files_read "${_files_read} + 1")
  cmake_path(GET _f PARENT_PATH _dir)
  unit_of("${_f}" _u)
  if(NOT _dir IN_LIST _units AND NOT _dir IN_LIST _inner_folders)
    list(APPEND _faults "${_f}: its folder ${_dir} is in no layer (add it to the unit list or the inner folders)")
  endif()
  if(_u STREQUAL "")
    continue()
  endif()
  file(STRINGS "${ROOT}/${_f}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(_quoted TRUE)
    elseif(_line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(_quoted FALSE)
    else()
      continue()
    endif()
    set(_name "${CMAKE_MATCH_1}")
    resolve_include("${_dir}" ${_quoted} "${_name}" _inc)
    if(_inc STREQUAL "")
      continue()
    endif()
    if(_inc MATCHES "^<outside>")
      list(APPEND _faults "${_f}: #include ${_name} (names a file outside the source tree)")
      continue()
    endif()
    unit_of("${_inc}" _to)
    if(_to STREQUAL _u)
      continue()
    endif()
    if(_to STREQUAL "")
      list(APPEND _faults "${_f}: #include ${_name} (${_inc} is in no layer of the program)")
    elseif(NOT _to IN_LIST may_${_u})
      list(APPEND _faults "${_f}: #include ${_name} (${_u} may not include ${_to})")
    endif()
  endforeach()
endforeach()

if(_files_read LESS MIN_FILES)
  message(FATAL_ERROR "only ${_files_read} source files found under ${ROOT}: is ROOT the source tree?")
endif()
if(_faults)
  list(JOIN _faults "\n  " _text)
  message(FATAL_ERROR "includes that run up or across the folders:\n  ${_text}")
endif()
message(STATUS "${_files_read} files, every include runs downward")
