// The functors of binary and GUID values: SQL binary values into binary,
// narrow and wide text buffers; SQL character values into binary buffers
// (their stored bytes); SQL GUIDs into GUID, binary, narrow and wide text
// buffers; and application GUIDs into SQL GUIDs and SQL text. None keeps
// anything between values.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidConversion.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace BinaryValues {

/// The characters of a GUID's text that a column of in_length characters
/// takes; a column without a length (0) takes all 36.
inline int64_t GuidTextCapacity(uint64_t in_length)
{
    constexpr uint64_t textLength = TDWGuid::TEXT_LENGTH;
    return static_cast<int64_t>((0 == in_length) ? textLength : std::min(in_length, textLength));
}

inline TDWGuid ReadGuid(const void* in_source)
{
    TDWGuid guid;
    std::memcpy(static_cast<void*>(&guid), in_source, sizeof(TDWGuid));
    return guid;
}

} // namespace BinaryValues

/// Binary and character values into binary buffers: the stored bytes.
template <TDWType S>
class SqlToCFunctor<S, TDW_C_BINARY,
                    std::enable_if_t<IsSqlBinaryType(S) || IsSqlNarrowCharacterType(S) || IsSqlWideCharacterType(S)>>
    : public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_targetLength;
        VariableTypesConversion::ConvertSqlToCIdent(in_source, in_sourceLength, in_target, io_length, in_listener);
    }
};

/// Binary values as narrow hexadecimal text.
template <TDWType S>
class SqlToCFunctor<S, TDW_C_CHAR, std::enable_if_t<IsSqlBinaryType(S)>> : public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_targetLength;
        BinaryTypesConversion::ConvertToChar(in_source, in_sourceLength, in_target, io_length, in_listener);
    }
};

/// Binary values as hexadecimal text in the driver manager's wide encoding.
template <TDWType S>
class SqlToCFunctor<S, TDW_C_WCHAR, std::enable_if_t<IsSqlBinaryType(S)>> : public SqlToCDriverManagerTextBase
{
public:
    using SqlToCDriverManagerTextBase::SqlToCDriverManagerTextBase;

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_targetLength;
        BinaryTypesConversion::ConvertToWChar(in_source, in_sourceLength, in_target, io_length, m_encoding,
                                              in_listener);
    }
};

/// A GUID into the application's SQLGUID.
template <>
class SqlToCFunctor<TDW_SQL_GUID, TDW_C_GUID> : public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        GuidTypesConversion::ConvertGuidToCGuid(BinaryValues::ReadGuid(in_source), in_target, io_length);
    }
};

/// A GUID's 20-byte image into a binary buffer.
template <>
class SqlToCFunctor<TDW_SQL_GUID, TDW_C_BINARY> : public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_targetLength;
        GuidTypesConversion::ConvertGuidToBinary(BinaryValues::ReadGuid(in_source), in_target, io_length, in_listener);
    }
};

/// A GUID's text in a narrow buffer.
template <>
class SqlToCFunctor<TDW_SQL_GUID, TDW_C_CHAR> : public SqlToCTargetLengthBase
{
public:
    using SqlToCTargetLengthBase::SqlToCTargetLengthBase;

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_targetLength;
        GuidTypesConversion::ConvertGuidToChar(BinaryValues::ReadGuid(in_source), in_target, io_length, in_listener);
    }
};

/// A GUID's text in the driver manager's wide encoding.
template <>
class SqlToCFunctor<TDW_SQL_GUID, TDW_C_WCHAR> : public SqlToCDriverManagerTextBase
{
public:
    using SqlToCDriverManagerTextBase::SqlToCDriverManagerTextBase;

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_targetLength;
        GuidTypesConversion::ConvertGuidToWChar(BinaryValues::ReadGuid(in_source), in_target, io_length, m_encoding,
                                                in_listener);
    }
};

/// An application GUID into an SQL GUID.
template <>
class CToSqlFunctor<TDW_C_GUID, TDW_SQL_GUID>
{
public:
    CToSqlFunctor() = default;
    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata&) {}

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        GuidTypesConversion::ConvertCGuidToSqlGuid(in_source, in_target, io_length);
    }
};

/// An application GUID as the text of a narrow character column; the
/// capacity is the column's length, at most 36 characters.
template <TDWType S>
class CToSqlFunctor<TDW_C_GUID, S, std::enable_if_t<IsSqlNarrowCharacterType(S)>>
{
public:
    explicit CToSqlFunctor(int64_t in_capacity) : m_capacity(in_capacity) {}
    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target)
        : m_capacity(BinaryValues::GuidTextCapacity(in_target.GetLengthOrIntervalPrecision()))
    {
    }

    int64_t GetCapacity() const { return m_capacity; }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_capacity;
        GuidTypesConversion::ConvertGuidToSqlChar(in_source, in_target, io_length, in_listener);
    }

private:
    int64_t m_capacity;
};

/// An application GUID as the text of a wide character column, in the
/// column's encoding; the capacity in bytes holds the column's length in
/// code units, at most 36.
template <TDWType S>
class CToSqlFunctor<TDW_C_GUID, S, std::enable_if_t<IsSqlWideCharacterType(S)>>
{
public:
    CToSqlFunctor(EncodingType in_encoding, int64_t in_capacity) : m_encoding(in_encoding), m_capacity(in_capacity) {}
    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target)
        : m_encoding(in_target.GetEncoding()),
          m_capacity(EncodingInfo::GetNumBytesInCodeUnit(in_target.GetEncoding()) *
                     BinaryValues::GuidTextCapacity(in_target.GetLengthOrIntervalPrecision()))
    {
    }

    int64_t GetCapacity() const { return m_capacity; }
    /// The SQL value's encoding, by which the converter sizes the value.
    EncodingType GetTargetEncoding() const { return m_encoding; }

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        io_length = m_capacity;
        GuidTypesConversion::ConvertGuidToSqlWChar(in_source, in_target, io_length, m_encoding, in_listener);
    }

private:
    EncodingType m_encoding;
    int64_t m_capacity;
};

/// Registers the SQL-to-C cells of binary and GUID values.
void RegisterBinaryAndGuidSqlToCCells(SqlToCConverterTable& io_table);

} // namespace Support
} // namespace Tavro
