# The layers build on each other in one order:
#   platform -> settings -> frame -> comm -> editors, recorded, gauges, live -> app
# with dexorn, fetchora and tools/loggersim beside them. The frame's widgets
# (frame/widgets) are the widget half of the frame: every layer above the
# frame may use them, they use nothing above the frame. app/ is Telvano
# itself. telvano_check_layers() fails the configure step when a library
# links one of a higher layer, when a widget-free library (settings/,
# frame/ without frame/widgets/, comm/ and recorded/ without their forms)
# links Qt Widgets, when anything outside app/ links the program's library
# or includes one of its headers ("app/..."), or when the simulator links
# any of the program's libraries (one misreading must not hide in both).

# Rank of the folder a target is defined in (relative to the source root);
# "side" for the programs beside the layers, "" for folders outside them
# (tests, benchmarks).
function(_telvano_layer_rank folder out)
  set(rank "")
  if(folder MATCHES "^platform(/|$)")
    set(rank 0)
  elseif(folder MATCHES "^settings(/|$)")
    set(rank 10)
  elseif(folder MATCHES "^frame/widgets(/|$)")
    set(rank 25)
  elseif(folder MATCHES "^frame(/|$)")
    set(rank 20)
  elseif(folder MATCHES "^comm(/|$)")
    set(rank 30)
  elseif(folder MATCHES "^(editors|recorded|gauges|live)(/|$)")
    set(rank 40)
  elseif(folder MATCHES "^app(/|$)")
    set(rank 50)
  elseif(folder MATCHES "^(dexorn|fetchora|tools/loggersim)(/|$)")
    set(rank side)
  endif()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

function(_telvano_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _telvano_collect_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# True for the libraries that never link Qt Widgets: their code is the
# model and the device link that tests and Dexorn drive without widgets.
function(_telvano_widget_free folder out)
  set(free FALSE)
  if(folder MATCHES "^(platform|settings)(/|$)"
     OR (folder MATCHES "^frame(/|$)" AND NOT folder MATCHES "^frame/widgets(/|$)")
     OR (folder MATCHES "^(comm|recorded)(/|$)" AND NOT folder MATCHES "/forms(/|$)"))
    set(free TRUE)
  endif()
  set(${out} ${free} PARENT_SCOPE)
endfunction()

# The program's headers are Telvano's own: a file outside app/ (tests of
# the program and benchmarks aside) that includes one turns the layers
# upside down.
function(_telvano_check_app_includes out)
  set(globs "")
  foreach(dir platform settings frame comm editors recorded gauges live dexorn fetchora tools)
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${globs})
  set(found "")
  foreach(f ${files})
    file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/")
    if(hits)
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${f}")
      list(GET hits 0 first)
      string(STRIP "${first}" first)
      string(APPEND found "  ${rel} includes a header of the program (${first})\n")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(telvano_check_layers)
  _telvano_collect_targets("${CMAKE_SOURCE_DIR}" all)
  _telvano_check_app_includes(errors)
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$|^EXECUTABLE$")
      continue()
    endif()
    get_target_property(src ${t} SOURCE_DIR)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${src}")
    # Only the program, its tests and the benchmarks link the program's
    # library.
    if(NOT folder MATCHES "^(app|tests/app|tests/road|bench)(/|$)")
      get_target_property(deps ${t} LINK_LIBRARIES)
      if(deps AND "telvanoapp" IN_LIST deps)
        string(APPEND errors "  ${t} (${folder}) links the program's library telvanoapp\n")
      endif()
    endif()
    if(type STREQUAL "EXECUTABLE")
      continue()
    endif()
    _telvano_layer_rank("${folder}" rank)
    if(rank STREQUAL "")
      continue()
    endif()
    get_target_property(deps ${t} LINK_LIBRARIES)
    if(NOT deps)
      set(deps "")
    endif()
    foreach(d ${deps})
      _telvano_widget_free("${folder}" free)
      if(d STREQUAL "Qt6::Widgets" AND type STREQUAL "STATIC_LIBRARY" AND free)
        string(APPEND errors "  ${t} (${folder}) links Qt Widgets; it is widget-free\n")
      endif()
      if(NOT TARGET ${d} OR d MATCHES "::")
        continue()
      endif()
      get_target_property(dsrc ${d} SOURCE_DIR)
      file(RELATIVE_PATH dfolder "${CMAKE_SOURCE_DIR}" "${dsrc}")
      _telvano_layer_rank("${dfolder}" drank)
      if(drank STREQUAL "")
        continue()
      endif()
      if(folder MATCHES "^tools/loggersim")
        string(APPEND errors "  ${t} (${folder}) links ${d} (${dfolder}); the simulator links none of the program's libraries\n")
      elseif(drank STREQUAL "side" AND NOT rank STREQUAL "side")
        string(APPEND errors "  ${t} (${folder}) links ${d} (${dfolder}), which stands beside the layers\n")
      elseif(rank MATCHES "^[0-9]+$" AND drank MATCHES "^[0-9]+$" AND drank GREATER rank)
        string(APPEND errors "  ${t} (${folder}) links ${d} (${dfolder}) of a higher layer\n")
      endif()
    endforeach()
  endforeach()
  if(errors)
    message(FATAL_ERROR "Layer order broken (platform -> settings -> frame (with frame/widgets) -> comm -> "
                        "editors, recorded, gauges, live -> app):\n${errors}")
  endif()
endfunction()
