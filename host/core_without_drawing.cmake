# panelhost.exe: the host core without drawing (loading and checking modules, the service table,
# variables, element evaluation, mouse, the probe language and its dump) for 32-bit Windows, from
# the same source as the Linux host, through the platform layer. It runs the Windows modules
# (build/win32/gauges/*.gau) under Wine; `probe`, `state` and `bitmaps` work as on Linux, the
# commands that draw say that they are not available. The stand-in second-ADF receiver,
# adf2mod.dll, is put beside it, where the modules' LoadLibrary finds it first.
#
# nlohmann-json and CLI11 are header-only: their Debian headers are offered to the cross compiler
# through a folder of their own (not /usr/include, whose C library headers are Linux's).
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

# The parts of the host core, each with its include folder (host/CMakeLists.txt); drawing's
# interface only, its calls answered by cli/without_drawing.cpp.
set(core_parts loading gauge paths stand_ins panel probe)
set(core_sources "")
set(core_includes "")
foreach(part IN LISTS core_parts)
  file(GLOB part_sources CONFIGURE_DEPENDS ${part}/*.cpp)
  list(APPEND core_sources ${part_sources})
  list(APPEND core_includes ${part}/include)
endforeach()
add_executable(panelhost ${core_sources} cli/main.cpp cli/commands.cpp cli/without_drawing.cpp)
target_include_directories(panelhost PRIVATE ${core_includes} drawing/include adf2/include)
target_include_directories(panelhost SYSTEM PRIVATE "${header_only}")
target_link_libraries(panelhost PRIVATE zt84_platform)
# M_PI and the other constants of <cmath>, which mingw gives only when asked.
target_compile_definitions(panelhost PRIVATE _USE_MATH_DEFINES)
# A console program with the C runtime and libstdc++ linked in: it imports only system DLLs.
target_link_options(panelhost PRIVATE -static -static-libgcc -static-libstdc++ -s)
set_target_properties(panelhost PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
add_custom_command(TARGET panelhost POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:adf2mod> "${CMAKE_CURRENT_BINARY_DIR}/"
  COMMENT "Putting the stand-in adf2mod.dll beside panelhost.exe")
add_dependencies(panelhost adf2mod)
