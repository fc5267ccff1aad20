// DATE, TIME and TIMESTAMP results into application buffers: the ODBC date,
// time and timestamp structures, narrow and wide text, and raw images.
//
// A fraction cut to the target's precision, or dropped because the target
// has no fraction, is 01S07. A time becomes a timestamp on today's local
// date. An invalid time (25:00:00) is 22008 into either time or timestamp
// structure, with nothing written.
#pragma once

#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/FixedTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tavro {
namespace Support {

namespace DateTimeImpl {

// Turns fetched DATE, TIME and TIMESTAMP values into the buffer type the application bound, with
// one functor specialization per pair of SQL and C type. The plain functors copy the stored value
// out of the source first, then fill an ODBC structure or pass the fields to
// DateTimeTypesConversion. The binary ones hand the source pointer to FixedTypesConversion.
// Settings such as precision and encoding are fixed at construction, so a call changes only the
// target, the length word and the listener. The pairs declared through the macros have their
// bodies in the .cpp file.
template <class T>
T ReadValue(const void* in_source)
{
    // T must be default constructible and trivially copyable, because its bytes are overwritten
    // whole. Copying rather than casting the pointer means the source needs no particular
    // alignment.
    T value;
    std::memcpy(&value, in_source, sizeof value);
    return value;
}

// Copies bytes for the same reason as ReadValue: the application's buffer may be unaligned. The
// callers set the length word themselves, so it is reported even when the target is null and
// nothing is written.
template <class T>
void WriteValue(void* in_target, const T& in_value)
{
    if (in_target)
    {
        std::memcpy(in_target, &in_value, sizeof in_value);
    }
}

/// The fraction cut to p digits; out_cut when non-zero digits went. The
/// divisors are constants: every fetched timestamp passes here.
inline unsigned int CutFraction(unsigned int in_fraction, int16_t in_precision, bool& out_cut)
{
    // Stays 0 for nine digits, where nothing can be cut.
    unsigned int rest = 0;
    // Clamping first means a negative precision behaves as 0 and one above 9 as 9, so the switch
    // sees only 0 to 9.
    switch (DateTimeTypesConversion::ClampPrecision(in_precision))
    {
    case 0:
        // No digits are kept: for a fraction below one second the remainder is the whole fraction,
        // and the result is 0.
        rest = in_fraction % 1000000000u;
        break;
    case 1:
        rest = in_fraction % 100000000u;
        break;
    case 2:
        rest = in_fraction % 10000000u;
        break;
    case 3:
        // With 123456789 and precision 3 the remainder is 456789, so 123000000 is returned and the
        // cut is reported. With 123000000 the remainder is 0 and there is no warning.
        rest = in_fraction % 1000000u;
        break;
    case 4:
        rest = in_fraction % 100000u;
        break;
    case 5:
        rest = in_fraction % 10000u;
        break;
    case 6:
        rest = in_fraction % 1000u;
        break;
    case 7:
        rest = in_fraction % 100u;
        break;
    case 8:
        rest = in_fraction % 10u;
        break;
    // Precision 9 ends here, since the fraction already counts nanoseconds.
    default:
        break;
    }
    // Only lost non-zero digits count as a cut. Dropping trailing zeros leaves the value unchanged
    // and must not raise 01S07.
    out_cut = 0 != rest;
    return in_fraction - rest;
}

// A stored timestamp has the fields and layout of the ODBC structure.
static_assert(sizeof(TDWTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT), "one layout");
// The timestamp structure functor reads stored bytes directly as SQL_TIMESTAMP_STRUCT, so size and
// fraction position must agree at compile time. Keep the order of the remaining fields in step by
// hand, because these two checks compare only the total size and the fraction's offset.
static_assert(offsetof(TDWTimestamp, Fraction) == offsetof(SQL_TIMESTAMP_STRUCT, fraction), "one layout");

} // namespace DateTimeImpl

// ---- Plain functors --------------------------------------------------------

template <>
class SqlToCFunctor<TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE>
{
public:
    // Needs no constructor state and posts nothing: the fields go across unchecked, and the
    // listener is unused.
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        // Set before the write, so a caller with a null target still learns the size.
        io_length = sizeof(SQL_DATE_STRUCT);
        const TDWDate date = DateTimeImpl::ReadValue<TDWDate>(in_source);
        // The braces fill the structure by position, so the order must stay year, month, day.
        DateTimeImpl::WriteValue(in_target, SQL_DATE_STRUCT{date.Year, date.Month, date.Day});
    }
};

