# kv_library(<name> SOURCES ... LIBS ...): a subsystem's static library, rooted at the source tree
# so that code includes "platform/dialogs/dialogs.h", "core/globals.h" and so on.
function(kv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_LIBS})
  # The common Qt headers precompiled, named by a path below the source folder so the generated file is the
  # same in every checkout and the compiler cache serves another folder's build.
  # The subsystems' libraries take the core's: the same headers under the same flags, so it is built once.
  if(TARGET kv_core AND NOT name STREQUAL "kv_core")
    target_precompile_headers(${name} REUSE_FROM kv_core)
  else()
    target_precompile_headers(${name} PRIVATE [["platform/pch.h"]])
  endif()
endfunction()
