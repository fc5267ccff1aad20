// C type metadata made by the factory for every ODBC C code, the C type
// utilities and the signedness a C type gives a parameter's SQL type.
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>

using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

constexpr EncodingType APPLICATION_NARROW = ENC_LATIN1;

class SqlCTypeMetadataTest : public ::testing::Test
{
protected:
    SqlCTypeMetadataTest()
    {
        m_factory.SetSqlCDataTypeUtilities(&m_utilities);
        m_factory.SetCCharEncoding(APPLICATION_NARROW);
    }

    SqlCDataTypeUtilities m_utilities;
    SqlCTypeMetadataFactory m_factory;
};

// Flags as letters: c narrow, w wide, b binary, e exact, a approximate,
// i integer, d date-time, t time, v interval.
std::string Flags(const SqlCTypeMetadata& in_metadata)
{
    std::string letters;
    const auto add = [&letters](bool in_is, char in_letter) {
        if (in_is)
        {
            letters += in_letter;
        }
    };
    add(in_metadata.IsCharacterType(), 'c');
    add(in_metadata.IsWideCharacterType(), 'w');
    add(in_metadata.IsBinaryType(), 'b');
    add(in_metadata.IsExactNumericType(), 'e');
    add(in_metadata.IsApproximateNumericType(), 'a');
    add(in_metadata.IsIntegerType(), 'i');
    add(in_metadata.IsDatetimeType(), 'd');
    add(in_metadata.IsTimeType(), 't');
    add(in_metadata.IsIntervalType(), 'v');
    add(in_metadata.IsLOBType(), 'l');
    return letters;
}

struct CCase
{
    int16_t m_code;
    TDWType m_type;
    bool m_isFixed;
    uint64_t m_fixedOctetLength;
    int16_t m_precision;
    int16_t m_scale;
    uint64_t m_length;
    int32_t m_radix;
    const char* m_flags;
    bool m_requiresPrecision;
};

// clang-format off
#define INTERVAL(code, tdw, fraction) {code, tdw, true, 28, fraction, fraction, 2, 0, "v", true}

const CCase C_CASES[] = {
    {SQL_C_CHAR, TDW_C_CHAR, false, 0, 1, 0, 1, 0, "c", false},
    {SQL_C_WCHAR, TDW_C_WCHAR, false, 0, 0, 0, 0, 0, "w", false},
    {SQL_C_BINARY, TDW_C_BINARY, false, 0, 1, 0, 1, 0, "b", false},
    {SQL_C_NUMERIC, TDW_C_NUMERIC, true, 19, 38, 0, 38, 10, "e", true},
    {SQL_C_BIT, TDW_C_BIT, true, 1, 0, 0, 0, 0, "", true},
    {SQL_C_STINYINT, TDW_C_STINYINT, true, 1, 0, 0, 0, 0, "i", false},
    {SQL_C_TINYINT, TDW_C_STINYINT, true, 1, 0, 0, 0, 0, "i", false},
    {SQL_C_UTINYINT, TDW_C_UTINYINT, true, 1, 0, 0, 0, 0, "i", false},
    {SQL_C_SSHORT, TDW_C_SSHORT, true, 2, 0, 0, 0, 0, "i", false},
    {SQL_C_SHORT, TDW_C_SSHORT, true, 2, 0, 0, 0, 0, "i", false},
    {SQL_C_USHORT, TDW_C_USHORT, true, 2, 0, 0, 0, 0, "i", false},
    {SQL_C_SLONG, TDW_C_SLONG, true, 4, 0, 0, 0, 0, "i", false},
    {SQL_C_LONG, TDW_C_SLONG, true, 4, 0, 0, 0, 0, "i", false},
    {SQL_C_ULONG, TDW_C_ULONG, true, 4, 0, 0, 0, 0, "i", false},
    {SQL_C_SBIGINT, TDW_C_SBIGINT, true, 8, 0, 0, 0, 0, "i", false},
    {SQL_C_UBIGINT, TDW_C_UBIGINT, true, 8, 0, 0, 0, 0, "i", false},
    {SQL_C_FLOAT, TDW_C_FLOAT, true, 4, 24, 0, 24, 2, "a", true},
    {SQL_C_DOUBLE, TDW_C_DOUBLE, true, 8, 53, 0, 53, 2, "a", true},
    {SQL_C_DATE, TDW_C_TYPE_DATE, true, 6, 0, 0, 0, 0, "d", false},
    {SQL_C_TYPE_DATE, TDW_C_TYPE_DATE, true, 6, 0, 0, 0, 0, "d", false},
    {SQL_C_TIME, TDW_C_TYPE_TIME, true, 6, 0, 0, 0, 0, "dt", true},
    {SQL_C_TYPE_TIME, TDW_C_TYPE_TIME, true, 6, 0, 0, 0, 0, "dt", true},
    {SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, true, 16, 6, 6, 0, 0, "dt", true},
    {SQL_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, true, 16, 6, 6, 0, 0, "dt", true},
    INTERVAL(SQL_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR, 0),
    INTERVAL(SQL_C_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH, 0),
    INTERVAL(SQL_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY, 0),
    INTERVAL(SQL_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR, 0),
    INTERVAL(SQL_C_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE, 0),
    INTERVAL(SQL_C_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND, 6),
    INTERVAL(SQL_C_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH, 0),
    INTERVAL(SQL_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR, 0),
    INTERVAL(SQL_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_MINUTE, 0),
    INTERVAL(SQL_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND, 6),
    INTERVAL(SQL_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE, 0),
    INTERVAL(SQL_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_SECOND, 6),
    INTERVAL(SQL_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND, 6),
    // The fixed 16-byte SQLGUID structure, whatever the buffer length.
    {SQL_C_GUID, TDW_C_GUID, true, 16, 16, 0, 16, 0, "", true},
    {SQL_C_DEFAULT, TDW_C_DEFAULT, false, 0, 0, 0, 0, 0, "", false},
};

