# Readers of the cursors and the icon in the Windows file formats, a library of their own so that the
# resources tests need nothing else of the GUI layer. Included from platform/gui/CMakeLists.txt.
add_library(zqv_resource_readers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CursorResource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CursorResource.h
  ${CMAKE_CURRENT_LIST_DIR}/IconResource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IconResource.h)
target_include_directories(zqv_resource_readers PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zqv_resource_readers PUBLIC Qt6::Gui)
