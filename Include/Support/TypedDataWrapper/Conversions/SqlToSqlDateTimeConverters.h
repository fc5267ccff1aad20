// SQL-to-SQL converters of dates, times and timestamps: among the three
// types, into narrow and wide text, and from text. Fractions count
// nanoseconds; cutting one to p digits drops its remainder modulo
// 10^(9 - p), never rounding. Dates are validated before they become text,
// times and timestamps are not: a field too wide for its place in the text
// raises the number formatter's "NumToStrConvFailed".
#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <type_traits>

namespace Tavro {
namespace Support {

/// A DATE into text (T char* or wchar_t*) or into a TIMESTAMP at midnight.
template <class T>
class DateCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// A TIME into text, into a TIME of the target's precision, or into a
/// TIMESTAMP on today's local date.
template <class T>
class TimeCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// A TIMESTAMP into text, a DATE, a TIME or a TIMESTAMP of the target's
/// precision.
template <class T>
class TimestampCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// Narrow (V char*) or wide (wchar_t*) text into a DATE, read leniently.
template <class V>
class CharToDateCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// Text into a TIME of the target's precision.
template <class V>
class CharToTimeCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// Text into a TIMESTAMP of the target's precision.
template <class V>
class CharToTimestampCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

extern template class DateCvt<char*>;
extern template class DateCvt<wchar_t*>;
extern template class DateCvt<TDWTimestamp>;
extern template class TimeCvt<char*>;
extern template class TimeCvt<wchar_t*>;
extern template class TimeCvt<TDWTime>;
extern template class TimeCvt<TDWTimestamp>;
extern template class TimestampCvt<char*>;
extern template class TimestampCvt<wchar_t*>;
extern template class TimestampCvt<TDWDate>;
extern template class TimestampCvt<TDWTime>;
extern template class TimestampCvt<TDWTimestamp>;
extern template class CharToDateCvt<char*>;
extern template class CharToDateCvt<wchar_t*>;
extern template class CharToTimeCvt<char*>;
extern template class CharToTimeCvt<wchar_t*>;
extern template class CharToTimestampCvt<char*>;
extern template class CharToTimestampCvt<wchar_t*>;

} // namespace Support
} // namespace Tavro
