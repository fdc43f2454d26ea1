# Selection at scale: whole maps, generated lists of up to 100,000
# segments and tiled maps, against the model of the rule counted in full.
add_executable(select_bench ${CMAKE_CURRENT_LIST_DIR}/select_bench.cpp)
target_link_libraries(select_bench PRIVATE orvantis_compute benchmark::benchmark)
target_compile_definitions(select_bench PRIVATE ORVANTIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
