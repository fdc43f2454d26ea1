# Reading a real map's line list, counting its records, and forming its
# tree file's text: the work of a batch compile outside the compile.
add_executable(io_bench ${CMAKE_CURRENT_LIST_DIR}/io_bench.cpp)
target_link_libraries(io_bench PRIVATE orvantis_compute benchmark::benchmark)
target_compile_definitions(io_bench PRIVATE ORVANTIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
