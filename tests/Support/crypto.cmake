# The crypto library loaded at run time for swap-file encryption, and the
# AES-256 block cipher on it: the loader against stand-in libraries with
# chosen versions and symbols, the cipher against the system's libcrypto.
set(FERROW_FAKECRYPTO_DEFINITIONS)
set(FERROW_FAKECRYPTO_TARGETS)
function(ferrow_fake_crypto variant)
  set(target ferrow_fakecrypto_${variant})
  add_library(${target} MODULE ${CMAKE_CURRENT_LIST_DIR}/crypto/fake_crypto.cpp)
  target_compile_definitions(${target} PRIVATE ${ARGN})
  target_link_libraries(${target} PRIVATE ferrow_warnings)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ferrowfakecrypto_${variant} PREFIX "lib"
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fakecrypto)
  string(TOUPPER ${variant} upper)
  set(FERROW_FAKECRYPTO_DEFINITIONS ${FERROW_FAKECRYPTO_DEFINITIONS}
      FERROW_FAKECRYPTO_${upper}="$<TARGET_FILE:${target}>" PARENT_SCOPE)
  set(FERROW_FAKECRYPTO_TARGETS ${FERROW_FAKECRYPTO_TARGETS} ${target} PARENT_SCOPE)
endfunction()

ferrow_fake_crypto(v3 FAKE_VERSION_NUM FAKE_VERSION=0x30000020UL)
ferrow_fake_crypto(v11 FAKE_VERSION_NUM FAKE_SSLEAY FAKE_VERSION=0x1010107fUL)
ferrow_fake_crypto(ssleay_only FAKE_SSLEAY FAKE_VERSION=0x1010107fUL)
ferrow_fake_crypto(ssleay_too_old FAKE_SSLEAY FAKE_VERSION=0x00907000UL)
ferrow_fake_crypto(too_new FAKE_VERSION_NUM FAKE_VERSION=0x40000000UL)
ferrow_fake_crypto(no_version)
ferrow_fake_crypto(v102 FAKE_SSLEAY FAKE_VERSION=0x1000214fUL FAKE_OLD_INIT FAKE_LOCKING)
ferrow_fake_crypto(v102_no_locking FAKE_SSLEAY FAKE_VERSION=0x1000214fUL FAKE_OLD_INIT)
ferrow_fake_crypto(v102_no_init FAKE_SSLEAY FAKE_VERSION=0x1000214fUL FAKE_LOCKING)
ferrow_fake_crypto(v3_no_rand FAKE_VERSION_NUM FAKE_VERSION=0x30000020UL FAKE_NO_RAND)

ferrow_test(support_crypto_tests ${CMAKE_CURRENT_LIST_DIR}/crypto_test.cpp LIBS Support ${CMAKE_DL_LIBS})
target_compile_definitions(support_crypto_tests PRIVATE ${FERROW_FAKECRYPTO_DEFINITIONS})
add_dependencies(support_crypto_tests ${FERROW_FAKECRYPTO_TARGETS})
