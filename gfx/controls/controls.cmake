# The editor's controls and the graphics-owning editor delegate. The plug-in
# base derives from that delegate, so the framework links this library.
file(GLOB trellis_controls_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(trellis_controls STATIC ${trellis_controls_sources})
target_link_libraries(trellis_controls PUBLIC trellis trellis_gfx)
target_link_libraries(trellis PUBLIC trellis_controls)
