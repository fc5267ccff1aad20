#include "Support/TypedDataWrapper/Conversions/DateTimeSqlToCFunctors.h"

namespace Tavro {
namespace Support {

namespace {

using DateTimeImpl::ReadValue;
using DateTimeImpl::WriteValue;

void PostFractionCut(IConversionListener& in_listener)
{
    in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN));
}

} // namespace

template <>
void SqlToCFunctorHelper<SqlToCFunctor<TDW_SQL_TYPE_DATE, TDW_C_CHAR>, TDW_SQL_TYPE_DATE, TDW_C_CHAR>::Convert(
    const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
{
    const TDWDate date = ReadValue<TDWDate>(in_source);
    DateTimeTypesConversion::ConvertDateToChar(date.Year, date.Month, date.Day, static_cast<char*>(in_target),
                                               io_length, in_listener);
}

template <>
void SqlToCFunctorHelper<SqlToCFunctor<TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIMESTAMP>, TDW_SQL_TYPE_DATE,
                         TDW_C_TYPE_TIMESTAMP>::Convert(const void* in_source, int64_t, void* in_target,
                                                        int64_t& io_length, IConversionListener&)
{
    io_length = sizeof(SQL_TIMESTAMP_STRUCT);
    const TDWDate date = ReadValue<TDWDate>(in_source);
    WriteValue(in_target, SQL_TIMESTAMP_STRUCT{date.Year, date.Month, date.Day, 0, 0, 0, 0});
}

template <>
void SqlToCFunctorHelper<SqlToCFunctor<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>, TDW_SQL_TYPE_TIME,
                         TDW_C_TYPE_TIME>::Convert(const void* in_source, int64_t, void* in_target,
                                                   int64_t& io_length, IConversionListener& in_listener)
{
    const TDWTime time = ReadValue<TDWTime>(in_source);
    if (!TDWTime::Validate(time.Hour, time.Minute, time.Second, 0))
    {
        in_listener.Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    io_length = sizeof(SQL_TIME_STRUCT);
    WriteValue(in_target, SQL_TIME_STRUCT{time.Hour, time.Minute, time.Second});
    if (0 != time.Fraction)
    {
        PostFractionCut(in_listener);
    }
}

template <>
void SqlToCFunctorHelper<SqlToCFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE>, TDW_SQL_TYPE_TIMESTAMP,
                         TDW_C_TYPE_DATE>::Convert(const void* in_source, int64_t, void* in_target,
                                                   int64_t& io_length, IConversionListener& in_listener)
{
    io_length = sizeof(SQL_DATE_STRUCT);
    const TDWTimestamp value = ReadValue<TDWTimestamp>(in_source);
    WriteValue(in_target, SQL_DATE_STRUCT{value.Year, value.Month, value.Day});
    if (0 != value.Hour || 0 != value.Minute || 0 != value.Second || 0 != value.Fraction)
    {
        PostFractionCut(in_listener);
    }
}

template <>
void SqlToCFunctorHelper<SqlToCFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIME>, TDW_SQL_TYPE_TIMESTAMP,
                         TDW_C_TYPE_TIME>::Convert(const void* in_source, int64_t, void* in_target,
                                                   int64_t& io_length, IConversionListener& in_listener)
{
    io_length = sizeof(SQL_TIME_STRUCT);
    const TDWTimestamp value = ReadValue<TDWTimestamp>(in_source);
    WriteValue(in_target, SQL_TIME_STRUCT{value.Hour, value.Minute, value.Second});
    if (0 != value.Fraction)
    {
        PostFractionCut(in_listener);
    }
}

template <>
void SqlToCFunctorHelper<SqlToCFunctor<TDW_SQL_TYPE_TIME, TDW_C_CHAR>, TDW_SQL_TYPE_TIME, TDW_C_CHAR>::Convert(
    const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
{
    const TDWTime time = ReadValue<TDWTime>(in_source);
    DateTimeTypesConversion::ConvertTimeToChar(time.Hour, time.Minute, time.Second, time.Fraction,
                                               GetFunctor().m_precision, static_cast<char*>(in_target), io_length,
                                               in_listener);
}

template <>
void SqlToCFunctorHelper<SqlToCFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>, TDW_SQL_TYPE_TIMESTAMP,
                         TDW_C_CHAR>::Convert(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                                              IConversionListener& in_listener)
{
    const TDWTimestamp value = ReadValue<TDWTimestamp>(in_source);
    DateTimeTypesConversion::ConvertTimestampToChar(value.Year, value.Month, value.Day, value.Hour, value.Minute,
                                                    value.Second, value.Fraction, GetFunctor().m_precision,
                                                    static_cast<char*>(in_target), io_length, in_listener);
}

template <>
void SqlToCFunctorHelper<SqlToCFunctor<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>, TDW_SQL_TYPE_TIME,
                         TDW_C_TYPE_TIMESTAMP>::Convert(const void* in_source, int64_t, void* in_target,
                                                        int64_t& io_length, IConversionListener& in_listener)
{
    io_length = sizeof(SQL_TIMESTAMP_STRUCT);
    const TDWTime time = ReadValue<TDWTime>(in_source);
    // An impossible time on today's date would be an impossible timestamp.
    if (!TDWTime::Validate(time.Hour, time.Minute, time.Second, time.Fraction))
    {
        in_listener.Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    bool cut = false;
    const unsigned int fraction = DateTimeImpl::CutFraction(time.Fraction, GetFunctor().m_precision, cut);
    const TDWDate today = DateTimeTypesConversion::GetCurrentDate();
    WriteValue(in_target, SQL_TIMESTAMP_STRUCT{today.Year, today.Month, today.Day, time.Hour, time.Minute,
                                               time.Second, fraction});
    if (cut)
    {
        PostFractionCut(in_listener);
    }
}

void RegisterDateTimeSqlToCCells(SqlToCConverterTable& io_table)
{
    RegisterSqlToCCells<SqlToCFamily::DATETIME, TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>(io_table);
}

} // namespace Support
} // namespace Tavro
