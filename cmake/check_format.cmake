# Fails naming every file under ROOT's src, tests, bench and fuzz that
# clang-format (CLANG_FORMAT) would change: the layout .clang-format
# describes is the code's. Run by scripts/test.sh and as the test "format".
cmake_minimum_required(VERSION 3.20)

file(GLOB_RECURSE sources
  ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
  ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp ${ROOT}/fuzz/*.h ${ROOT}/fuzz/*.cpp)
list(FILTER sources EXCLUDE REGEX "/node_modules/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
  WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error:" lines "${errors}")
  set(files)
  foreach(line ${lines})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" file "${line}")
    file(RELATIVE_PATH file ${ROOT} ${file})
    list(APPEND files ${file})
  endforeach()
  list(REMOVE_DUPLICATES files)
  string(JOIN "\n  " text ${files})
  message(FATAL_ERROR "not formatted (clang-format -i FILE):\n  ${text}")
endif()
