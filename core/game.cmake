# The top layer: the minigame object that wires every screen together, and
# the standalone program over it.
zv_library(zarvoline_game SOURCES ksc.cpp LIBS play screens core_states minigamelib ksstatsclient PkgConfig::SDL)

if(ZV_BUILD_GL)
  add_executable(zarvoline ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(zarvoline PRIVATE zarvoline_game)
  set_target_properties(zarvoline PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  # The same game as a plug-in for a launcher, libzarvoline.so: the whole game
  # behind the one exported factory (the undefined reference pulls ksc.cpp's
  # object, and with it everything it needs, out of the libraries).
  add_library(zarvoline_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/plugin.map)
  target_link_libraries(zarvoline_plugin PRIVATE zarvoline_game)
  target_link_options(zarvoline_plugin PRIVATE -Wl,--undefined=_createCMiniGame
                      -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/plugin.map -Wl,--no-undefined)
  set_target_properties(zarvoline_plugin PROPERTIES
    OUTPUT_NAME zarvoline PREFIX lib LINKER_LANGUAGE CXX LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/plugin.map
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
