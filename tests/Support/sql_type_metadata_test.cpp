// SQL type metadata made by the factory: the defaults of every SQL code,
// signedness changes, resets, precision checks and the computed sizes.
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

constexpr EncodingType NARROW = ENC_LATIN1;
constexpr EncodingType WIDE = ENC_UTF_16LE;

class SqlTypeMetadataTest : public ::testing::Test
{
protected:
    SqlTypeMetadataTest()
    {
        m_factory.SetSqlDataTypeUtilities(&m_utilities);
        m_factory.SetCharEncoding(NARROW);
        m_factory.SetWCharEncoding(WIDE);
    }

    AutoPtr<SqlTypeMetadata> Make(int16_t in_code, bool in_isUnsigned = false)
    {
        return m_factory.CreateNewSqlTypeMetadata(in_code, in_isUnsigned, TDW_BUFFER_ATTACHED);
    }

    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory;
};

struct DefaultsCase
{
    int16_t m_code;
    bool m_askUnsigned;
    TDWType m_type;
    const char* m_typeName;
    const char* m_localTypeName;
    const char* m_createParams;
    const char* m_prefix;
    const char* m_suffix;
    uint32_t m_columnSize;
    uint32_t m_displaySize;
    uint64_t m_octetLength;
    int16_t m_precision;
    uint64_t m_length;
    int32_t m_radix;
    bool m_isUnsigned;
    bool m_takesOwnership;
    int16_t m_verbose;
};

