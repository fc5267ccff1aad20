// SQL type code questions: families, sizes, names, OLE DB types, verbose
// types and interval sub-codes, and widening through a derived class.
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>

using namespace Tavro::Support;

namespace {

// The families a code belongs to, as letters: c narrow character, w wide
// character, b binary, l long data, e exact, a approximate, i integer,
// n numeric, d date-time, t time, v interval, g GUID, s supported.
std::string Families(const SqlDataTypeUtilities& in_utilities, int16_t in_code)
{
    // The letters are added in a fixed order, c first and s last, and compared as a whole string.
    // A row must therefore spell "cls", not "csl".
    std::string letters;
    // Captures the string by reference, so each call extends the same result. A false answer adds
    // nothing, and a code outside every family ends as an empty string.
    const auto add = [&letters](bool in_is, char in_letter) {
        if (in_is)
        {
            letters += in_letter;
        }
    };
    add(in_utilities.IsCharacterType(in_code), 'c');
    add(in_utilities.IsWideCharacterType(in_code), 'w');
    add(in_utilities.IsBinaryType(in_code), 'b');
    add(in_utilities.IsLOBType(in_code), 'l');
    add(in_utilities.IsExactNumericType(in_code), 'e');
    add(in_utilities.IsApproximateNumericType(in_code), 'a');
    add(in_utilities.IsIntegerType(in_code), 'i');
    add(in_utilities.IsNumericType(in_code), 'n');
    add(in_utilities.IsDatetimeType(in_code), 'd');
    add(in_utilities.IsTimeType(in_code), 't');
    add(in_utilities.IsIntervalType(in_code), 'v');
    add(in_utilities.IsGUIDType(in_code), 'g');
    add(in_utilities.IsSupportedType(in_code), 's');
    // The composite predicates agree with their parts.
    EXPECT_EQ(in_utilities.IsAnyCharacterType(in_code),
              in_utilities.IsCharacterType(in_code) || in_utilities.IsWideCharacterType(in_code));
    // Relies on the check before it: IsAnyCharacterType has just been compared with its own parts,
    // so it can serve as a part here. Both checks are EXPECT because googletest's ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_EQ(in_utilities.IsCharacterOrBinaryType(in_code),
              in_utilities.IsAnyCharacterType(in_code) || in_utilities.IsBinaryType(in_code));
    return letters;
}

// One row of expected answers for one code. Rows are filled by position and neighbouring fields
// share types, so two swapped numbers would still compile.
struct CodeCase
{
    int16_t m_code;
    // Letters in the order Families adds them. Empty means that no predicate holds, not even
    // IsSupportedType, as for SQL_BIT.
    const char* m_families;
    // Signed and unsigned sizes differ only for SQL_BIGINT: 9223372036854775807 has 19 digits,
    // 18446744073709551615 has 20. A 0 does not mark a code as unknown, since SQL_CHAR and
    // SQL_NUMERIC give 0 too.
    uint32_t m_columnSizeSigned;
    uint32_t m_columnSizeUnsigned;
    // The signed and unsigned answers differ for the four integer types only, for example 3 and 19
    // for SQL_INTEGER.
    uint16_t m_dbTypeSigned;
    uint16_t m_dbTypeUnsigned;
    const char* m_name;
    // Date-time codes collapse to SQL_DATETIME and intervals to SQL_INTERVAL. Any other code in
    // the table comes back unchanged, even an unknown one: 99 stays 99.
    int16_t m_verbose;
    // Restores what the verbose type drops, and covers date-times as well as intervals:
    // SQL_TYPE_TIME becomes SQL_DATETIME with 2, SQL_INTERVAL_DAY_TO_SECOND becomes SQL_INTERVAL
    // with 10. It is 0 where the verbose type is the code itself.
    int16_t m_intervalCode;
};

