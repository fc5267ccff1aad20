// The trace channel: reading "HK7FZ", building and writing lines, stack and
// hex dumps, the SIGPROF toggle and error-number names.
#include "Tools/trace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

std::atomic<int32_t> tavro_trace_mode{TAVRO_TRACE_UNREAD};

namespace
{
// Chosen once by _tavro_trace_check and never closed, so that traces from
// static destructors still have somewhere to go.
FILE* tavro_trace_file = nullptr;
// Exists only with option 'l' and a named file; never destroyed.
std::recursive_mutex* tavro_trace_lock = nullptr;
double trace_start = 0;
// The mode word parked by the SIGPROF toggle; only the handler touches it.
std::atomic<int32_t> save_mode{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "save_mode is used by a signal handler");

// Set once a write to the trace file failed: tracing is then off for good.
std::atomic<bool> trace_output_failed{false};

constexpr const char* trace_variable = "HK7FZ";
// Separator before the suffix fields: options s, t, l, T and the letterless bit.
constexpr int32_t TRACE_SUFFIX_BITS = 0xE600;
constexpr int trace_stack_max_frames = 1024;

class ErrnoSaver
{
public:
    ErrnoSaver() : m_saved(errno) {}
    ~ErrnoSaver() { errno = m_saved; }
    ErrnoSaver(const ErrnoSaver&) = delete;
    ErrnoSaver& operator=(const ErrnoSaver&) = delete;
    int saved() const { return m_saved; }

private:
    int m_saved;
};

// Acquire pairs with the release store that publishes the output stream and
// lock along with the mode word. Call sites load relaxed; this runs only once
// they found tracing on.
int32_t current_mode() { return tavro_trace_mode.load(std::memory_order_acquire); }

double wall_clock_seconds()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}

unsigned thread_tag()
{
    const auto tid = static_cast<uint32_t>(gettid());
    return (tid & 0xFFFFu) ^ ((tid >> 16) & 0xFFFFu);
}

// Reads the setting on first use and tells whether a call at this level passes.
bool trace_level_passes(int level)
{
    int32_t mode = current_mode();
    if (mode == TAVRO_TRACE_UNREAD) {
        _tavro_trace_check();
        mode = current_mode();
    }
    return (mode & 255) >= level;
}

// A failed write to the trace output must not take the host application down:
// tracing is switched off and the failure reported once.
void tavro_trace_disable(const char* function, const char* action)
{
    tavro_trace_mode.store(0, std::memory_order_relaxed);
    if (!trace_output_failed.exchange(true))
        std::fprintf(stderr, "%s: Failed to %s the tracefile, tracing switched off\n", function,
                     action);
}

bool tavro_trace_lock_file(bool lock)
{
    TOOLS_ASSERT(tavro_trace_lock);
    if (flock(fileno(tavro_trace_file), lock ? LOCK_EX : LOCK_UN) != 0) {
        tavro_trace_disable("tavro_trace_lock_file", lock ? "lock" : "unlock");
        return false;
    }
    return true;
}

