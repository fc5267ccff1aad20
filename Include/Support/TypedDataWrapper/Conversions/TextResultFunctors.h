// The functors of character columns fetched into buffers that are not
// character buffers: the text is parsed into a bit, an integer, a float or
// double, an SQL_NUMERIC_STRUCT, a date, time or timestamp structure, an
// interval structure or a GUID. Narrow columns are parsed as they are; wide
// ones, in the column's encoding, are narrowed first. Binary buffers receive
// the stored bytes (BinaryAndGuidFunctors.h).
//
// Without a buffer the text is still checked into scratch storage, so the
// same outcome is posted.
#pragma once

#include "Support/IntervalParser/IntervalParserFacade.h"
#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidFunctors.h"
#include "Support/TypedDataWrapper/Conversions/CharToIntervalTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/ConvertValueHelper.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/TextParsing.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace TextResults {

/// The targets whose functors keep their body in the helper: bit, the
/// integers, float, double, date, time and GUID.
constexpr bool IsHelperTarget(TDWType in_c)
{
    return TDW_C_BIT == in_c || (TDW_C_STINYINT <= in_c && in_c <= TDW_C_TYPE_TIME) || TDW_C_GUID == in_c;
}

/// The pairs whose functors keep their body in ConvertValue, run by the
/// helper: the helper targets, and SQL_NUMERIC_STRUCT from a wide column.
constexpr bool IsHelperPair(TDWType in_sql, TDWType in_c)
{
    return IsSqlCharacterType(in_sql) &&
           (IsHelperTarget(in_c) || (IsSqlWideCharacterType(in_sql) && TDW_C_NUMERIC == in_c));
}

/// The native integer of a C integer type.
template <TDWType C>
using IntegerOf = std::conditional_t<
    TDW_C_UTINYINT == C, uint8_t,
    std::conditional_t<
        TDW_C_STINYINT == C || TDW_C_TINYINT == C, int8_t,
        std::conditional_t<
            TDW_C_USHORT == C, uint16_t,
            std::conditional_t<
                TDW_C_SSHORT == C || TDW_C_SHORT == C, int16_t,
                std::conditional_t<TDW_C_ULONG == C, uint32_t,
                                   std::conditional_t<TDW_C_SLONG == C || TDW_C_LONG == C, int32_t,
                                                      std::conditional_t<TDW_C_UBIGINT == C, uint64_t, int64_t>>>>>>>;

/// Where a value is written: the buffer, or scratch storage without one.
class ResultTarget
{
public:
    explicit ResultTarget(void* in_target) : m_target(in_target ? in_target : m_scratch) {}
    ResultTarget(const ResultTarget&) = delete;
    ResultTarget& operator=(const ResultTarget&) = delete;

    void* Get() const { return m_target; }

    /// The buffer's current bytes as a T, to be changed and stored back.
    template <class T>
    T Read() const
    {
        static_assert(sizeof(T) <= sizeof(m_scratch), "room for every structure");
        T value;
        std::memcpy(static_cast<void*>(&value), m_target, sizeof(T));
        return value;
    }

    template <class T>
    void Write(const T& in_value) const
    {
        std::memcpy(m_target, &in_value, sizeof(T));
    }

private:
    alignas(8) unsigned char m_scratch[32] = {};
    void* m_target;
};

