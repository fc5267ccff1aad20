// Holders of every SQL type and the real converter factory, for the tests of
// the SQL-to-SQL converters: values go in through the holders' storage and
// come out through the converters the factory's table builds.
#pragma once

#include "ExceptionTesting.h"
#include "QuietWarningListener.h"

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlVarLengthType.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace FerrowTest {

using namespace Tavro::Support;

/// The ODBC type code and signedness that give each SQL TDWType.
struct SqlTypeCode
{
    int16_t sqlType;
    bool isUnsigned;
};

inline SqlTypeCode CodeOf(TDWType in_type)
{
    static const SqlTypeCode CODES[] = {
        {SQL_CHAR, false},          {SQL_VARCHAR, false},           {SQL_LONGVARCHAR, false},
        {SQL_WCHAR, false},         {SQL_WVARCHAR, false},          {SQL_WLONGVARCHAR, false},
        {SQL_BIT, false},           {SQL_BINARY, false},            {SQL_VARBINARY, false},
        {SQL_LONGVARBINARY, false}, {SQL_NUMERIC, false},           {SQL_DECIMAL, false},
        {SQL_TINYINT, false},       {SQL_TINYINT, true},            {SQL_SMALLINT, false},
        {SQL_SMALLINT, true},       {SQL_INTEGER, false},           {SQL_INTEGER, true},
        {SQL_BIGINT, false},        {SQL_BIGINT, true},             {SQL_REAL, false},
        {SQL_FLOAT, false},         {SQL_DOUBLE, false},            {SQL_TYPE_DATE, false},
        {SQL_TYPE_TIME, false},     {SQL_TYPE_TIMESTAMP, false},    {SQL_INTERVAL_DAY, false},
        {SQL_INTERVAL_DAY_TO_HOUR, false},    {SQL_INTERVAL_DAY_TO_MINUTE, false},
        {SQL_INTERVAL_DAY_TO_SECOND, false},  {SQL_INTERVAL_HOUR, false},
        {SQL_INTERVAL_HOUR_TO_MINUTE, false}, {SQL_INTERVAL_HOUR_TO_SECOND, false},
        {SQL_INTERVAL_MINUTE, false},         {SQL_INTERVAL_MINUTE_TO_SECOND, false},
        {SQL_INTERVAL_MONTH, false},          {SQL_INTERVAL_SECOND, false},
        {SQL_INTERVAL_YEAR, false},           {SQL_INTERVAL_YEAR_TO_MONTH, false},
        {SQL_GUID, false}};
    static_assert(sizeof(CODES) / sizeof(CODES[0]) == TDW_SQL_GUID - TDW_SQL_CHAR + 1, "one code per SQL type");
    return CODES[in_type - TDW_SQL_CHAR];
}

/// The shape of a result, for comparing results in tables: its key and side.
struct Outcome
{
    std::string key;
    int side;

    bool operator==(const Outcome& in_other) const { return key == in_other.key && side == in_other.side; }
};

inline std::ostream& operator<<(std::ostream& io_stream, const Outcome& in_outcome)
{
    return io_stream << (in_outcome.key.empty() ? "clean" : in_outcome.key) << "/" << in_outcome.side;
}

/// Clean, or the key with the side that matters for it (the overflow side of
/// out-of-range and interval results, the truncation side of fractional
/// truncation, -1 for the others).
inline Outcome OutcomeOf(const AutoPtr<ConversionResult>& in_result)
{
    if (in_result.IsNull())
    {
        return Outcome{"", -1};
    }
    const std::string key = in_result->GetMessageKey().GetAsUTF8();
    switch (in_result->GetConversionState())
    {
    case CONV_NUMERIC_OUT_OF_RANGE:
    case CONV_INTERVAL_FIELD_OVERFLOW:
        return Outcome{key, in_result->GetOverflowSpecifier()};
    case CONV_FRACTIONAL_TRUNCATION:
        return Outcome{key, in_result->GetFractionalTruncationSpecifier()};
    default:
        return Outcome{key, -1};
    }
}

inline const Outcome CLEAN{"", -1};
inline const Outcome TOO_LARGE{"NumericValOutOfRange", CONV_OVERFLOW_TOO_LARGE};
inline const Outcome TOO_SMALL{"NumericValOutOfRange", CONV_OVERFLOW_TOO_SMALL};
inline const Outcome OUT_INVALID{"NumericValOutOfRange", CONV_OVERFLOW_INVALID};
inline const Outcome CUT_DOWN{"FractionalTrunc", CONV_TRUNCATION_ROUNDED_DOWN};
inline const Outcome CUT_UP{"FractionalTrunc", CONV_TRUNCATION_ROUNDED_UP};
inline const Outcome BAD_TEXT{"InvalidCharValForCast", -1};
inline const Outcome RIGHT_TRUNC{"StrRightTrunc", -1};

/// A value (exact or text) into an exact decimal declared with a precision
/// and scale, the outcome and the text of the value stored (null when not
/// checked).
struct ExactCase
{
    const char* input;
    TDWType target;
    int16_t precision;
    int16_t scale;
    Outcome expected;
    const char* stored;
};

class SqlToSqlTest : public ::testing::Test
{
protected:
    SqlToSqlTest() : m_info(&m_cUtilities, &m_sqlUtilities, &m_factory)
    {
        m_metadataFactory.SetSqlDataTypeUtilities(&m_sqlUtilities);
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    /// A new holder of the type, owned by the fixture.
    SqlData& Holder(TDWType in_type, TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
    {
        const SqlTypeCode code = CodeOf(in_type);
        m_metadata.emplace_back(m_metadataFactory.CreateNewSqlTypeMetadata(code.sqlType, code.isUnsigned, in_ownership));
        m_data.emplace_back(m_dataFactory.CreateNewSqlData(m_metadata.back().Get()));
        EXPECT_EQ(in_type, m_data.back()->GetMetadata()->GetTDWType());
        return *m_data.back();
    }

    /// A text holder in the given encoding.
    SqlData& TextHolder(TDWType in_type, EncodingType in_encoding)
    {
        SqlData& holder = Holder(in_type);
        holder.GetMetadata()->SetEncoding(in_encoding);
        return holder;
    }

    /// An exact-decimal holder declared with the precision and scale.
    SqlData& ExactHolder(TDWType in_type, int16_t in_precision, int16_t in_scale)
    {
        SqlData& holder = Holder(in_type);
        holder.GetMetadata()->SetPrecision(in_precision);
        holder.GetMetadata()->SetScale(in_scale);
        return holder;
    }

    /// A time, timestamp or interval holder with its fractional-seconds
    /// precision (and, for intervals, its leading precision).
    SqlData& PrecisionHolder(TDWType in_type, int16_t in_precision, uint64_t in_leadingPrecision = 2)
    {
        SqlData& holder = Holder(in_type);
        if (IsSqlIntervalType(in_type))
        {
            holder.GetMetadata()->SetLengthOrIntervalPrecision(in_leadingPrecision);
        }
        holder.GetMetadata()->SetPrecision(in_precision);
        return holder;
    }

    /// Converts through a fresh converter of the pair.
    AutoPtr<ConversionResult> Run(SqlData& in_source, SqlData& in_target)
    {
        return Converter(in_source, in_target)->Convert(in_source, in_target);
    }

    AutoPtr<ISqlToSqlConverter> Converter(SqlData& in_source, SqlData& in_target)
    {
        return m_factory.CreateNewSqlToSqlConverter(in_source, in_target, &m_listener);
    }

    template <class T>
    static void Put(SqlData& io_holder, T in_value)
    {
        std::memcpy(io_holder.GetBuffer(), &in_value, sizeof(T));
        io_holder.SetNull(false);
    }

    template <class T>
    static T Get(SqlData& in_holder)
    {
        T value;
        std::memcpy(&value, in_holder.GetBuffer(), sizeof(T));
        return value;
    }

    /// Bytes into a variable-length holder.
    static void PutBytes(SqlData& io_holder, const std::string& in_bytes)
    {
        io_holder.SetLength(static_cast<uint32_t>(in_bytes.size()));
        if (!in_bytes.empty())
        {
            std::memcpy(io_holder.GetBuffer(), in_bytes.data(), in_bytes.size());
        }
        io_holder.SetNull(false);
    }

    static std::string GetBytes(SqlData& in_holder)
    {
        return std::string(static_cast<const char*>(in_holder.GetBuffer()), in_holder.GetLength());
    }

    SqlDataTypeUtilities m_sqlUtilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_metadataFactory;
    SqlDataFactory m_dataFactory;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
    QuietWarningListener m_listener;
    std::vector<AutoPtr<SqlTypeMetadata>> m_metadata;
    std::vector<AutoPtr<SqlData>> m_data;
};

/// ASCII text as code units of the encoding (low byte first for the
/// little-endian forms).
inline std::string Encode(const std::string& in_ascii, EncodingType in_encoding)
{
    const int unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const bool bigEndian = ENC_UTF_16BE == in_encoding || ENC_UTF_32BE == in_encoding;
    std::string bytes;
    for (const char c : in_ascii)
    {
        std::string codeUnit(unit, '\0');
        codeUnit[bigEndian ? unit - 1 : 0] = c;
        bytes += codeUnit;
    }
    return bytes;
}

/// An owned holder that records every length asked of it.
class RecordingHolder : public SqlVarLengthOwnedType
{
public:
    using SqlVarLengthOwnedType::SqlVarLengthOwnedType;

    void SetLength(uint32_t in_length) override
    {
        m_requests.push_back(in_length);
        SqlVarLengthOwnedType::SetLength(in_length);
    }

    std::vector<uint32_t> m_requests;
};

/// A source that claims a huge length over a mapping of zero pages that are
/// never touched when the conversion is refused.
class HugeSource : public SqlData
{
public:
    HugeSource(SqlTypeMetadata* in_metadata, uint32_t in_length) : SqlData(in_metadata), m_length(in_length)
    {
        m_bytes = mmap(nullptr, in_length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        StoreLength(in_length);
    }
    ~HugeSource() override { munmap(m_bytes, m_length); }

    void* GetBuffer() override { return m_bytes; }

private:
    void* m_bytes;
    uint32_t m_length;
};

} // namespace FerrowTest
