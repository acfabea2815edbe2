# Reads every .h and .cpp of the program's source folders and fails, naming file, line and include, where a file
# includes a header of a folder that is not below its own. Run as: cmake -DROOT=<source tree> -P include_layers.cmake
#
# A folder is the unit a library or a concern inside one lives in; each lists the folders it may include.
# Headers outside the tree (system, Qt, third-party) and the generated ones (moc) are not checked.
cmake_minimum_required(VERSION 3.25)
set(_units
  platform
  document/text document/environment document/media document/model document/outline document/files
  document/spelling document/page_logic
  swf audio publish reports
  widgets widgets/flash publish/ui audio/ui reports/ui
  workspace app)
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
set(may_document/spelling platform document/text document/environment document/model)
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

# The one tie across document's folders: the quiz makes and owns the outline editor its items are edited in.
set(_allowed_ties "document/model -> document/outline/outline_editor.h")

# The unit of a path relative to ROOT: the longest entry of _units it lies in.
function(unit_of path out)
  set(_best "")
  foreach(_u IN LISTS _units)
    string(LENGTH "${_u}" _len)
    string(SUBSTRING "${path}" 0 ${_len} _head)
    string(LENGTH "${_best}" _best_len)
    if(_head STREQUAL _u AND path MATCHES "^${_u}/" AND _len GREATER _best_len)
      set(_best "${_u}")
    endif()
  endforeach()
  set(${out} "${_best}" PARENT_SCOPE)
endfunction()

set(_faults "")
set(_files_read 0)
foreach(_u IN LISTS _units)
  file(GLOB _files RELATIVE "${ROOT}" "${ROOT}/${_u}/*.h" "${ROOT}/${_u}/*.cpp")
  foreach(_f IN LISTS _files)
    math(EXPR _files_read "${_files_read} + 1")
    file(STRINGS "${ROOT}/${_f}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _inc "${_line}")
      if(NOT EXISTS "${ROOT}/${_inc}")
        continue()
      endif()
      unit_of("${_inc}" _to)
      if(_to STREQUAL "" OR _to STREQUAL _u)
        continue()
      endif()
      if("${_u} -> ${_inc}" IN_LIST _allowed_ties)
        continue()
      endif()
      if(NOT _to IN_LIST may_${_u})
        list(APPEND _faults "${_f}: #include \"${_inc}\" (${_u} may not include ${_to})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_files_read LESS 100)
  message(FATAL_ERROR "only ${_files_read} source files found under ${ROOT}: is ROOT the source tree?")
endif()
if(_faults)
  list(JOIN _faults "\n  " _text)
  message(FATAL_ERROR "includes that run up or across the folders:\n  ${_text}")
endif()
message(STATUS "${_files_read} files, every include runs downward")
