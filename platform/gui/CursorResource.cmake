# The reader of the cursors in the Windows cursor file format, a library of its own so that the resources
# tests need nothing else of the GUI layer. Included from platform/gui/CMakeLists.txt.
add_library(zqv_cursor_resource STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CursorResource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CursorResource.h)
target_include_directories(zqv_cursor_resource PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zqv_cursor_resource PUBLIC Qt6::Gui)
