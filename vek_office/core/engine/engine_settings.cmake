# What the app installs on this computer, and from where. None of it lives in the
# repository: give the values when configuring (cmake --preset dev -DVEK_NODE_SITE=...).
# A build without them still runs: installing Node.js, installing the AI coding tool or
# installing the engine then answers with a clear refusal, and the owner starts the engine
# alone and connects to it by address.

set(VEK_ENGINE_SETTINGS
  VEK_NODE_SITE           # https base address of the Node.js download site ("/dist/v..." follows)
  VEK_NODE_DIGESTS        # SHA-256 of the pinned Node.js Linux archives: "x64=<64 hex>,arm64=<64 hex>"
  VEK_CLAUDE_INSTALL_URL  # https address of the AI coding tool's install script
  VEK_ENGINE_ARCHIVE      # path of the office engine as a .tgz; ENGINE_VERSION beside it names its version
)
foreach(setting IN LISTS VEK_ENGINE_SETTINGS)
  set(${setting} "" CACHE STRING "Engine setting ${setting} (see vek_office/core/engine/engine_settings.cmake)")
endforeach()

if(VEK_NODE_DIGESTS AND NOT VEK_NODE_DIGESTS MATCHES "^([a-z0-9_]+=[0-9a-f]+[, ]*)+$")
  message(FATAL_ERROR "VEK_NODE_DIGESTS: expected \"x64=<64 hex digits>,arm64=<64 hex digits>\"")
endif()

set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/local_office.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "VEK_BUILD_NODE_SITE=\"${VEK_NODE_SITE}\""
  "VEK_BUILD_NODE_DIGESTS=\"${VEK_NODE_DIGESTS}\""
  "VEK_BUILD_CLAUDE_INSTALL_URL=\"${VEK_CLAUDE_INSTALL_URL}\"")

# vek_engine_archive(<target>): compiles the engine archive and its version file into the
# program as ":/vekmora/engine/engine.tgz" and ":/vekmora/engine/ENGINE_VERSION".
function(vek_engine_archive target)
  if(NOT VEK_ENGINE_ARCHIVE)
    return()
  endif()
  if(NOT EXISTS "${VEK_ENGINE_ARCHIVE}")
    message(FATAL_ERROR "VEK_ENGINE_ARCHIVE: no file at ${VEK_ENGINE_ARCHIVE}")
  endif()
  get_filename_component(folder "${VEK_ENGINE_ARCHIVE}" DIRECTORY)
  set(version "${folder}/ENGINE_VERSION")
  if(NOT EXISTS "${version}")
    message(WARNING "No ENGINE_VERSION beside ${VEK_ENGINE_ARCHIVE}: installed engines will not be updated")
    set(version "${CMAKE_CURRENT_BINARY_DIR}/ENGINE_VERSION")
    file(WRITE "${version}" "")
  endif()
  set_source_files_properties("${VEK_ENGINE_ARCHIVE}" PROPERTIES QT_RESOURCE_ALIAS engine.tgz)
  set_source_files_properties("${version}" PROPERTIES QT_RESOURCE_ALIAS ENGINE_VERSION)
  qt_add_resources(${target} vek_engine_archive PREFIX /vekmora/engine BIG_RESOURCES
    FILES "${VEK_ENGINE_ARCHIVE}" "${version}")
endfunction()
