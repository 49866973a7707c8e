# HTML Tidy's library (Debian's libtidy-dev, the HTML5 version) checks the page
# as it is typed. Its pkg-config file is used when there, the headers and the
# library themselves otherwise; either way it is wrapped once here.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PC_TIDY QUIET tidy)
endif()
find_path(TIDY_INCLUDE_DIR tidy.h HINTS ${PC_TIDY_INCLUDE_DIRS} PATH_SUFFIXES tidy)
find_library(TIDY_LIBRARY NAMES tidy HINTS ${PC_TIDY_LIBRARY_DIRS})
if(NOT TIDY_INCLUDE_DIR OR NOT TIDY_LIBRARY)
  message(FATAL_ERROR "HTML Tidy's library not found: run scripts/install-deps")
endif()
add_library(Tidy::Tidy UNKNOWN IMPORTED)
set_target_properties(Tidy::Tidy PROPERTIES
  IMPORTED_LOCATION ${TIDY_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${TIDY_INCLUDE_DIR})
