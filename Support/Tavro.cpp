// Process abort: one line naming the place and the reason, and the call
// stack, to the trace and to stderr, then abort().
#include "Support/Tavro.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Tools/trace.h"

namespace Tavro
{
namespace Support
{
namespace
{
// Message buffers are half a trace line's stack area: the abort line is
// written through the trace, which needs room for its own fields.
constexpr size_t abort_message_local_max = buf_local_max / 2;

[[noreturn]] void tavro_abort_impl(const char* function, const char* file, int line,
                                   const char* format, va_list args) TOOLS_PRINTF(4, 0);

[[noreturn]] void tavro_abort_impl(const char* function, const char* file, int line,
                                   const char* format, va_list args)
{
    LocalBUF<abort_message_local_max> message;
    buf_vprintf(message.get(), format, args);

    LocalBUF<abort_message_local_max> text;
    buf_printf(text.get(), "tavro_abort() called from %s%s at %s:%d for reason: ",
               function != nullptr ? function : "<UNKNOWN>", function != nullptr ? "()" : "",
               file != nullptr ? file : "?", line);
    buf_append(text.get(), message.begin(), message.length());
    buf_append(text.get(), "", 1); // terminator, not part of the line

    tavro_trace(1, __func__, __FILE__, __LINE__, "%s", text.begin());
    std::fprintf(stderr, "%s\n", text.begin());
    if (tavro_trace_on())
        tavro_tstack(1, __func__, __FILE__, __LINE__);
    tavro_stack(stderr);
    std::fflush(nullptr);
    std::abort();
}

// strerror_r comes in two flavours; both overloads make either compile.
[[maybe_unused]] const char* strerror_result(int result, const char* buffer)
{
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* strerror_result(const char* result, const char* /*buffer*/)
{
    return result;
}
} // namespace

void tavro_abort(const char* function, const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    tavro_abort_impl(function, file, line, format, args);
}

std::string tavro_strerror(int errorNumber)
{
    char buffer[256] = {};
    const char* text = strerror_result(strerror_r(errorNumber, buffer, sizeof buffer), buffer);
    return text != nullptr ? std::string(text) : std::string("Unknown error ") + std::to_string(errorNumber);
}
} // namespace Support
} // namespace Tavro