#undef INTERVAL
// clang-format on

class CustomCUtilities : public SqlCDataTypeUtilities
{
public:
    bool IsSupportedCustomType(int16_t in_cType) const override { return SQL_DRIVER_C_TYPE_BASE == in_cType; }
};

} // namespace

TEST_F(SqlCTypeMetadataTest, EveryCCodeGetsItsDefaults)
{
    ASSERT_EQ(39u, sizeof(C_CASES) / sizeof(C_CASES[0]));
    for (const CCase& expected : C_CASES)
    {
        SCOPED_TRACE(expected.m_code);
        AutoPtr<SqlCTypeMetadata> metadata = m_factory.CreateNewSqlCTypeMetadata(expected.m_code);
        EXPECT_EQ(expected.m_code, metadata->GetSqlCType());
        EXPECT_EQ(expected.m_type, metadata->GetTDWType());
        EXPECT_EQ(expected.m_isFixed, metadata->IsFixedLength());
        EXPECT_EQ(expected.m_fixedOctetLength, metadata->GetFixedOctetLength());
        EXPECT_EQ(expected.m_precision, metadata->GetPrecision());
        EXPECT_EQ(expected.m_scale, metadata->GetScale());
        EXPECT_EQ(expected.m_length, metadata->GetLengthOrIntervalPrecision());
        EXPECT_EQ(expected.m_radix, metadata->GetNumPrecRadix());
        EXPECT_EQ(expected.m_flags, Flags(*metadata));
        EXPECT_EQ(expected.m_requiresPrecision, metadata->RequiresPrecision());
        EXPECT_EQ(SQL_C_CHAR == expected.m_code ? APPLICATION_NARROW
                                                : static_cast<EncodingType>(tavro_wstring::s_driverManagerEncoding),
                  metadata->GetEncoding());
        EXPECT_TRUE(metadata->IsLengthOrIntervalPrecisionDefault());
        EXPECT_TRUE(metadata->IsPrecisionDefault());
        metadata->CheckValidity();
    }
}

