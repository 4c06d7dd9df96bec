# The layered libraries and the check of their includes (see CMakeLists.txt).

# What every layer and everything linking the program sees: the include root
# and the framework.
add_library(corvane_usage INTERFACE)
target_include_directories(corvane_usage INTERFACE ${CMAKE_SOURCE_DIR}/src ${SIMPLEINI_INCLUDE})
target_link_libraries(corvane_usage INTERFACE Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network)

set(CORVANE_LAYERS "")

# corvane_layer(<name> SOURCES <files> [DEPENDS <layers>] [LIBS <libraries>])
# Makes the object library corvane_<name>. Every layer in DEPENDS must be
# defined already; the layer may include its own headers and those of every
# layer it builds on, directly or through another.
function(corvane_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  set(allowed ${name})
  foreach(dep ${L_DEPENDS})
    if(NOT dep IN_LIST CORVANE_LAYERS)
      message(FATAL_ERROR "Layer ${name} builds on ${dep}, which is not a layer below it")
    endif()
    list(APPEND allowed ${dep} ${CORVANE_LAYER_BELOW_${dep}})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(sources ${L_SOURCES})
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/src/empty.cpp)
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
  if(CORVANE_UNITY)
    set_target_properties(corvane_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  set(CORVANE_LAYER_BELOW_${name} ${allowed} PARENT_SCOPE)
  set(CORVANE_LAYER_FILES_${name} ${L_SOURCES} PARENT_SCOPE)
  set(CORVANE_LAYERS ${CORVANE_LAYERS} ${name} PARENT_SCOPE)
endfunction()

# Adds to each layer's library a step that runs tools/check_layers.cmake on
# the layer's files before they are compiled.
function(corvane_layer_checks)
  set(dir ${CMAKE_BINARY_DIR}/layers)
  set(src ${CMAKE_SOURCE_DIR}/src)
  # Which layer each file belongs to, one "path=layer" per line.
  set(owners "")
  foreach(layer ${CORVANE_LAYERS})
    foreach(f ${CORVANE_LAYER_FILES_${layer}})
      file(RELATIVE_PATH rel ${src} ${f})
      string(APPEND owners "${rel}=${layer}\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/owners.txt CONTENT "${owners}")
  string(REPLACE ";" "\n" exceptions "${CORVANE_LAYER_EXCEPTIONS}")
  file(CONFIGURE OUTPUT ${dir}/exceptions.txt CONTENT "${exceptions}\n")
  foreach(layer ${CORVANE_LAYERS})
    set(files "")
    foreach(f ${CORVANE_LAYER_FILES_${layer}})
      file(RELATIVE_PATH rel ${src} ${f})
      string(APPEND files "${rel}\n")
    endforeach()
    string(REPLACE ";" "\n" below "${CORVANE_LAYER_BELOW_${layer}}")
    file(CONFIGURE OUTPUT ${dir}/${layer}.files CONTENT "${files}")
    file(CONFIGURE OUTPUT ${dir}/${layer}.below CONTENT "${below}\n")
    set(stamp ${dir}/${layer}.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DSRC=${src} -DDIR=${dir}
              -P ${CMAKE_SOURCE_DIR}/tools/check_layers.cmake
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${CORVANE_LAYER_FILES_${layer}} ${dir}/owners.txt ${dir}/exceptions.txt
              ${dir}/${layer}.files ${dir}/${layer}.below ${CMAKE_SOURCE_DIR}/tools/check_layers.cmake
      COMMENT "Checking the includes of layer ${layer}"
      VERBATIM)
    add_custom_target(corvane_${layer}_includes DEPENDS ${stamp})
    add_dependencies(corvane_${layer} corvane_${layer}_includes)
  endforeach()
endfunction()
