# The bookmark sources and the IN generator: the intersection of two sorted
# sources of 1M bookmarks beside std::set_intersection (target within 3x);
# the sorted bookmark source over 1M unsorted bookmarks beside std::sort
# (target within 4x in memory; bench_etree_bookmark_sources_spilled sorts
# under a 1 MiB budget and fails when the result is not sorted); an IN
# generator of 1,000 values per seek beside std::sort and std::unique
# (target within 2x). Run by hand: build/<dir>/bench/bench_etree_bookmark_sources
# and build/<dir>/bench/bench_etree_bookmark_sources_spilled
if(TARGET sqlengine_row_oracle)
  foreach(variant bench_etree_bookmark_sources bench_etree_bookmark_sources_spilled)
    ferrow_bench(${variant} ${CMAKE_CURRENT_LIST_DIR}/bench_etree_bookmark_sources.cpp
      LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine)
    target_include_directories(${variant} PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                               ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree ${PROJECT_SOURCE_DIR}/tests/DSI
                               ${PROJECT_SOURCE_DIR}/tests/common)
  endforeach()
  target_compile_definitions(bench_etree_bookmark_sources_spilled PRIVATE FERROW_BENCH_SPILLED=1)
endif()