/// The narrowed text of a result into the structure of C.
template <TDWType C>
void ConvertText(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                 IConversionListener& in_listener)
{
    const ResultTarget target(in_target);
    if constexpr (TDW_C_BIT == C)
    {
        io_length = 1;
        StringTypesConversion::ConvertCharToBit(in_text, in_length, *static_cast<uint8_t*>(target.Get()), in_listener);
    }
    else if constexpr (TDW_C_FLOAT == C || TDW_C_DOUBLE == C)
    {
        StringTypesConversion::ConvertCharToApproxNum(in_text, in_length, in_target, io_length, in_listener,
                                                      TDW_C_DOUBLE == C);
    }
    else if constexpr (TDW_C_TYPE_DATE == C)
    {
        io_length = sizeof(SQL_DATE_STRUCT);
        SQL_DATE_STRUCT date = target.Read<SQL_DATE_STRUCT>();
        StringTypesConversion::StringToDate(in_text, in_length, false, date.year, date.month, date.day, in_listener);
        target.Write(date);
    }
    else if constexpr (TDW_C_TYPE_TIME == C)
    {
        io_length = sizeof(SQL_TIME_STRUCT);
        SQL_TIME_STRUCT time = target.Read<SQL_TIME_STRUCT>();
        // The structure has no fraction: it is checked against precision 0
        // and dropped.
        uint32_t fraction = 0;
        StringTypesConversion::StringToTime(in_text, in_length, false, 0, time.hour, time.minute, time.second, fraction,
                                            in_listener);
        target.Write(time);
    }
    else if constexpr (TDW_C_GUID == C)
    {
        TDWGuid guid;
        int64_t length = io_length;
        StringTypesConversion::ConvertCharToSqlGuid(in_text, in_length, &guid, length, in_listener);
        io_length = sizeof(SQLGUID);
        if (guid.IsValid())
        {
            int64_t ignored = 0;
            GuidTypesConversion::ConvertGuidToCGuid(guid, target.Get(), ignored);
        }
    }
    else
    {
        typedef IntegerOf<C> Integer;
        io_length = sizeof(Integer);
        Integer value = target.Read<Integer>();
        StringTypesConversion::StringToInteger(in_text, in_length, false, value, in_listener);
        target.Write(value);
    }
}

/// The narrowed text of a result into the SQL_NUMERIC_STRUCT at the C
/// type's precision and scale.
void ConvertTextToNumeric(const char* in_text, size_t in_length, int16_t in_precision, int16_t in_scale,
                          void* in_target, int64_t& io_length, IConversionListener& in_listener);

} // namespace TextResults

/// The helper of the text results of bit, integers, floating point, date,
/// time and GUID, and of wide columns into SQL_NUMERIC_STRUCT: its Convert
/// runs the functor's ConvertValue.
template <class F, TDWType S, TDWType C>
class SqlToCFunctorHelper<F, S, C, std::enable_if_t<TextResults::IsHelperPair(S, C)>> : public ConvertValueHelper<F>
{
public:
    typedef SqlToCFunctorHelper HelperType;

protected:
    SqlToCFunctorHelper() = default;
    ~SqlToCFunctorHelper() = default;
};

/// Bit, integers, float, double, date, time and GUID; a wide column keeps
/// its encoding.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, std::enable_if_t<IsSqlCharacterType(S) && TextResults::IsHelperTarget(C)>> final
    : public SqlToCFunctorHelper<SqlToCFunctor<S, C>, S, C>,
      public TextSource<IsSqlWideCharacterType(S)>
{
    static constexpr bool WIDE = IsSqlWideCharacterType(S);

public:
    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    SqlToCFunctor()
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state) : TextSource<true>(in_state.m_sqlEncoding)
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    explicit SqlToCFunctor(EncodingType in_sqlEncoding) : TextSource<true>(in_sqlEncoding)
    {
    }

    void ConvertValue(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                      IConversionListener& in_listener)
    {
        this->ReadText(in_source, in_sourceLength, in_listener, [&](const char* in_text, size_t in_length) {
            TextResults::ConvertText<C>(in_text, in_length, in_target, io_length, in_listener);
        });
    }
};

/// SQL_NUMERIC_STRUCT at the C type's precision and scale.
template <TDWType S>
class SqlToCFunctor<S, TDW_C_NUMERIC, std::enable_if_t<IsSqlCharacterType(S) && !IsSqlWideCharacterType(S)>>
{
public:
    SqlToCFunctor(int16_t in_scale, int16_t in_precision) : m_scale(in_scale), m_precision(in_precision) {}
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state) : SqlToCFunctor(in_state.m_cScale, in_state.m_cPrecision)
    {
    }

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        TextSource<false>().ReadText(in_source, in_sourceLength, in_listener,
                                     [&](const char* in_text, size_t in_length) {
                                         TextResults::ConvertTextToNumeric(in_text, in_length, m_precision, m_scale,
                                                                           in_target, io_length, in_listener);
                                     });
    }

private:
    int16_t m_scale;
    int16_t m_precision;
};

