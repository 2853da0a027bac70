# The game-state manager, the screen base built from a GUI file, and the
# minigame base with its video helpers: above gui, below the game's screens.
zv_library(core_states SOURCES game_state_manager.cpp gui_screen.cpp minigame_base.cpp
           LIBS gui media core kscommon PkgConfig::SDL)
