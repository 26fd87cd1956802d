# Shared build helpers: precompiled headers per layer, unity batches and the test suites.

set(VEK_PCH_DIR "${CMAKE_SOURCE_DIR}/cmake/pch")

# vek_use_pch(target core|gui|widgets|test_core|test_gui|test_widgets)
function(vek_use_pch target layer)
  target_precompile_headers(${target} PRIVATE "${VEK_PCH_DIR}/${layer}.h")
endfunction()

# The test suites of a layer share one precompiled header, made once by the layer's test main
# (tests/CMakeLists.txt). GCC takes it only where every definition it was made with is the
# same, so the suites add definitions of their own but change none of the layer's.
function(vek_use_test_pch target layer)
  target_precompile_headers(${target} REUSE_FROM vek_test_main_${layer})
endfunction()

# Qt Test defines each target's own build and source folder (for QFINDTESTDATA, which no suite
# uses: they find their files through VEK_SOURCE_DIR). Those differ from suite to suite, and
# Qt Test's header reads them, so they would keep the suites from sharing a header.
function(vek_leave_out_test_dirs target)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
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
  vek_leave_out_test_dirs(${exe})
  vek_use_test_pch(${exe} ${ARG_LAYER})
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
# vek_unity_batches_for(), called for every target by vek_finish_targets(), makes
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

# moc reads every header a class's header includes, through the include path it is given, to
# learn which classes are QObjects. CMake hands it the compiler's own directories as well, so
# each run also read the whole C++ standard library (and nlohmann/json), which no QObject
# lives in: most of a moc run, and about a tenth of a cold build. vek_lean_moc() runs moc
# through a small script that leaves those directories out; Qt's and our own stay, and the
# generated code is the same (compared file by file when this was set up).
function(vek_lean_moc target)
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${VEK_LEAN_MOC}")
  endif()
endfunction()

function(vek_write_lean_moc)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  set(skip "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND skip "    -I${dir}) ;;\n")
  endforeach()
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/lean-moc" CONTENT [=[#!/bin/sh
# Written by cmake/VekHelpers.cmake: runs moc without the compiler's own include directories.
for arg do
  shift
  case "$arg" in
@skip@    *) set -- "$@" "$arg" ;;
  esac
done
exec "@moc@" "$@"
]=] @ONLY)
  file(CHMOD "${CMAKE_BINARY_DIR}/lean-moc" PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(VEK_LEAN_MOC "${CMAKE_BINARY_DIR}/lean-moc" PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level CMakeLists.txt: unity batches by folder and the
# lean moc for every target.
function(vek_finish_targets)
  vek_write_lean_moc()
  set(dirs "${CMAKE_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      vek_lean_moc(${target})
      if(CMAKE_UNITY_BUILD)
        vek_unity_batches_for(${target})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
endfunction()
