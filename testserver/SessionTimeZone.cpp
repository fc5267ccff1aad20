/*
 * Resolves a zone name to an immutable rule, a fixed offset or an ICU region, and shifts
 * timestamps between wall-clock time and UTC by it. IsValidName and Set both go through RuleOf, so
 * they accept the same names. Set swaps the shared rule pointer under the mutex; a conversion
 * takes its own reference through Current and then works without the lock, so a concurrent Set can
 * neither change nor free the rule it is using.
 */
#include "SessionTimeZone.h"

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cctype>
#include <stdexcept>

namespace FerrowTestServer {

namespace {

constexpr std::int64_t MICROS_PER_MILLI = 1000;
constexpr std::int64_t MICROS_PER_SECOND = 1000000;

// Rounds down where C++ division truncates toward zero: -1 / 1000 gives quotient 0 with a
// remainder, so the answer is -1. Times before 1970 thus fall in the right millisecond. The
// divisor must not be zero.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

bool StartsWith(const std::string& text, const char* head)
{
    return text.rfind(head, 0) == 0;
}

// Reads one or two digits at `at`, or exactly two when `two` is set.
bool ReadField(const std::string& text, std::size_t& at, bool two, int& out)
{
    const std::size_t start = at;
    out = 0;
    while (at < text.size() && at - start < 2 && std::isdigit(static_cast<unsigned char>(text[at])))
    {
        out = out * 10 + (text[at++] - '0');
    }
    // A third digit stays unread, so "+123" stops at the 3 and ParseOffset refuses it for not
    // being a colon.
    return at - start == 2 || (!two && at - start == 1);
}

// "+H", "+HH", "+HH:mm" or "+HH:mm:ss" (or "-"), at most 18 hours: the
// offset in seconds.
bool ParseOffset(const std::string& text, int& seconds)
{
    if (text.empty() || (text[0] != '+' && text[0] != '-'))
    {
        return false;
    }
    std::size_t at = 1;
    int hours = 0;
    int minutes = 0;
    int secs = 0;
    if (!ReadField(text, at, false, hours))
    {
        return false;
    }
    if (at < text.size() && (text[at] != ':' || !ReadField(text, ++at, true, minutes)))
    {
        return false;
    }
    if (at < text.size() && (text[at] != ':' || !ReadField(text, ++at, true, secs)))
    {
        return false;
    }
    // "+18:00" passes, "+18:01" does not.
    if (at != text.size() || hours > 18 || minutes > 59 || secs > 59 || (hours == 18 && (minutes > 0 || secs > 0)))
    {
        return false;
    }
    // The sign covers the whole sum: "-05:30" is -(18000 + 1800) = -19800.
    seconds = (text[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60 + secs);
    return true;
}

// The offset of a fixed-offset name ("UTC", "Z", "-05:00", "UTC+9", ...).
bool ParseFixedZone(const std::string& name, int& seconds)
{
    seconds = 0;
    if (name == "Z")
    {
        return true;
    }
    // "UTC" has to come before "UT": the first matching prefix decides, and "UT" would leave "C+9"
    // of "UTC+9", which is no offset.
    for (const char* prefix : {"UTC", "GMT", "UT"})
    {
        if (StartsWith(name, prefix))
        {
            const std::string rest = name.substr(std::char_traits<char>::length(prefix));
            return rest.empty() || ParseOffset(rest, seconds);
        }
    }
    return ParseOffset(name, seconds);
}

} // namespace

// A fixed offset, or a region whose offset ICU's zone data gives.
struct SessionTimeZone::Rule
{
    // Counts only while region is null.
    std::int64_t offsetMicros = 0;
    std::unique_ptr<icu::TimeZone> region;
};

// The default rule is offset zero, hence UTC. m_rule is not null from here on, as Set stores no
// null rule, so the conversions use it unchecked.
SessionTimeZone::SessionTimeZone() : m_rule(std::make_shared<Rule>()) {}

SessionTimeZone::~SessionTimeZone() = default;

std::shared_ptr<const SessionTimeZone::Rule> SessionTimeZone::RuleOf(const std::string& name)
{
    auto rule = std::make_shared<Rule>();
    int seconds = 0;
    if (ParseFixedZone(name, seconds))
    {
        rule->offsetMicros = seconds * MICROS_PER_SECOND;
        return rule;
    }
    // A region is "area/city"; ICU's other names (abbreviations, custom
    // "GMT+h" forms) are not Spark's.
    if (name.find('/') == std::string::npos)
    {
        return nullptr;
    }
    rule->region.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    icu::UnicodeString id;
    // For an unknown name ICU answers a placeholder zone that behaves as GMT, not null; without
    // the ID check a misspelled region would pass as UTC.
    if (!rule->region || rule->region->getID(id) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID))
    {
        return nullptr;
    }
    return rule;
}

bool SessionTimeZone::IsValidName(const std::string& name)
{
    return RuleOf(name) != nullptr;
}

void SessionTimeZone::Set(const std::string& name)
{
    // Resolved before locking, so readers do not wait for the zone lookup.
    std::shared_ptr<const Rule> rule = RuleOf(name);
    if (!rule)
    {
        throw std::invalid_argument("Cannot resolve the given timezone: " + name);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rule = std::move(rule);
}

std::shared_ptr<const SessionTimeZone> SessionTimeZone::Snapshot() const
{
    auto copy = std::make_shared<SessionTimeZone>();
    copy->m_rule = Current();
    return copy;
}

std::shared_ptr<const SessionTimeZone::Rule> SessionTimeZone::Current() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rule;
}

std::int64_t SessionTimeZone::ToUtc(std::int64_t wallClockMicros) const
{
    const std::shared_ptr<const Rule> rule = Current();
    if (!rule->region)
    {
        return wallClockMicros - rule->offsetMicros;
    }
    std::int32_t raw = 0;
    std::int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes milliseconds. The rounded value serves just to find the offset; the result starts
    // from the full microseconds and loses no digits.
    const auto localDate = static_cast<UDate>(FloorDiv(wallClockMicros, MICROS_PER_MILLI));
    // As java.time resolves a local time: one the clocks skip is read with
    // the offset before the shift (so it moves forward by the gap), one
    // they repeat takes the earlier of its two offsets.
    if (const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(rule->region.get()))
    {
        basic->getOffsetFromLocal(localDate, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw, daylight, status);
    }
    else
    {
        rule->region->getOffset(localDate, true, raw, daylight, status);
    }
    // Raw and daylight offsets add up: -18000000 + 3600000 ms makes noon 16:00 UTC. If ICU reports
    // an error, the offset counts as zero.
    return wallClockMicros - (U_SUCCESS(status) ? static_cast<std::int64_t>(raw) + daylight : 0) * MICROS_PER_MILLI;
}

std::int64_t SessionTimeZone::ToWallClock(std::int64_t utcMicros) const
{
    const std::shared_ptr<const Rule> rule = Current();
    if (!rule->region)
    {
        return utcMicros + rule->offsetMicros;
    }
    std::int32_t raw = 0;
    std::int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    // False marks the time as UTC; an instant has exactly one offset, so no skipped or repeated
    // case arises.
    rule->region->getOffset(static_cast<UDate>(FloorDiv(utcMicros, MICROS_PER_MILLI)), false, raw, daylight, status);
    return utcMicros + (U_SUCCESS(status) ? static_cast<std::int64_t>(raw) + daylight : 0) * MICROS_PER_MILLI;
}

} // namespace FerrowTestServer
