# The support library's own symbols that it uses without defining: only those
# the allowed list names (and explains) may remain.
add_test(NAME SupportUndefinedSymbols
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_undefined_symbols.sh $<TARGET_FILE:Support>
                 ${CMAKE_CURRENT_LIST_DIR}/support_undefined_symbols.txt)
