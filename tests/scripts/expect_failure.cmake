# Runs a program that must refuse to go on: it must end within TIMEOUT
# seconds with a non-zero exit code and say on standard error what went
# wrong. Variables:
#   PROGRAM   the program; ARGS its arguments (a ;-list)
#   WORK      its working folder, emptied first
#   DATA      optional: a built data folder whose sub-folders are linked into WORK/data
#   OMIT      optional: a file under DATA left out (its top sub-folder is copied, not linked)
#   DAMAGE    optional: a file under WORK written with bytes that fail its check
#   UNSET     optional: environment variables removed for the run (a ;-list)
#   EXPECT    regular expressions that standard error must match (a ;-list)
#   COUNT     optional: "REGEX=N", standard error must match REGEX exactly N times
if(NOT DEFINED TIMEOUT)
  set(TIMEOUT 60)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(DATA)
  file(GLOB subs LIST_DIRECTORIES true ${DATA}/*)
  file(MAKE_DIRECTORY ${WORK}/data)
  string(REGEX MATCH "^[^/]+" omitted "${OMIT}")
  foreach(sub ${subs})
    get_filename_component(name ${sub} NAME)
    if(name STREQUAL omitted)
      file(COPY ${sub} DESTINATION ${WORK}/data)
      file(REMOVE ${WORK}/data/${OMIT})
    elseif(NOT name STREQUAL "save" AND NOT name STREQUAL "option")
      file(CREATE_LINK ${sub} ${WORK}/data/${name} SYMBOLIC)
    endif()
  endforeach()
endif()
if(DAMAGE)
  get_filename_component(folder ${WORK}/${DAMAGE} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  string(REPEAT "damaged " 40 bytes)
  file(WRITE ${WORK}/${DAMAGE} "${bytes}")
endif()
set(env)
foreach(var ${UNSET})
  list(APPEND env --unset=${var})
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM} ${ARGS}
  WORKING_DIRECTORY ${WORK}
  TIMEOUT ${TIMEOUT}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("exit: ${rc}\nstandard error:\n${err}")
if(rc STREQUAL "0" OR NOT rc MATCHES "^[0-9]+$")
  message(FATAL_ERROR "expected a non-zero exit code, got '${rc}'")
endif()
foreach(pattern ${EXPECT})
  if(NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "standard error does not say '${pattern}'")
  endif()
endforeach()
if(COUNT)
  string(REGEX MATCH "^(.*)=([0-9]+)$" _ "${COUNT}")
  set(pattern ${CMAKE_MATCH_1})
  set(expected ${CMAKE_MATCH_2})
  string(REGEX MATCHALL "${pattern}" hits "${err}")
  list(LENGTH hits n)
  if(NOT n EQUAL expected)
    message(FATAL_ERROR "'${pattern}' appears ${n} times on standard error, expected ${expected}")
  endif()
endif()
