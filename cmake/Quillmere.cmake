# Shared compile settings for every target of the project.
function(quillmere_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(QUILLMERE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

option(QUILLMERE_FUZZ "Build the fuzzers (clang only; the core gets coverage for them)" OFF)
if(QUILLMERE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUILLMERE_FUZZ needs clang++ (libFuzzer)")
endif()

if(QUILLMERE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# One static library per source folder; sources are picked up by glob so a new
# file needs no edit here. Each library gets an include root of its own that
# holds only its folder (build/include/<folder>/<folder> -> src/<folder>), so
# `#include "shell/frmcode.h"` resolves only in targets that link the shell:
# an include against the layering (core <- document <- shell, wizard, preview
# <- app) fails to build.
function(quillmere_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  # A library's folder may hold folders by domain (the core's do).
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  quillmere_target_settings(${name})
  if(QUILLMERE_FUZZ AND name STREQUAL "quillmere_core")
    # Coverage for the fuzzers; the sanitizer runtime every program of this
    # build links answers the hooks where no fuzzer runs.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