// clang-format off
#define INTERVAL(code, name, column, display, fraction) \
    {code, false, TDW_SQL_##name, #name, #name, "precision", "", "", column, display, 34, fraction, 2, 0, true, false, code}

// Sizes are those GetColumnSize and GetDisplaySize report for a value of
// length 0, so character and binary types answer 0.
const DefaultsCase DEFAULTS[] = {
    {0, false, TDW_SQL_NOTYPE, "", "", "", "", "", 0, 0, 0, 1, 1, 0, true, false, 0},
    {SQL_CHAR, false, TDW_SQL_CHAR, "CHAR", "CHAR", "length", "'", "'", 0, 0, 0, 1, 1, 0, true, true, SQL_CHAR},
    {SQL_VARCHAR, false, TDW_SQL_VARCHAR, "VARCHAR", "VARCHAR", "length", "'", "'", 0, 0, 0, 1, 1, 0, true, true, SQL_VARCHAR},
    {SQL_LONGVARCHAR, false, TDW_SQL_LONGVARCHAR, "LONGVARCHAR", "LONGVARCHAR", "length", "'", "'", 0, 0, 0, 1, 1, 0, true, true, SQL_LONGVARCHAR},
    {SQL_WCHAR, false, TDW_SQL_WCHAR, "WCHAR", "WCHAR", "max length", "'", "'", 0, 0, 0, 0, 0, 0, true, true, SQL_WCHAR},
    {SQL_WVARCHAR, false, TDW_SQL_WVARCHAR, "WVARCHAR", "WVARCHAR", "length", "'", "'", 0, 0, 0, 0, 0, 0, true, true, SQL_WVARCHAR},
    {SQL_WLONGVARCHAR, false, TDW_SQL_WLONGVARCHAR, "WLONGVARCHAR", "WLONGVARCHAR", "length", "'", "'", 0, 0, 0, 0, 0, 0, true, true, SQL_WLONGVARCHAR},
    {SQL_BIT, false, TDW_SQL_BIT, "BIT", "BIT", "", "", "", 1, 1, 1, 1, 1, 0, true, false, SQL_BIT},
    {SQL_BINARY, false, TDW_SQL_BINARY, "BINARY", "BINARY", "length", "0x", "", 0, 0, 0, 1, 1, 0, true, true, SQL_BINARY},
    {SQL_VARBINARY, false, TDW_SQL_VARBINARY, "VARBINARY", "VARBINARY", "length", "0x", "", 0, 0, 0, 1, 1, 0, true, true, SQL_VARBINARY},
    {SQL_LONGVARBINARY, false, TDW_SQL_LONGVARBINARY, "LONGVARBINARY", "LONGVARBINARY", "length", "0x", "", 0, 0, 0, 1, 1, 0, true, true, SQL_LONGVARBINARY},
    {SQL_NUMERIC, false, TDW_SQL_NUMERIC, "NUMERIC", "NUMERIC", "precision,scale", "", "", 38, 40, 40, 38, 38, 10, false, false, SQL_NUMERIC},
    {SQL_DECIMAL, false, TDW_SQL_DECIMAL, "DECIMAL", "DECIMAL", "precision,scale", "", "", 38, 136, 136, 38, 38, 10, false, false, SQL_DECIMAL},
    {SQL_TINYINT, false, TDW_SQL_STINYINT, "TINYINT", "STINYINT", "", "", "", 3, 4, 1, 3, 3, 10, false, false, SQL_TINYINT},
    {SQL_TINYINT, true, TDW_SQL_UTINYINT, "TINYINT", "UTINYINT", "", "", "", 3, 3, 1, 3, 3, 10, true, false, SQL_TINYINT},
    {SQL_SMALLINT, false, TDW_SQL_SSMALLINT, "SMALLINT", "SSMALLINT", "", "", "", 5, 6, 2, 5, 5, 10, false, false, SQL_SMALLINT},
    {SQL_SMALLINT, true, TDW_SQL_USMALLINT, "SMALLINT", "USMALLINT", "", "", "", 5, 5, 2, 5, 5, 10, true, false, SQL_SMALLINT},
    {SQL_INTEGER, false, TDW_SQL_SINTEGER, "INTEGER", "SINTEGER", "", "", "", 10, 11, 4, 10, 10, 10, false, false, SQL_INTEGER},
    {SQL_INTEGER, true, TDW_SQL_UINTEGER, "INTEGER", "UINTEGER", "", "", "", 10, 10, 4, 10, 10, 10, true, false, SQL_INTEGER},
    {SQL_BIGINT, false, TDW_SQL_SBIGINT, "BIGINT", "SBIGINT", "", "", "", 19, 20, 20, 19, 19, 10, false, false, SQL_BIGINT},
    {SQL_BIGINT, true, TDW_SQL_UBIGINT, "BIGINT", "UBIGINT", "", "", "", 20, 20, 20, 20, 19, 10, true, false, SQL_BIGINT},
    {SQL_REAL, false, TDW_SQL_REAL, "REAL", "REAL", "", "", "", 7, 14, 4, 24, 14, 2, false, false, SQL_REAL},
    {SQL_FLOAT, false, TDW_SQL_FLOAT, "FLOAT", "FLOAT", "", "", "", 15, 24, 8, 53, 24, 2, false, false, SQL_FLOAT},
    {SQL_DOUBLE, false, TDW_SQL_DOUBLE, "DOUBLE", "DOUBLE", "", "", "", 15, 24, 8, 53, 24, 2, false, false, SQL_DOUBLE},
    {SQL_DATE, false, TDW_SQL_TYPE_DATE, "DATE", "DATE", "", "'", "'", 10, 10, 6, 0, 10, 0, true, false, SQL_DATETIME},
    {SQL_TYPE_DATE, false, TDW_SQL_TYPE_DATE, "TYPE_DATE", "TYPE_DATE", "", "'", "'", 10, 10, 6, 0, 10, 0, true, false, SQL_DATETIME},
    {SQL_TIME, false, TDW_SQL_TYPE_TIME, "TIME", "TIME", "", "'", "'", 8, 8, 6, 0, 8, 0, true, false, SQL_DATETIME},
    {SQL_TYPE_TIME, false, TDW_SQL_TYPE_TIME, "TYPE_TIME", "TYPE_TIME", "", "'", "'", 8, 8, 6, 0, 8, 0, true, false, SQL_DATETIME},
    {SQL_TIMESTAMP, false, TDW_SQL_TYPE_TIMESTAMP, "TIMESTAMP", "TIMESTAMP", "", "'", "'", 26, 26, 16, 6, 26, 0, true, false, SQL_DATETIME},
    {SQL_TYPE_TIMESTAMP, false, TDW_SQL_TYPE_TIMESTAMP, "TYPE_TIMESTAMP", "TYPE_TIMESTAMP", "", "'", "'", 26, 26, 16, 6, 26, 0, true, false, SQL_DATETIME},
    INTERVAL(SQL_INTERVAL_YEAR, INTERVAL_YEAR, 2, 3, 0),
    INTERVAL(SQL_INTERVAL_MONTH, INTERVAL_MONTH, 2, 3, 0),
    INTERVAL(SQL_INTERVAL_DAY, INTERVAL_DAY, 2, 3, 0),
    INTERVAL(SQL_INTERVAL_HOUR, INTERVAL_HOUR, 2, 3, 0),
    INTERVAL(SQL_INTERVAL_MINUTE, INTERVAL_MINUTE, 2, 3, 0),
    INTERVAL(SQL_INTERVAL_SECOND, INTERVAL_SECOND, 9, 10, 6),
    INTERVAL(SQL_INTERVAL_YEAR_TO_MONTH, INTERVAL_YEAR_TO_MONTH, 5, 6, 0),
    INTERVAL(SQL_INTERVAL_DAY_TO_HOUR, INTERVAL_DAY_TO_HOUR, 5, 6, 0),
    INTERVAL(SQL_INTERVAL_DAY_TO_MINUTE, INTERVAL_DAY_TO_MINUTE, 8, 9, 0),
    INTERVAL(SQL_INTERVAL_DAY_TO_SECOND, INTERVAL_DAY_TO_SECOND, 18, 19, 6),
    INTERVAL(SQL_INTERVAL_HOUR_TO_MINUTE, INTERVAL_HOUR_TO_MINUTE, 5, 6, 0),
    INTERVAL(SQL_INTERVAL_HOUR_TO_SECOND, INTERVAL_HOUR_TO_SECOND, 15, 16, 6),
    INTERVAL(SQL_INTERVAL_MINUTE_TO_SECOND, INTERVAL_MINUTE_TO_SECOND, 12, 13, 6),
    {SQL_GUID, false, TDW_SQL_GUID, "GUID", "GUID", "", "", "", 36, 36, 16, 16, 36, 0, true, false, SQL_GUID},
};

#undef INTERVAL
// clang-format on

// The families the metadata's flags claim, checked against the type
// utilities' answer for the same code.
void ExpectFlagsMatchUtilities(const SqlTypeMetadata& in_metadata, const SqlDataTypeUtilities& in_utilities)
{
    const int16_t code = in_metadata.GetSqlType();
    EXPECT_EQ(in_utilities.IsCharacterType(code), in_metadata.IsCharacterType());
    EXPECT_EQ(in_utilities.IsWideCharacterType(code), in_metadata.IsWideCharacterType());
    EXPECT_EQ(in_utilities.IsBinaryType(code), in_metadata.IsBinaryType());
    EXPECT_EQ(in_utilities.IsLOBType(code), in_metadata.IsLOBType());
    EXPECT_EQ(in_utilities.IsExactNumericType(code), in_metadata.IsExactNumericType());
    EXPECT_EQ(in_utilities.IsApproximateNumericType(code), in_metadata.IsApproximateNumericType());
    EXPECT_EQ(in_utilities.IsIntegerType(code), in_metadata.IsIntegerType());
    EXPECT_EQ(in_utilities.IsDatetimeType(code), in_metadata.IsDatetimeType());
    EXPECT_EQ(in_utilities.IsTimeType(code), in_metadata.IsTimeType());
    EXPECT_EQ(in_utilities.IsIntervalType(code), in_metadata.IsIntervalType());
    EXPECT_EQ(in_metadata.IsApproximateNumericType() || in_metadata.IsExactNumericType() || in_metadata.IsTimeType() ||
                  in_metadata.IsIntervalType(),
              in_metadata.HasPrecision());
}

std::vector<tavro_wstring> RaisedParameters(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        return e.GetMessageParams();
    }
    return {};
}

