#pragma once

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

// The kind of an interval literal's qualifier. A single field has the code
// of its field.
enum IntervalType : int32_t
{
    INTERVAL_TYPE_NONE = -1,
    INTERVAL_TYPE_MONTH = 0,
    INTERVAL_TYPE_YEAR = 1,
    INTERVAL_TYPE_YEAR_TO_MONTH = 2,
    INTERVAL_TYPE_DAY = 3,
    INTERVAL_TYPE_HOUR = 4,
    INTERVAL_TYPE_MINUTE = 5,
    INTERVAL_TYPE_SECOND = 6,
    INTERVAL_TYPE_DAY_TO_HOUR = 7,
    INTERVAL_TYPE_DAY_TO_MINUTE = 8,
    INTERVAL_TYPE_DAY_TO_SECOND = 9,
    INTERVAL_TYPE_HOUR_TO_MINUTE = 10,
    INTERVAL_TYPE_HOUR_TO_SECOND = 11,
    INTERVAL_TYPE_MINUTE_TO_SECOND = 12
};

// What a parse found in an interval literal such as
// {INTERVAL -'1 2:30:00.5' DAY(3) TO SECOND(2)}. Every parse starts from the
// values set by Reset.
struct IntervalData
{
    IntervalData() { Reset(); }

    void Reset()
    {
        m_type = INTERVAL_TYPE_NONE;
        m_value.clear();
        m_isNegative = false;
        m_leadingPrecision = 2;
        m_fractionalSecondsPrecision = 6;
        m_hasLeadingPrecision = false;
        m_hasFractionalSecondsPrecision = false;
    }

    // INTERVAL_TYPE_NONE when there was no literal, or when the start and end
    // fields do not form a valid pair (MONTH TO DAY, say).
    IntervalType m_type;

    // The text between the quotes, unchanged (doubled quotes stay doubled).
    std::string m_value;

    // A "-" stood before the quoted string.
    bool m_isNegative;

    int32_t m_leadingPrecision;
    int16_t m_fractionalSecondsPrecision;
    bool m_hasLeadingPrecision;
    bool m_hasFractionalSecondsPrecision;
};

} // namespace Support
} // namespace Tavro
