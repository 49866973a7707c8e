# xxHash (Debian's libxxhash-dev): the file's content hash, which Open and Save
# compute over the whole page, is XXH3-128 for its speed. Wrapped once here.
find_path(XXHASH_INCLUDE_DIR xxhash.h)
find_library(XXHASH_LIBRARY NAMES xxhash)
if(NOT XXHASH_INCLUDE_DIR OR NOT XXHASH_LIBRARY)
  message(FATAL_ERROR "xxHash's library not found: run scripts/install-deps")
endif()
add_library(XxHash::XxHash UNKNOWN IMPORTED)
set_target_properties(XxHash::XxHash PROPERTIES
  IMPORTED_LOCATION ${XXHASH_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${XXHASH_INCLUDE_DIR})
