#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>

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


// The 24 value types the engine stores and compares as one fixed-size value
// (keys of index seeks, cells of sort keys): the ten primitive numbers and the
// fourteen value classes of the typed data model. Each X(T) names one.
#define SE_FIXED_VALUE_TYPES(X)                 \
    X(signed char)                              \
    X(unsigned char)                            \
    X(short)                                    \
    X(unsigned short)                           \
    X(int)                                      \
    X(unsigned int)                             \
    X(long long)                                \
    X(unsigned long long)                       \
    X(float)                                    \
    X(double)                                   \
    X(::Tavro::Support::TDWExactNumericType)    \
    X(::Tavro::Support::TDWDate)                \
    X(::Tavro::Support::TDWGuid)                \
    X(::Tavro::Support::TDWTime)                \
    X(::Tavro::Support::TDWTimestamp)           \
    X(::Tavro::Support::TDWSingleFieldInterval) \
    X(::Tavro::Support::TDWSecondInterval)      \
    X(::Tavro::Support::TDWYearMonthInterval)   \
    X(::Tavro::Support::TDWDayHourInterval)     \
    X(::Tavro::Support::TDWDayMinuteInterval)   \
    X(::Tavro::Support::TDWDaySecondInterval)   \
    X(::Tavro::Support::TDWHourMinuteInterval)  \
    X(::Tavro::Support::TDWHourSecondInterval)  \
    X(::Tavro::Support::TDWMinuteSecondInterval)

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// How the engine holds a value of an SQL type: one of the fixed-size value
// types above (in their order), or as character or binary bytes.
enum SEValueKind : uint8_t
{
    SE_VALUE_STINYINT,
    SE_VALUE_UTINYINT,
    SE_VALUE_SSMALLINT,
    SE_VALUE_USMALLINT,
    SE_VALUE_SINTEGER,
    SE_VALUE_UINTEGER,
    SE_VALUE_SBIGINT,
    SE_VALUE_UBIGINT,
    SE_VALUE_REAL,
    SE_VALUE_DOUBLE,
    SE_VALUE_EXACT_NUMERIC,
    SE_VALUE_DATE,
    SE_VALUE_GUID,
    SE_VALUE_TIME,
    SE_VALUE_TIMESTAMP,
    SE_VALUE_SINGLE_FIELD_INTERVAL,
    SE_VALUE_SECOND_INTERVAL,
    SE_VALUE_YEAR_MONTH_INTERVAL,
    SE_VALUE_DAY_HOUR_INTERVAL,
    SE_VALUE_DAY_MINUTE_INTERVAL,
    SE_VALUE_DAY_SECOND_INTERVAL,
    SE_VALUE_HOUR_MINUTE_INTERVAL,
    SE_VALUE_HOUR_SECOND_INTERVAL,
    SE_VALUE_MINUTE_SECOND_INTERVAL,
    SE_VALUE_FIXED_COUNT,
    SE_VALUE_CHARACTER = SE_VALUE_FIXED_COUNT,
    SE_VALUE_BINARY
};

// The kind of the type's ODBC SQL code (signedness picks among the integers);
// false for a code the engine does not hold.
bool FindValueKind(const Support::SqlTypeMetadata& in_type, SEValueKind& out_kind);

// The type's name and code as the support library's "SQLTypeNotSupported"
// names them.
Support::tavro_wstring GetSqlTypeName(int16_t in_sqlType);

} // namespace SQLEngine
} // namespace Tavro
