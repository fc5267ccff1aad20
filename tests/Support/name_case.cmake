# Letter case of names, and the same again under a Turkish locale, which ICU
# reads from the environment once: a process of its own.
ferrow_test_program(support_name_case_test ${CMAKE_CURRENT_LIST_DIR}/name_case_test.cpp LIBS Support)
ferrow_test_in_env(support_name_case support_name_case_test "NameCase.*" "LC_ALL=C.UTF-8")
ferrow_test_in_env(support_name_case_turkish support_name_case_test "NameCaseUnderTurkishLocale.*" "LC_ALL=tr_TR.UTF-8")