// Holds the process mutex and the advisory file lock when option 'l' made them.
class TraceWriteGuard
{
public:
    TraceWriteGuard()
    {
        if (tavro_trace_lock == nullptr)
            return;
        tavro_trace_lock->lock();
        m_fileLocked = tavro_trace_lock_file(true);
        m_ok = m_fileLocked;
    }
    ~TraceWriteGuard()
    {
        if (tavro_trace_lock == nullptr)
            return;
        if (m_fileLocked)
            tavro_trace_lock_file(false);
        tavro_trace_lock->unlock();
    }
    TraceWriteGuard(const TraceWriteGuard&) = delete;
    TraceWriteGuard& operator=(const TraceWriteGuard&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_fileLocked = false;
    bool m_ok = true;
};

bool trace_output_usable()
{
    return tavro_trace_file != nullptr && !trace_output_failed.load(std::memory_order_relaxed);
}

// Caller holds a TraceWriteGuard.
bool trace_write_locked(const char* bytes, size_t length)
{
    if (length == 0)
        return true;
    if (std::fwrite(bytes, length, 1, tavro_trace_file) != 1) {
        tavro_trace_disable("tavro_trace_write", "write to");
        return false;
    }
    return true;
}

// Caller holds a TraceWriteGuard.
void trace_flush_locked(bool flush)
{
    if (flush && (current_mode() & TAVRO_TRACE_FLUSH) && std::fflush(tavro_trace_file) != 0)
        tavro_trace_disable("tavro_trace_flush", "flush");
}

void tavro_trace_write(const char* bytes, size_t length, bool flush)
{
    if (!trace_output_usable())
        return;
    TraceWriteGuard guard;
    if (guard.ok() && trace_write_locked(bytes, length))
        trace_flush_locked(flush);
}

const char* short_function_name(const char* function)
{
    if (function == nullptr)
        return "?";
    // A decorated name of an anonymous scope keeps only its "::" part onwards.
    if (function[0] == '`') {
        if (const char* quote = std::strstr(function, "':"))
            return quote + 1;
    }
    return function;
}

const char* base_name(const char* file)
{
    if (file == nullptr)
        return "?";
    const char* slash = std::strrchr(file, '/');
    return slash != nullptr ? slash + 1 : file;
}

void append_suffix_fields(BUF* line, int32_t mode, const char* file)
{
    if (mode & TRACE_SUFFIX_BITS)
        buf_append(line, "\t", 1);
    if (mode & TAVRO_TRACE_TIME) {
        const time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        buf_printf(line, " %02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    }
    if (mode & TAVRO_TRACE_SECONDS)
        buf_printf(line, " @%.5f", wall_clock_seconds() - trace_start);
    if (mode & TAVRO_TRACE_THREAD)
        buf_printf(line, " #%04X", thread_tag());
    if (mode & TAVRO_TRACE_PID)
        buf_printf(line, " pid:%u", static_cast<unsigned>(getpid()));
    if (!(mode & TAVRO_TRACE_NOFILE))
        buf_printf(line, " %s", base_name(file));
}

void do_tavro_trace_va(const char* function, const char* file, int line, int errorNumber,
                       bool flush, const char* format, va_list args) TOOLS_PRINTF(6, 0);

void do_tavro_trace_va(const char* function, const char* file, int line, int errorNumber,
                       bool flush, const char* format, va_list args)
{
    ErrnoSaver errnoSaver;
    const int32_t mode = current_mode();
    // Tracing runs in destructors and error paths: a line that cannot be
    // built (no memory) is dropped rather than thrown at the caller.
    try {
        LocalBUF<buf_local_max> text;
        buf_printf(text.get(), "%s:%d\t", short_function_name(function), line);
        buf_vprintf(text.get(), format, args);

        const size_t formatLength = std::strlen(format);
        const char last = formatLength > 0 ? format[formatLength - 1] : '\0';
        if (last == ' ' || last == ':') {
            const char* name = errname(errorNumber);
            buf_append(text.get(), name, std::strlen(name));
        }
        append_suffix_fields(text.get(), mode, file);
        if (formatLength > 0)
            buf_append(text.get(), "\n", 1);
        tavro_trace_write(text.begin(), text.length(), flush);
    } catch (...) {
    }
}

void do_tavro_trace(const char* function, const char* file, int line, const char* format, ...)
    TOOLS_PRINTF(4, 5);

// Internal lines (stack and dump headers) never name an error and never flush.
void do_tavro_trace(const char* function, const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    do_tavro_trace_va(function, file, line, 0, false, format, args);
    va_end(args);
}

// ---------------------------------------------------------------------------
// Stack dumps

using StackLineWriter = void (*)(void* target, bool last, const char* format, ...);

void WriteStackLineToTrace(void* target, bool last, const char* format, ...) TOOLS_PRINTF(3, 4);
void WriteStackLineToStream(void* target, bool last, const char* format, ...) TOOLS_PRINTF(3, 4);

// Frame lines are short; one that cannot be built (no memory) is dropped.
void WriteStackLineToTrace(void* /*target*/, bool last, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try {
        LocalBUF<buf_local_max> text;
        buf_vprintf(text.get(), format, args);
        buf_printf(text.get(), " #%04X\n", thread_tag());
        tavro_trace_write(text.begin(), text.length(), last);
    } catch (...) {
    }
    va_end(args);
}

void WriteStackLineToStream(void* target, bool /*last*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try {
        LocalBUF<buf_local_max> text;
        buf_vprintf(text.get(), format, args);
        buf_append(text.get(), "\n", 1);
        std::fwrite(text.begin(), text.length(), 1, static_cast<FILE*>(target));
    } catch (...) {
    }
    va_end(args);
}

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

void do_tavro_stack(void* target, StackLineWriter writer)
{
    void* frames[trace_stack_max_frames];
    const int count = backtrace(frames, trace_stack_max_frames);
    std::unique_ptr<char*, FreeDeleter> symbols(backtrace_symbols(frames, count));
    if (!symbols)
        writer(target, false, "%s", "do_tavro_stack: backtrace_symbols() failed.");
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        if (symbols)
            writer(target, last, "\tat %s", symbols.get()[i]);
        else
            writer(target, last, "\tat %p", frames[i]);
    }
}

// ---------------------------------------------------------------------------
// Hex dumps

constexpr int hex_row_bytes = 32;
constexpr int hex_row_half = 16;
// "  " + 33 text columns + '|' + 32 * " XX" + ' ' + " #XXXX\n" + NUL, rounded up.
constexpr size_t hex_row_capacity = 192;

// Builds one row without its ending; returns its length.
size_t format_hex_row(char* row, const unsigned char* bytes, int count)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    size_t n = 0;
    row[n++] = ' ';
    row[n++] = ' ';
    for (int i = 0; i < hex_row_bytes; ++i) {
        if (i == hex_row_half)
            row[n++] = ' ';
        if (i < count)
            row[n++] = std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
        else
            row[n++] = ' ';
    }
    row[n++] = '|';
    for (int i = 0; i < count; ++i) {
        if (i == hex_row_half)
            row[n++] = ' ';
        row[n++] = ' ';
        row[n++] = hexDigits[bytes[i] >> 4];
        row[n++] = hexDigits[bytes[i] & 0xF];
    }
    return n;
}

// ---------------------------------------------------------------------------
// Reading the setting

int32_t parse_option_bits(const char* options, size_t length)
{
    static const struct
    {
        char letter;
        int32_t bit;
    } optionTable[] = {{'f', TAVRO_TRACE_FLUSH},  {'s', TAVRO_TRACE_SECONDS},
                       {'t', TAVRO_TRACE_THREAD}, {'n', TAVRO_TRACE_NOFILE},
                       {'p', TAVRO_TRACE_PID},    {'l', TAVRO_TRACE_LOCK},
                       {'T', TAVRO_TRACE_TIME}};
    int32_t bits = 0;
    for (const auto& option : optionTable) {
        if (std::memchr(options, option.letter, length) != nullptr)
            bits |= option.bit;
    }
    return bits;
}

void install_sigprof_handler()
{
    struct sigaction action{};
    action.sa_handler = on_sigprof;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction previous{};
    if (sigaction(SIGPROF, &action, &previous) != 0)
        return;
    // Someone else owns SIGPROF (a profiler): leave it to them.
    if (previous.sa_handler != SIG_DFL || (previous.sa_flags & SA_SIGINFO))
        sigaction(SIGPROF, &previous, nullptr);
}

// The trace file may hold secrets: created for the owner alone, never
// through a link (one planted in a shared folder would send the trace where
// its maker can read it), and an existing file of ours that others may read
// is narrowed to the owner before anything is written.
FILE* open_trace_file(const char* path)
{
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    struct stat info{};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) != 0)
        (void)fchmod(fd, 0600);
    FILE* stream = fdopen(fd, "a");
    if (stream == nullptr) {
        const int savedErrno = errno;
        close(fd);
        errno = savedErrno;
    }
    return stream;
}

// Chooses the output; returns the mode with 'l' cleared when it is stderr.
int32_t choose_trace_output(const char* colon, int32_t mode)
{
    if (tavro_trace_file == nullptr) {
        if (colon != nullptr) {
            const char* path = colon + 1;
            tavro_trace_file = open_trace_file(path);
            if (tavro_trace_file == nullptr)
                std::fprintf(stderr, "Failed to open \"%s\" for %s, reverting to stderr: %s\n", path,
                             trace_variable, errname(errno));
        }
        if (tavro_trace_file == nullptr)
            tavro_trace_file = stderr;
    }
    if (tavro_trace_file == stderr)
        mode &= ~TAVRO_TRACE_LOCK;
    return mode;
}

void read_trace_setting()
{
    ErrnoSaver errnoSaver;
    const char* value = nullptr;
    Tavro::tavro_getenv(&value, nullptr, trace_variable);
    if (value == nullptr) {
        tavro_trace_mode.store(0, std::memory_order_release);
        return;
    }
    int32_t mode = std::atoi(value);
    if (mode == 0) {
        tavro_trace_mode.store(0, std::memory_order_release);
        return;
    }
    if (trace_start == 0)
        trace_start = wall_clock_seconds();

    const char* colon = std::strchr(value, ':');
    const size_t optionLength = colon != nullptr ? static_cast<size_t>(colon - value) : std::strlen(value);
    mode |= parse_option_bits(value, optionLength);
    install_sigprof_handler();
    mode = choose_trace_output(colon, mode);

    if (mode & TAVRO_TRACE_LOCK) {
        std::setvbuf(tavro_trace_file, nullptr, _IONBF, 0);
        if (tavro_trace_lock == nullptr)
            tavro_trace_lock = new std::recursive_mutex; // lives until the process ends
    } else if (mode & TAVRO_TRACE_FLUSH) {
        std::setvbuf(tavro_trace_file, nullptr, _IOLBF, 4096);
    }
    tavro_trace_mode.store(mode, std::memory_order_release);

    if (!(mode & TAVRO_TRACE_NOFILE))
        tavro_trace(1, "_tavro_trace_check", __FILE__, __LINE__,
                    "Starting to trace with %s=\"%s\" from PID=%d\n", trace_variable, value,
                    static_cast<int>(getpid()));
}

// Reads the setting at library load, before anything else of the library runs.
const bool trace_setting_read_at_load = [] {
    if (current_mode() == TAVRO_TRACE_UNREAD)
        _tavro_trace_check();
    return true;
}();
} // namespace

// ---------------------------------------------------------------------------
// Public entry points

void _tavro_trace_check()
{
    // Several threads may meet the unread mode word at once; the first reads
    // the setting and the others wait for it.
    static std::once_flag once;
    std::call_once(once, read_trace_setting);
}

void tavro_trace_va(int level, const char* function, const char* file, int line, const char* format,
                    va_list args)
{
    ErrnoSaver errnoSaver;
    if (!trace_level_passes(level))
        return;
    do_tavro_trace_va(function, file, line, errnoSaver.saved(), true, format, args);
}

void tavro_trace(int level, const char* function, const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    tavro_trace_va(level, function, file, line, format, args);
    va_end(args);
}

void tavro_tstack(int level, const char* function, const char* file, int line)
{
    ErrnoSaver errnoSaver;
    if (!trace_level_passes(level))
        return;
    do_tavro_trace(function, file, line, "%s", "Current stack trace:");
    do_tavro_stack(nullptr, WriteStackLineToTrace);
}

void tavro_stack(FILE* stream)
{
    ErrnoSaver errnoSaver;
    std::fputs("Current stack trace:\n", stream);
    do_tavro_stack(stream, WriteStackLineToStream);
}

void tavro_tdump(int level, const char* function, const char* file, int line, const void* data,
                 int length, const char* label)
{
    ErrnoSaver errnoSaver;
    if (!trace_level_passes(level))
        return;
    // Header "(label) [length]", or "[length]" without a label.
    if (label != nullptr && label[0] != '\0')
        do_tavro_trace(function, file, line, "(%s) [%d]", label, length);
    else
        do_tavro_trace(function, file, line, "[%d]", length);

    if (!trace_output_usable())
        return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const bool threadTag = (current_mode() & TAVRO_TRACE_THREAD) != 0;
    TraceWriteGuard guard;
    if (!guard.ok())
        return;
    for (int offset = 0; offset < length; offset += hex_row_bytes) {
        char row[hex_row_capacity];
        size_t n = format_hex_row(row, bytes + offset, std::min(hex_row_bytes, length - offset));
        if (threadTag)
            n += static_cast<size_t>(std::snprintf(row + n, sizeof row - n, " #%04X", thread_tag()));
        row[n++] = '\n';
        if (!trace_write_locked(row, n))
            return;
    }
    trace_flush_locked(true);
}

void hexdumpf(FILE* stream, const void* data, int count, const char* prefix)
{
    if (count <= 0)
        return;
    if (stream == nullptr)
        stream = stderr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const bool hasPrefix = prefix != nullptr && prefix[0] != '\0';
    for (int offset = 0; offset < count; offset += hex_row_bytes) {
        char row[hex_row_capacity];
        const size_t n = format_hex_row(row, bytes + offset, std::min(hex_row_bytes, count - offset));
        if (hasPrefix)
            std::fprintf(stream, "%s\t", prefix);
        std::fprintf(stream, "%.*s", static_cast<int>(n), row);
        std::putc('\n', stream);
    }
}

const char* errname(int errorNumber)
{
    long long number = errorNumber;
    if (number < 0)
        number = -number;
    if (number >= 10000)
        number -= 10000;
    if (number == 0)
        return "";
    if (number > INT32_MAX)
        return "Eunknown";
    const char* name = strerrorname_np(static_cast<int>(number));
    return name != nullptr ? name : "Eunknown";
}

void on_sigprof(int /*signalNumber*/)
{
    if (tavro_trace_mode.load(std::memory_order_relaxed) == TAVRO_TRACE_UNREAD)
        return;
    // Only this handler touches save_mode, and SIGPROF is blocked while it runs.
    const int32_t parked = save_mode.load(std::memory_order_relaxed);
    save_mode.store(tavro_trace_mode.exchange(parked), std::memory_order_relaxed);
}
