/*
 * Splits text at a separator and parses numbers that may carry a one-letter unit, such as "10M".
 * The parser reports problems through WarnAboutValue, which formats the text once for both the log
 * and the trace channel.
 */
#include "DriverSupport/DSStringUtils.h"

#include "DriverSupport/DSComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <cinttypes>
#include <cstdarg>
#include <limits>

namespace Tavro {
namespace DriverSupport {

// Units are powers of 1024, looked up by a single character; upper and lower case need an entry
// each.
const DSMultiplierMap DS_DEFAULT_MULTIPLIER_MAP = {
    {'b', 1}, {'B', 1}, {'k', 1024}, {'K', 1024}, {'m', 1048576}, {'M', 1048576}, {'g', 1073741824}, {'G', 1073741824},
};

namespace {

// A rejected or adjusted value: a warning in the log and on the trace
// channel, formatted only when one of them takes it.
void WarnAboutValue(Support::ILogger* in_logger, const char* in_format, ...) TAVRO_LOG_FORMAT_CHECK(2, 3);

void WarnAboutValue(Support::ILogger* in_logger, const char* in_format, ...)
{
    const bool toLog = (nullptr != in_logger) && (in_logger->GetLogLevel() >= Support::LOG_WARNING);
    if (!toLog && !tavro_trace_on())
    {
        return;
    }
    va_list args;
    va_start(args, in_format);
    const std::string text = Support::FormatText(in_format, args);
    va_end(args);
    if (toLog)
    {
        // The finished text may contain a per cent sign from the value, so it is passed as an
        // argument and not as the format.
        in_logger->LogWarning(DS_LOG_NAMESPACE, "DSStringUtils", "ParseNumericValueStrWithMiltiplier", "%s",
                              text.c_str());
    }
    TAVRO_TRACE(2, "%s", text.c_str());
}

bool IsDecimalDigit(char in_character)
{
    return ('0' <= in_character) && (in_character <= '9');
}

bool IsBlank(char in_character)
{
    // Blank, tab, line feed, vertical tab, form feed, carriage return.
    return (' ' == in_character) || (('\t' <= in_character) && (in_character <= '\r'));
}

} // namespace

// Appends to io_pieces without clearing it. "a;;b" gives "a", "", "b" with in_keepEmpty and "a",
// "b" without. Empty text gives one empty piece or none.
void DSStringUtils::Split(const char* in_text, char in_separator, std::vector<std::string>& io_pieces,
                          bool in_keepEmpty)
{
    TAVRO_ASSERT(in_text);
    const char* start = in_text;
    for (;;)
    {
        const char* end = start;
        while (('\0' != *end) && (in_separator != *end))
        {
            ++end;
        }
        if (in_keepEmpty || (end != start))
        {
            io_pieces.emplace_back(start, end);
        }
        if ('\0' == *end)
        {
            return;
        }
        start = end + 1;
    }
}

// out_value is written just before true is returned; on failure it keeps its old value. "10 MB"
// has two digits and its unit at index 3, so the result is 10 * 1048576 = 10485760; what follows
// the unit letter is ignored.
bool DSStringUtils::ParseNumericValueStrWithMiltiplier(const std::string& in_value, uint64_t in_defaultMultiplier,
                                                       uint64_t& out_value, const DSMultiplierMap* in_multipliers,
                                                       Support::ILogger* in_logger)
{
    TAVRO_ASSERT(0 != in_defaultMultiplier);
    if (in_value.empty())
    {
        WarnAboutValue(in_logger, "Empty value string.");
        return false;
    }

    std::string text(in_value);
    Support::LTrim(text);
    size_t digits = 0;
    while ((digits < text.size()) && IsDecimalDigit(text[digits]))
    {
        ++digits;
    }
    // A sign is not a digit, so "-5" and "+5" end here.
    if (0 == digits)
    {
        WarnAboutValue(in_logger, "Malformed value string: %s", text.c_str());
        return false;
    }

    uint64_t number = 0;
    try
    {
        number = Support::NumberConverter::ConvertStringToUInt64(text.data(), digits, true);
    }
    catch (const Support::ErrorException&)
    {
        // More digits than 64 bits hold.
        WarnAboutValue(in_logger, "Malformed value string: %s", text.c_str());
        return false;
    }

    uint64_t multiplier = in_defaultMultiplier;
    size_t unit = digits;
    while ((unit < text.size()) && IsBlank(text[unit]))
    {
        ++unit;
    }
    if (unit < text.size())
    {
        // A map given by the caller replaces the default one; the two are not merged.
        const DSMultiplierMap& multipliers = (nullptr != in_multipliers) ? *in_multipliers : DS_DEFAULT_MULTIPLIER_MAP;
        const DSMultiplierMap::const_iterator found = multipliers.find(text[unit]);
        if (multipliers.end() != found)
        {
            multiplier = found->second;
            TAVRO_ASSERT(0 != multiplier);
        }
        else
        {
            // An unknown unit is no failure: "5x" with a default multiplier of 1024 gives 5120.
            WarnAboutValue(in_logger, "No matching multiplier found for %s, using default multiplier %" PRIu64 ".",
                           text.c_str(), in_defaultMultiplier);
        }
    }

    // Dividing the limit avoids a product that would wrap. For 1024 the largest number accepted is
    // 18014398509481983. A multiplier of 0 would divide by zero, hence the assertions above.
    if (std::numeric_limits<uint64_t>::max() / multiplier < number)
    {
        WarnAboutValue(in_logger, "Value too large: %s", text.c_str());
        return false;
    }
    out_value = number * multiplier;
    return true;
}

} // namespace DriverSupport
} // namespace Tavro
