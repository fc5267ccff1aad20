#include "TEHttpDate.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Tavro {
namespace ThriftExtension {

namespace {

const char* const DAYS[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const LONG_DAYS[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A cursor over the text; every reader returns false at the first mismatch.
class DateReader
{
public:
    explicit DateReader(const std::string& in_text) : m_text(in_text), m_at(0) {}

    bool Literal(const char* in_literal)
    {
        const size_t length = std::strlen(in_literal);
        if (0 != m_text.compare(m_at, length, in_literal))
        {
            return false;
        }
        m_at += length;
        return true;
    }

    bool OneOf(const char* const* in_names, int in_count, int& out_index)
    {
        for (int i = 0; i < in_count; ++i)
        {
            if (Literal(in_names[i]))
            {
                out_index = i;
                return true;
            }
        }
        return false;
    }

    // Exactly in_digits digits; a leading blank stands for a zero when allowed.
    bool Number(int in_digits, int& out_value, bool in_blankPadded = false)
    {
        out_value = 0;
        for (int i = 0; i < in_digits; ++i, ++m_at)
        {
            if (m_at >= m_text.size())
            {
                return false;
            }
            const char c = m_text[m_at];
            if ((' ' == c) && in_blankPadded && (0 == i))
            {
                continue;
            }
            if (!std::isdigit(static_cast<unsigned char>(c)))
            {
                return false;
            }
            out_value = out_value * 10 + (c - '0');
        }
        return true;
    }

    bool Time(std::tm& io_time)
    {
        return Number(2, io_time.tm_hour) && Literal(":") && Number(2, io_time.tm_min) && Literal(":") &&
               Number(2, io_time.tm_sec);
    }

    bool AtEnd() const { return m_at == m_text.size(); }

private:
    const std::string& m_text;
    size_t m_at;
};

bool ReadImfFixdate(const std::string& in_text, std::tm& out_time)
{
    DateReader reader(in_text);
    int day = 0;
    return reader.OneOf(DAYS, 7, day) && reader.Literal(", ") && reader.Number(2, out_time.tm_mday) &&
           reader.Literal(" ") && reader.OneOf(MONTHS, 12, out_time.tm_mon) && reader.Literal(" ") &&
           reader.Number(4, out_time.tm_year) && reader.Literal(" ") && reader.Time(out_time) &&
           reader.Literal(" GMT") && reader.AtEnd();
}

bool ReadRfc850(const std::string& in_text, std::tm& out_time)
{
    DateReader reader(in_text);
    int day = 0;
    int year = 0;
    if (!(reader.OneOf(LONG_DAYS, 7, day) && reader.Literal(", ") && reader.Number(2, out_time.tm_mday) &&
          reader.Literal("-") && reader.OneOf(MONTHS, 12, out_time.tm_mon) && reader.Literal("-") &&
          reader.Number(2, year) && reader.Literal(" ") && reader.Time(out_time) && reader.Literal(" GMT") &&
          reader.AtEnd()))
    {
        return false;
    }
    // Two-digit years: the nearer century, as HTTP asks for dates that
    // appear more than 50 years ahead.
    out_time.tm_year = (year < 70) ? 2000 + year : 1900 + year;
    return true;
}

bool ReadAsctime(const std::string& in_text, std::tm& out_time)
{
    DateReader reader(in_text);
    int day = 0;
    return reader.OneOf(DAYS, 7, day) && reader.Literal(" ") && reader.OneOf(MONTHS, 12, out_time.tm_mon) &&
           reader.Literal(" ") && reader.Number(2, out_time.tm_mday, true) && reader.Literal(" ") &&
           reader.Time(out_time) && reader.Literal(" ") && reader.Number(4, out_time.tm_year) && reader.AtEnd();
}

bool IsValid(const std::tm& in_time)
{
    return (in_time.tm_mday >= 1) && (in_time.tm_mday <= 31) && (in_time.tm_hour <= 23) && (in_time.tm_min <= 59) &&
           (in_time.tm_sec <= 60);
}

} // namespace

std::string FormatHttpDate(int64_t in_epochSeconds)
{
    const std::time_t seconds = static_cast<std::time_t>(in_epochSeconds);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", DAYS[utc.tm_wday], utc.tm_mday,
                  MONTHS[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

bool ParseHttpDate(const std::string& in_text, int64_t& out_epochSeconds)
{
    const size_t first = in_text.find_first_not_of(" \t");
    if (std::string::npos == first)
    {
        return false;
    }
    const std::string text = in_text.substr(first, in_text.find_last_not_of(" \t") - first + 1);
    std::tm time{};
    if (!(ReadImfFixdate(text, time) || ReadRfc850(text, time) || ReadAsctime(text, time)) || !IsValid(time))
    {
        return false;
    }
    time.tm_year -= 1900;
    out_epochSeconds = static_cast<int64_t>(timegm(&time));
    return true;
}

} // namespace ThriftExtension
} // namespace Tavro
