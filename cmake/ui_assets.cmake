# The front end, built with npm and packed into the executable as the velkora_assets library.
#
#   ui/ sources --npm run build--> ui/dist --pack_assets--> blob + .incbin assembly + index table
#
# ui/node_modules must already be installed (scripts/build.sh runs `npm ci` in ui/).

set(VELKORA_UI_DIR ${CMAKE_CURRENT_LIST_DIR}/../ui)
cmake_path(NORMAL_PATH VELKORA_UI_DIR)

# Run as a script by the build step below: stop with a clear word when the packages are missing.
if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT EXISTS ${VELKORA_UI_DIR}/node_modules)
    message(FATAL_ERROR
      "ui/node_modules is missing, so the front end cannot be built: "
      "run `npm ci` in ui/ (scripts/build.sh does it).")
  endif()
  return()
endif()

find_program(VELKORA_NPM npm REQUIRED)

# The host tool that packs ui/dist. It runs during the build, sanitizers and all when they are on.
add_executable(velkora_pack_assets ${PROJECT_SOURCE_DIR}/tools/pack_assets.cpp)
target_include_directories(velkora_pack_assets PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(velkora_pack_assets PRIVATE ZLIB::ZLIB)

file(GLOB_RECURSE VELKORA_UI_SOURCES CONFIGURE_DEPENDS
  ${VELKORA_UI_DIR}/src/*
  ${VELKORA_UI_DIR}/public/*
  ${VELKORA_UI_DIR}/tools/*)
file(GLOB VELKORA_UI_CONFIG CONFIGURE_DEPENDS
  ${VELKORA_UI_DIR}/index.html
  ${VELKORA_UI_DIR}/package.json
  ${VELKORA_UI_DIR}/package-lock.json
  ${VELKORA_UI_DIR}/vite.config.ts
  ${VELKORA_UI_DIR}/tsconfig*.json)

set(VELKORA_UI_DIST ${VELKORA_UI_DIR}/dist)
set(VELKORA_UI_OUT ${CMAKE_BINARY_DIR}/ui_assets)
set(VELKORA_UI_BUILT ${VELKORA_UI_OUT}/ui_built.stamp)

add_custom_command(
  OUTPUT ${VELKORA_UI_BUILT}
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_FILE}
  COMMAND ${VELKORA_NPM} run build
  COMMAND ${CMAKE_COMMAND} -E touch ${VELKORA_UI_BUILT}
  DEPENDS ${VELKORA_UI_SOURCES} ${VELKORA_UI_CONFIG}
  WORKING_DIRECTORY ${VELKORA_UI_DIR}
  COMMENT "Building the front end (npm run build in ui/)"
  VERBATIM)

set(VELKORA_UI_BLOB ${VELKORA_UI_OUT}/ui_assets.bin)
set(VELKORA_UI_ASM ${VELKORA_UI_OUT}/ui_assets_blob.S)
set(VELKORA_UI_TABLE ${VELKORA_UI_OUT}/ui_assets_table.cpp)
# The packer leaves unchanged outputs untouched; with Ninja's restat nothing downstream rebuilds
# when the front end's output stayed the same.
add_custom_command(
  OUTPUT ${VELKORA_UI_BLOB} ${VELKORA_UI_ASM} ${VELKORA_UI_TABLE}
  COMMAND velkora_pack_assets ${VELKORA_UI_DIST} ${VELKORA_UI_BLOB} ${VELKORA_UI_ASM} ${VELKORA_UI_TABLE}
  DEPENDS velkora_pack_assets ${VELKORA_UI_BUILT}
  COMMENT "Packing ui/dist into the executable"
  VERBATIM)

add_library(velkora_assets STATIC ${VELKORA_UI_TABLE} ${VELKORA_UI_ASM})
target_include_directories(velkora_assets PRIVATE ${PROJECT_SOURCE_DIR}/src)
# .incbin is invisible to dependency scanning: the assembly must rebuild whenever the blob changes.
set_source_files_properties(${VELKORA_UI_ASM} PROPERTIES OBJECT_DEPENDS ${VELKORA_UI_BLOB})
