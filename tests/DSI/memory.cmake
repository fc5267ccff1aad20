# Temporary storage: swap files, the memory manager and the files it backs.
# The swap quota, the memory manager and the statement-context registry are
# process-wide, so each configuration runs in an executable of its own.
ferrow_test(dsi_swap_file_tests ${CMAKE_CURRENT_LIST_DIR}/swap_file_test.cpp LIBS DSI)
ferrow_test(dsi_memory_manager_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/memory_manager_test.cpp LIBS DSI)
ferrow_test(dsi_encrypted_file_tests ${CMAKE_CURRENT_LIST_DIR}/encrypted_file_test.cpp LIBS DSI)
ferrow_test(dsi_memory_file_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/memory_file_test.cpp LIBS DSI)
ferrow_test(dsi_memory_only_tests ${CMAKE_CURRENT_LIST_DIR}/memory_only_test.cpp LIBS DSI)
