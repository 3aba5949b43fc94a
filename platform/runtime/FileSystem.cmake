# File-system queries of the drive, directory and file controls: masks, name order, drives, listings.
add_library(zqv_filesystem STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FileSystem.h ${CMAKE_CURRENT_LIST_DIR}/FileSystem.cpp
)
target_include_directories(zqv_filesystem PUBLIC ${PROJECT_SOURCE_DIR})
