# Fails if a source file under ROOT/src includes a header by a relative
# path ("../host/x.h", "./x.h") or an absolute one: such a path steps round
# the layer rule, since it is found next to the including file (or where
# it says) whatever the include path says. Run by every build (the top
# CMakeLists.txt) and by the layers test.
cmake_minimum_required(VERSION 3.20)

file(GLOB_RECURSE sources ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
set(faults)
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\.?/|/)")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${ROOT} ${source})
    list(APPEND faults "${name}: ${line}")
  endforeach()
endforeach()

if(faults)
  string(JOIN "\n" text ${faults})
  message(FATAL_ERROR "includes by a relative path:\n${text}")
endif()
