// The value retrievers of HiveServer2 results: one DruneDataRetriever per
// result column over a retrieval strategy (how a value becomes the column's
// SQL type) and a null checker (where its null mark lies). The strategies
// read the cell through a value accessor, so that the same conversion rules
// serve row-based and columnar row sets; every choice is a template
// argument, fixed once per column when the retrievers are built.
#pragma once

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneCType.h"
#include "driver/HiveClient/DruneResultSetCurrentRowContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/IDruneDataRetriever.h"

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <thrift-generated/TCLIService_types.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support

namespace Drune {

// The two HiveServer2 row-set forms.
enum DruneHS2TResultType
{
    DRUNE_HS2_ROW_BASED = 0, // TRowSet.rows, one TColumnValue per cell
    DRUNE_HS2_COLUMNAR = 1   // TRowSet.columns, one TColumn per column
};

// The native value of each C type.
template <DruneCType C>
struct DruneCTypeValue;
template <> struct DruneCTypeValue<DRUNE_C_BOOL> { typedef bool Type; };
template <> struct DruneCTypeValue<DRUNE_C_BIT> { typedef uint8_t Type; };
template <> struct DruneCTypeValue<DRUNE_C_INT8> { typedef int8_t Type; };
template <> struct DruneCTypeValue<DRUNE_C_UINT8> { typedef uint8_t Type; };
template <> struct DruneCTypeValue<DRUNE_C_INT16> { typedef int16_t Type; };
template <> struct DruneCTypeValue<DRUNE_C_UINT16> { typedef uint16_t Type; };
template <> struct DruneCTypeValue<DRUNE_C_INT32> { typedef int32_t Type; };
template <> struct DruneCTypeValue<DRUNE_C_UINT32> { typedef uint32_t Type; };
template <> struct DruneCTypeValue<DRUNE_C_INT64> { typedef int64_t Type; };
template <> struct DruneCTypeValue<DRUNE_C_UINT64> { typedef uint64_t Type; };
template <> struct DruneCTypeValue<DRUNE_C_DOUBLE32> { typedef float Type; };
template <> struct DruneCTypeValue<DRUNE_C_DOUBLE64> { typedef double Type; };
template <> struct DruneCTypeValue<DRUNE_C_STRING> { typedef std::string Type; };
template <> struct DruneCTypeValue<DRUNE_C_BINARY> { typedef std::string Type; };

constexpr bool IsDruneTextCType(DruneCType in_type)
{
    return DRUNE_C_STRING == in_type || DRUNE_C_BINARY == in_type;
}

// How a cell of value type T is handed to the strategies: text and bytes as
// a view of the row set's own bytes, never copied into a string of their own.
template <class T>
using DruneCellArg = typename std::conditional<std::is_same<T, std::string>::value, std::string_view, T>::type;

// The TColumn member that carries a column sent as C type C.
template <DruneCType C>
struct DruneTColumnMember;

#define DRUNE_TCOLUMN_MEMBER(ctype, member)                                                              \
    template <>                                                                                          \
    struct DruneTColumnMember<ctype>                                                                     \
    {                                                                                                    \
        static constexpr const char* NAME = #member;                                                     \
        static auto& Get(apache::hive::service::cli::thrift::TColumn& in_column) { return in_column.member; } \
        static const auto& Get(const apache::hive::service::cli::thrift::TColumn& in_column)             \
        {                                                                                                \
            return in_column.member;                                                                     \
        }                                                                                                \
        static bool IsSet(const apache::hive::service::cli::thrift::TColumn& in_column)                  \
        {                                                                                                \
            return in_column.__isset.member;                                                             \
        }                                                                                                \
    };
DRUNE_TCOLUMN_MEMBER(DRUNE_C_BOOL, boolVal)
DRUNE_TCOLUMN_MEMBER(DRUNE_C_INT8, byteVal)
DRUNE_TCOLUMN_MEMBER(DRUNE_C_INT16, i16Val)
DRUNE_TCOLUMN_MEMBER(DRUNE_C_INT32, i32Val)
DRUNE_TCOLUMN_MEMBER(DRUNE_C_INT64, i64Val)
DRUNE_TCOLUMN_MEMBER(DRUNE_C_DOUBLE64, doubleVal)
DRUNE_TCOLUMN_MEMBER(DRUNE_C_STRING, stringVal)
DRUNE_TCOLUMN_MEMBER(DRUNE_C_BINARY, binaryVal)
#undef DRUNE_TCOLUMN_MEMBER

// The TColumnValue member of a row-based cell sent as C type C; binary
// values share stringVal with text. INT16 is handled by its accessor.
template <DruneCType C>
struct DruneTColumnValueMember;

#define DRUNE_TCOLUMNVALUE_MEMBER(ctype, member)                                                              \
    template <>                                                                                               \
    struct DruneTColumnValueMember<ctype>                                                                     \
    {                                                                                                         \
        static auto& Get(apache::hive::service::cli::thrift::TColumnValue& in_cell) { return in_cell.member; } \
    };
DRUNE_TCOLUMNVALUE_MEMBER(DRUNE_C_BOOL, boolVal)
DRUNE_TCOLUMNVALUE_MEMBER(DRUNE_C_INT8, byteVal)
DRUNE_TCOLUMNVALUE_MEMBER(DRUNE_C_INT32, i32Val)
DRUNE_TCOLUMNVALUE_MEMBER(DRUNE_C_INT64, i64Val)
DRUNE_TCOLUMNVALUE_MEMBER(DRUNE_C_DOUBLE64, doubleVal)
DRUNE_TCOLUMNVALUE_MEMBER(DRUNE_C_STRING, stringVal)
DRUNE_TCOLUMNVALUE_MEMBER(DRUNE_C_BINARY, stringVal)
#undef DRUNE_TCOLUMNVALUE_MEMBER


inline apache::hive::service::cli::thrift::TRowSet& DruneCurrentRowSet(const DruneResultSetCurrentRowContext& in_context)
{
    return in_context.m_rowSetBuffer->m_fetchResultsResp.results;
}

inline apache::hive::service::cli::thrift::TColumnValue& DruneCurrentCell(const DruneResultSetCurrentRowContext& in_context,
                                                                          uint16_t in_column)
{
    return DruneCurrentRowSet(in_context).rows[static_cast<size_t>(in_context.m_currentRow)].colVals[in_column];
}

// ---- Value accessors ------------------------------------------------------

// The value of the current row's cell of a column, as value type T.
template <DruneHS2TResultType R, class T, DruneCType C>
struct DruneHS2TResultDataRetriever;

template <class T, DruneCType C>
struct DruneHS2TResultDataRetriever<DRUNE_HS2_COLUMNAR, T, C>
{
    typedef DruneCellArg<T> Result;

