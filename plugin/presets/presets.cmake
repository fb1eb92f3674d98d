# The parameter table and the factory presets, shared by the plug-in and its tests.
if(NOT TARGET vantor_presets)
  add_library(vantor_presets STATIC
    ${CMAKE_CURRENT_LIST_DIR}/../ParameterTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresetGroups.cpp)
  target_link_libraries(vantor_presets PUBLIC trellis vantor_user_presets)
endif()

# User preset files: the format and the folder. No framework code, so that
# vantor-render reads and lists them exactly as the plug-in does.
if(NOT TARGET vantor_user_presets)
  add_library(vantor_user_presets STATIC
    ${CMAKE_CURRENT_LIST_DIR}/UserPresetFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UserPresetFolder.cpp)
  target_include_directories(vantor_user_presets PUBLIC ${PROJECT_SOURCE_DIR})
endif()
