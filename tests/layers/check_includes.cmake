# Compiles a one-line file including each of HEADERS with the include
# folders INCLUDES ("|"-separated) and nothing else. A header of a layer in
# ALLOWED must compile; any other must be missing from the path (failing for
# some other reason would prove nothing).
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" allowed "${ALLOWED}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir ${includes})
  list(APPEND flags -I${dir})
endforeach()

set(faults)
foreach(header ${HEADERS})
  string(REGEX REPLACE "/.*" "" layer "${header}")
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(probe ${WORK}/${name}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${probe}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(layer IN_LIST allowed)
    if(NOT status EQUAL 0)
      list(APPEND faults "${header} should be reachable and is not:\n${errors}")
    endif()
  elseif(status EQUAL 0)
    list(APPEND faults "${header} is reachable, and the rule forbids its layer")
  elseif(NOT errors MATCHES "${header}.*(No such file|not found)")
    list(APPEND faults "${header} failed to compile for another reason than a missing file:\n${errors}")
  endif()
endforeach()

if(faults)
  string(JOIN "\n" text ${faults})
  message(FATAL_ERROR "${text}")
endif()
