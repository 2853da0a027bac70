# The game's levels under data/xml/fases, played headless by zarvoline-runner:
# each with its reference solution tests/levels/fase<code>.save wins with
# every passenger satisfied; every level after the first loses without
# tracks; a level with a random passenger pool wins with its solution for
# several pools drawn; and each solution file is what its polylines make.
# Apart from those proofs, hand_drawn_<level> draws the level's reference
# route by hand at its opening zoom, carefully and with a hand's wobble
# (tests/play/hand_drawn_levels_test.cpp).
zv_test(hand_drawn_levels_tests NO_CTEST SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/play/hand_drawn_levels_test.cpp
        LIBS play)
set(ZV_LEVEL_SEEDS 1 2 3 4 5 6 7 8)
file(GLOB ZV_GAME_LEVELS RELATIVE ${ZV_ROOT}/data/xml/fases CONFIGURE_DEPENDS ${ZV_ROOT}/data/xml/fases/fase*.xml)
list(SORT ZV_GAME_LEVELS)
set(ZV_FIRST_LEVEL TRUE)
foreach(file ${ZV_GAME_LEVELS})
  string(REGEX REPLACE "\\.xml$" "" level ${file})
  set(world xml/fases/${file})
  set(solution ${ZV_ROOT}/tests/levels/${level}.save)
  add_test(NAME level_${level}_solution_wins
           COMMAND zarvoline-runner ${ZV_ROOT}/data ${world} ${solution})
  if(NOT ZV_FIRST_LEVEL)
    add_test(NAME level_${level}_loses_without_tracks COMMAND zarvoline-runner ${ZV_ROOT}/data ${world})
    # The pass expression overrides the exit status: a sanitizer's report fails it.
    set_tests_properties(level_${level}_loses_without_tracks PROPERTIES
                         PASS_REGULAR_EXPRESSION "outcome: (failure|timeout)"
                         FAIL_REGULAR_EXPRESSION "Sanitizer|runtime error")
  endif()
  set(ZV_FIRST_LEVEL FALSE)
  zv_add_test(hand_drawn_${level} COMMAND hand_drawn_levels_tests --gtest_brief=1
              --gtest_filter=ShippedLevels/HandDrawnLevel.*/${level})
  file(READ ${ZV_ROOT}/data/xml/fases/${file} text)
  if(text MATCHES "<randompass")
    foreach(seed ${ZV_LEVEL_SEEDS})
      add_test(NAME level_${level}_solution_wins_passengers_${seed}
               COMMAND zarvoline-runner ${ZV_ROOT}/data ${world} ${solution} --passengers-seed ${seed})
    endforeach()
  endif()
  add_test(NAME level_${level}_solution_file_is_current
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:zarvoline-solution> -DHOME=${ZV_ROOT}/data
                   -DWORLD=${world} -DTRACKS=${ZV_ROOT}/tests/levels/${level}.tracks -DSAVED=${solution}
                   -DOUT=${CMAKE_CURRENT_BINARY_DIR}/levels/${level}.save
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/game_level_solution_check.cmake)
endforeach()
