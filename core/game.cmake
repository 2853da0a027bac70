# The top layer: the minigame object that wires every screen together, and
# the standalone program over it.
zv_library(zarvoline_game SOURCES ksc.cpp LIBS play screens core_states minigamelib ksstatsclient PkgConfig::SDL)

if(ZV_BUILD_GL)
  add_executable(zarvoline ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(zarvoline PRIVATE zarvoline_game)
  set_target_properties(zarvoline PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
