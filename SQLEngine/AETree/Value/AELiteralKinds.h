// The literal kinds of the literal nodes: each kind's log text and, for the
// interval kinds, the SQL type of the literal.
#pragma once

#include "SQLEngine/Parser/PSTypes.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {
namespace AELiteralKinds {

struct Kind
{
    const char* m_logText;
    // The interval's ODBC SQL type, 0 for the other kinds.
    int16_t m_intervalSqlType;
};

// By PSLiteralType; a null text for a kind no literal node has.
constexpr Kind KINDS[] = {
    {"Approximate Numeric Literal", 0},   // PS_LT_APPROX_NUM
    {"Binary Literal", 0},                // PS_LT_BINARY
    {"Character String Literal", 0},      // PS_LT_CHAR_STR
    {"SQL Data Type Keyword Literal", 0}, // PS_LT_KEYWORD
    {"Date Literal", 0},                  // PS_LT_DATE
    {"Decimal Numeric Literal", 0},       // PS_LT_DECIMAL
    {nullptr, 0},                         // PS_LT_FORMAT_TEMPLATE
    {"Guid Literal", 0},                  // PS_LT_GUID
    {"Time Literal", 0},                  // PS_LT_TIME
    {"Date Time Literal", 0},             // PS_LT_TIMESTAMP
    {"Unsigned Integer Literal", 0},      // PS_LT_UNSIGNED_INT (signed: SIGNED_INTEGER_TEXT)
    {"Year Interval", 101},               // PS_LT_INTERVAL_YEAR
    {"Year-Month Interval", 107},
    {"Month Interval", 102},
    {"Day Interval", 103},
    {"Day-Hour Interval", 108},
    {"Day-Minute Interval", 109},
    {"Day-Second Interval", 110},
    {"Hour Interval", 104},
    {"Hour-Minute Interval", 111},
    {"Hour-Second Interval", 112},
    {"Minute Interval", 105},
    {"Minute-Second Interval", 113},
    {"Second Interval", 106}, // PS_LT_INTERVAL_SECOND
};

constexpr const char* SIGNED_INTEGER_TEXT = "Signed Integer Literal";

// The kind's row, or null for a value outside the table or without a text.
inline const Kind* Find(PSLiteralType in_kind)
{
    const int32_t index = in_kind;
    if ((index < 0) || (index >= static_cast<int32_t>(sizeof(KINDS) / sizeof(KINDS[0]))) ||
        (nullptr == KINDS[index].m_logText))
    {
        return nullptr;
    }
    return &KINDS[index];
}

inline bool IsInterval(PSLiteralType in_kind)
{
    return (in_kind >= PS_LT_INTERVAL_YEAR) && (in_kind <= PS_LT_INTERVAL_SECOND);
}

} // namespace AELiteralKinds
} // namespace SQLEngine
} // namespace Tavro