// clang-format off
const CodeCase CODE_CASES[] = {
    {SQL_CHAR, "cs", 0, 0, 129, 129, "SQL_CHAR", SQL_CHAR, 0},
    {SQL_VARCHAR, "cs", 0, 0, 129, 129, "SQL_VARCHAR", SQL_VARCHAR, 0},
    {SQL_LONGVARCHAR, "cls", 0, 0, 129, 129, "SQL_LONGVARCHAR", SQL_LONGVARCHAR, 0},
    {SQL_WCHAR, "ws", 0, 0, 130, 130, "SQL_WCHAR", SQL_WCHAR, 0},
    {SQL_WVARCHAR, "ws", 0, 0, 130, 130, "SQL_WVARCHAR", SQL_WVARCHAR, 0},
    {SQL_WLONGVARCHAR, "wls", 0, 0, 130, 130, "SQL_WLONGVARCHAR", SQL_WLONGVARCHAR, 0},
    {SQL_BINARY, "bs", 0, 0, 128, 128, "SQL_BINARY", SQL_BINARY, 0},
    {SQL_VARBINARY, "bs", 0, 0, 128, 128, "SQL_VARBINARY", SQL_VARBINARY, 0},
    {SQL_LONGVARBINARY, "bls", 0, 0, 128, 128, "SQL_LONGVARBINARY", SQL_LONGVARBINARY, 0},
    // BIT is neither integer nor numeric, so not supported here.
    {SQL_BIT, "", 1, 1, 11, 11, "SQL_BIT", SQL_BIT, 0},
    {SQL_NUMERIC, "ens", 0, 0, 131, 131, "SQL_NUMERIC", SQL_NUMERIC, 0},
    {SQL_DECIMAL, "ens", 0, 0, 14, 14, "SQL_DECIMAL", SQL_DECIMAL, 0},
    {SQL_TINYINT, "ins", 3, 3, 16, 17, "SQL_TINYINT", SQL_TINYINT, 0},
    {SQL_SMALLINT, "ins", 5, 5, 2, 18, "SQL_SMALLINT", SQL_SMALLINT, 0},
    {SQL_INTEGER, "ins", 10, 10, 3, 19, "SQL_INTEGER", SQL_INTEGER, 0},
    {SQL_BIGINT, "ins", 19, 20, 20, 21, "SQL_BIGINT", SQL_BIGINT, 0},
    {SQL_REAL, "ans", 7, 7, 4, 4, "SQL_REAL", SQL_REAL, 0},
    {SQL_FLOAT, "ans", 0, 0, 4, 4, "SQL_FLOAT", SQL_FLOAT, 0},
    {SQL_DOUBLE, "ans", 15, 15, 5, 5, "SQL_DOUBLE", SQL_DOUBLE, 0},
    {SQL_DATE, "ds", 10, 10, 133, 133, "SQL_DATE", SQL_DATETIME, 1},
    {SQL_TIME, "dts", 0, 0, 134, 134, "SQL_TIME", SQL_DATETIME, 2},
    {SQL_TIMESTAMP, "dts", 0, 0, 135, 135, "SQL_TIMESTAMP", SQL_DATETIME, 3},
    {SQL_TYPE_DATE, "ds", 10, 10, 133, 133, "SQL_TYPE_DATE", SQL_DATETIME, 1},
    {SQL_TYPE_TIME, "dts", 0, 0, 134, 134, "SQL_TYPE_TIME", SQL_DATETIME, 2},
    {SQL_TYPE_TIMESTAMP, "dts", 0, 0, 135, 135, "SQL_TYPE_TIMESTAMP", SQL_DATETIME, 3},
    {SQL_INTERVAL_YEAR, "vs", 2, 2, 3, 3, "SQL_INTERVAL_YEAR", SQL_INTERVAL, 1},
    {SQL_INTERVAL_MONTH, "vs", 2, 2, 3, 3, "SQL_INTERVAL_MONTH", SQL_INTERVAL, 2},
    {SQL_INTERVAL_DAY, "vs", 2, 2, 3, 3, "SQL_INTERVAL_DAY", SQL_INTERVAL, 3},
    {SQL_INTERVAL_HOUR, "vs", 2, 2, 3, 3, "SQL_INTERVAL_HOUR", SQL_INTERVAL, 4},
    {SQL_INTERVAL_MINUTE, "vs", 2, 2, 3, 3, "SQL_INTERVAL_MINUTE", SQL_INTERVAL, 5},
    {SQL_INTERVAL_SECOND, "vs", 9, 9, 129, 129, "SQL_INTERVAL_SECOND", SQL_INTERVAL, 6},
    {SQL_INTERVAL_YEAR_TO_MONTH, "vs", 5, 5, 129, 129, "SQL_INTERVAL_YEAR_TO_MONTH", SQL_INTERVAL, 7},
    {SQL_INTERVAL_DAY_TO_HOUR, "vs", 5, 5, 129, 129, "SQL_INTERVAL_DAY_TO_HOUR", SQL_INTERVAL, 8},
    {SQL_INTERVAL_DAY_TO_MINUTE, "vs", 8, 8, 129, 129, "SQL_INTERVAL_DAY_TO_MINUTE", SQL_INTERVAL, 9},
    {SQL_INTERVAL_DAY_TO_SECOND, "vs", 18, 18, 129, 129, "SQL_INTERVAL_DAY_TO_SECOND", SQL_INTERVAL, 10},
    {SQL_INTERVAL_HOUR_TO_MINUTE, "vs", 5, 5, 129, 129, "SQL_INTERVAL_HOUR_TO_MINUTE", SQL_INTERVAL, 11},
    {SQL_INTERVAL_HOUR_TO_SECOND, "vs", 15, 15, 129, 129, "SQL_INTERVAL_HOUR_TO_SECOND", SQL_INTERVAL, 12},
    {SQL_INTERVAL_MINUTE_TO_SECOND, "vs", 12, 12, 129, 129, "SQL_INTERVAL_MINUTE_TO_SECOND", SQL_INTERVAL, 13},
    {SQL_GUID, "gs", 36, 36, 72, 72, "SQL_GUID", SQL_GUID, 0},
    // Codes without a type.
    {0, "", 0, 0, 0, 0, "UNKNOWN", 0, 0},
    {99, "", 0, 0, 0, 0, "UNKNOWN", 99, 0},
    {100, "", 0, 0, 0, 0, "UNKNOWN", 100, 0},
    {114, "", 0, 0, 0, 0, "UNKNOWN", 114, 0},
    {-20, "", 0, 0, 0, 0, "UNKNOWN", -20, 0},
};
// clang-format on

