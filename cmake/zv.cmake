# Subsystem libraries and their tests.
#
# The libraries form layers, lowest first (ZV_LAYERS in the root
# CMakeLists.txt): a library links only libraries of the layers below it, so
# the link graph has no cycles. zv_library refuses a link to a project library
# that is not defined yet, which is what keeps it that way.

# Every project library, in layer order.
set(ZV_LIBRARY_NAMES kscommon minigamelib ksstatsclient ksdownloader core media gui states world worldfiles play screens
                     game)

# zv_library(name [SOURCES file...] LIBS dep...): a static library of the
# given sources (relative to the calling file's folder), or of every *.cpp in
# that folder when SOURCES is omitted.
function(zv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT name IN_LIST ZV_LIBRARY_NAMES)
    message(FATAL_ERROR "zv_library: ${name} is not in ZV_LIBRARY_NAMES")
  endif()
  if(A_SOURCES)
    list(TRANSFORM A_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${ZV_ROOT})
  foreach(dep ${A_LIBS})
    if(dep IN_LIST ZV_LIBRARY_NAMES AND NOT TARGET ${dep})
      message(FATAL_ERROR "zv_library: ${name} links ${dep}, which is not in a layer below it")
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY ZV_LIBRARIES ${name})
endfunction()

# zv_add_test(test [GL] COMMAND program args...): a CTest of a test program,
# in the tests' environment. GL tests need a display (test.sh runs them under
# xvfb-run with -noreset) and carry the label "gl".
function(zv_add_test test)
  cmake_parse_arguments(A "GL" "" "COMMAND" ${ARGN})
  add_test(NAME ${test} COMMAND ${A_COMMAND})
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1;ZV_SOURCE_DIR=${ZV_ROOT};ZV_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 900)
  if(A_GL)
    # A lost display then fails the test instead of falling back to a text driver.
    # Window tests share one X server: the ones that read the screen back or
    # move the pointer must not have another test's window on top of theirs.
    set_tests_properties(${test} PROPERTIES LABELS gl RESOURCE_LOCK x_display)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT SDL_VIDEODRIVER=x11)
  endif()
endfunction()

# zv_test(name [GL] [NO_CTEST] SOURCES ... LIBS ...): one GoogleTest binary,
# registered with CTest as a whole unless NO_CTEST (its caller registers its
# cases with zv_add_test). GL tests are not built when ZV_BUILD_GL is off.
function(zv_test name)
  cmake_parse_arguments(A "GL;NO_CTEST" "" "SOURCES;LIBS" ${ARGN})
  if(A_GL AND NOT ZV_BUILD_GL)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} zv_test_support GTest::gtest GTest::gtest_main)
  if(A_NO_CTEST)
    return()
  endif()
  if(A_GL)
    zv_add_test(${name} GL COMMAND ${name} --gtest_brief=1)
  else()
    zv_add_test(${name} COMMAND ${name} --gtest_brief=1)
  endif()
endfunction()

# zv_subsystem_tests(folder library [EXCLUDE file...]): tests/<folder>/*_test.cpp
# become <name>_tests, named after the folder's last part; *_gl_test.cpp (need
# an OpenGL window) become <name>_gl_tests. Both link library. The files of
# EXCLUDE (names in the folder) are built apart by their caller.
function(zv_subsystem_tests folder library)
  cmake_parse_arguments(A "" "" "EXCLUDE" ${ARGN})
  if(NOT TARGET ${library})
    message(FATAL_ERROR "zv_subsystem_tests: ${folder} tests link ${library}, which is not defined")
  endif()
  get_filename_component(name ${folder} NAME)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  foreach(excluded ${A_EXCLUDE})
    list(REMOVE_ITEM all ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  file(GLOB gl CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_gl_test.cpp)
  set(plain ${all})
  if(gl)
    list(REMOVE_ITEM plain ${gl})
  endif()
  if(NOT all)
    message(FATAL_ERROR "zv_subsystem_tests: no *_test.cpp in tests/${folder}")
  endif()
  if(plain)
    zv_test(${name}_tests SOURCES ${plain} LIBS ${library})
  endif()
  if(gl)
    zv_test(${name}_gl_tests GL SOURCES ${gl} LIBS ${library})
  endif()
endfunction()
