# Cloud result files against the scripted HTTPS file server on loopback
# (python3's http.server with ssl, certificates made by openssl): a 64 MB
# file through the download handler beside a bare curl_easy_perform of the
# same link into a preallocated buffer (target: within 1.2x), and its LZ4
# decompression beside a bare LZ4F_decompress loop (target: within 1.1x).
# The servers come from the tests' helpers, which report through GoogleTest.
find_package(GTest REQUIRED)
ferrow_bench(bench_result_file_download ${CMAKE_CURRENT_LIST_DIR}/bench_result_file_download.cpp
  LIBS driver GTest::gtest)
target_include_directories(bench_result_file_download PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/driver ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport)
target_compile_definitions(bench_result_file_download PRIVATE
  FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py")