template <>
class SqlToCFunctor<TDW_SQL_TYPE_DATE, TDW_C_WCHAR>
{
public:
    // Only the encoding is kept from the state. A date has no fraction, so the precision does not
    // matter here.
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state) : m_encoding(in_state.m_cEncoding) {}

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        const TDWDate date = DateTimeImpl::ReadValue<TDWDate>(in_source);
        // The length word is not set here, because it goes in as the caller supplied it and comes
        // back as the text's length in bytes. 2024-02-29 is 10 characters, so a two-byte encoding
        // reports 20, while the buffer needs 22 to hold the terminator as well.
        DateTimeTypesConversion::ConvertDateToWChar(date.Year, date.Month, date.Day, in_target, io_length,
                                                    m_encoding, in_listener);
    }

    EncodingType GetEncoding() const { return m_encoding; }

private:
    EncodingType m_encoding;
};

// Keeps the SQL precision rather than the C one, because the column decides how many fraction
// digits the text shows.
template <>
class SqlToCFunctor<TDW_SQL_TYPE_TIME, TDW_C_WCHAR>
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : m_precision(in_state.m_sqlPrecision), m_encoding(in_state.m_cEncoding)
    {
    }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        const TDWTime time = DateTimeImpl::ReadValue<TDWTime>(in_source);
        // The fraction is passed uncut together with the precision, since the conversion picks the
        // digits itself. At precision 3, 12:30:45 with fraction 120000000 reads 12:30:45.120. A
        // non-zero digit left out is posted as 01004, not as the 01S07 used for structures, so
        // CutFraction must not be applied first.
        DateTimeTypesConversion::ConvertTimeToWChar(time.Hour, time.Minute, time.Second, time.Fraction, m_precision,
                                                    in_target, io_length, m_encoding, in_listener);
    }

    int16_t GetPrecision() const { return m_precision; }
    EncodingType GetEncoding() const { return m_encoding; }

private:
    int16_t m_precision;
    EncodingType m_encoding;
};

template <>
class SqlToCFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR>
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : m_precision(in_state.m_sqlPrecision), m_encoding(in_state.m_cEncoding)
    {
    }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        const TDWTimestamp value = DateTimeImpl::ReadValue<TDWTimestamp>(in_source);
        // Same scheme as for a time, but a wide timestamp is never shortened to fit. 2024-02-29
        // 12:30:45.123456 has 26 characters, so the buffer must hold 27 code units or nothing is
        // written.
        DateTimeTypesConversion::ConvertTimestampToWChar(value.Year, value.Month, value.Day, value.Hour,
                                                         value.Minute, value.Second, value.Fraction, m_precision,
                                                         in_target, io_length, m_encoding, in_listener);
    }

    int16_t GetPrecision() const { return m_precision; }
    EncodingType GetEncoding() const { return m_encoding; }

private:
    int16_t m_precision;
    EncodingType m_encoding;
};

/// The timestamp with its fraction cut to the SQL precision (01S07 when
/// non-zero digits go); nothing else is checked.
template <>
class SqlToCFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>
{
public:
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state) : m_precision(in_state.m_sqlPrecision) {}

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        // A fixed size, reported whether or not there is a target.
        io_length = sizeof(SQL_TIMESTAMP_STRUCT);
        // Reads the stored TDWTimestamp straight into the ODBC structure. This relies on the
        // layout checks above and saves a copy field by field.
        SQL_TIMESTAMP_STRUCT value = DateTimeImpl::ReadValue<SQL_TIMESTAMP_STRUCT>(in_source);
        bool cut = false;
        // Only the local copy is changed, so the fetched source value stays intact for another
        // read.
        value.fraction = DateTimeImpl::CutFraction(value.fraction, m_precision, cut);
        DateTimeImpl::WriteValue(in_target, value);
        // Posted after the write: the application gets the shortened value along with the warning,
        // not instead of it.
        if (cut)
        {
            in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN));
        }
    }

    int16_t GetPrecision() const { return m_precision; }

private:
    int16_t m_precision;
};

// Delivers the bytes of the date structure as they are. The base class supplies the constructor
// and m_targetLength, the size of the application's buffer.
template <>
class SqlToCFunctor<TDW_SQL_TYPE_DATE, TDW_C_BINARY> : public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        // The image size is the constant structure size, and the source length argument is
        // ignored. Buffer size and length word are separate arguments here, so io_length needs no
        // value beforehand.
        FixedTypesConversion::ConvertToBinaryImage(in_source, sizeof(SQL_DATE_STRUCT), in_target, m_targetLength,
                                                   io_length, in_listener);
    }
};

