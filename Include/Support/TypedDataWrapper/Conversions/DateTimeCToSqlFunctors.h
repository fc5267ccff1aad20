// Date, time and timestamp parameters (the ODBC structures) into SQL DATE,
// TIME, TIMESTAMP and character values. Every structure is validated before
// anything is written: an impossible date or time (2024-13-01, 25:00:00) is
// 22008 and never reaches the server. A time of day becomes a timestamp on
// today's local date. Functors with state are made from the parameter's C
// metadata and the column's SQL metadata.
#pragma once

#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace DateTimeImpl {

template <class T>
T ReadStruct(const void* in_source)
{
    T value;
    std::memcpy(&value, in_source, sizeof value);
    return value;
}

template <class T>
void StoreValue(void* in_target, const T& in_value)
{
    std::memcpy(in_target, &in_value, sizeof in_value);
}

inline bool IsValidDate(const SQL_DATE_STRUCT& in_date)
{
    return TDWDate::Validate(in_date.year, in_date.month, in_date.day);
}

inline bool IsValidTime(const SQL_TIME_STRUCT& in_time)
{
    return TDWTime::Validate(in_time.hour, in_time.minute, in_time.second, 0);
}

inline TDWTimestamp ToTimestamp(const SQL_TIMESTAMP_STRUCT& in_value)
{
    return TDWTimestamp(DateTimeTypesConversion::MakeDate(in_value.year, in_value.month, in_value.day),
                        DateTimeTypesConversion::MakeTime(in_value.hour, in_value.minute, in_value.second,
                                                          in_value.fraction));
}

/// Whether the fraction has no digits beyond the precision.
inline bool FitsPrecision(unsigned int in_fraction, int16_t in_precision)
{
    return 0 == in_fraction % DateTimeTypesConversion::FractionUnit(
                                  DateTimeTypesConversion::ClampPrecision(in_precision));
}

inline void PostFieldOverflow(IConversionListener& in_listener)
{
    in_listener.Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
}

/// The application's date as a value; false, with 22008 posted, for an
/// impossible one.
inline bool ReadValidDate(const void* in_source, TDWDate& out_date, IConversionListener& in_listener)
{
    const SQL_DATE_STRUCT date = ReadStruct<SQL_DATE_STRUCT>(in_source);
    if (!IsValidDate(date))
    {
        PostFieldOverflow(in_listener);
        return false;
    }
    out_date = DateTimeTypesConversion::MakeDate(date.year, date.month, date.day);
    return true;
}

/// The application's time of day as a value; false, with 22008 posted, for
/// an impossible one.
inline bool ReadValidTime(const void* in_source, TDWTime& out_time, IConversionListener& in_listener)
{
    const SQL_TIME_STRUCT time = ReadStruct<SQL_TIME_STRUCT>(in_source);
    if (!IsValidTime(time))
    {
        PostFieldOverflow(in_listener);
        return false;
    }
    out_time = DateTimeTypesConversion::MakeTime(time.hour, time.minute, time.second, 0);
    return true;
}

/// The precision of a TIME or TIMESTAMP column, which an application's
/// timestamp must fit.
class ColumnPrecisionState
{
public:
    ColumnPrecisionState(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta)
        : m_precision(in_sqlMeta.GetPrecision())
    {
    }

    int16_t GetPrecision() const { return m_precision; }

protected:
    /// The application's timestamp as a value; false, with 22008 posted, for
    /// an impossible one or one whose fraction has digits beyond the
    /// column's precision.
    bool ReadValidTimestamp(const void* in_source, TDWTimestamp& out_value, IConversionListener& in_listener) const
    {
        out_value = ToTimestamp(ReadStruct<SQL_TIMESTAMP_STRUCT>(in_source));
        if (!out_value.IsValid() || !FitsPrecision(out_value.Fraction, m_precision))
        {
            PostFieldOverflow(in_listener);
            return false;
        }
        return true;
    }

    int16_t m_precision;
};

/// The room of a text column for a date, time or timestamp: its length in
/// characters, at most in_limit, one byte each in a narrow column, one code
/// unit each in a wide one. A column of length 0 gets no room: the
/// parameter layer passes the length it means.
class TextColumnState
{
public:
    TextColumnState(const SqlTypeMetadata& in_sqlMeta, uint64_t in_limit)
        : m_encoding(in_sqlMeta.GetEncoding()),
          m_capacity(std::min(in_sqlMeta.GetLengthOrIntervalPrecision(), in_limit) *
                     (IsSqlWideCharacterType(in_sqlMeta.GetTDWType())
                          ? EncodingInfo::GetNumBytesInCodeUnit(in_sqlMeta.GetEncoding())
                          : 1))
    {
    }