/// The wide columns' form of the same, which also keeps the column's
/// precision.
template <TDWType S>
class SqlToCFunctor<S, TDW_C_NUMERIC, std::enable_if_t<IsSqlWideCharacterType(S)>> final
    : public SqlToCFunctorHelper<SqlToCFunctor<S, TDW_C_NUMERIC>, S, TDW_C_NUMERIC>,
      public TextSource<true>
{
public:
    SqlToCFunctor(EncodingType in_sqlEncoding, int16_t in_sqlPrecision, int16_t in_scale, int16_t in_precision)
        : TextSource<true>(in_sqlEncoding),
          m_sqlPrecision(in_sqlPrecision),
          m_scale(in_scale),
          m_precision(in_precision)
    {
    }
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : SqlToCFunctor(in_state.m_sqlEncoding, in_state.m_sqlPrecision, in_state.m_cScale, in_state.m_cPrecision)
    {
    }

    void ConvertValue(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                      IConversionListener& in_listener)
    {
        this->ReadText(in_source, in_sourceLength, in_listener, [&](const char* in_text, size_t in_length) {
            TextResults::ConvertTextToNumeric(in_text, in_length, m_precision, m_scale, in_target, io_length,
                                              in_listener);
        });
    }

private:
    int16_t m_sqlPrecision;
    int16_t m_scale;
    int16_t m_precision;
};

/// SQL_TIMESTAMP_STRUCT; the fraction checked against the C type's
/// precision.
template <TDWType S>
class SqlToCFunctor<S, TDW_C_TYPE_TIMESTAMP, std::enable_if_t<IsSqlCharacterType(S)>>
    : public TextSource<IsSqlWideCharacterType(S)>
{
    static constexpr bool WIDE = IsSqlWideCharacterType(S);

public:
    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    explicit SqlToCFunctor(int16_t in_precision) : m_precision(in_precision)
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    SqlToCFunctor(EncodingType in_sqlEncoding, int16_t in_precision)
        : TextSource<true>(in_sqlEncoding), m_precision(in_precision)
    {
    }

    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state) : m_precision(in_state.m_cPrecision)
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : TextSource<true>(in_state.m_sqlEncoding), m_precision(in_state.m_cPrecision)
    {
    }

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        this->ReadText(in_source, in_sourceLength, in_listener, [&](const char* in_text, size_t in_length) {
            io_length = sizeof(SQL_TIMESTAMP_STRUCT);
            const TextResults::ResultTarget target(in_target);
            TDWTimestamp value = target.Read<TDWTimestamp>();
            StringTypesConversion::StringToTimestamp(in_text, in_length, false, m_precision, &value, in_listener);
            target.Write(value);
        });
    }

private:
    int16_t m_precision;
};

/// The thirteen interval structures, each converter with its own literal
/// parser.
template <TDWType S, TDWType C>
class SqlToCFunctor<S, C, std::enable_if_t<IsSqlCharacterType(S) && IsCIntervalType(C)>>
    : public TextSource<IsSqlWideCharacterType(S)>
{
    static constexpr bool WIDE = IsSqlWideCharacterType(S);

public:
    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    SqlToCFunctor(uint64_t in_leadingPrecision, int16_t in_precision)
        : m_leadingPrecision(in_leadingPrecision), m_precision(in_precision)
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    SqlToCFunctor(EncodingType in_sqlEncoding, uint64_t in_leadingPrecision, int16_t in_precision)
        : TextSource<true>(in_sqlEncoding), m_leadingPrecision(in_leadingPrecision), m_precision(in_precision)
    {
    }

    template <bool W = WIDE, std::enable_if_t<!W, int> = 0>
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : SqlToCFunctor(in_state.m_cLeadingPrecision, in_state.m_cPrecision)
    {
    }

    template <bool W = WIDE, std::enable_if_t<W, int> = 0>
    explicit SqlToCFunctor(const SqlToCFunctorState& in_state)
        : SqlToCFunctor(in_state.m_sqlEncoding, in_state.m_cLeadingPrecision, in_state.m_cPrecision)
    {
    }

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        this->ReadText(in_source, in_sourceLength, in_listener, [&](const char* in_text, size_t in_length) {
            const TextResults::ResultTarget target(in_target);
            CharToIntervalTypesConversion::Convert<C>(in_text, in_length, target.Get(), io_length, m_precision,
                                                      m_leadingPrecision, in_listener, m_parser);
        });
    }

private:
    uint64_t m_leadingPrecision;
    /// The fractional-seconds digits of the types with seconds.
    int16_t m_precision;
    IntervalParserFacade m_parser;
};

/// Registers the SQL-to-C cells of character columns into buffers that are
/// not character buffers.
void RegisterCharacterParseSqlToCCells(SqlToCConverterTable& io_table);

} // namespace Support
} // namespace Tavro