template <>
class SqlToCFunctor<TDW_SQL_TYPE_TIME, TDW_C_BINARY> : public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        // This conversion has no separate parameter for the buffer size, so the size travels in
        // through io_length. Without this line it would work with whatever the caller left there.
        io_length = m_targetLength;
        // Unlike the date and timestamp images, this one uses the source length and goes through a
        // time conversion instead of a plain image copy.
        FixedTypesConversion::ConvertToTDWTime(in_source, in_sourceLength, in_target, io_length, in_listener);
    }
};

template <>
class SqlToCFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_BINARY> : public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        // Takes the full structure with its fraction uncut. No precision is kept here, so the
        // structure functor's 01S07 cannot arise from this call.
        FixedTypesConversion::ConvertToBinaryImage(in_source, sizeof(SQL_TIMESTAMP_STRUCT), in_target, m_targetLength,
                                                   io_length, in_listener);
    }
};

// ---- Helper-derived functors (bodies in DateTimeSqlToCFunctors.cpp) --------

#define FERROW_DATETIME_HELPER_FUNCTOR(S, C)                                                            \
    template <>                                                                                         \
    class SqlToCFunctor<S, C> final : public SqlToCFunctorHelper<SqlToCFunctor<S, C>, S, C>            \
    {                                                                                                   \
    };                                                                                                  \
    template <>                                                                                         \
    void SqlToCFunctorHelper<SqlToCFunctor<S, C>, S, C>::Convert(const void*, int64_t, void*, int64_t&, \
                                                                 IConversionListener&)

// As the macro above, but the functor also stores one precision. The member argument names the
// state field to read: text takes m_sqlPrecision, while a time into a timestamp structure takes
// m_cPrecision. Each use declares the Convert specialization without a body, so code including
// this header links to the definition instead of instantiating a generic one. The closing
// semicolon comes from the place of use.
#define FERROW_DATETIME_HELPER_FUNCTOR_WITH_PRECISION(S, C, member)                                     \
    template <>                                                                                         \
    class SqlToCFunctor<S, C> final : public SqlToCFunctorHelper<SqlToCFunctor<S, C>, S, C>            \
    {                                                                                                   \
    public:                                                                                             \
        explicit SqlToCFunctor(const SqlToCFunctorState& in_state) : m_precision(in_state.member) {}   \
        int16_t GetPrecision() const { return m_precision; }                                           \
        int16_t m_precision;                                                                            \
    };                                                                                                  \
    template <>                                                                                         \
    void SqlToCFunctorHelper<SqlToCFunctor<S, C>, S, C>::Convert(const void*, int64_t, void*, int64_t&, \
                                                                 IConversionListener&)

/// Text: a valid date or 22008.
FERROW_DATETIME_HELPER_FUNCTOR(TDW_SQL_TYPE_DATE, TDW_C_CHAR);
/// The date at midnight.
FERROW_DATETIME_HELPER_FUNCTOR(TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIMESTAMP);
/// A valid time (22008 otherwise); a fraction is 01S07.
FERROW_DATETIME_HELPER_FUNCTOR(TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME);
/// The date part; a time of day other than midnight is 01S07.
FERROW_DATETIME_HELPER_FUNCTOR(TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE);
/// The time part; a fraction is 01S07.
FERROW_DATETIME_HELPER_FUNCTOR(TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIME);
/// Text with the SQL precision's fraction digits.
FERROW_DATETIME_HELPER_FUNCTOR_WITH_PRECISION(TDW_SQL_TYPE_TIME, TDW_C_CHAR, m_sqlPrecision);
FERROW_DATETIME_HELPER_FUNCTOR_WITH_PRECISION(TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR, m_sqlPrecision);
/// Today's date and a valid time (22008 otherwise), the fraction cut to the
/// C precision.
FERROW_DATETIME_HELPER_FUNCTOR_WITH_PRECISION(TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP, m_cPrecision);

#undef FERROW_DATETIME_HELPER_FUNCTOR
#undef FERROW_DATETIME_HELPER_FUNCTOR_WITH_PRECISION

/// Stores the builders of the 18 cells of DATE, TIME and TIMESTAMP sources.
void RegisterDateTimeSqlToCCells(SqlToCConverterTable& io_table);

} // namespace Support
} // namespace Tavro
