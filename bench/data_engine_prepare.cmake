# The data engine's native road (clean-up and executor) on 10 KB and 1 MB
# statements beside one UTF-8 conversion of the same text (target: under
# 1 ms for 10 KB, growing linearly).
ferrow_bench(bench_data_engine_prepare ${CMAKE_CURRENT_LIST_DIR}/bench_data_engine_prepare.cpp LIBS driver GTest::gtest)
target_include_directories(bench_data_engine_prepare PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/driver ${PROJECT_SOURCE_DIR}/tests/DSI)
target_compile_definitions(bench_data_engine_prepare PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
