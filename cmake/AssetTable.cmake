# The interface's built files (dist/), packed into the executable.
#
# Brotli compresses them once at build time (libbrotlienc, in the generator)
# and decompresses them per request at run time (libbrotlidec, in the core).
# Provides:
#   PkgConfig::BROTLIDEC   for the core library
#   norvane_asset_packer   the generator's work (and libbrotlienc), for the
#                          native tests
#   norvane_assets         an OBJECT library holding the generated table, for
#                          the norvane executable only

find_package(PkgConfig REQUIRED)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)

# The generator's work lives in a library so the native tests can check it.
file(GLOB ASSET_PACKER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/asset-table/*.cpp)
list(REMOVE_ITEM ASSET_PACKER_SOURCES ${CMAKE_SOURCE_DIR}/tools/asset-table/main.cpp)
add_library(norvane_asset_packer STATIC ${ASSET_PACKER_SOURCES})
target_include_directories(norvane_asset_packer PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(norvane_asset_packer
  PUBLIC PkgConfig::BROTLIENC
  PRIVATE PkgConfig::GLIB fmt::fmt Threads::Threads)

add_executable(norvane_asset_table ${CMAKE_SOURCE_DIR}/tools/asset-table/main.cpp)
target_link_libraries(norvane_asset_table PRIVATE norvane_asset_packer)

set(NORVANE_ASSET_BLOB ${CMAKE_BINARY_DIR}/generated/asset_blob.bin)
set(NORVANE_ASSET_SOURCE ${CMAKE_BINARY_DIR}/generated/asset_table_data.cpp)

# Runs on every build: dist/ changes outside CMake's sight (npm run build).
# The generator rewrites its outputs only when their content changes, so an
# unchanged dist/ recompiles and relinks nothing.
add_custom_target(norvane_asset_table_outputs
  COMMAND norvane_asset_table ${CMAKE_SOURCE_DIR}/dist ${NORVANE_ASSET_BLOB} ${NORVANE_ASSET_SOURCE}
  BYPRODUCTS ${NORVANE_ASSET_BLOB} ${NORVANE_ASSET_SOURCE}
  COMMENT "Packing dist/ into the asset table"
  VERBATIM)

add_library(norvane_assets OBJECT ${NORVANE_ASSET_SOURCE})
add_dependencies(norvane_assets norvane_asset_table_outputs)
target_include_directories(norvane_assets PRIVATE ${CMAKE_SOURCE_DIR}/src)
# The blob reaches the object through .incbin, which the compiler's own
# dependency scan does not see.
set_source_files_properties(${NORVANE_ASSET_SOURCE} PROPERTIES OBJECT_DEPENDS ${NORVANE_ASSET_BLOB})