class CustomCharacterUtilities : public SqlDataTypeUtilities
{
public:
    // Must stay a code that the base class does not support, or the widening test could not tell
    // the derived answer from the inherited one.
    static constexpr int16_t CUSTOM_CODE = 1000;

    // The only predicate replaced. The composites are inherited, so they can change their answer
    // for the custom code only by calling this one virtually.
    bool IsCharacterType(int16_t in_sqlType) const override
    {
        // Other codes go to the base class, so SQL_CHAR keeps its answer. The qualified name is
        // needed, as an unqualified call would recurse into this override.
        return CUSTOM_CODE == in_sqlType || SqlDataTypeUtilities::IsCharacterType(in_sqlType);
    }
};

} // namespace

// Runs every row through one utilities object. The checks do not stop at a failure, so one run
// reports all wrong codes. The rows 100 and 114 lie just outside the ODBC interval codes, which
// run from 101 to 113.
TEST(SqlDataTypeUtilitiesTest, EveryCodeAnswersItsFamiliesSizesAndNames)
{
    const SqlDataTypeUtilities utilities;
    for (const CodeCase& expected : CODE_CASES)
    {
        // Adds the code to each failure message of this pass, since the checks below are the same
        // lines for every row.
        SCOPED_TRACE(expected.m_code);
        EXPECT_EQ(expected.m_families, Families(utilities, expected.m_code));
        // The flag means unsigned here: false asks for the signed size.
        EXPECT_EQ(expected.m_columnSizeSigned, utilities.GetColumnSizeForSqlType(expected.m_code, false));
        EXPECT_EQ(expected.m_columnSizeUnsigned, utilities.GetColumnSizeForSqlType(expected.m_code, true));
        // The flag has the opposite sense to the one for column sizes: true asks for the signed
        // type. Copying an argument from one call to the other would swap the two answers.
        EXPECT_EQ(expected.m_dbTypeSigned, utilities.GetDBTYPEForSQLType(expected.m_code, true));
        EXPECT_EQ(expected.m_dbTypeUnsigned, utilities.GetDBTYPEForSQLType(expected.m_code, false));
        EXPECT_EQ(expected.m_name, utilities.GetStringForSqlType(expected.m_code).GetAsUTF8());
        EXPECT_EQ(expected.m_verbose, utilities.GetVerboseTypeFromConciseType(expected.m_code));
        EXPECT_EQ(expected.m_intervalCode, utilities.GetIntervalCodeFromConciseType(expected.m_code));
        // The base class claims no custom type or metadata field for any code in the table,
        // including the unknown ones.
        EXPECT_FALSE(utilities.IsSupportedCustomType(expected.m_code));
        EXPECT_FALSE(utilities.IsSupportedCustomMetadataField(expected.m_code, 1));
    }
    // Takes a field number but no SQL code, so it is asked once, outside the loop.
    EXPECT_EQ(ATTR_UINT32, utilities.GetCustomMetadataFieldType(7));
}

