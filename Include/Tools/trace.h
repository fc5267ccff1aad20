// The process-wide developer trace. Switched on only by the environment
// variable "HK7FZ" (read once at library load): a level, option letters and
// optionally ':' and an output file. A switched-off trace costs each call site
// one relaxed load and one comparison; no argument is evaluated.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "Tools/tools.h"

// The trace mode word: TAVRO_TRACE_UNREAD until the setting is read, 0 when
// off, else the level in bits 0-7 and the option bits below. Atomic because
// the SIGPROF handler toggles it while any thread may read it.
extern std::atomic<int32_t> tavro_trace_mode;
static_assert(std::atomic<int32_t>::is_always_lock_free, "the signal handler needs a lock-free word");

constexpr int32_t TAVRO_TRACE_UNREAD = 2147483647;

// Option bits of the mode word.
constexpr int32_t TAVRO_TRACE_FLUSH = 0x0100;   // 'f'
constexpr int32_t TAVRO_TRACE_SECONDS = 0x0200; // 's'
constexpr int32_t TAVRO_TRACE_THREAD = 0x0400;  // 't'
constexpr int32_t TAVRO_TRACE_NOFILE = 0x0800;  // 'n'
constexpr int32_t TAVRO_TRACE_PID = 0x1000;     // 'p'
constexpr int32_t TAVRO_TRACE_LOCK = 0x2000;    // 'l'
constexpr int32_t TAVRO_TRACE_TIME = 0x8000;    // 'T'

inline bool tavro_trace_on()
{
    return tavro_trace_mode.load(std::memory_order_relaxed) != 0;
}

// Writes one line when level <= the trace level. Preserves errno; a format
// ending in ' ' or ':' gets the name of errno at the call appended.
void tavro_trace(int level, const char* function, const char* file, int line, const char* format,
                 ...) TOOLS_PRINTF(5, 6);
void tavro_trace_va(int level, const char* function, const char* file, int line,
                    const char* format, va_list args) TOOLS_PRINTF(5, 0);

// Reads "HK7FZ" (once per process) and sets the mode word.
void _tavro_trace_check();

// "Current stack trace:" and one line per frame, when the level passes.
void tavro_tstack(int level, const char* function, const char* file, int line);

// A header line "(label) [length]" and the bytes as hex-dump rows.
void tavro_tdump(int level, const char* function, const char* file, int line, const void* data,
                 int length, const char* label);

// "Current stack trace:\n" and one "\tat <frame>\n" line per frame to stream.
void tavro_stack(FILE* stream);

// Hex-dump rows straight to stream (null: stderr), each prefixed by
// "prefix\t" when prefix is non-empty. Nothing for count <= 0.
void hexdumpf(FILE* stream, const void* data, int count, const char* prefix);

// Symbolic name of an error number: "" for 0, "Eunknown" when unknown.
// Negative numbers and numbers offset by 10000 name the same error.
const char* errname(int errorNumber);

// The SIGPROF handler: switches tracing off and back on.
void on_sigprof(int signalNumber);

#define TAVRO_TRACE(level, ...)                                                   \
    do {                                                                          \
        if (tavro_trace_on())                                                     \
            tavro_trace((level), __func__, __FILE__, __LINE__, __VA_ARGS__);      \
    } while (0)

#define TAVRO_TSTACK(level)                                                       \
    do {                                                                          \
        if (tavro_trace_on())                                                     \
            tavro_tstack((level), __func__, __FILE__, __LINE__);                  \
    } while (0)

#define TAVRO_TDUMP(level, data, length, label)                                   \
    do {                                                                          \
        if (tavro_trace_on())                                                     \
            tavro_tdump((level), __func__, __FILE__, __LINE__, (data), (length), (label)); \
    } while (0)
