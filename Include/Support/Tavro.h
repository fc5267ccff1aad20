// The support layer's single exit for broken internal preconditions, and the
// assertion macros built on it. Never used for conditions outside input can
// reach.
#pragma once

#include <string>

#include "Tools/tools.h"

namespace Tavro
{
namespace Support
{
// Writes "tavro_abort() called from <function>() at <file>:<line> for reason:
// <message>" to the trace (level 1) and to stderr, the call stack to both,
// flushes every stream and aborts. A null function reads as "<UNKNOWN>".
[[noreturn]] void tavro_abort(const char* function, const char* file, int line, const char* format,
                              ...) TOOLS_PRINTF(4, 5);

// The system's text for an errno value.
std::string tavro_strerror(int errorNumber);

// Text of the exception in flight that never throws: a heap copy the caller
// frees, or, when *failed is set, a constant that must not be freed. Defined
// with the exception family; declared here for TAVRO_ASSERT, which is expanded
// in every namespace.
const char* tavro_getCurrentExceptionMessageNoFail(bool* failed);
} // namespace Support
} // namespace Tavro

#define TAVRO_ASSERT(cond)                                                                  \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            /* Formatting the abort message may itself throw (out of memory); the */       \
            /* process must still end, naming what went wrong. */                           \
            try {                                                                           \
                ::Tavro::Support::tavro_abort(__func__, __FILE__, __LINE__,                 \
                                              "Assertion Failed: %s", #cond);               \
            } catch (...) {                                                                 \
                ::Tavro::Support::tavro_abort(                                              \
                    __func__, __FILE__, __LINE__,                                           \
                    "Exception occurred while calling tavro_abort(): %s",                   \
                    ::Tavro::Support::tavro_getCurrentExceptionMessageNoFail(nullptr));     \
            }                                                                               \
        }                                                                                   \
    } while (0)

#define TAVRO_ABORT_INVALID_ENUM(value)                                                     \
    ::Tavro::Support::tavro_abort(__func__, __FILE__, __LINE__, "Invalid enum value %ld",   \
                                  static_cast<long>(value))