// Clears the process-wide switch for a scope and restores it.
class DropLeadingZero
{
public:
    DropLeadingZero() : m_saved(ConversionUtilities::s_keepNumstringLeadingZero)
    {
        ConversionUtilities::s_keepNumstringLeadingZero = false;
    }
    ~DropLeadingZero() { ConversionUtilities::s_keepNumstringLeadingZero = m_saved; }

private:
    bool m_saved;
};

class CustomFactory : public SqlTypeMetadataFactory
{
public:
    static constexpr int16_t CUSTOM_CODE = 5000;
    int m_signHookCalls = 0;

protected:
    AutoPtr<SqlTypeMetadata> CreateNewCustomSqlTypeMetadata(int16_t in_sqlType, bool in_isUnsigned,
                                                            TDWBufferOwnership in_ownership) override
    {
        if (CUSTOM_CODE != in_sqlType)
        {
            return SqlTypeMetadataFactory::CreateNewCustomSqlTypeMetadata(in_sqlType, in_isUnsigned, in_ownership);
        }
        AutoPtr<SqlTypeMetadata> metadata(new SqlTypeMetadata(*this));
        metadata->SetSqlType(in_sqlType);
        metadata->SetTDWType(TDW_SQL_CUSTOM);
        return metadata;
    }

    bool SetCustomTypeSign(SqlTypeMetadata& io_metadata, bool in_isUnsigned) override
    {
        ++m_signHookCalls;
        return SqlTypeMetadataFactory::SetCustomTypeSign(io_metadata, in_isUnsigned);
    }
};

} // namespace

