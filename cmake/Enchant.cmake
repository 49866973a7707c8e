# Enchant 2 (Debian's libenchant-2-dev) checks the spelling of the page's
# words with the Hunspell, Nuspell or Aspell dictionaries the desktop has.
# Found through its pkg-config file and wrapped once here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PC_ENCHANT QUIET enchant-2)
if(NOT PC_ENCHANT_FOUND)
  message(FATAL_ERROR "Enchant 2 not found: run scripts/install-deps")
endif()
find_library(ENCHANT_LIBRARY NAMES enchant-2 HINTS ${PC_ENCHANT_LIBRARY_DIRS})
if(NOT ENCHANT_LIBRARY)
  message(FATAL_ERROR "Enchant 2's library not found: run scripts/install-deps")
endif()
add_library(Enchant::Enchant UNKNOWN IMPORTED)
set_target_properties(Enchant::Enchant PROPERTIES
  IMPORTED_LOCATION ${ENCHANT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES "${PC_ENCHANT_INCLUDE_DIRS}")
