// What every SQL-to-SQL converter shares: the builders the converter table
// holds, the value type behind each SQL type, and the steps of the converter
// contract (null in, null out; fixed-size values written in place with their
// size as the converted length).
//
// Converters keep nothing from the two types' metadata: everything they need
// (encodings, precision, scale) is read from the holders at every call, so
// one converter serves any number of values of its pair.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

class SqlTypeMetadata;

/// The builder of every cell served by the converter class C.
template <class C>
AutoPtr<ISqlToSqlConverter> SqlToSqlBuilder(const SqlTypeMetadata&, const SqlTypeMetadata&)
{
    return AutoPtr<ISqlToSqlConverter>(new C());
}

/// The builder of the character-to-character cells, chosen by the two
/// encodings only: equal encodings copy the bytes (narrow into wide too),
/// different ones re-encode, by the wide or narrow kind of the source.
AutoPtr<ISqlToSqlConverter> SqlToSqlIdentCharCvtBuilder(const SqlTypeMetadata& in_source,
                                                        const SqlTypeMetadata& in_target);

namespace SqlToSqlImpl {

template <TDWType K, class = void>
struct ValueOf
{
    typedef NativeType<K> type;
};

template <TDWType K>
struct ValueOf<K, std::enable_if_t<IsSqlNarrowCharacterType(K)>>
{
    typedef char* type;
};

template <TDWType K>
struct ValueOf<K, std::enable_if_t<IsSqlWideCharacterType(K)>>
{
    typedef wchar_t* type;
};

template <TDWType K>
struct ValueOf<K, std::enable_if_t<IsSqlBinaryType(K)>>
{
    typedef unsigned char* type;
};

template <TDWType K>
struct ValueOf<K, std::enable_if_t<TDW_SQL_NUMERIC == K || TDW_SQL_DECIMAL == K>>
{
    typedef TDWExactNumericType type;
};

template <>
struct ValueOf<TDW_SQL_TYPE_DATE>
{
    typedef TDWDate type;
};

template <>
struct ValueOf<TDW_SQL_GUID>
{
    typedef TDWGuid type;
};

template <>
struct ValueOf<TDW_SQL_TYPE_TIME>
{
    typedef TDWTime type;
};

template <>
struct ValueOf<TDW_SQL_TYPE_TIMESTAMP>
{
    typedef TDWTimestamp type;
};

template <TDWType K>
struct ValueOf<K, std::enable_if_t<IsSqlIntervalType(K)>>
{
    typedef SqlIntervalValue<K> type;
};

} // namespace SqlToSqlImpl

/// The type a converter's template argument names for the SQL type K: the
/// native number (fixed-width integers, float, double), the value class, or
/// the pointer type of the variable-length kinds (char*, wchar_t*,
/// unsigned char*).
template <TDWType K>
using SqlValueType = typename SqlToSqlImpl::ValueOf<K>::type;

namespace SqlToSql {

/// Null in, null out: true, with the target marked null, when the source is
/// null; otherwise the target's null flag is cleared and false returned.
inline bool PassNull(const SqlData& in_source, SqlData& io_target)
{
    const bool isNull = in_source.IsNull();
    io_target.SetNull(isNull);
    return isNull;
}

/// The native number a fixed-size holder keeps. Read through a copy: the
/// holder's own type (long long) and the fixed-width one (int64_t) are
/// distinct types of one representation.
template <class T>
T ReadNumber(SqlData& in_holder)
{
    static_assert(std::is_arithmetic<T>::value, "native numbers only");
    T value;
    std::memcpy(&value, in_holder.GetBuffer(), sizeof(T));
    return value;
}

/// Writes a native number in place and records its size as the converted
/// length.
template <class T>
void WriteNumber(SqlData& io_holder, T in_value)
{
    static_assert(std::is_arithmetic<T>::value, "native numbers only");
    std::memcpy(io_holder.GetBuffer(), &in_value, sizeof(T));
    io_holder.SetConvertedLength(sizeof(T));
}

/// The value object a fixed-size holder of a value class keeps.
template <class T>
T& ValueIn(SqlData& in_holder)
{
    static_assert(std::is_class<T>::value, "value classes only");
    return *static_cast<T*>(in_holder.GetBuffer());
}

} // namespace SqlToSql

} // namespace Support
} // namespace Tavro
