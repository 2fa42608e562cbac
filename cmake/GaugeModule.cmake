# zt84_add_gauge(<deliverable> [TEST_ONLY] [NO_SKELETON] SOURCES <files...>)
#
# Builds gauges/<deliverable> into <deliverable>.gau: an ELF shared object for the panel host on
# Linux, a PE32 DLL with its BITMAP resources and a static runtime on 32-bit Windows. The bitmaps
# come from the artwork generator, which draws the deliverable's recipe at build time. TEST_ONLY
# modules (tests/gauges/) are built into test-gauges/ for the tests and never shipped. NO_SKELETON
# modules link the framework without the skeleton: they define their own exports and routines.
# Every module may include the code its family shares (gauges/common/<family>/).
set(ZT84_GAUGE_DIR "${CMAKE_BINARY_DIR}/gauges" CACHE INTERNAL "")
set(ZT84_TEST_GAUGE_DIR "${CMAKE_BINARY_DIR}/test-gauges" CACHE INTERNAL "")
set_property(GLOBAL PROPERTY ZT84_GAUGES "")

if(ZT84_WINDOWS)
  set(ZT84_ARTGEN "" CACHE FILEPATH "artwork generator built by the native preset")
  if(NOT ZT84_ARTGEN OR NOT EXISTS "${ZT84_ARTGEN}")
    message(FATAL_ERROR "The win32 build draws its bitmaps with the native artwork generator; "
                        "build the native preset first or set ZT84_ARTGEN (now '${ZT84_ARTGEN}').")
  endif()
  set(ZT84_ARTGEN_COMMAND "${ZT84_ARTGEN}")
  set(ZT84_ARTGEN_DEPENDS "${ZT84_ARTGEN}")
elseif(ZT84_SANITIZE)
  # fontconfig keeps caches for the life of the process; the leak checker is told so.
  set(ZT84_ARTGEN_COMMAND ${CMAKE_COMMAND} -E env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp"
                          $<TARGET_FILE:artgen>)
  set(ZT84_ARTGEN_DEPENDS artgen)
else()
  set(ZT84_ARTGEN_COMMAND $<TARGET_FILE:artgen>)
  set(ZT84_ARTGEN_DEPENDS artgen)
endif()

function(zt84_add_gauge name)
  cmake_parse_arguments(G "TEST_ONLY;NO_SKELETON" "" "SOURCES" ${ARGN})
  set(out_dir "${ZT84_GAUGE_DIR}")
  if(G_TEST_ONLY)
    set(out_dir "${ZT84_TEST_GAUGE_DIR}")
  endif()
  set(art_dir "${CMAKE_CURRENT_BINARY_DIR}/art/${name}")
  set(art_outputs "${art_dir}/bitmaps.rc" "${art_dir}/bitmaps.cpp")
  add_custom_command(
    OUTPUT ${art_outputs}
    COMMAND ${ZT84_ARTGEN_COMMAND} ${name} "${art_dir}"
    DEPENDS ${ZT84_ARTGEN_DEPENDS}
    COMMENT "Drawing the artwork of ${name}"
    VERBATIM)
  add_library(${name} SHARED ${G_SOURCES})
  if(G_NO_SKELETON)
    target_link_libraries(${name} PRIVATE zt84_framework_core)
  else()
    target_link_libraries(${name} PRIVATE zt84_framework)
  endif()
  target_link_libraries(${name} PRIVATE zt84_gauge_families)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".gau"
    LIBRARY_OUTPUT_DIRECTORY "${out_dir}"
    RUNTIME_OUTPUT_DIRECTORY "${out_dir}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(ZT84_WINDOWS)
    target_sources(${name} PRIVATE "${art_dir}/bitmaps.rc")
    set_source_files_properties("${art_dir}/bitmaps.rc" PROPERTIES GENERATED TRUE)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ -s)
  else()
    target_sources(${name} PRIVATE "${art_dir}/bitmaps.cpp")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  if(NOT G_TEST_ONLY)
    set_property(GLOBAL APPEND PROPERTY ZT84_GAUGES ${name})
  endif()
  # Installed where an installed panelhost finds them (host/paths): the module, and the inputs it
  # is shown with in the gallery.
  if(NOT G_TEST_ONLY AND NOT ZT84_WINDOWS)
    install(TARGETS ${name} LIBRARY DESTINATION lib/zt84/gauges)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/gallery.probe")
      install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/gallery.probe" DESTINATION share/zt84/gallery/${name})
    endif()
  endif()
endfunction()