TEST_F(SqlTypeMetadataTest, EverySqlCodeGetsItsDefaults)
{
    for (const DefaultsCase& expected : DEFAULTS)
    {
        SCOPED_TRACE(testing::Message() << expected.m_code << (expected.m_askUnsigned ? " unsigned" : ""));
        AutoPtr<SqlTypeMetadata> metadata = Make(expected.m_code, expected.m_askUnsigned);
        EXPECT_EQ(&m_factory, &metadata->GetFactory());
        EXPECT_EQ(expected.m_type, metadata->GetTDWType());
        EXPECT_EQ(expected.m_code, metadata->GetSqlType());
        EXPECT_EQ(0, metadata->GetUserDataType());
        EXPECT_EQ(expected.m_verbose, metadata->GetVerboseType());
        EXPECT_EQ(m_utilities.GetIntervalCodeFromConciseType(expected.m_code), metadata->GetIntervalCode());
        EXPECT_EQ(expected.m_typeName, metadata->GetTypeName().GetAsUTF8());
        EXPECT_EQ(expected.m_localTypeName, metadata->GetLocalTypeName().GetAsUTF8());
        EXPECT_EQ(expected.m_createParams, metadata->GetCreateParams().GetAsUTF8());
        EXPECT_EQ(expected.m_prefix, metadata->GetLiteralPrefix().GetAsUTF8());
        EXPECT_EQ(expected.m_suffix, metadata->GetLiteralSuffix().GetAsUTF8());
        EXPECT_EQ(expected.m_columnSize, metadata->GetColumnSize(uint32_t{0}));
        EXPECT_EQ(expected.m_displaySize, metadata->GetDisplaySize(0u));
        EXPECT_EQ(expected.m_octetLength, metadata->GetOctetLength());
        EXPECT_EQ(expected.m_precision, metadata->GetPrecision());
        EXPECT_EQ(0, metadata->GetScale());
        EXPECT_EQ(expected.m_length, metadata->GetLengthOrIntervalPrecision());
        EXPECT_EQ(expected.m_radix, metadata->GetNumPrecRadix());
        EXPECT_EQ(expected.m_isUnsigned, metadata->IsUnsigned());
        EXPECT_EQ(expected.m_takesOwnership ? TDW_BUFFER_ATTACHED : TDW_BUFFER_OWNED, metadata->GetBufferOwnership());
        EXPECT_EQ(metadata->IsWideCharacterType() ? WIDE : NARROW, metadata->GetEncoding());
        EXPECT_EQ(1, metadata->GetDataTypeVersion());
        ExpectFlagsMatchUtilities(*metadata, m_utilities);
        // Where the utilities know a fixed column size, the metadata agrees.
        const uint32_t fixedSize = m_utilities.GetColumnSizeForSqlType(expected.m_code, expected.m_isUnsigned);
        if (0 != fixedSize)
        {
            EXPECT_EQ(fixedSize, metadata->GetColumnSize(uint32_t{0}));
        }
        metadata->CheckValidity();
    }
}

TEST_F(SqlTypeMetadataTest, CodesWithoutDefaultsAreRejected)
{
    for (int16_t code : {int16_t{-20}, int16_t{99}, int16_t{100}, int16_t{114}, int16_t{16384}})
    {
        EXPECT_EQ("SQLTypeNotSupported", RaisedKey([&] { Make(code); })) << code;
    }
    const std::vector<tavro_wstring> parameters = RaisedParameters([&] { Make(-20); });
    ASSERT_EQ(2u, parameters.size());
    EXPECT_EQ("UNKNOWN", parameters[0].GetAsUTF8());
    EXPECT_EQ("-20", parameters[1].GetAsUTF8());
}

TEST_F(SqlTypeMetadataTest, ResetGivesTinyintTheSignedDefault)
{
    AutoPtr<SqlTypeMetadata> metadata = Make(SQL_TINYINT, true);
    EXPECT_EQ(TDW_SQL_UTINYINT, metadata->GetTDWType());
    EXPECT_EQ(3u, metadata->GetDisplaySize(0u));

    // TINYINT is signed on the servers the driver speaks to.
    m_factory.SetTypeDefaults(SQL_TINYINT, *metadata);
    EXPECT_EQ(TDW_SQL_STINYINT, metadata->GetTDWType());
    EXPECT_FALSE(metadata->IsUnsigned());
    EXPECT_EQ(4u, metadata->GetDisplaySize(0u));
    EXPECT_EQ("STINYINT", metadata->GetLocalTypeName().GetAsUTF8());
}

