# The display: one step of a 900-segment compile, and a whole visible
# compile of that list on the headless front end.
add_executable(display_bench
  ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/app_support.cpp)
target_link_libraries(display_bench PRIVATE orvantis_shell orvantis_headless benchmark::benchmark)
target_compile_definitions(display_bench PRIVATE ORVANTIS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
