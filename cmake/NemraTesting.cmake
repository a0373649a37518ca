# nemra_add_test(<name> SOURCES a.cpp ... [DEPENDS lib ...] [LABELS label ...])
#
# One Qt Test executable per behaviour group, registered with CTest. Every test runs
# on the offscreen platform with a fixed DPI (see tests/support/NemraTest.h); tests that
# talk to PostgreSQL read their connection from NEMRA_TEST_SETTINGS, which ./run exports.
function(nemra_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE nemra_testsupport Qt6::Test ${T_DEPENDS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;QT_SCALE_FACTOR=1;QT_ENABLE_HIGHDPI_SCALING=0"
    LABELS "${T_LABELS}")
endfunction()
