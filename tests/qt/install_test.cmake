# cmake --install into a fresh prefix puts the programs, the desktop
# entry and the examples where a desktop looks for them.
# -DBUILD=<build folder> -DPREFIX=<empty folder> -DBINDIR=... -DDATADIR=...
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(program orvantis orvantis-compile orvantis-headless orvantis-import orvantis-tree)
  if(NOT EXISTS ${PREFIX}/${BINDIR}/${program} OR IS_DIRECTORY ${PREFIX}/${BINDIR}/${program})
    message(FATAL_ERROR "not installed: ${BINDIR}/${program}")
  endif()
endforeach()
file(READ ${PREFIX}/${DATADIR}/applications/orvantis.desktop entry)
if(NOT entry MATCHES "\nExec=orvantis\n" OR NOT entry MATCHES "\nType=Application\n")
  message(FATAL_ERROR "the desktop entry does not start orvantis:\n${entry}")
endif()
file(GLOB examples RELATIVE ${SOURCE}/examples ${SOURCE}/examples/*.lin ${SOURCE}/examples/*.txt)
foreach(example ${examples})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/examples/${example}
    ${PREFIX}/${DATADIR}/orvantis/examples/${example} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "example not installed as it is: ${example}")
  endif()
endforeach()
