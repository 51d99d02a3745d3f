# The libraries of the game, lowest first. A library may include and link only the
# libraries before it in this list (and itself): platform knows nothing of the game,
# core is the foundation, and engine, which knows every subsystem, sits on top.
# Sound sits below render because the video player sets its own volume.
set(CORVANEX_LAYERS platform core script sound render mesh gui terrain world tactic screens editor engine)

# Fails the configuration when a library links a library that is not below it.
function(corvanex_check_layer_links)
  foreach(_lib ${CORVANEX_LAYERS})
    if(NOT TARGET ${_lib})
      continue()
    endif()
    list(FIND CORVANEX_LAYERS ${_lib} _own)
    get_target_property(_deps ${_lib} LINK_LIBRARIES)
    foreach(_dep ${_deps})
      list(FIND CORVANEX_LAYERS "${_dep}" _other)
      if(_other GREATER_EQUAL _own)
        message(FATAL_ERROR "library ${_lib} links ${_dep}, which is not below it in CORVANEX_LAYERS")
      endif()
    endforeach()
  endforeach()
endfunction()