    static Result GetValue(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        const size_t row = static_cast<size_t>(in_context.m_currentRow);
        if constexpr (IsDruneTextCType(C))
        {
            // An Arrow page's text stays in its batch.
            const DruneRowSetBuffer& buffer = *in_context.m_rowSetBuffer;
            if (in_column < buffer.m_textViews.size() && buffer.m_textViews[in_column].IsSet())
            {
                return buffer.m_textViews[in_column].At(row);
            }
        }
        return DruneTColumnMember<C>::Get(DruneCurrentRowSet(in_context).columns[in_column]).values[row];
    }
};

template <class T, DruneCType C>
struct DruneHS2TResultDataRetriever<DRUNE_HS2_ROW_BASED, T, C>
{
    typedef DruneCellArg<T> Result;

    static Result GetValue(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        return DruneTColumnValueMember<C>::Get(DruneCurrentCell(in_context, in_column)).value;
    }
};

// A 16-bit cell may arrive in i32Val: its low 16 bits move into i16Val once,
// in place, so that a later read of the cell takes i16Val directly.
template <>
struct DruneHS2TResultDataRetriever<DRUNE_HS2_ROW_BASED, int16_t, DRUNE_C_INT16>
{
    typedef int16_t Result;

    static int16_t GetValue(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        apache::hive::service::cli::thrift::TColumnValue& cell = DruneCurrentCell(in_context, in_column);
        if (cell.__isset.i32Val)
        {
            cell.i16Val.value = static_cast<int16_t>(static_cast<uint32_t>(cell.i32Val.value) & 0xFFFFu);
            cell.__isset.i32Val = false;
            cell.__isset.i16Val = true;
        }
        return cell.i16Val.value;
    }
};

// ---- Null checkers --------------------------------------------------------

template <DruneHS2TResultType R, DruneCType C>
struct DruneHS2NullChecker;

// The row's bit in the nulls of the member that holds the values; a byte at
// or past the bitmap's recorded length is not null. With Arrow validity
// bitmaps a clear bit is the null.
template <DruneCType C>
struct DruneHS2NullChecker<DRUNE_HS2_COLUMNAR, C>
{
    static bool IsNull(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        const DruneRowSetBuffer& buffer = *in_context.m_rowSetBuffer;
        if (buffer.m_nullsByteIdx >= buffer.m_nullsLengths[in_column])
        {
            return false;
        }
        const std::string& nulls =
            DruneTColumnMember<C>::Get(buffer.m_fetchResultsResp.results.columns[in_column]).nulls;
        const bool isSet = 0 != (static_cast<uint8_t>(nulls[static_cast<size_t>(buffer.m_nullsByteIdx)]) &
                                 DRUNE_HS2_COLUMNAR_NULL_BIT_MASKS[buffer.m_nullsBitIdx]);
        return isSet != buffer.m_isValidityBitmap;
    }
};

// The member's value is absent; for 16-bit cells, in both i16Val and i32Val.
template <DruneCType C>
struct DruneHS2NullChecker<DRUNE_HS2_ROW_BASED, C>
{
    static bool IsNull(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        apache::hive::service::cli::thrift::TColumnValue& cell = DruneCurrentCell(in_context, in_column);
        if constexpr (DRUNE_C_INT16 == C)
        {
            return !cell.i16Val.__isset.value && !cell.i32Val.__isset.value;
        }
        else
        {
            return !DruneTColumnValueMember<C>::Get(cell).__isset.value;
        }
    }
};

// ---- Conversion buffers ----------------------------------------------------

// Storage of the fetched row set in which a column's converted text (C 12) or
// bytes (C 14) are kept between the chunks of one cell.
template <DruneHS2TResultType R, DruneCType C>
struct DruneHS2ConversionStringBufferRetriever;

// The first element of the column's stringVal or binaryVal values, which
// the column's preparer sized to one.
template <DruneCType C>
struct DruneHS2ConversionStringBufferRetriever<DRUNE_HS2_COLUMNAR, C>
{
    static std::string& GetConversionBuffer(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        std::vector<std::string>& values =
            DruneTColumnMember<C>::Get(DruneCurrentRowSet(in_context).columns[in_column]).values;
        if (values.empty())
        {
            values.emplace_back();
        }
        return values.front();
    }
};

// The text of the column's cell in the row set's first row, whatever the
// current row: such a column's stringVal carries no server data.
template <DruneCType C>
struct DruneHS2ConversionStringBufferRetriever<DRUNE_HS2_ROW_BASED, C>
{
    static std::string& GetConversionBuffer(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        return DruneCurrentRowSet(in_context).rows.front().colVals[in_column].stringVal.value;
    }
};

// ---- Converters ------------------------------------------------------------

// The value already is the text or the bytes.
template <class T, DruneCType C>
struct DruneNoOpConverter
{
};

template <class T, DruneCType C>
struct ToStringConverter
{
    static void Convert(const T& in_value, std::string& out_text)
    {
        if constexpr (DRUNE_C_BOOL == C)
        {
            out_text = in_value ? "true" : "false";
        }
        else if constexpr (DRUNE_C_INT8 == C)
        {
            out_text = Support::NumberConverter::ConvertInt8ToString(in_value);
        }
        else if constexpr (DRUNE_C_INT16 == C)
        {
            out_text = Support::NumberConverter::ConvertInt16ToString(in_value);
        }
        else if constexpr (DRUNE_C_INT32 == C)
        {
            out_text = Support::NumberConverter::ConvertInt32ToString(in_value);
        }
        else if constexpr (DRUNE_C_INT64 == C)
        {
            out_text = Support::NumberConverter::ConvertInt64ToString(in_value);
        }
        else
        {
            static_assert(DRUNE_C_DOUBLE64 == C, "no text form for this C type");
            out_text = Support::NumberConverter::ConvertDouble64ToString(in_value);
        }
    }
};

// The value's bytes in memory order (little-endian); a bool is one byte.
template <class T, DruneCType C>
struct ToBinaryConverter
{
    static void Convert(const T& in_value, std::string& out_bytes)
    {
        if constexpr (DRUNE_C_BOOL == C)
        {
            out_bytes.assign(1, in_value ? '\1' : '\0');
        }
        else
        {
            out_bytes.assign(reinterpret_cast<const char*>(&in_value), sizeof(T));
        }
    }
};

// ---- Shared helpers ----------------------------------------------------------

// Copies one chunk: from in_offset, at most in_maxSize bytes (-1: no limit).
// True when bytes remain after it; an offset past the end gives an empty
// chunk and false.
bool RetrieveStringData(const void* in_data, uint64_t in_length, Support::SqlData& io_data, int64_t in_offset,
                        int64_t in_maxSize);

// Parses decimal text into the exact numeric io_data holds; more fraction
// digits than the column's scale are dropped, and post
// "DruneDecimalRightTruncationWarning" (when a listener is given) only when
// one of them is not zero.
void RetrieveDecimalData(const char* in_text, uint64_t in_length, Support::SqlData& io_data, uint64_t in_row,
                         uint16_t in_column, const Support::SqlTypeMetadata& in_metadata,
                         Support::IWarningListener* in_listener);

// The date, time-stamp and interval values io_data holds, set from text;
// the metadata matters to intervals only.
// A date or a timestamp whose year has more than four digits raises 22008
// naming the column (in_column counts from 0) and the value.
void RetrieveDateData(std::string_view in_text, Support::SqlData& io_data, uint16_t in_column);
void RetrieveTimestampData(std::string_view in_text, Support::SqlData& io_data, uint16_t in_column);
void RetrieveIntervalData(std::string_view in_text, Support::SqlData& io_data,
                          const Support::SqlTypeMetadata& in_metadata);

// "DataConversionError" with the value's text and the two C type names.
[[noreturn]] void ThrowDataConversionError(const std::string& in_valueText, DruneCType in_source,
                                           DruneCType in_target);

// The text of a value in a conversion error: binary as "0x" and upper-case
// hexadecimal digits.
std::string DruneBinaryValueText(std::string_view in_bytes);

// A value that does not fit its target C type.
template <class S, DruneCType C, DruneCType T>
struct DruneDataConvertException
{
    [[noreturn]] static void Throw(const DruneCellArg<S>& in_value)
    {
        if constexpr (DRUNE_C_STRING == C)
        {
            ThrowDataConversionError(std::string(in_value), C, T);
        }
        else if constexpr (DRUNE_C_BINARY == C)
        {
            ThrowDataConversionError(DruneBinaryValueText(in_value), C, T);
        }
        else if constexpr (DRUNE_C_DOUBLE64 == C)
        {
            ThrowDataConversionError(Support::NumberConverter::ConvertDouble64ToString(in_value), C, T);
        }
        else
        {
            ThrowDataConversionError(Support::NumberConverter::ConvertInt64ToString(static_cast<int64_t>(in_value)),
                                     C, T);
        }
    }
};

// The inclusive range of the integer targets bit to uint32, as
// INT_TYPE_RANGE_MAP holds it, known at build time for the per-cell checks.
template <DruneCType T>
struct DruneIntTargetRange
{
    static constexpr int64_t MIN = DRUNE_C_BIT == T ? 0 : std::numeric_limits<typename DruneCTypeValue<T>::Type>::min();
    static constexpr int64_t MAX = DRUNE_C_BIT == T ? 1 : std::numeric_limits<typename DruneCTypeValue<T>::Type>::max();
};

// One value of source C type C converted to target C type T by the rules of
// the fixed-length numeric strategy.
template <class S, class V, DruneCType C, DruneCType T>
V DruneConvertFixedLength(const DruneCellArg<S>& in_cell)
{
    typedef DruneDataConvertException<S, C, T> Failure;
    constexpr bool smallInteger = T >= DRUNE_C_BIT && T <= DRUNE_C_UINT32;
    if constexpr (DRUNE_C_BINARY == C)
    {
        const std::string_view in_value = in_cell;
        if constexpr (DRUNE_C_BIT == T)
        {
            const size_t size = in_value.size();
            if (1 != size && 2 != size && 4 != size && 8 != size)
            {
                Failure::Throw(in_value);
            }
            uint64_t number = 0;
            for (size_t i = 0; i < size; ++i)
            {
                number |= static_cast<uint64_t>(static_cast<uint8_t>(in_value[i])) << (8 * i);
            }
            if (number > 1)
            {
                Failure::Throw(in_value);
            }
            return static_cast<V>(number);
        }
        else
        {
            if (in_value.size() != sizeof(V))
            {
                Failure::Throw(in_value);
            }
            V out;
            std::memcpy(&out, in_value.data(), sizeof(V));
            return out;
        }
    }
    else if constexpr (DRUNE_C_STRING == C)
    {
        using Support::NumberConverter;
        // The parsers read terminated text: the cell's own string.
        const std::string in_value(in_cell);
        if constexpr (DRUNE_C_BIT == T)
        {
            const uint8_t bit = NumberConverter::ConvertStringToUInt8(in_value, true);
            if (bit > 1)
            {
                Failure::Throw(in_value);
            }
            return bit;
        }
        else if constexpr (DRUNE_C_INT8 == T)
        {
            return NumberConverter::ConvertStringToInt8(in_value, false);
        }
        else if constexpr (DRUNE_C_UINT8 == T)
        {
            return NumberConverter::ConvertStringToUInt8(in_value, false);
        }
        else if constexpr (DRUNE_C_INT16 == T)
        {
            return NumberConverter::ConvertStringToInt16(in_value, false);
        }
        else if constexpr (DRUNE_C_UINT16 == T)
        {
            return NumberConverter::ConvertStringToUInt16(in_value, false);
        }
        else if constexpr (DRUNE_C_INT32 == T)
        {
            return NumberConverter::ConvertStringToInt32(in_value, false);
        }
        else if constexpr (DRUNE_C_UINT32 == T)
        {
            return NumberConverter::ConvertStringToUInt32(in_value, false);
        }
        else if constexpr (DRUNE_C_INT64 == T)
        {
            return NumberConverter::ConvertStringToInt64(in_value, false);
        }
        else if constexpr (DRUNE_C_UINT64 == T)
        {
            return NumberConverter::ConvertStringToUInt64(in_value, false);
        }
        else
        {
            return static_cast<V>(NumberConverter::ConvertStringToFloatingPoint<double>(
                in_value.data(), static_cast<unsigned long>(in_value.size()), false));
        }
    }
    else if constexpr (DRUNE_C_BOOL == C)
    {
        return static_cast<V>(in_cell ? 1 : 0);
    }
    else if constexpr (DRUNE_C_DOUBLE64 == C)
    {
        const S in_value = in_cell;
        if constexpr (smallInteger)
        {
            if (!(in_value >= static_cast<double>(DruneIntTargetRange<T>::MIN) &&
                  in_value <= static_cast<double>(DruneIntTargetRange<T>::MAX)))
            {
                Failure::Throw(in_value);
            }
            return static_cast<V>(in_value);
        }
        else if constexpr (DRUNE_C_INT64 == T)
        {
            if (!(in_value >= -9223372036854775808.0 && in_value < 9223372036854775808.0))
            {
                Failure::Throw(in_value);
            }
            return static_cast<V>(in_value);
        }
        else if constexpr (DRUNE_C_UINT64 == T)
        {
            if (!(in_value >= 0.0 && in_value < 18446744073709551616.0))
            {
                Failure::Throw(in_value);
            }
            return static_cast<V>(in_value);
        }
        else
        {
            return static_cast<V>(in_value);
        }
    }
    else
    {
        // The integer sources int8 to int64.
        const S in_value = in_cell;
        if constexpr (smallInteger)
        {
            const int64_t number = in_value;
            if (number < DruneIntTargetRange<T>::MIN || number > DruneIntTargetRange<T>::MAX)
            {
                Failure::Throw(in_value);
            }
            return static_cast<V>(number);
        }
        else if constexpr (DRUNE_C_UINT64 == T)
        {
            if (in_value < 0)
            {
                Failure::Throw(in_value);
            }
            return static_cast<V>(in_value);
        }
        else
        {
            return static_cast<V>(in_value);
        }
    }
}

// ---- Strategies ----------------------------------------------------------------

// Bit, the integers, real, float and double: written in place as the
// target's native value; offset and size are ignored.
template <class S, class V, DruneCType C, DruneCType T, class Accessor>
struct DruneFixLengthNumericDataRetriever
{
    static constexpr DSI::DirectCellForm DIRECT_FORM = DSI::DirectCellForm::FIXED;

