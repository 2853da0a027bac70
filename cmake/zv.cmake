# Subsystem libraries and their tests.
#
# Every folder of the layout is one static library made of the folder's
# *.cpp files (globbed, so adding a file needs no CMake edit). Links between
# subsystems may be cyclic (static libraries allow it) and may name
# subsystems that have no sources yet: they are resolved by zv_resolve_links().

set(ZV_SUBSYSTEMS kscommon minigamelib ksstatsclient core media gui world worldfiles play screens)

# zv_library(name [EXCLUDE file...] LIBS dep...)
function(zv_library name)
  cmake_parse_arguments(A "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x ${A_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${ZV_ROOT})
  set_property(GLOBAL APPEND PROPERTY ZV_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY ZV_LINKS_${name} ${A_LIBS})
endfunction()

# Links every library to its dependencies that exist.
function(zv_resolve_links)
  get_property(libraries GLOBAL PROPERTY ZV_LIBRARIES)
  foreach(name ${libraries})
    get_property(deps GLOBAL PROPERTY ZV_LINKS_${name})
    foreach(dep ${deps})
      if(TARGET ${dep})
        target_link_libraries(${name} PUBLIC ${dep})
      elseif(NOT dep IN_LIST ZV_SUBSYSTEMS)
        target_link_libraries(${name} PUBLIC ${dep})
      endif()
    endforeach()
  endforeach()
endfunction()

# zv_test(name [GL] SOURCES ... LIBS ...): one GoogleTest binary registered with CTest.
# GL tests need a display (run under xvfb-run) and carry the label "gl";
# they are not built when ZV_BUILD_GL is off.
function(zv_test name)
  cmake_parse_arguments(A "GL" "" "SOURCES;LIBS" ${ARGN})
  if(A_GL AND NOT ZV_BUILD_GL)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} zv_test_support GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1;ZV_SOURCE_DIR=${ZV_ROOT};ZV_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 900)
  if(A_GL)
    set_tests_properties(${name} PROPERTIES LABELS gl)
  endif()
endfunction()

# zv_subsystem_tests(folder library): tests/<folder>/*_test.cpp become
# <library>_tests; *_gl_test.cpp (need an OpenGL window) become <library>_gl_tests.
function(zv_subsystem_tests folder library)
  if(NOT TARGET ${library})
    return()
  endif()
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  file(GLOB gl CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_gl_test.cpp)
  set(plain ${all})
  if(gl)
    list(REMOVE_ITEM plain ${gl})
  endif()
  if(plain)
    zv_test(${library}_tests SOURCES ${plain} LIBS ${library})
  endif()
  if(gl)
    zv_test(${library}_gl_tests GL SOURCES ${gl} LIBS ${library})
  endif()
endfunction()
