# The libcurl helpers of HTTPS transfers: the version log, the request-line
# and header masking of the debug callback, and the scoped trace line.
ferrow_test(ds_curl_helpers_tests ${CMAKE_CURRENT_LIST_DIR}/curl_helpers_test.cpp LIBS DriverSupport)
