# The product's result sets and the query executor over a scripted client,
# and (THREADS) SQLCancel's thread against executions and fetches.
foreach(program result_sets result_sets_threads)
  set(labels)
  if(program STREQUAL "result_sets_threads")
    set(labels THREADS)
  endif()
  ferrow_test(drune_${program}_tests ${labels} ${CMAKE_CURRENT_LIST_DIR}/${program}_test.cpp LIBS driver)
  target_compile_definitions(drune_${program}_tests PRIVATE
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
  target_include_directories(drune_${program}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
endforeach()