TEST(SqlTypeMetadataFactoryHooksTest, ADriverCanResetToUnsigned)
{
    class UnsignedTinyintFactory : public SqlTypeMetadataFactory
    {
    protected:
        bool GetStandardSignednessDefaults(int16_t in_sqlType) override { return SQL_TINYINT == in_sqlType; }
    };
    SqlDataTypeUtilities utilities;
    UnsignedTinyintFactory factory;
    factory.SetSqlDataTypeUtilities(&utilities);
    AutoPtr<SqlTypeMetadata> metadata = factory.CreateNewSqlTypeMetadata(SQL_TINYINT, false);
    factory.SetTypeDefaults(SQL_TINYINT, *metadata);
    EXPECT_EQ(TDW_SQL_UTINYINT, metadata->GetTDWType());
}

TEST_F(SqlTypeMetadataTest, ResetKeepsWhatEachTypeKeeps)
{
    AutoPtr<SqlTypeMetadata> narrow = Make(SQL_VARCHAR);
    narrow->SetLengthOrIntervalPrecision(200);
    narrow->SetScale(3);
    m_factory.SetTypeDefaults(SQL_VARCHAR, *narrow);
    EXPECT_EQ(1u, narrow->GetLengthOrIntervalPrecision());
    EXPECT_EQ(3, narrow->GetScale());
    EXPECT_EQ(TDW_BUFFER_ATTACHED, narrow->GetBufferOwnership());

    AutoPtr<SqlTypeMetadata> wide = Make(SQL_WVARCHAR);
    wide->SetLengthOrIntervalPrecision(200);
    m_factory.SetTypeDefaults(SQL_WVARCHAR, *wide);
    EXPECT_EQ(200u, wide->GetLengthOrIntervalPrecision());

    AutoPtr<SqlTypeMetadata> timestamp = Make(SQL_TYPE_TIMESTAMP);
    timestamp->SetPrecision(3);
    timestamp->SetLengthOrIntervalPrecision(23);
    m_factory.SetTypeDefaults(SQL_TYPE_TIMESTAMP, *timestamp);
    EXPECT_EQ(6, timestamp->GetPrecision());
    EXPECT_EQ(23u, timestamp->GetLengthOrIntervalPrecision());

    AutoPtr<SqlTypeMetadata> decimal = Make(SQL_DECIMAL);
    decimal->SetPrecision(10);
    decimal->SetScale(2);
    m_factory.SetTypeDefaults(SQL_DECIMAL, *decimal);
    EXPECT_EQ(38, decimal->GetPrecision());
    EXPECT_EQ(0, decimal->GetScale());

    // Resetting changes the type when asked for another code.
    m_factory.SetTypeDefaults(SQL_INTEGER, *decimal);
    EXPECT_EQ(TDW_SQL_SINTEGER, decimal->GetTDWType());
    EXPECT_FALSE(decimal->IsExactNumericType());
    EXPECT_TRUE(decimal->IsIntegerType());
}

TEST_F(SqlTypeMetadataTest, ResetToNoTypeOrAnUnknownCodeIsRejected)
{
    AutoPtr<SqlTypeMetadata> metadata = Make(SQL_VARCHAR);
    EXPECT_EQ("SQLTypeNotSupported", RaisedKey([&] { m_factory.SetTypeDefaults(0, *metadata); }));
    EXPECT_EQ("SQLTypeNotSupported", RaisedKey([&] { m_factory.SetTypeDefaults(-20, *metadata); }));
}

TEST_F(SqlTypeMetadataTest, SignednessChangesIntegerVariants)
{
    AutoPtr<SqlTypeMetadata> bigint = Make(SQL_BIGINT, false);
    bigint->SetIsUnsigned(true);
    EXPECT_EQ(TDW_SQL_UBIGINT, bigint->GetTDWType());
    EXPECT_EQ(20u, bigint->GetColumnSize(uint32_t{0}));
    EXPECT_EQ(20, bigint->GetPrecision());
    EXPECT_EQ(20u, bigint->GetDisplaySize(0u));
    EXPECT_EQ("UBIGINT", bigint->GetLocalTypeName().GetAsUTF8());

    AutoPtr<SqlTypeMetadata> integer = Make(SQL_INTEGER, true);
    integer->SetIsUnsigned(false);
    EXPECT_EQ(TDW_SQL_SINTEGER, integer->GetTDWType());
    EXPECT_EQ(11u, integer->GetDisplaySize(0u));

    // Other types only store the flag.
    AutoPtr<SqlTypeMetadata> real = Make(SQL_REAL);
    real->SetIsUnsigned(true);
    EXPECT_TRUE(real->IsUnsigned());
    EXPECT_EQ(TDW_SQL_REAL, real->GetTDWType());
}

