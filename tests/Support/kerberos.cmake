# GSSAPI wrapper and Kerberos credentials.

# The scripted GSSAPI library the unit tests load in place of the system's.
add_library(ferrow_fake_gssapi MODULE ${CMAKE_CURRENT_LIST_DIR}/kerberos_fake_gssapi.cpp)
target_link_libraries(ferrow_fake_gssapi PRIVATE ferrow_warnings)

ferrow_test(support_kerberos_test THREADS ${CMAKE_CURRENT_LIST_DIR}/kerberos_test.cpp LIBS Support Threads::Threads)
add_dependencies(support_kerberos_test ferrow_fake_gssapi)
target_compile_definitions(support_kerberos_test PRIVATE FERROW_FAKE_GSSAPI="$<TARGET_FILE:ferrow_fake_gssapi>")

# The handshake against a real MIT KDC: the script makes a throw-away realm,
# starts the KDC on loopback and runs the executable once per credential
# situation. Its cases make sense only there, so they are not discovered.
ferrow_test_program(support_kerberos_kdc_test ${CMAKE_CURRENT_LIST_DIR}/kerberos_kdc_test.cpp LIBS Support)
add_test(NAME support_kerberos_kdc
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/kdc/run-kdc-test.sh $<TARGET_FILE:support_kerberos_kdc_test>)
# 77: the Kerberos server packages are not installed.
set_tests_properties(support_kerberos_kdc PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