    // The native value at out_value, which need not be aligned.
    static void WriteFixed(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column, void* out_value)
    {
        const V value = DruneConvertFixedLength<S, V, C, T>(Accessor::GetValue(in_context, in_column));
        std::memcpy(out_value, &value, sizeof(V));
    }

    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data, uint64_t,
                             uint16_t in_column, int64_t, int64_t, const Support::SqlTypeMetadata&,
                             Support::IWarningListener*)
    {
        WriteFixed(in_context, in_column, io_data.GetBuffer());
        return false;
    }
};

template <class S, DruneCType C, class Accessor>
struct DruneDecimalDataRetriever
{
    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data,
                             uint64_t in_row, uint16_t in_column, int64_t, int64_t,
                             const Support::SqlTypeMetadata& in_metadata, Support::IWarningListener* in_listener)
    {
        if constexpr (IsDruneTextCType(C))
        {
            const std::string_view text = Accessor::GetValue(in_context, in_column);
            RetrieveDecimalData(text.data(), text.size(), io_data, in_row, in_column, in_metadata, in_listener);
        }
        else
        {
            std::string text;
            if constexpr (DRUNE_C_BOOL == C)
            {
                text = Accessor::GetValue(in_context, in_column) ? "1" : "0";
            }
            else
            {
                ToStringConverter<S, C>::Convert(Accessor::GetValue(in_context, in_column), text);
            }
            RetrieveDecimalData(text.data(), text.size(), io_data, in_row, in_column, in_metadata, in_listener);
        }
        return false;
    }
};