TEST(SqlTypeMetadataFactoryHooksTest, HooksComeFirstAndAnUnchangedSignCallsNone)
{
    SqlDataTypeUtilities utilities;
    CustomFactory factory;
    factory.SetSqlDataTypeUtilities(&utilities);

    AutoPtr<SqlTypeMetadata> custom = factory.CreateNewSqlTypeMetadata(CustomFactory::CUSTOM_CODE);
    EXPECT_EQ(TDW_SQL_CUSTOM, custom->GetTDWType());

    AutoPtr<SqlTypeMetadata> bigint = factory.CreateNewSqlTypeMetadata(SQL_BIGINT, false);
    const int callsAfterCreation = factory.m_signHookCalls;
    bigint->SetIsUnsigned(false);
    EXPECT_EQ(callsAfterCreation, factory.m_signHookCalls);
    EXPECT_EQ(19u, bigint->GetColumnSize(uint32_t{0}));
    bigint->SetIsUnsigned(true);
    EXPECT_EQ(callsAfterCreation + 1, factory.m_signHookCalls);
}

TEST(SqlTypeMetadataFactoryDeathTest, NoUtilitiesAnywhereEndsTheProcess)
{
    SqlTypeMetadataFactory factory;
    EXPECT_DEATH(factory.CreateNewSqlTypeMetadata(SQL_INTEGER), "sqlDataUtilities");
}

TEST_F(SqlTypeMetadataTest, PrecisionChecksByType)
{
    for (int16_t code : {int16_t{SQL_INTERVAL_DAY_TO_SECOND}, int16_t{SQL_TYPE_TIMESTAMP}, int16_t{SQL_TYPE_TIME}})
    {
        AutoPtr<SqlTypeMetadata> metadata = Make(code);
        const int16_t before = metadata->GetPrecision();
        EXPECT_EQ("MaxPrecisionExceeded", RaisedKey([&] { metadata->SetPrecision(10); })) << code;
        EXPECT_EQ("PrecLessThanZero", RaisedKey([&] { metadata->SetPrecision(-1); })) << code;
        EXPECT_EQ(before, metadata->GetPrecision());
        metadata->SetPrecision(9);
        EXPECT_EQ(9, metadata->GetPrecision());
    }
    AutoPtr<SqlTypeMetadata> interval = Make(SQL_INTERVAL_DAY);
    const std::vector<tavro_wstring> parameters = RaisedParameters([&] { interval->SetPrecision(10); });
    ASSERT_EQ(2u, parameters.size());
    EXPECT_EQ("10", parameters[0].GetAsUTF8());
    EXPECT_EQ("9", parameters[1].GetAsUTF8());
    EXPECT_EQ("MaxPrecisionExceeded", RaisedKey([&] { interval->SetLengthOrIntervalPrecision(10); }));
    EXPECT_EQ(2u, interval->GetLengthOrIntervalPrecision());

    AutoPtr<SqlTypeMetadata> date = Make(SQL_TYPE_DATE);
    date->SetPrecision(10);
    EXPECT_EQ(10, date->GetPrecision());

    AutoPtr<SqlTypeMetadata> numeric = Make(SQL_NUMERIC);
    EXPECT_EQ("PrecLessThanZero", RaisedKey([&] { numeric->SetPrecision(-1); }));
    numeric->SetPrecision(10);
    EXPECT_EQ(12u, numeric->GetOctetLength());
    numeric->SetScale(-1);
    EXPECT_EQ("ScaleLessThanZero", RaisedKey([&] { numeric->CheckValidity(); }));
}

