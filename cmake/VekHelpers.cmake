# Shared build helpers: precompiled headers per layer and the test suites.

set(VEK_PCH_DIR "${CMAKE_SOURCE_DIR}/cmake/pch")

# vek_use_pch(target core|gui|widgets|test)
function(vek_use_pch target layer)
  target_precompile_headers(${target} PRIVATE "${VEK_PCH_DIR}/${layer}.h")
endfunction()

# vek_add_test_suite(NAME <suite> LAYER core|gui|widgets SOURCES ... LIBS ...)
#
# One executable per subsystem. Each tst_<case>.cpp registers one test class;
# ctest gets one entry per file so suites run in parallel and fail by case.
# The suite's main is the layer's vek_test_main_<layer>, compiled once for every suite.
function(vek_add_test_suite)
  cmake_parse_arguments(ARG "" "NAME;LAYER" "SOURCES;LIBS" ${ARGN})
  set(exe tst_${ARG_NAME})
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE vek_test_main_${ARG_LAYER} vek_testkit ${ARG_LIBS})
  if(ARG_LAYER STREQUAL "widgets")
    target_link_libraries(${exe} PRIVATE Qt6::Widgets)
  elseif(ARG_LAYER STREQUAL "gui")
    target_link_libraries(${exe} PRIVATE Qt6::Gui)
  endif()
  vek_use_pch(${exe} test)
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(base "${src}" NAME_WE)
    if(base MATCHES "^tst_(.+)$")
      set(case "${CMAKE_MATCH_1}")
      add_test(NAME ${ARG_NAME}.${case} COMMAND ${exe} ${case})
      set_tests_properties(${ARG_NAME}.${case} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Moscow;LANG=C.UTF-8;VEK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        TIMEOUT 300)
    endif()
  endforeach()
endfunction()
