# Writes the solution of TRACKS in WORLD of HOME with TOOL to OUT and fails
# unless it is byte for byte the committed SAVED.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${TOOL} ${HOME} ${WORLD} ${TRACKS} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed on ${TRACKS}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SAVED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${SAVED} is not what ${TRACKS} makes: run tools/make_level_solutions.sh")
endif()
