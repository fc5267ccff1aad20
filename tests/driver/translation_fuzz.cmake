# The fuzz entry point of the translated road: statements through the data
# engine's Prepare, the server dialect and one execution over a scripted
# client, seeded from a committed corpus of ODBC statements.
ferrow_fuzz_target(driver_translation_fuzz ${CMAKE_CURRENT_LIST_DIR}/translation_fuzz.cpp LIBS driver GTest::gtest)
target_include_directories(driver_translation_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine)
target_compile_definitions(driver_translation_fuzz PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/"
  FERROW_TRANSLATION_SEEDS="${CMAKE_CURRENT_LIST_DIR}/corpus/translation")