TEST_F(SqlCTypeMetadataTest, CodesWithoutDefaultsAreRejected)
{
    for (int16_t code : {int16_t{3}, int16_t{0}, int16_t{-29}, int16_t{114}, int16_t{SQL_DRIVER_C_TYPE_BASE}})
    {
        EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { m_factory.CreateNewSqlCTypeMetadata(code); })) << code;
    }
}

TEST(SqlCTypeMetadataCustomTest, AcceptedDriverCodesGoToTheCustomHook)
{
    CustomCUtilities utilities;
    SqlCTypeMetadataFactory factory;
    factory.SetSqlCDataTypeUtilities(&utilities);
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { factory.CreateNewSqlCTypeMetadata(SQL_DRIVER_C_TYPE_BASE); }));
    EXPECT_EQ("InvalidArgumentParam",
              RaisedKey([&] { factory.CreateNewSqlCTypeMetadata(SQL_DRIVER_C_TYPE_BASE + 1); }));
}

TEST_F(SqlCTypeMetadataTest, ResetRestoresTheDefaultsButNotTheOverrideFlags)
{
    AutoPtr<SqlCTypeMetadata> metadata = m_factory.CreateNewSqlCTypeMetadata(SQL_C_TYPE_TIMESTAMP);
    metadata->SetPrecision(3);
    metadata->SetPrecisionOverridden();
    metadata->SetIsIntegerType(true);
    m_factory.ResetTypeDefaults(metadata.Get());
    EXPECT_EQ(6, metadata->GetPrecision());
    EXPECT_FALSE(metadata->IsIntegerType());
    EXPECT_TRUE(metadata->IsTimeType());
    EXPECT_FALSE(metadata->IsPrecisionDefault());
}

TEST_F(SqlCTypeMetadataTest, NegativeNumericPrecisionIsInvalid)
{
    AutoPtr<SqlCTypeMetadata> numeric = m_factory.CreateNewSqlCTypeMetadata(SQL_C_NUMERIC);
    numeric->SetPrecision(-1);
    EXPECT_EQ("PrecLessThanZero", RaisedKey([&] { numeric->CheckValidity(); }));
    AutoPtr<SqlCTypeMetadata> other = m_factory.CreateNewSqlCTypeMetadata(SQL_C_DOUBLE);
    other->SetPrecision(-1);
    other->CheckValidity();
}

TEST(SqlCDataTypeUtilitiesTest, FamiliesAndNames)
{
    const SqlCDataTypeUtilities utilities;
    EXPECT_TRUE(utilities.IsDatetimeType(SQL_C_TYPE_DATE));
    EXPECT_FALSE(utilities.IsDatetimeType(SQL_C_DATE));
    EXPECT_TRUE(utilities.IsDatetimeType(SQL_C_TIMESTAMP));
    EXPECT_TRUE(utilities.IsTimeType(SQL_C_TIME));
    EXPECT_FALSE(utilities.IsTimeType(SQL_C_TYPE_DATE));
    EXPECT_TRUE(utilities.IsIntegerType(SQL_C_TINYINT));
    EXPECT_FALSE(utilities.IsIntegerType(SQL_C_BIT));
    EXPECT_TRUE(utilities.IsCharacterOrBinaryType(SQL_C_WCHAR));
    EXPECT_FALSE(utilities.IsCharacterOrBinaryType(SQL_C_GUID));
    EXPECT_TRUE(utilities.IsIntervalType(SQL_C_INTERVAL_MINUTE_TO_SECOND));
    EXPECT_FALSE(utilities.IsIntervalType(100));
    EXPECT_TRUE(utilities.IsExactNumericType(SQL_C_NUMERIC));
    EXPECT_TRUE(utilities.IsApproximateNumericType(SQL_C_FLOAT));
    EXPECT_FALSE(utilities.IsSupportedCustomType(SQL_DRIVER_C_TYPE_BASE));
    EXPECT_EQ(ATTR_UINT32, utilities.GetCustomMetadataFieldType(3));

    int unsignedCount = 0;
    for (int16_t code = -30; code <= 120; ++code)
    {
        unsignedCount += utilities.IsUnsigned(code) ? 1 : 0;
    }
    EXPECT_EQ(4, unsignedCount);
    EXPECT_TRUE(utilities.IsUnsigned(SQL_C_ULONG));
    EXPECT_FALSE(utilities.IsUnsigned(SQL_C_LONG));

    EXPECT_EQ("SQL_C_CHAR", utilities.GetStringForCType(SQL_C_CHAR).GetAsUTF8());
    EXPECT_EQ("SQL_C_TINYINT", utilities.GetStringForCType(SQL_C_TINYINT).GetAsUTF8());
    EXPECT_EQ("SQL_C_INTERVAL_MINUTE_TO_SECOND",
              utilities.GetStringForCType(SQL_C_INTERVAL_MINUTE_TO_SECOND).GetAsUTF8());
    EXPECT_EQ("99", utilities.GetStringForCType(SQL_C_DEFAULT).GetAsUTF8());
    EXPECT_EQ("-11", utilities.GetStringForCType(SQL_C_GUID).GetAsUTF8());
}

