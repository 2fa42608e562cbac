# nlohmann-json and CLI11 are header-only: for the 32-bit Windows build their Debian headers are
# offered to the cross compiler through a folder of their own (not /usr/include, whose C library
# headers are Linux's), as the targets that the Linux build finds with find_package.
set(header_only "${CMAKE_CURRENT_BINARY_DIR}/header_only")
foreach(header nlohmann/json.hpp CLI/CLI.hpp)
  get_filename_component(folder "${header}" DIRECTORY)
  find_path(found_${folder} "${header}" PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT found_${folder})
    message(FATAL_ERROR "panelhost.exe needs ${header} (scripts/setup.sh installs it)")
  endif()
  file(MAKE_DIRECTORY "${header_only}")
  file(CREATE_LINK "${found_${folder}}/${folder}" "${header_only}/${folder}" SYMBOLIC)
endforeach()
foreach(target nlohmann_json::nlohmann_json CLI11::CLI11)
  string(REPLACE "::" "_" name "${target}")
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE "${header_only}")
  add_library(${target} ALIAS ${name})
endforeach()
