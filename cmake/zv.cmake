# zv_library(name SOURCES ... LIBS ...): one static library per subsystem folder.
function(zv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${ZV_ROOT})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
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
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ZV_SOURCE_DIR=${ZV_ROOT};ZV_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 600)
  if(A_GL)
    set_tests_properties(${name} PROPERTIES LABELS gl)
  endif()
endfunction()