// Dates, time stamps and intervals arrive as text: the value the column's
// holder keeps is set from it by Setter.
typedef void (*DruneTextValueSetter)(std::string_view, Support::SqlData&, const Support::SqlTypeMetadata&);

template <class S, DruneCType C, class Accessor, DruneTextValueSetter Setter>
struct DruneTextValueDataRetriever
{
    static_assert(DRUNE_C_STRING == C, "these values arrive as text");
    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data, uint64_t,
                             uint16_t in_column, int64_t, int64_t, const Support::SqlTypeMetadata& in_metadata,
                             Support::IWarningListener*)
    {
        Setter(Accessor::GetValue(in_context, in_column), io_data, in_metadata);
        return false;
    }
};

template <class S, DruneCType C, class Accessor>
struct DruneDateDataRetriever
{
    static_assert(DRUNE_C_STRING == C, "dates arrive as text");
    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data, uint64_t,
                             uint16_t in_column, int64_t, int64_t, const Support::SqlTypeMetadata&,
                             Support::IWarningListener*)
    {
        RetrieveDateData(Accessor::GetValue(in_context, in_column), io_data, in_column);
        return false;
    }
};

template <class S, DruneCType C, class Accessor>
struct DruneTimestampDataRetriever
{
    static_assert(DRUNE_C_STRING == C, "time stamps arrive as text");
    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data, uint64_t,
                             uint16_t in_column, int64_t, int64_t, const Support::SqlTypeMetadata&,
                             Support::IWarningListener*)
    {
        RetrieveTimestampData(Accessor::GetValue(in_context, in_column), io_data, in_column);
        return false;
    }
};

