add_executable(compile_bench ${CMAKE_CURRENT_LIST_DIR}/compile_bench.cpp)
target_link_libraries(compile_bench PRIVATE orvantis_compute benchmark::benchmark)
target_compile_definitions(compile_bench PRIVATE ORVANTIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Writes the generated lists as files, to time and measure whole
# orvantis-compile runs on them.
add_executable(linelist_gen ${CMAKE_CURRENT_LIST_DIR}/linelist_gen.cpp)
