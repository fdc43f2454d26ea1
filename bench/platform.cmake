# The platform layer's drawing: lines through the API, near and far.
add_executable(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform_bench.cpp)
target_link_libraries(platform_bench PRIVATE orvantis_platform benchmark::benchmark)
