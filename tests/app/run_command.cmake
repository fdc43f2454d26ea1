# Runs one command line of orvantis-headless in a fresh folder and checks
# its exit status and what it printed.
#
#   -DHEADLESS=path  -DWORKDIR=dir  -DARGS=a,b,...  -DEXIT=n
#   -DOUT=regex  -DERR=regex   stdout and stderr must match (each optional;
#                              without ERR stderr must be empty)
#   -DCREATES=path             a file the run must leave, relative to WORKDIR

foreach(var HEADLESS WORKDIR EXIT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_command: ${var} not given")
  endif()
endforeach()
string(REPLACE "," ";" ARGS "${ARGS}")

file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
execute_process(
  COMMAND "${HEADLESS}" ${ARGS}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)

set(failures "")
if(NOT rc STREQUAL EXIT)
  string(APPEND failures "exit status ${rc}, expected ${EXIT}\n")
endif()
if(DEFINED OUT AND NOT out MATCHES "${OUT}")
  string(APPEND failures "stdout does not match '${OUT}'\n")
endif()
if(DEFINED ERR)
  if(NOT err MATCHES "${ERR}")
    string(APPEND failures "stderr does not match '${ERR}'\n")
  endif()
elseif(NOT err STREQUAL "")
  string(APPEND failures "stderr is not empty\n")
endif()
if(DEFINED CREATES AND NOT EXISTS "${WORKDIR}/${CREATES}")
  string(APPEND failures "${CREATES} was not written\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}stdout:\n${out}\nstderr:\n${err}")
endif()
