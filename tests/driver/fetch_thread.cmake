# The background fetch thread's hand-over of two row-set buffers, against a
# scripted client.
ferrow_test(drune_fetch_thread_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/fetch_thread_test.cpp LIBS driver)
