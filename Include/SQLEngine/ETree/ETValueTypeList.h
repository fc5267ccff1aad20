#pragma once

// The 24 value types that typed execution-tree nodes compute over, in their
// fixed order, each with the ODBC SQL type codes that select it. A row is
//   X(type, ET_BY_CODE(code, signedness) ...)
// where the signedness is ET_ANY_SIGN, ET_SIGNED_ONLY or ET_UNSIGNED_ONLY:
// only the four integer codes look at the type's unsigned flag (SQL_BIT is
// always unsigned char). The value classes come first, the native numbers
// after, as two lists so that instances can be split between translation
// units. The consumer defines ET_BY_CODE for its expansion.

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <sqlext.h>

#include <cstdint>

// clang-format off
#define ET_VALUE_CLASS_TYPES(X)                                                                                \
    X(::Tavro::Support::TDWGuid, ET_BY_CODE(SQL_GUID, ET_ANY_SIGN))                                            \
    X(::Tavro::Support::TDWYearMonthInterval, ET_BY_CODE(SQL_INTERVAL_YEAR_TO_MONTH, ET_ANY_SIGN))             \
    X(::Tavro::Support::TDWSecondInterval, ET_BY_CODE(SQL_INTERVAL_SECOND, ET_ANY_SIGN))                       \
    X(::Tavro::Support::TDWMinuteSecondInterval, ET_BY_CODE(SQL_INTERVAL_MINUTE_TO_SECOND, ET_ANY_SIGN))       \
    X(::Tavro::Support::TDWHourSecondInterval, ET_BY_CODE(SQL_INTERVAL_HOUR_TO_SECOND, ET_ANY_SIGN))           \
    X(::Tavro::Support::TDWHourMinuteInterval, ET_BY_CODE(SQL_INTERVAL_HOUR_TO_MINUTE, ET_ANY_SIGN))           \
    X(::Tavro::Support::TDWDaySecondInterval, ET_BY_CODE(SQL_INTERVAL_DAY_TO_SECOND, ET_ANY_SIGN))             \
    X(::Tavro::Support::TDWDayMinuteInterval, ET_BY_CODE(SQL_INTERVAL_DAY_TO_MINUTE, ET_ANY_SIGN))             \
    X(::Tavro::Support::TDWDayHourInterval, ET_BY_CODE(SQL_INTERVAL_DAY_TO_HOUR, ET_ANY_SIGN))                 \
    X(::Tavro::Support::TDWSingleFieldInterval, ET_BY_CODE(SQL_INTERVAL_YEAR, ET_ANY_SIGN)                     \
      ET_BY_CODE(SQL_INTERVAL_MONTH, ET_ANY_SIGN) ET_BY_CODE(SQL_INTERVAL_DAY, ET_ANY_SIGN)                    \
      ET_BY_CODE(SQL_INTERVAL_HOUR, ET_ANY_SIGN) ET_BY_CODE(SQL_INTERVAL_MINUTE, ET_ANY_SIGN))                 \
    X(::Tavro::Support::TDWTimestamp, ET_BY_CODE(SQL_TIMESTAMP, ET_ANY_SIGN)                                   \
      ET_BY_CODE(SQL_TYPE_TIMESTAMP, ET_ANY_SIGN))                                                             \
    X(::Tavro::Support::TDWTime, ET_BY_CODE(SQL_TIME, ET_ANY_SIGN) ET_BY_CODE(SQL_TYPE_TIME, ET_ANY_SIGN))     \
    X(::Tavro::Support::TDWDate, ET_BY_CODE(SQL_DATE, ET_ANY_SIGN) ET_BY_CODE(SQL_TYPE_DATE, ET_ANY_SIGN))     \
    X(::Tavro::Support::TDWExactNumericType, ET_BY_CODE(SQL_NUMERIC, ET_ANY_SIGN)                              \
      ET_BY_CODE(SQL_DECIMAL, ET_ANY_SIGN))

#define ET_NUMBER_TYPES(X)                                                                                     \
    X(float, ET_BY_CODE(SQL_REAL, ET_ANY_SIGN))                                                                \
    X(double, ET_BY_CODE(SQL_FLOAT, ET_ANY_SIGN) ET_BY_CODE(SQL_DOUBLE, ET_ANY_SIGN))                          \
    X(long long, ET_BY_CODE(SQL_BIGINT, ET_SIGNED_ONLY))                                                       \
    X(unsigned long long, ET_BY_CODE(SQL_BIGINT, ET_UNSIGNED_ONLY))                                            \
    X(int, ET_BY_CODE(SQL_INTEGER, ET_SIGNED_ONLY))                                                            \
    X(unsigned int, ET_BY_CODE(SQL_INTEGER, ET_UNSIGNED_ONLY))                                                 \
    X(short, ET_BY_CODE(SQL_SMALLINT, ET_SIGNED_ONLY))                                                         \
    X(unsigned short, ET_BY_CODE(SQL_SMALLINT, ET_UNSIGNED_ONLY))                                              \
    X(signed char, ET_BY_CODE(SQL_TINYINT, ET_SIGNED_ONLY))                                                    \
    X(unsigned char, ET_BY_CODE(SQL_TINYINT, ET_UNSIGNED_ONLY) ET_BY_CODE(SQL_BIT, ET_ANY_SIGN))
// clang-format on

#define ET_VALUE_TYPES(X) ET_VALUE_CLASS_TYPES(X) ET_NUMBER_TYPES(X)

namespace Tavro {
namespace SQLEngine {

// Which unsigned flags a row of the value-type list accepts.
enum ETSignedness
{
    ET_ANY_SIGN,
    ET_SIGNED_ONLY,
    ET_UNSIGNED_ONLY
};

constexpr bool ETSignednessAccepts(ETSignedness in_rule, bool in_isUnsigned)
{
    return (ET_ANY_SIGN == in_rule) || ((ET_UNSIGNED_ONLY == in_rule) == in_isUnsigned);
}

// Calls in_maker.template Make<T>() for the value type that the code and the
// unsigned flag select and answers true; false when the list has no row for
// them (character, binary and unknown codes).
template <class Maker>
bool ETDispatchOnValueType(int16_t in_sqlType, bool in_isUnsigned, Maker& in_maker)
{
#define ET_BY_CODE(code, signedness) || ((code) == in_sqlType && ETSignednessAccepts((signedness), in_isUnsigned))
#define ET_DISPATCH_VALUE_TYPE(type, codes) \
    if (false codes)                        \
    {                                       \
        in_maker.template Make<type>();     \
        return true;                        \
    }
    ET_VALUE_TYPES(ET_DISPATCH_VALUE_TYPE)
#undef ET_DISPATCH_VALUE_TYPE
#undef ET_BY_CODE
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