TEST_F(SqlTypeMetadataTest, IntervalAndTimeSizesAtPrecisionsZeroAndSix)
{
    const struct
    {
        int16_t m_code;
        int16_t m_precision;
        uint32_t m_columnSize;
        uint32_t m_displaySize;
    } cases[] = {
        {SQL_INTERVAL_YEAR, 0, 2, 3},
        {SQL_INTERVAL_YEAR, 6, 2, 3},
        {SQL_INTERVAL_MONTH, 0, 2, 3},
        {SQL_INTERVAL_MONTH, 6, 2, 3},
        {SQL_INTERVAL_DAY, 0, 2, 3},
        {SQL_INTERVAL_DAY, 6, 2, 3},
        {SQL_INTERVAL_HOUR, 0, 2, 3},
        {SQL_INTERVAL_HOUR, 6, 2, 3},
        {SQL_INTERVAL_MINUTE, 0, 2, 3},
        {SQL_INTERVAL_MINUTE, 6, 2, 3},
        {SQL_INTERVAL_SECOND, 0, 2, 4},
        {SQL_INTERVAL_SECOND, 6, 9, 10},
        {SQL_INTERVAL_YEAR_TO_MONTH, 0, 5, 6},
        {SQL_INTERVAL_YEAR_TO_MONTH, 6, 5, 6},
        {SQL_INTERVAL_DAY_TO_HOUR, 0, 5, 6},
        {SQL_INTERVAL_DAY_TO_HOUR, 6, 5, 6},
        {SQL_INTERVAL_DAY_TO_MINUTE, 0, 8, 9},
        {SQL_INTERVAL_DAY_TO_MINUTE, 6, 8, 9},
        {SQL_INTERVAL_DAY_TO_SECOND, 0, 11, 13},
        {SQL_INTERVAL_DAY_TO_SECOND, 6, 18, 19},
        {SQL_INTERVAL_HOUR_TO_MINUTE, 0, 5, 6},
        {SQL_INTERVAL_HOUR_TO_MINUTE, 6, 5, 6},
        {SQL_INTERVAL_HOUR_TO_SECOND, 0, 8, 10},
        {SQL_INTERVAL_HOUR_TO_SECOND, 6, 15, 16},
        {SQL_INTERVAL_MINUTE_TO_SECOND, 0, 5, 7},
        {SQL_INTERVAL_MINUTE_TO_SECOND, 6, 12, 13},
        {SQL_TYPE_TIME, 0, 8, 8},
        {SQL_TYPE_TIME, 6, 15, 15},
        {SQL_TYPE_TIMESTAMP, 0, 19, 19},
        {SQL_TYPE_TIMESTAMP, 6, 26, 26},
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE(testing::Message() << expected.m_code << " precision " << expected.m_precision);
        AutoPtr<SqlTypeMetadata> metadata = Make(expected.m_code);
        metadata->SetPrecision(expected.m_precision);
        EXPECT_EQ(expected.m_columnSize, metadata->GetColumnSize(uint32_t{1000}));
        EXPECT_EQ(expected.m_displaySize, metadata->GetDisplaySize(1000u));
    }
    // A longer leading field widens the interval by as many digits.
    AutoPtr<SqlTypeMetadata> wider = Make(SQL_INTERVAL_DAY_TO_SECOND);
    wider->SetLengthOrIntervalPrecision(5);
    EXPECT_EQ(21u, wider->GetColumnSize(uint32_t{0}));
    EXPECT_EQ(22u, wider->GetDisplaySize(0u));
}

TEST_F(SqlTypeMetadataTest, DecimalAndNumericDisplaySizes)
{
    AutoPtr<SqlTypeMetadata> decimal = Make(SQL_DECIMAL);
    decimal->SetPrecision(10);
    EXPECT_EQ(136u, decimal->GetDisplaySize(0u));
    EXPECT_EQ(136u, decimal->GetOctetLength());
    EXPECT_EQ(10u, decimal->GetColumnSize(uint32_t{0}));

    AutoPtr<SqlTypeMetadata> numeric = Make(SQL_NUMERIC);
    numeric->SetPrecision(10);
    EXPECT_EQ(12u, numeric->GetDisplaySize(0u));
    numeric->SetScale(10);
    // "-0." and ten digits: the 0 written before the point counts.
    EXPECT_EQ(13u, numeric->GetDisplaySize(0u));
    {
        DropLeadingZero drop;
        EXPECT_EQ(12u, numeric->GetDisplaySize(0u));
    }

    // A DECIMAL of a user-defined type is sized by its precision.
    decimal->SetUserDataType(7);
    EXPECT_EQ(12u, decimal->GetDisplaySize(0u));
}