template <class S, DruneCType C, class Accessor>
struct DruneIntervalYearMonthDataRetriever : DruneTextValueDataRetriever<S, C, Accessor, &RetrieveIntervalData>
{
};

template <class S, DruneCType C, class Accessor>
struct DruneIntervalDaySecondDataRetriever : DruneTextValueDataRetriever<S, C, Accessor, &RetrieveIntervalData>
{
};

// Character and binary targets: the cell's own bytes, or the converted value
// kept in the column's conversion buffer, converted only at offset 0.
template <class S, DruneCType C, class Accessor, class Converter, class BufferRetriever>
struct DruneCharacterOrBinaryDataRetriever
{
    static constexpr bool IS_OWN_BYTES = std::is_same<Converter, DruneNoOpConverter<S, C>>::value;
    // Only the cell's own bytes can be handed out as they are.
    static constexpr DSI::DirectCellForm DIRECT_FORM =
        IS_OWN_BYTES ? DSI::DirectCellForm::BYTES : DSI::DirectCellForm::NONE;

    static std::string_view ViewBytes(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        static_assert(IS_OWN_BYTES, "converted values live in the conversion buffer");
        return Accessor::GetValue(in_context, in_column);
    }

    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data, uint64_t,
                             uint16_t in_column, int64_t in_offset, int64_t in_maxSize,
                             const Support::SqlTypeMetadata&, Support::IWarningListener*)
    {
        if constexpr (IS_OWN_BYTES)
        {
            const std::string_view bytes = Accessor::GetValue(in_context, in_column);
            return RetrieveStringData(bytes.data(), bytes.size(), io_data, in_offset, in_maxSize);
        }
        else
        {
            std::string& buffer = BufferRetriever::GetConversionBuffer(in_context, in_column);
            if (0 == in_offset)
            {
                Converter::Convert(Accessor::GetValue(in_context, in_column), buffer);
            }
            return RetrieveStringData(buffer.data(), buffer.size(), io_data, in_offset, in_maxSize);
        }
    }
};

