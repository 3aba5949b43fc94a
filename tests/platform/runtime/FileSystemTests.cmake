zqv_add_test(FileSystemTests SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileSystemTests.cpp LIBS zqv_filesystem)