TEST_F(SqlTypeMetadataTest, LengthsBeyondThirtyTwoBits)
{
    const uint64_t big = uint64_t{std::numeric_limits<uint32_t>::max()} + 1;
    EXPECT_EQ(big, Make(SQL_VARCHAR)->GetColumnSize(big));
    EXPECT_EQ(big, Make(SQL_VARBINARY)->GetColumnSize(big));
    EXPECT_EQ("NumberCastError", RaisedKey([&] { Make(SQL_INTEGER)->GetColumnSize(big); }));
    EXPECT_EQ(10u, Make(SQL_INTEGER)->GetColumnSize(uint64_t{5}));
    EXPECT_EQ(2000u, Make(SQL_VARBINARY)->GetDisplaySize(1000u));
    EXPECT_EQ(1000u, Make(SQL_WVARCHAR)->GetDisplaySize(1000u));
}

TEST_F(SqlTypeMetadataTest, AssignmentKeepsTheFactoryAndCloneCopiesIt)
{
    SqlDataTypeUtilities otherUtilities;
    SqlTypeMetadataFactory otherFactory;
    otherFactory.SetSqlDataTypeUtilities(&otherUtilities);

    AutoPtr<SqlTypeMetadata> source = Make(SQL_TYPE_TIMESTAMP);
    source->SetDataTypeVersion(3);
    source->SetIsFixedPrecScale(true);
    AutoPtr<SqlTypeMetadata> target = otherFactory.CreateNewSqlTypeMetadata(SQL_VARCHAR);
    *target = *source;
    EXPECT_EQ(&otherFactory, &target->GetFactory());
    EXPECT_EQ(3, target->GetDataTypeVersion());
    EXPECT_TRUE(target->IsFixedPrecScale());
    EXPECT_TRUE(target->IsTimeType());
    EXPECT_EQ(TDW_SQL_TYPE_TIMESTAMP, target->GetTDWType());
    EXPECT_EQ("TYPE_TIMESTAMP", target->GetTypeName().GetAsUTF8());

    AutoPtr<SqlTypeMetadata> clone = source->Clone();
    EXPECT_EQ(&m_factory, &clone->GetFactory());
    EXPECT_EQ(source->GetPrecision(), clone->GetPrecision());
    EXPECT_EQ(source->GetTypeName(), clone->GetTypeName());
}

// The standard texts are shared between metadata rather than copied: setting
// one metadata's text leaves the others and the later ones untouched.
TEST_F(SqlTypeMetadataTest, SettingATextChangesOnlyThatMetadata)
{
    AutoPtr<SqlTypeMetadata> first = Make(SQL_VARCHAR);
    AutoPtr<SqlTypeMetadata> copy = first->Clone();
    AutoPtr<SqlTypeMetadata> later;
    first->SetTypeName(tavro_wstring("STRING"));
    first->SetLiteralPrefix(tavro_wstring("q'"));
    first->SetLocalTypeName(tavro_wstring("TEXT"));
    EXPECT_EQ("STRING", first->GetTypeName().GetAsUTF8());
    EXPECT_EQ("q'", first->GetLiteralPrefix().GetAsUTF8());
    EXPECT_EQ("TEXT", first->GetLocalTypeName().GetAsUTF8());
    later = Make(SQL_VARCHAR);
    for (const SqlTypeMetadata* other : {copy.Get(), later.Get()})
    {
        EXPECT_EQ("VARCHAR", other->GetTypeName().GetAsUTF8());
        EXPECT_EQ("'", other->GetLiteralPrefix().GetAsUTF8());
        EXPECT_EQ("VARCHAR", other->GetLocalTypeName().GetAsUTF8());
    }

    // A signedness change after a set text puts the standard name back.
    AutoPtr<SqlTypeMetadata> integer = Make(SQL_INTEGER);
    integer->SetLocalTypeName(tavro_wstring("INT4"));
    integer->SetIsUnsigned(true);
    EXPECT_EQ(LTN_UINTEGER, integer->GetLocalTypeName());
    EXPECT_EQ(LTN_SINTEGER, Make(SQL_INTEGER)->GetLocalTypeName());
}

TEST_F(SqlTypeMetadataTest, StandardMetadataHasNoCustomFields)
{
    AutoPtr<SqlTypeMetadata> metadata = Make(SQL_INTEGER);
    EXPECT_EQ("InvalidOperation",
              RaisedKey([&] { metadata->SetField(1, AttributeData::MakeNewUInt32AttributeData(1)); }));
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { metadata->GetField(1); }));
    EXPECT_TRUE(metadata->GetCustomFields().empty());
}
