# Plants, in a small tree of its own, each way an include could slip past include_layers.cmake (an angle-bracket
# name, a relative name climbing out of the folder, the movie generator's sources, a file in a sub-folder no layer
# lists) and checks that the checker fails naming each, and leaves a downward include alone.
# Run as: cmake -DCHECKER=<include_layers.cmake> -DWORK=<scratch folder> -P gaps_are_named.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
function(plant path text)
  file(WRITE "${WORK}/${path}" "${text}\n")
endfunction()
plant(workspace/main_form.h "#include \"document/model/angle.h\"")
plant(document/model/angle.h "#include <workspace/main_form.h>")
plant(document/model/climb.cpp "#include \"../../workspace/main_form.h\"")
plant(depot/generator/tool.cpp "#include \"workspace/main_form.h\"")
plant(document/model/extra/inner.h "#include \"document/model/angle.h\"")

execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${WORK}" -DMIN_FILES=1 -P "${CHECKER}"
                RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_said "${_out}${_err}")
if(_status EQUAL 0)
  message(FATAL_ERROR "the checker passed a tree with every gap planted:\n${_said}")
endif()
set(_missed "")
foreach(_expect
    "document/model/angle.h: #include workspace/main_form.h"
    "document/model/climb.cpp: #include ../../workspace/main_form.h"
    "depot/generator/tool.cpp: #include workspace/main_form.h"
    "document/model/extra/inner.h: its folder document/model/extra is in no layer")
  string(FIND "${_said}" "${_expect}" _at)
  if(_at EQUAL -1)
    list(APPEND _missed "${_expect}")
  endif()
endforeach()
string(FIND "${_said}" "workspace/main_form.h: #include" _at)
if(NOT _at EQUAL -1)
  list(APPEND _missed "(a downward include named as a fault)")
endif()
if(_missed)
  list(JOIN _missed "\n  " _text)
  message(FATAL_ERROR "the checker did not name:\n  ${_text}\nit said:\n${_said}")
endif()
file(REMOVE_RECURSE "${WORK}")
