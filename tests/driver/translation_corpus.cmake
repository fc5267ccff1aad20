# The translation corpus end to end: each entry's ODBC text on the default
# road against its native text with UseNativeQuery=1, through pyodbc and
# isql over unixODBC against ferrow-hs2-server. The real clients are not
# built with the sanitizers, so only the plain build runs it.
find_program(FERROW_ISQL isql)
if(FERROW_ISQL AND FERROW_UNIXODBC_LIBRARY AND EXISTS /usr/bin/python3 AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_translation_corpus
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/acceptance/translation_corpus.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/
                   ${CMAKE_CURRENT_LIST_DIR}/acceptance/translation_corpus.json)
  set_tests_properties(drune_translation_corpus PROPERTIES TIMEOUT 300)
  # The same under a Turkish locale, the texts and the schema in upper case:
  # names fold the same whatever the application's locale.
  add_test(NAME drune_translation_corpus_turkish
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/acceptance/turkish_locale.sh
                   /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/acceptance/translation_corpus.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/
                   ${CMAKE_CURRENT_LIST_DIR}/acceptance/translation_corpus.json)
  set_tests_properties(drune_translation_corpus_turkish PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  # The corpus's queries and the translated road's fuzz seeds described
  # after SQLPrepare as after SQLExecute, on both roads.
  add_test(NAME drune_described_results
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/acceptance/described_results.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_described_results PROPERTIES TIMEOUT 300)
endif()