    EncodingType GetEncoding() const { return m_encoding; }
    uint64_t GetCapacity() const { return m_capacity; }

protected:
    EncodingType m_encoding;
    uint64_t m_capacity;
};

/// A text column's room for a time or a timestamp written with in_digits
/// fraction digits: at most in_limitBeforeDigits + in_digits characters.
class TextColumnDigitsState : public TextColumnState
{
public:
    TextColumnDigitsState(const SqlTypeMetadata& in_sqlMeta, uint64_t in_limitBeforeDigits, int16_t in_digits)
        : TextColumnState(in_sqlMeta, in_limitBeforeDigits + static_cast<uint64_t>(in_digits)), m_precision(in_digits)
    {
    }

    int16_t GetPrecision() const { return m_precision; }

protected:
    int16_t m_precision;
};

/// The limits of the text room: 11 characters for a date (-YYYY-MM-DD);
/// for a time 8 and for a timestamp 21 characters more than the fraction
/// digits it is written with (a time's limit leaves out its point, so with
/// digits its last "0" is cut).
constexpr uint64_t DATE_TEXT_LIMIT = 11;
constexpr uint64_t TIME_TEXT_LIMIT_BEFORE_DIGITS = 8;
constexpr uint64_t TIMESTAMP_TEXT_LIMIT_BEFORE_DIGITS = 21;

/// The fraction digits a time parameter is written with: the C type's
/// length-or-interval-precision, refused outside 0 to 9.
inline int16_t TimeTextDigits(const SqlCTypeMetadata& in_cMeta)
{
    return CheckFractionDigits(in_cMeta.GetLengthOrIntervalPrecision());
}

/// The fraction digits a timestamp parameter is written with: the C type's
/// precision, refused outside 0 to 9.
inline int16_t TimestampTextDigits(const SqlCTypeMetadata& in_cMeta)
{
    return CheckFractionDigits(in_cMeta.GetPrecision());
}

} // namespace DateTimeImpl

// ---- Dates -------------------------------------------------------------------

template <>
class CToSqlFunctor<TDW_C_TYPE_DATE, TDW_SQL_TYPE_DATE>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace DateTimeImpl;
        TDWDate date;
        if (ReadValidDate(in_source, date, in_listener))
        {
            io_length = sizeof(TDWDate);
            StoreValue(in_target, date);
        }
    }
};

template <>
class CToSqlFunctor<TDW_C_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace DateTimeImpl;
        TDWDate date;
        if (ReadValidDate(in_source, date, in_listener))
        {
            io_length = sizeof(TDWTimestamp);
            StoreValue(in_target, TDWTimestamp(date, TDWTime()));
        }
    }
};

template <TDWType S>
class CToSqlFunctor<TDW_C_TYPE_DATE, S, std::enable_if_t<IsSqlCharacterType(S)>> : public DateTimeImpl::TextColumnState
{
public:
    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta)
        : TextColumnState(in_sqlMeta, DateTimeImpl::DATE_TEXT_LIMIT)
    {
    }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        const SQL_DATE_STRUCT date = DateTimeImpl::ReadStruct<SQL_DATE_STRUCT>(in_source);
        const short year = date.year;
        if constexpr (IsSqlWideCharacterType(S))
        {
            DateTimeTypesConversion::ConvertCDateToWChar(year, date.month, date.day, in_target, io_length, m_encoding,
                                                         in_listener);
        }
        else
        {
            DateTimeTypesConversion::ConvertCDateToChar(year, date.month, date.day, static_cast<char*>(in_target),
                                                        io_length, in_listener);
        }
    }
};

// ---- Times -------------------------------------------------------------------

template <>
class CToSqlFunctor<TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIME>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace DateTimeImpl;
        TDWTime time;
        if (ReadValidTime(in_source, time, in_listener))
        {
            // The whole value, fraction included.
            io_length = sizeof(TDWTime);
            StoreValue(in_target, time);
        }
    }
};

template <>
class CToSqlFunctor<TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace DateTimeImpl;
        io_length = sizeof(TDWTimestamp);
        TDWTime time;
        if (ReadValidTime(in_source, time, in_listener))
        {
            StoreValue(in_target, TDWTimestamp(DateTimeTypesConversion::GetCurrentDate(), time));
        }
    }
};

