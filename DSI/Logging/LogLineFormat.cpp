/*
 * Builds the pieces of a log line as text appended to the caller's string: first the time stamp,
 * then the prefix with level, thread and origin, after which the caller adds its message. It also
 * turns setting texts into levels, writes whole lines to standard error and fetches the text of a
 * logged exception. The functions keep no state of their own; the level tables are indexed by the
 * numeric level, so their order must match the enumeration.
 */
#include "LogLineFormat.h"
#include "Support/NameCase.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IMessageSource.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/Thread.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/time.h>

namespace Tavro {
namespace DSI {
namespace LogLineFormat {

using Support::LogLevel;

namespace {

const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Short names are padded to five characters so that the columns after the level line up.
const char* const LEVEL_TEXTS[] = {"OFF  ", "FATAL", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"};

// Names and digits of the levels, in level order.
const char* const LEVEL_NAMES[] = {"Off", "Fatal", "Error", "Warning", "Info", "Debug", "Trace"};
const char* const LEVEL_DIGITS[] = {"0", "1", "2", "3", "4", "5", "6"};

const char LOG_PREFIX[] = "LOG_";
const size_t LOG_PREFIX_LENGTH = sizeof(LOG_PREFIX) - 1;

// Writes the last two decimal digits, 7 as "07", and moves the caller's pointer past them; it adds
// no NUL.
void AppendTwoDigits(char*& io_out, int in_value)
{
    *io_out++ = static_cast<char>('0' + (in_value / 10) % 10);
    *io_out++ = static_cast<char>('0' + in_value % 10);
}

} // namespace

// The longest result, "Mar 02 09:05:03.001", has 19 characters, so the buffer needs at least 20
// bytes with the NUL.
size_t FormatTimestamp(const struct tm& in_localTime, int in_millis, char* out_buffer)
{
    char* out = out_buffer;
    const int month = in_localTime.tm_mon;
    std::memcpy(out, (month >= 0 && month < 12) ? MONTHS[month] : "???", 3);
    out += 3;
    *out++ = ' ';
    AppendTwoDigits(out, in_localTime.tm_mday);
    *out++ = ' ';
    AppendTwoDigits(out, in_localTime.tm_hour);
    *out++ = ':';
    AppendTwoDigits(out, in_localTime.tm_min);
    *out++ = ':';
    AppendTwoDigits(out, in_localTime.tm_sec);
    // A value outside 0 to 999 leaves the fraction out; AppendCurrentTimestamp passes -1 for that.
    if (in_millis >= 0 && in_millis <= 999)
    {
        *out++ = '.';
        *out++ = static_cast<char>('0' + in_millis / 100);
        // With 7 milliseconds the line above writes "0" and this one "07", which gives ".007".
        AppendTwoDigits(out, in_millis % 100);
    }
    *out = '\0';
    return static_cast<size_t>(out - out_buffer);
}

void AppendCurrentTimestamp(std::string& io_line, bool in_withMillis)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct tm localTime;
    localtime_r(&now.tv_sec, &localTime);
    char buffer[TIMESTAMP_BUFFER_SIZE];
    const int millis = in_withMillis ? static_cast<int>(now.tv_usec / 1000) : -1;
    io_line.append(buffer, FormatTimestamp(localTime, millis, buffer));
}

void AppendLinePrefix(std::string& io_line, LogLevel in_level, const char* in_namespace, const char* in_class,
                      const char* in_function)
{
    io_line += ' ';
    io_line += LevelText(in_level);
    io_line += ' ';
    char digits[16];
    // to_chars ignores the locale and writes no NUL, so the append below takes its end from
    // written.ptr.
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, Support::Thread::GetThreadId());
    io_line.append(digits, written.ptr);
    io_line += ' ';
    // Null names become empty text, because appending a null pointer to a std::string is
    // undefined.
    io_line += in_namespace ? in_namespace : "";
    io_line += "::";
    io_line += in_class ? in_class : "";
    io_line += "::";
    io_line += in_function ? in_function : "";
    io_line += ": ";
}

const char* LevelText(LogLevel in_level)
{
    // The range is tested before the value is used as an index into the table.
    if (in_level < Support::LOG_OFF || in_level > Support::LOG_TRACE)
    {
        return "UNKWN";
    }
    return LEVEL_TEXTS[in_level];
}

// "LOG_warning" loses its prefix and matches "Warning", giving 3; "LOG_4" matches the digit and
// gives 4. A bare "LOG_" is not longer than the prefix, so it is compared whole and ends as
// LOG_OFF.
LogLevel ParseLogLevel(const std::string& in_text)
{
    const bool hasPrefix =
        in_text.size() > LOG_PREFIX_LENGTH && 0 == Support::AsciiCompareNoCaseN(in_text.c_str(), LOG_PREFIX, LOG_PREFIX_LENGTH);
    const char* name = in_text.c_str() + (hasPrefix ? LOG_PREFIX_LENGTH : 0);
    for (int level = Support::LOG_OFF; level <= Support::LOG_TRACE; ++level)
    {
        if (0 == Support::AsciiCompareNoCase(name, LEVEL_NAMES[level]) || 0 == std::strcmp(name, LEVEL_DIGITS[level]))
        {
            return static_cast<LogLevel>(level);
        }
    }
    if (in_text.empty())
    {
        return Support::LOG_OFF;
    }
    int value = 0;
    try
    {
        // The whole text, prefix included: "LOG_7" is no number.
        value = Support::NumberConverter::ConvertStringToInt32(in_text, true);
    }
    catch (const Support::ErrorException&)
    {
        return Support::LOG_OFF;
    }
    // Numbers beyond the table are clamped: "9" gives LOG_TRACE and "-3" gives LOG_OFF.
    if (value > Support::LOG_TRACE)
    {
        return Support::LOG_TRACE;
    }
    return value < 0 ? Support::LOG_OFF : static_cast<LogLevel>(value);
}

LogLevel ParseLogLevel(const Support::tavro_wstring& in_text)
{
    return ParseLogLevel(in_text.GetAsUTF8());
}

void WriteToStdErr(const char* in_format, va_list& in_args)
{
    // Holding the stream lock over all three calls keeps another thread's output from landing
    // between the text and its line feed.
    flockfile(stderr);
    va_list args;
    // vfprintf uses up the list it is given, so it gets a copy and the caller's list stays usable.
    va_copy(args, in_args);
    std::vfprintf(stderr, in_format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    funlockfile(stderr);
}

std::string ExceptionText(const Support::ErrorException& in_exception, const std::string& in_locale)
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    if (nullptr == driver)
    {
        return in_exception.ToString().GetAsUTF8();
    }
    Support::SharedPtr<Support::IMessageSource> msgSource = driver->GetMessageSource();
    TAVRO_ASSERT(!msgSource.IsNull());
    // Loading the text caches it in the exception; the caller's stays as it was.
    Support::ErrorException copy(in_exception);
    return copy.GetMessageText(msgSource, in_locale).GetAsUTF8();
}

} // namespace LogLineFormat
} // namespace DSI
} // namespace Tavro
