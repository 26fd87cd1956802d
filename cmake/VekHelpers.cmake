# Shared build helpers: precompiled headers per layer, unity batches and the test suites.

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

# Unity builds (both presets turn CMAKE_UNITY_BUILD on) compile a target's .cpp files in
# batches: each batch is one translation unit that includes its files one after another.
# vek_unity_batches_by_folder(), called once at the end of the top-level CMakeLists.txt, makes
# every batch hold files of one folder of one target, at most VEK_UNITY_BATCH_SIZE of them, in
# the order the target lists them. A file added to a folder so only moves that folder's batches.
#
# Within a batch the files share one scope: two anonymous-namespace helpers of the same name
# collide ("redefinition of ..."), and a file's `using namespace` reaches the files after it.
# When a new file collides, in this order:
#   - give the helpers names of their own (preferred: a debugger and a reader tell them apart
#     too), or put a file's helpers in a named namespace of the file's own;
#   - a file that cannot share a batch (it defines macros others must not see, or includes a
#     header meant to be included once): keep it out of the batches,
#       set_source_files_properties(that_file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
#   - a target whose files repeat helper names throughout: set_target_properties(<target>
#     PROPERTIES UNITY_BUILD OFF) with a comment why.
# `cmake --preset dev -DCMAKE_UNITY_BUILD=OFF` builds every file alone, to tell a unity-only
# error from a real one.
set(VEK_UNITY_BATCH_SIZE 6 CACHE STRING "Most .cpp files in one unity batch")

function(vek_unity_batches_for target)
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(type ${target} TYPE)
  if(NOT unity OR type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(home ${target} SOURCE_DIR)
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY "${home}" NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" generated)
    get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(generated OR skip)
      continue()
    endif()
    cmake_path(GET path PARENT_PATH folder)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${VEK_UNITY_BATCH_SIZE}")
    math(EXPR count_${key} "${count_${key}} + 1")
    file(RELATIVE_PATH name "${home}" "${folder}")
    if(name STREQUAL "")
      set(name "here")
    endif()
    string(MAKE_C_IDENTIFIER "${name}_${batch}" group)
    set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${group}")
  endforeach()
endfunction()

function(vek_unity_batches_by_folder)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  set(dirs "${CMAKE_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      vek_unity_batches_for(${target})
    endforeach()
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
endfunction()
