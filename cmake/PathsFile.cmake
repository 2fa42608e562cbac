# zt84_paths_file(<folder>): writes <folder>/panelhost.paths, which tells a program of the build
# tree in that folder where the build keeps its files (host/paths/include/panelhost/paths.h), each
# path relative to the folder, so that nothing of the build's or the source's place is compiled
# into a program. An installed program needs no such file: it finds them in the installed layout.
function(zt84_paths_file folder)
  set(entries
      "gauges=${ZT84_GAUGE_DIR}"
      "adf2=${ZT84_ADF2_DIR}/adf2mod${CMAKE_SHARED_LIBRARY_SUFFIX}"
      "panel=${PROJECT_SOURCE_DIR}/panel/panel.cfg"
      "gallery=${PROJECT_SOURCE_DIR}/gauges")
  set(text "# Where this build keeps panelhost's files, relative to this folder (written by CMake).\n")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^([a-z0-9]+)=(.*)$" _ "${entry}")
    file(RELATIVE_PATH relative "${folder}" "${CMAKE_MATCH_2}")
    string(APPEND text "${CMAKE_MATCH_1}=${relative}\n")
  endforeach()
  file(CONFIGURE OUTPUT "${folder}/panelhost.paths" CONTENT "${text}" @ONLY)
endfunction()