/// The fraction digits the application asked for come from the C type's
/// length-or-interval-precision field.
template <TDWType S>
class CToSqlFunctor<TDW_C_TYPE_TIME, S, std::enable_if_t<IsSqlCharacterType(S)>>
    : public DateTimeImpl::TextColumnDigitsState
{
public:
    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : TextColumnDigitsState(in_sqlMeta, DateTimeImpl::TIME_TEXT_LIMIT_BEFORE_DIGITS,
                                DateTimeImpl::TimeTextDigits(in_cMeta))
    {
    }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        const SQL_TIME_STRUCT time = DateTimeImpl::ReadStruct<SQL_TIME_STRUCT>(in_source);
        if constexpr (IsSqlWideCharacterType(S))
        {
            DateTimeTypesConversion::ConvertCTimeToWChar(time.hour, time.minute, time.second, 0, m_precision, in_target,
                                                         io_length, m_encoding, in_listener);
        }
        else
        {
            DateTimeTypesConversion::ConvertCTimeToChar(time.hour, time.minute, time.second, 0, m_precision,
                                                        static_cast<char*>(in_target), io_length, in_listener);
        }
    }
};

// ---- Timestamps --------------------------------------------------------------

/// Only a timestamp at midnight is a date.
template <>
class CToSqlFunctor<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE>
{
public:
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        using namespace DateTimeImpl;
        const TDWTimestamp value = ToTimestamp(ReadStruct<SQL_TIMESTAMP_STRUCT>(in_source));
        if (!value.IsValid() || 0 != value.Hour || 0 != value.Minute || 0 != value.Second || 0 != value.Fraction)
        {
            PostFieldOverflow(in_listener);
            return;
        }
        io_length = sizeof(TDWDate);
        StoreValue(in_target, value.GetDate());
    }
};

/// The time part, whose fraction must fit the column's precision; the
/// length word stays the TIME value's size.
template <>
class CToSqlFunctor<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIME> : public DateTimeImpl::ColumnPrecisionState
{
public:
    using ColumnPrecisionState::ColumnPrecisionState;

    void operator()(const void* in_source, int64_t, void* in_target, int64_t&, IConversionListener& in_listener)
    {
        TDWTimestamp value;
        if (ReadValidTimestamp(in_source, value, in_listener))
        {
            DateTimeImpl::StoreValue(in_target, value.GetTime());
        }
    }
};

/// A valid timestamp whose fraction fits the column's precision, else 22008
/// with nothing written.
template <>
class CToSqlFunctor<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP> : public DateTimeImpl::ColumnPrecisionState
{
public:
    using ColumnPrecisionState::ColumnPrecisionState;

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = sizeof(TDWTimestamp);
        TDWTimestamp value;
        if (ReadValidTimestamp(in_source, value, in_listener))
        {
            DateTimeImpl::StoreValue(in_target, value);
        }
    }
};

template <TDWType S>
class CToSqlFunctor<TDW_C_TYPE_TIMESTAMP, S, std::enable_if_t<IsSqlCharacterType(S)>>
    : public DateTimeImpl::TextColumnDigitsState
{
public:
    CToSqlFunctor(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
        : TextColumnDigitsState(in_sqlMeta, DateTimeImpl::TIMESTAMP_TEXT_LIMIT_BEFORE_DIGITS,
                                DateTimeImpl::TimestampTextDigits(in_cMeta))
    {
    }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        const SQL_TIMESTAMP_STRUCT v = DateTimeImpl::ReadStruct<SQL_TIMESTAMP_STRUCT>(in_source);
        const short year = v.year;
        if constexpr (IsSqlWideCharacterType(S))
        {
            DateTimeTypesConversion::ConvertCTimestampToWChar(year, v.month, v.day, v.hour, v.minute, v.second,
                                                              v.fraction, m_precision, in_target, io_length, m_encoding,
                                                              in_listener);
        }
        else
        {
            DateTimeTypesConversion::ConvertCTimestampToChar(year, v.month, v.day, v.hour, v.minute, v.second,
                                                             v.fraction, m_precision, static_cast<char*>(in_target),
                                                             io_length, in_listener);
        }
    }
};

/// Stores the builders of the date, time and timestamp parameter cells.
void RegisterDateTimeCToSqlCells(CToSqlConverterTable& io_table);

} // namespace Support
} // namespace Tavro
