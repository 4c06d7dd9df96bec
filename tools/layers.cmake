# The layered libraries and the check of their includes.
#
# Each folder of src/ is one layer: its CMakeLists.txt calls corvane_layer()
# with the layers it builds on, and every .cpp and .h below the folder is the
# layer's. A layer may include its own headers and those of the layers below
# it; before the layer compiles, tools/check_layers.cmake fails the build at
# any `#include "folder/..."` that reaches a layer above it (or beside it).

# What every layer and everything linking the program sees: the include root
# and the framework.
add_library(corvane_usage INTERFACE)
target_include_directories(corvane_usage INTERFACE ${CMAKE_SOURCE_DIR}/src ${SIMPLEINI_INCLUDE})
target_link_libraries(corvane_usage INTERFACE Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network)

set_property(GLOBAL PROPERTY CORVANE_LAYERS "")

# corvane_layer(<name> [DEPENDS <layers>] [LIBS <libraries>] [BASE])
# Called from src/<name>/CMakeLists.txt: makes the object library
# corvane_<name> of the folder's files. Every layer in DEPENDS must be
# defined already (the folders are added from the bottom up, so the
# dependencies cannot form a cycle). BASE puts the layer into the base
# library (no windows); the others go into the windows' library.
function(corvane_layer name)
  cmake_parse_arguments(L "BASE" "" "DEPENDS;LIBS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT folder STREQUAL name)
    message(FATAL_ERROR "Layer ${name} is declared in src/${folder}: a layer is its folder")
  endif()
  get_property(layers GLOBAL PROPERTY CORVANE_LAYERS)
  set(allowed ${name})
  foreach(dep ${L_DEPENDS})
    if(NOT dep IN_LIST layers)
      message(FATAL_ERROR "Layer ${name} builds on ${dep}, which is not a layer below it")
    endif()
    get_property(dep_below GLOBAL PROPERTY CORVANE_LAYER_BELOW_${dep})
    list(APPEND allowed ${dep} ${dep_below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    message(FATAL_ERROR "Layer ${name} has no files: a folder without code is no layer")
  endif()
  add_library(corvane_${name} OBJECT ${sources})
  set_target_properties(corvane_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(corvane_${name} PUBLIC corvane_usage)
  foreach(dep ${L_DEPENDS})
    target_link_libraries(corvane_${name} PUBLIC corvane_${dep})
  endforeach()
  if(L_LIBS)
    target_link_libraries(corvane_${name} PUBLIC ${L_LIBS})
  endif()
  set_property(GLOBAL PROPERTY CORVANE_LAYER_BELOW_${name} ${allowed})
  set_property(GLOBAL PROPERTY CORVANE_LAYER_FILES_${name} ${sources})
  set_property(GLOBAL APPEND PROPERTY CORVANE_LAYERS ${name})
  if(L_BASE)
    set_property(GLOBAL APPEND PROPERTY CORVANE_BASE_LAYERS ${name})
  endif()
endfunction()

# Adds to each layer's library a step that runs tools/check_layers.cmake on
# the layer's files before they are compiled.
function(corvane_layer_checks)
  set(dir ${CMAKE_BINARY_DIR}/layers)
  set(src ${CMAKE_SOURCE_DIR}/src)
  get_property(layers GLOBAL PROPERTY CORVANE_LAYERS)
  # Which layer each file belongs to, one "path=layer" per line.
  set(owners "")
  foreach(layer ${layers})
    get_property(files_${layer} GLOBAL PROPERTY CORVANE_LAYER_FILES_${layer})
    foreach(f ${files_${layer}})
      file(RELATIVE_PATH rel ${src} ${f})
      string(APPEND owners "${rel}=${layer}\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/owners.txt CONTENT "${owners}")
  string(REPLACE ";" "\n" exceptions "${CORVANE_LAYER_EXCEPTIONS}")
  file(CONFIGURE OUTPUT ${dir}/exceptions.txt CONTENT "${exceptions}\n")
  foreach(layer ${layers})
    set(files "")
    foreach(f ${files_${layer}})
      file(RELATIVE_PATH rel ${src} ${f})
      string(APPEND files "${rel}\n")
    endforeach()
    get_property(below GLOBAL PROPERTY CORVANE_LAYER_BELOW_${layer})
    string(REPLACE ";" "\n" below "${below}")
    file(CONFIGURE OUTPUT ${dir}/${layer}.files CONTENT "${files}")
    file(CONFIGURE OUTPUT ${dir}/${layer}.below CONTENT "${below}\n")
    set(stamp ${dir}/${layer}.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DSRC=${src} -DDIR=${dir}
              -P ${CMAKE_SOURCE_DIR}/tools/check_layers.cmake
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${files_${layer}} ${dir}/owners.txt ${dir}/exceptions.txt
              ${dir}/${layer}.files ${dir}/${layer}.below ${CMAKE_SOURCE_DIR}/tools/check_layers.cmake
      COMMENT "Checking the includes of layer ${layer}"
      VERBATIM)
    add_custom_target(corvane_${layer}_includes DEPENDS ${stamp})
    add_dependencies(corvane_${layer} corvane_${layer}_includes)
  endforeach()
endfunction()