TEST(SqlCDataTypeUtilitiesTest, WhichCTypesDecideAParametersSignedness)
{
    SqlCDataTypeUtilities cUtilities;
    SqlCTypeMetadataFactory cFactory;
    cFactory.SetSqlCDataTypeUtilities(&cUtilities);
    SqlDataTypeUtilities sqlUtilities;
    SqlTypeMetadataFactory sqlFactory;
    sqlFactory.SetSqlDataTypeUtilities(&sqlUtilities);

    // -1: no decision; 0: signed; 1: unsigned.
    const struct
    {
        int16_t m_cType;
        int16_t m_sqlType;
        int m_decision;
    } cases[] = {
        {SQL_C_UTINYINT, SQL_INTEGER, 1}, {SQL_C_UBIGINT, SQL_TINYINT, 1}, {SQL_C_ULONG, SQL_SMALLINT, 1},
        {SQL_C_USHORT, SQL_BIGINT, 1},    {SQL_C_STINYINT, SQL_BIGINT, 0}, {SQL_C_SBIGINT, SQL_BIGINT, 0},
        {SQL_C_SBIGINT, SQL_INTEGER, -1}, {SQL_C_SLONG, SQL_BIGINT, 0},    {SQL_C_SLONG, SQL_INTEGER, 0},
        {SQL_C_SLONG, SQL_SMALLINT, -1},  {SQL_C_SSHORT, SQL_TINYINT, -1}, {SQL_C_SSHORT, SQL_SMALLINT, 0},
        {SQL_C_TINYINT, SQL_SMALLINT, 0}, {SQL_C_LONG, SQL_INTEGER, 0},    {SQL_C_LONG, SQL_SMALLINT, -1},
        {SQL_C_SHORT, SQL_TINYINT, -1},   {SQL_C_SHORT, SQL_INTEGER, 0},   {SQL_C_CHAR, SQL_INTEGER, -1},
        {SQL_C_DOUBLE, SQL_BIGINT, -1},
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE(testing::Message() << expected.m_cType << " to " << expected.m_sqlType);
        AutoPtr<SqlCTypeMetadata> cMetadata = cFactory.CreateNewSqlCTypeMetadata(expected.m_cType);
        AutoPtr<SqlTypeMetadata> sqlMetadata = sqlFactory.CreateNewSqlTypeMetadata(expected.m_sqlType);
        bool isUnsigned = false;
        const bool decided = cUtilities.ChangeSignedness(*cMetadata, *sqlMetadata, isUnsigned);
        EXPECT_EQ(expected.m_decision >= 0, decided);
        if (decided)
        {
            EXPECT_EQ(1 == expected.m_decision, isUnsigned);
        }
    }
    // Without a decision the output flag is left alone.
    AutoPtr<SqlCTypeMetadata> character = cFactory.CreateNewSqlCTypeMetadata(SQL_C_CHAR);
    AutoPtr<SqlTypeMetadata> integer = sqlFactory.CreateNewSqlTypeMetadata(SQL_INTEGER);
    bool untouched = true;
    EXPECT_FALSE(cUtilities.ChangeSignedness(*character, *integer, untouched));
    EXPECT_TRUE(untouched);
}
