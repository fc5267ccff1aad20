#pragma once

// The raising convention. Every raise site writes, when tracing is on, the
// level-1 trace line "Throwing: %s" with the raise expression as written and
// then the call stack, and throws the exception by value:
//
//     TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"EncodingNotRecog"));
//
// This header depends on the trace channel only, so that any header may use
// the macro; the exception type must be complete where the macro is expanded.
// Internal errors (invalid argument, invalid operation) have their own macros
// in Support/Exceptions/InternalErrors.h.

#include "Tools/trace.h"

#define TAVROTHROW(...)                                  \
    do                                                   \
    {                                                    \
        TAVRO_TRACE(1, "Throwing: %s", #__VA_ARGS__);    \
        TAVRO_TSTACK(1);                                 \
        throw __VA_ARGS__;                               \
    } while (0)
