# The CLAP binding of the framework: the generic plug-in class, the plug-in
# object with its extensions and preset discovery. The module entry itself
# (Entry.cpp) is compiled into each module.
add_library(trellis_clap STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ClapPluginBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IClapPlugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapAudioPorts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapPresetLoad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapGui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapRemoteControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapStateContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapConfigurableAudioPorts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapContextMenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapParamIndication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PresetProvider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapModulation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapFurtherExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapPortActivation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapGainAdjustmentMetering.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClapMiniCurveDisplay.cpp
)
target_link_libraries(trellis_clap PUBLIC clap_abi trellis Threads::Threads)