TEST(SqlDataTypeUtilitiesTest, TDWTypeNamesAreTheSqlEnumeratorsOnly)
{
    const SqlDataTypeUtilities utilities;
    EXPECT_EQ("TDW_SQL_INTERVAL_MINUTE", utilities.GetStringForTDWType(TDW_SQL_INTERVAL_MINUTE).GetAsUTF8());
    EXPECT_EQ("TDW_SQL_CHAR", utilities.GetStringForTDWType(TDW_SQL_CHAR).GetAsUTF8());
    EXPECT_EQ("TDW_SQL_GUID", utilities.GetStringForTDWType(TDW_SQL_GUID).GetAsUTF8());
    EXPECT_EQ("TDW_SQL_CUSTOM", utilities.GetStringForTDWType(TDW_SQL_CUSTOM).GetAsUTF8());
    // The first and last C types, the value 38 between the C and SQL ranges, and TDW_SQL_NOTYPE
    // itself share one answer. That name alone therefore does not tell a caller which value was
    // passed.
    for (TDWType type : {TDW_C_CHAR, TDW_C_CUSTOM, static_cast<TDWType>(38), TDW_SQL_NOTYPE})
    {
        EXPECT_EQ("TDW_SQL_NOTYPE", utilities.GetStringForTDWType(type).GetAsUTF8()) << type;
    }
}

TEST(SqlDataTypeUtilitiesTest, TypeNamesMapToTheirCodes)
{
    const SqlDataTypeUtilities utilities;
    // Starts at 0, which is no type's code, so a lookup that returned true without writing the
    // result would fail the comparison.
    int16_t code = 0;
    ASSERT_TRUE(utilities.GetSqlTypeForTypeName(tavro_wstring(L"SQL_INTERVAL_DAY_TO_SECOND"), code));
    EXPECT_EQ(SQL_INTERVAL_DAY_TO_SECOND, code);
    // The variable still holds the interval code from the first lookup, so this also shows that a
    // later success overwrites it.
    ASSERT_TRUE(utilities.GetSqlTypeForTypeName(tavro_wstring(L"SQL_WVARCHAR"), code));
    EXPECT_EQ(SQL_WVARCHAR, code);
    // The SQL_ prefix is part of the name, so the bare type name is refused.
    EXPECT_FALSE(utilities.GetSqlTypeForTypeName(tavro_wstring(L"VARCHAR"), code));
    // GetStringForSqlType gives "UNKNOWN" for codes without a type, but that text does not map
    // back to any code.
    EXPECT_FALSE(utilities.GetSqlTypeForTypeName(tavro_wstring(L"UNKNOWN"), code));
}

TEST(SqlDataTypeUtilitiesTest, WideningTheBasicPredicateWidensTheComposites)
{
    const CustomCharacterUtilities utilities;
    const int16_t code = CustomCharacterUtilities::CUSTOM_CODE;
    // The three composites build on one another: the custom code counts as a character type, hence
    // as character or binary, and hence as supported.
    EXPECT_TRUE(utilities.IsAnyCharacterType(code));
    EXPECT_TRUE(utilities.IsCharacterOrBinaryType(code));
    EXPECT_TRUE(utilities.IsSupportedType(code));
    // The control: a plain base object refuses the same code, so the answers above come from the
    // override alone.
    EXPECT_FALSE(SqlDataTypeUtilities().IsSupportedType(code));
}