// ---- The retriever ----------------------------------------------------------------

// The direct read a strategy offers: its DIRECT_FORM, or none.
template <class Strategy>
constexpr auto DirectFormOf(int) -> std::decay_t<decltype(Strategy::DIRECT_FORM)>
{
    return Strategy::DIRECT_FORM;
}

template <class Strategy>
constexpr DSI::DirectCellForm DirectFormOf(long)
{
    return DSI::DirectCellForm::NONE;
}

template <class Strategy, class NullChecker>
class DruneDataRetriever : public IDruneDataRetriever
{
public:
    DruneDataRetriever(const Support::SqlTypeMetadata& in_metadata, Support::IWarningListener* in_listener,
                       DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
        : m_metadata(in_metadata), m_warningListener(in_listener), m_currentRowContext(in_context), m_column(in_column)
    {
    }

    bool RetrieveData(Support::SqlData& io_data, uint64_t in_row, int64_t in_offset,
                      int64_t in_maxSize) const override
    {
        if (NullChecker::IsNull(m_currentRowContext, m_column))
        {
            io_data.SetNull(true);
            return false;
        }
        // A holder reused after a null cell must not stay null.
        io_data.SetNull(false);
        return Strategy::RetrieveData(m_currentRowContext, io_data, in_row, m_column, in_offset, in_maxSize,
                                      m_metadata, m_warningListener);
    }

    DSI::DirectCellForm GetDirectForm() const override { return DirectFormOf<Strategy>(0); }

    bool ReadFixed(void* out_value) const override
    {
        if constexpr (DSI::DirectCellForm::FIXED == DirectFormOf<Strategy>(0))
        {
            if (NullChecker::IsNull(m_currentRowContext, m_column))
            {
                return false;
            }
            Strategy::WriteFixed(m_currentRowContext, m_column, out_value);
            return true;
        }
        else
        {
            return IDruneDataRetriever::ReadFixed(out_value);
        }
    }

    bool ViewBytes(const void*& out_bytes, uint64_t& out_length) const override
    {
        if constexpr (DSI::DirectCellForm::BYTES == DirectFormOf<Strategy>(0))
        {
            if (NullChecker::IsNull(m_currentRowContext, m_column))
            {
                return false;
            }
            const std::string_view bytes = Strategy::ViewBytes(m_currentRowContext, m_column);
            out_bytes = bytes.data();
            out_length = bytes.size();
            return true;
        }
        else
        {
            return IDruneDataRetriever::ViewBytes(out_bytes, out_length);
        }
    }

private:
    // The result-set column's; not owned.
    const Support::SqlTypeMetadata& m_metadata;
    Support::IWarningListener* m_warningListener;
    DruneResultSetCurrentRowContext& m_currentRowContext;
    uint16_t m_column;
};

} // namespace Drune
} // namespace Tavro
