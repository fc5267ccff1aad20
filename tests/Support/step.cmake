# Step messages. The hook is found by name in the running program, so the
# host executable exports its symbols; each executable checks one process
# life of the facility (disabled, then enabled for good), so neither is
# discovered case by case.
ferrow_test_program(support_step_hook THREADS ${CMAKE_CURRENT_LIST_DIR}/step_hook_test.cpp LIBS Support)
set_target_properties(support_step_hook PROPERTIES ENABLE_EXPORTS ON)
ferrow_test_in_env(support_step_hook support_step_hook "StepHook.*")

ferrow_test_program(support_step_nohook ${CMAKE_CURRENT_LIST_DIR}/step_nohook_test.cpp LIBS Support)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/step_trace)
ferrow_test_in_env(support_step_nohook support_step_nohook "StepNoHook.*"
                   "HK7FZ=2f:${CMAKE_CURRENT_BINARY_DIR}/step_trace/nohook.log")
