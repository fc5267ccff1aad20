# The trace channel reads "HK7FZ" once at load, so each value runs in its own
# process. The cases only make sense under their value: not discovered.
ferrow_test_program(tools_trace_env ${CMAKE_CURRENT_LIST_DIR}/trace_env_test.cpp LIBS Tools)

set(FERROW_TRACE_DIR ${CMAKE_CURRENT_BINARY_DIR}/trace_env)
file(MAKE_DIRECTORY ${FERROW_TRACE_DIR})

function(ferrow_trace_case name filter hk7fz)
  ferrow_test_in_env(tools_trace_env.${name} tools_trace_env "TraceEnv.${filter}" "HK7FZ=${hk7fz}")
endfunction()

ferrow_test_in_env(tools_trace_env.off_unset tools_trace_env "TraceEnv.Off")
set_tests_properties(tools_trace_env.off_unset PROPERTIES ENVIRONMENT_MODIFICATION "HK7FZ=unset:")
ferrow_trace_case(off_zero       Off                            "0:${FERROW_TRACE_DIR}/off_zero.log")
ferrow_trace_case(off_letters    Off                            "ft:${FERROW_TRACE_DIR}/off_letters.log")
ferrow_trace_case(level3         Level3Stderr:TraceEnv.StackDumpLines:TraceEnvDeath.* "3")
ferrow_trace_case(options        OptionsToFile                  "4tpsT:${FERROW_TRACE_DIR}/options.log")
ferrow_trace_case(plain          PlainFile                      "2:${FERROW_TRACE_DIR}/plain.log")
ferrow_trace_case(flushed        FlushedWithoutFileName         "2nf:${FERROW_TRACE_DIR}/flushed.log")
ferrow_trace_case(pid_alone      PidAlone                       "1p")
ferrow_trace_case(lock_stderr    LockClearedOnStderr            "2l")
ferrow_trace_case(locked_file    LockedFileKeepsLinesWhole      "2l:${FERROW_TRACE_DIR}/locked.log")
ferrow_trace_case(bare_colon     BareColonFallsBackToStderr     "2:")
ferrow_trace_case(negative_level NegativeLevelSetsEverything    "-1")
ferrow_trace_case(hexdump        HexDumpRows                    "4t:${FERROW_TRACE_DIR}/hexdump.log")
ferrow_trace_case(sigprof        SigprofTogglesTracing          "2:${FERROW_TRACE_DIR}/sigprof.log")
ferrow_trace_case(failed_write   FailedWriteSwitchesTracingOff  "1fn:/dev/full")
