include(GoogleTest)

set(QUILLON_TEST_WRAPPER ${CMAKE_SOURCE_DIR}/tests/support/with-temp-home.sh)

# quillon_add_gtest(<name> LABEL unit|cli|gui SOURCES ... [LIBS ...] [GUI])
# Builds a GoogleTest program into bin/ and registers each of its tests with CTest. Every test runs
# through a wrapper that gives it a fresh temporary HOME. GUI tests get a main that creates the
# QApplication (they need the display the test command provides).
function(quillon_add_gtest name)
  cmake_parse_arguments(T "GUI" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quillon_testsupport GTest::gtest GTest::gmock)
  if(T_GUI)
    target_link_libraries(${name} PRIVATE quillon_testsupport_gui_main)
  else()
    target_link_libraries(${name} PRIVATE quillon_testsupport_main)
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${QUILLON_TEST_WRAPPER})
  set(_env "")
  if(T_GUI OR T_LABEL STREQUAL "gui")
    set(_env ENVIRONMENT QUILLON_TEST_DISPLAY=own)
  endif()
  add_dependencies(${name} quillon_tree)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${_env})
endfunction()
