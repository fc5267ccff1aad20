# The column compressor of row blocks: its coders, block format, encoder and
# decoder.
ferrow_test(support_slick_tests
  ${CMAKE_CURRENT_LIST_DIR}/slick_coding_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slick_huffman_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slick_block_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slick_roundtrip_test.cpp
  LIBS Support)

# The decoder's fuzz entry point. By default an ordinary program that runs its
# built-in corpus of corrupt blocks (under AddressSanitizer in the sanitizer
# build); with FERROW_LIBFUZZER (clang only) a libFuzzer target instead:
#   cmake -DCMAKE_CXX_COMPILER=clang++ -DFERROW_LIBFUZZER=ON ...
#   build/.../support_slick_fuzz -max_total_time=60
option(FERROW_LIBFUZZER "Build fuzz entry points as libFuzzer targets (clang)" OFF)
add_executable(support_slick_fuzz ${CMAKE_CURRENT_LIST_DIR}/slick_fuzz.cpp)
target_link_libraries(support_slick_fuzz PRIVATE Support ferrow_warnings)
if(FERROW_LIBFUZZER)
  target_compile_definitions(support_slick_fuzz PRIVATE FERROW_LIBFUZZER)
  target_compile_options(support_slick_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(support_slick_fuzz PRIVATE -fsanitize=fuzzer)
else()
  add_test(NAME SlickFuzzCorpus COMMAND support_slick_fuzz)
  # The inputs of libFuzzer runs that added coverage.
  add_test(NAME SlickFuzzCommittedCorpus COMMAND support_slick_fuzz ${CMAKE_CURRENT_LIST_DIR}/corpus/slick)
endif()
