# The parameter table and the factory presets, shared by the plug-in and its tests.
if(NOT TARGET vantor_presets)
  add_library(vantor_presets STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ParameterTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.cpp)
  target_link_libraries(vantor_presets PUBLIC trellis)
endif()
