# Runs orvantis-headless on one scenario in a fresh folder of its own and
# compares what it printed, its exit status and the files it left with
# what is expected.
#
#   -DHEADLESS=path  -DSCENARIO=file.scn  -DEXPECTED=file.out  -DWORKDIR=dir
#   -DFIXTURES=a,b,...     files copied into WORKDIR first
#   -DARGS=a,b,...         options before the scenario (--fail NAME:N ...)
#   -DEXIT=n               expected exit status (0)
#   -DSEED=file            copied to WORKDIR/SAVED first: a file to save over
#   -DSAVED=name -DSAVED_EXPECTED=file   a file the run must leave, byte for byte
#   -DGDI_EXPECTED=file    the --gdi-log output, byte for byte
# Any other file left in WORKDIR is an error.

foreach(var HEADLESS SCENARIO EXPECTED WORKDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_scenario: ${var} not given")
  endif()
endforeach()
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
string(REPLACE "," ";" FIXTURES "${FIXTURES}")
string(REPLACE "," ";" ARGS "${ARGS}")

file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}/run")
set(run "${WORKDIR}/run")
set(allowed "")
foreach(f ${FIXTURES})
  get_filename_component(n "${f}" NAME)
  configure_file("${f}" "${run}/${n}" COPYONLY)
  list(APPEND allowed "${n}")
endforeach()
if(DEFINED SAVED)
  list(APPEND allowed "${SAVED}")
  if(DEFINED SEED)
    configure_file("${SEED}" "${run}/${SAVED}" COPYONLY)
    # A real map keeps its licence beside it.
    get_filename_component(seed_folder "${SEED}" DIRECTORY)
    if(EXISTS "${seed_folder}/FREEDOOM-COPYRIGHT.txt")
      configure_file("${seed_folder}/FREEDOOM-COPYRIGHT.txt" "${run}/FREEDOOM-COPYRIGHT.txt" COPYONLY)
      list(APPEND allowed FREEDOOM-COPYRIGHT.txt)
    endif()
  endif()
endif()
if(DEFINED GDI_EXPECTED)
  list(APPEND ARGS --gdi-log "${WORKDIR}/gdi.log")
endif()

execute_process(
  COMMAND "${HEADLESS}" ${ARGS} "${SCENARIO}"
  WORKING_DIRECTORY "${run}"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 120)

set(failures "")
file(READ "${EXPECTED}" expected)
if(NOT out STREQUAL expected)
  file(WRITE "${WORKDIR}/actual.out" "${out}")
  string(APPEND failures "transcript differs: diff ${EXPECTED} ${WORKDIR}/actual.out\n")
endif()
if(NOT rc STREQUAL EXIT)
  string(APPEND failures "exit status ${rc}, expected ${EXIT}\n")
endif()
if(DEFINED SAVED_EXPECTED)
  if(NOT EXISTS "${run}/${SAVED}")
    string(APPEND failures "${SAVED} was not written\n")
  else()
    file(READ "${run}/${SAVED}" got HEX)
    file(READ "${SAVED_EXPECTED}" want HEX)
    if(NOT got STREQUAL want)
      string(APPEND failures "${SAVED} differs: diff ${SAVED_EXPECTED} ${run}/${SAVED}\n")
    endif()
  endif()
endif()
if(DEFINED GDI_EXPECTED)
  file(READ "${WORKDIR}/gdi.log" got HEX)
  file(READ "${GDI_EXPECTED}" want HEX)
  if(NOT got STREQUAL want)
    string(APPEND failures "gdi log differs: diff ${GDI_EXPECTED} ${WORKDIR}/gdi.log\n")
  endif()
endif()
file(GLOB left RELATIVE "${run}" "${run}/*")
foreach(n ${left})
  list(FIND allowed "${n}" i)
  if(i LESS 0)
    string(APPEND failures "unexpected file left: ${n}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}stderr:\n${err}")
endif()
