// The type enumeration against the ODBC headers: every value's name, ODBC
// code and default C type, and the shared texts.
#include "Support/TypedDataWrapper/TDWType.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <set>
#include <string>

using namespace Tavro::Support;

namespace {

// One row of the expected table. The row's index must equal the numeric value of its type, which
// the first test checks.
struct Expected
{
    TDWType m_type;
    const char* m_enumerator;
    // Not unique, so it cannot be mapped back to one type: TDW_SQL_STINYINT and TDW_SQL_UTINYINT
    // both carry SQL_TINYINT. It is 0 for the XML, custom and no-type values and for the unused
    // 38.
    int m_odbcCode;
    // TDW_SQL_NOTYPE for all C types, which have no default of their own. The choice is not always
    // the type of the same name: NUMERIC and DECIMAL go to TDW_C_CHAR, and SQL FLOAT goes to
    // TDW_C_DOUBLE.
    TDWType m_defaultCType;
};

// The enumerator's own name comes from the preprocessor, so a row whose name
// differs from its enumerator fails.
// clang-format off
#define C_TYPE(name, code) {name, #name, code, TDW_SQL_NOTYPE}
// Unlike C_TYPE, takes the default C type as an argument. The # operator uses the argument's
// spelling before macro expansion, while the code argument expands to its ODBC number.
#define SQL_TYPE(name, code, cType) {name, #name, code, cType}

// Holds a row for every value from 0, without gaps, in the order of the enumeration. The value 38
// has no enumerator to spell, so its row is written by hand to keep the SQL types, which start at
// 39, in place. A new enumerator needs its row at the matching position.
const Expected EXPECTED[] = {
    C_TYPE(TDW_C_CHAR, SQL_C_CHAR),
    C_TYPE(TDW_C_BIT, SQL_C_BIT),
    C_TYPE(TDW_C_WCHAR, SQL_C_WCHAR),
    C_TYPE(TDW_C_BINARY, SQL_C_BINARY),
    C_TYPE(TDW_C_NUMERIC, SQL_C_NUMERIC),
    C_TYPE(TDW_C_STINYINT, SQL_C_STINYINT),
    C_TYPE(TDW_C_UTINYINT, SQL_C_UTINYINT),
    C_TYPE(TDW_C_TINYINT, SQL_C_TINYINT),
    C_TYPE(TDW_C_SBIGINT, SQL_C_SBIGINT),
    C_TYPE(TDW_C_UBIGINT, SQL_C_UBIGINT),
    C_TYPE(TDW_C_SSHORT, SQL_C_SSHORT),
    C_TYPE(TDW_C_USHORT, SQL_C_USHORT),
    C_TYPE(TDW_C_SHORT, SQL_C_SHORT),
    C_TYPE(TDW_C_SLONG, SQL_C_SLONG),
    C_TYPE(TDW_C_ULONG, SQL_C_ULONG),
    C_TYPE(TDW_C_LONG, SQL_C_LONG),
    C_TYPE(TDW_C_FLOAT, SQL_C_FLOAT),
    C_TYPE(TDW_C_DOUBLE, SQL_C_DOUBLE),
    C_TYPE(TDW_C_TYPE_DATE, SQL_C_TYPE_DATE),
    C_TYPE(TDW_C_TYPE_TIME, SQL_C_TYPE_TIME),
    C_TYPE(TDW_C_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP),
    C_TYPE(TDW_C_INTERVAL_DAY, SQL_C_INTERVAL_DAY),
    C_TYPE(TDW_C_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY_TO_HOUR),
    C_TYPE(TDW_C_INTERVAL_DAY_TO_MINUTE, SQL_C_INTERVAL_DAY_TO_MINUTE),
    C_TYPE(TDW_C_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_DAY_TO_SECOND),
    C_TYPE(TDW_C_INTERVAL_HOUR, SQL_C_INTERVAL_HOUR),
    C_TYPE(TDW_C_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_HOUR_TO_MINUTE),
    C_TYPE(TDW_C_INTERVAL_HOUR_TO_SECOND, SQL_C_INTERVAL_HOUR_TO_SECOND),
    C_TYPE(TDW_C_INTERVAL_MINUTE, SQL_C_INTERVAL_MINUTE),
    C_TYPE(TDW_C_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_MINUTE_TO_SECOND),
    C_TYPE(TDW_C_INTERVAL_MONTH, SQL_C_INTERVAL_MONTH),
    C_TYPE(TDW_C_INTERVAL_SECOND, SQL_C_INTERVAL_SECOND),
    C_TYPE(TDW_C_INTERVAL_YEAR, SQL_C_INTERVAL_YEAR),
    C_TYPE(TDW_C_INTERVAL_YEAR_TO_MONTH, SQL_C_INTERVAL_YEAR_TO_MONTH),
    C_TYPE(TDW_C_GUID, SQL_C_GUID),
    C_TYPE(TDW_C_DEFAULT, SQL_C_DEFAULT),
    C_TYPE(TDW_C_XML, 0),
    C_TYPE(TDW_C_CUSTOM, 0),
    {static_cast<TDWType>(38), "UNKNOWN", 0, TDW_SQL_NOTYPE},
    SQL_TYPE(TDW_SQL_CHAR, SQL_CHAR, TDW_C_CHAR),
    SQL_TYPE(TDW_SQL_VARCHAR, SQL_VARCHAR, TDW_C_CHAR),
    SQL_TYPE(TDW_SQL_LONGVARCHAR, SQL_LONGVARCHAR, TDW_C_CHAR),
    SQL_TYPE(TDW_SQL_WCHAR, SQL_WCHAR, TDW_C_WCHAR),
    SQL_TYPE(TDW_SQL_WVARCHAR, SQL_WVARCHAR, TDW_C_WCHAR),
    SQL_TYPE(TDW_SQL_WLONGVARCHAR, SQL_WLONGVARCHAR, TDW_C_WCHAR),
    SQL_TYPE(TDW_SQL_BIT, SQL_BIT, TDW_C_BIT),
    SQL_TYPE(TDW_SQL_BINARY, SQL_BINARY, TDW_C_BINARY),
    SQL_TYPE(TDW_SQL_VARBINARY, SQL_VARBINARY, TDW_C_BINARY),
    SQL_TYPE(TDW_SQL_LONGVARBINARY, SQL_LONGVARBINARY, TDW_C_BINARY),
    SQL_TYPE(TDW_SQL_NUMERIC, SQL_NUMERIC, TDW_C_CHAR),
    SQL_TYPE(TDW_SQL_DECIMAL, SQL_DECIMAL, TDW_C_CHAR),
    SQL_TYPE(TDW_SQL_STINYINT, SQL_TINYINT, TDW_C_STINYINT),
    SQL_TYPE(TDW_SQL_UTINYINT, SQL_TINYINT, TDW_C_UTINYINT),
    SQL_TYPE(TDW_SQL_SSMALLINT, SQL_SMALLINT, TDW_C_SSHORT),
    SQL_TYPE(TDW_SQL_USMALLINT, SQL_SMALLINT, TDW_C_USHORT),
    SQL_TYPE(TDW_SQL_SINTEGER, SQL_INTEGER, TDW_C_SLONG),
    SQL_TYPE(TDW_SQL_UINTEGER, SQL_INTEGER, TDW_C_ULONG),
    SQL_TYPE(TDW_SQL_SBIGINT, SQL_BIGINT, TDW_C_SBIGINT),
    SQL_TYPE(TDW_SQL_UBIGINT, SQL_BIGINT, TDW_C_UBIGINT),
    SQL_TYPE(TDW_SQL_REAL, SQL_REAL, TDW_C_FLOAT),
    SQL_TYPE(TDW_SQL_FLOAT, SQL_FLOAT, TDW_C_DOUBLE),
    SQL_TYPE(TDW_SQL_DOUBLE, SQL_DOUBLE, TDW_C_DOUBLE),
    SQL_TYPE(TDW_SQL_TYPE_DATE, SQL_TYPE_DATE, TDW_C_TYPE_DATE),
    SQL_TYPE(TDW_SQL_TYPE_TIME, SQL_TYPE_TIME, TDW_C_TYPE_TIME),
    SQL_TYPE(TDW_SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP),
    // Each SQL interval reports its own code.
    SQL_TYPE(TDW_SQL_INTERVAL_DAY, SQL_INTERVAL_DAY, TDW_C_INTERVAL_DAY),
    SQL_TYPE(TDW_SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR),
    SQL_TYPE(TDW_SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_MINUTE),
    SQL_TYPE(TDW_SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND),
    SQL_TYPE(TDW_SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR),
    SQL_TYPE(TDW_SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE),
    SQL_TYPE(TDW_SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_SECOND),
    SQL_TYPE(TDW_SQL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE),
    SQL_TYPE(TDW_SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND),
    SQL_TYPE(TDW_SQL_INTERVAL_MONTH, SQL_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH),
    SQL_TYPE(TDW_SQL_INTERVAL_SECOND, SQL_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND),
    SQL_TYPE(TDW_SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR),
    SQL_TYPE(TDW_SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH),
    SQL_TYPE(TDW_SQL_GUID, SQL_GUID, TDW_C_GUID),
    SQL_TYPE(TDW_SQL_NOTYPE, 0, TDW_SQL_NOTYPE),
    SQL_TYPE(TDW_SQL_CUSTOM, 0, TDW_C_BINARY),
};
// clang-format on

// The C name of an ODBC C type is "SQL_C_" and the part after "TDW_C_".
std::string ExpectedName(const Expected& in_row)
{
    const std::string enumerator(in_row.m_enumerator);
    // Values below 38 are the C types. The row for 38 falls through and keeps its text "UNKNOWN".
    if (in_row.m_type < 38)
    {
        // "TDW_C_" is six characters long, so "TDW_C_SLONG" leaves "SLONG" and gives
        // "SQL_C_SLONG".
        return "SQL_C_" + enumerator.substr(6);
    }
    // SQL types are described by their enumerator's full name, such as "TDW_SQL_CHAR", and not by
    // the ODBC name "SQL_CHAR".
    return enumerator;
}

} // namespace

// Walks the enumeration and the expected table in step, comparing each description field by field.
TEST(TDWTypeTest, EveryValueHasItsNameOdbcCodeAndDefaultCType)
{
    // Has to stop the test on a mismatch, because the loop indexes the table up to TDW_TYPE_COUNT
    // and would read past the end of a shorter one.
    ASSERT_EQ(TDW_TYPE_COUNT, static_cast<int>(sizeof(EXPECTED) / sizeof(EXPECTED[0])));
    for (int32_t value = 0; value < TDW_TYPE_COUNT; ++value)
    {
        const Expected& expected = EXPECTED[value];
        SCOPED_TRACE(expected.m_enumerator);
        // A missing or misplaced row shifts the ones after it, so the test ends at the first wrong
        // position instead of reporting every later row.
        ASSERT_EQ(value, expected.m_type);
        const TDWTypeDescription& actual = GetTDWTypeDescription(expected.m_type);
        // The description repeats its own type, so an entry returned for the wrong value is caught
        // even where its other fields happen to agree.
        EXPECT_EQ(expected.m_type, actual.m_type);
        EXPECT_EQ(expected.m_odbcCode, actual.m_odbcCode);
        EXPECT_EQ(expected.m_defaultCType, actual.m_defaultCType);
        // Code that uses m_name must expect null for this type. ExpectedName is not asked here, as
        // it would build "SQL_C_CUSTOM".
        if (TDW_C_CUSTOM == expected.m_type)
        {
            // Named by the buffer's own C code.
            EXPECT_EQ(nullptr, actual.m_name);
        }
        else
        {
            // Must come before the comparison and must stop the test: comparing a std::string with
            // a null pointer is undefined.
            ASSERT_NE(nullptr, actual.m_name);
            EXPECT_EQ(ExpectedName(expected), actual.m_name);
        }
        // The boundary is exact: 38 is not an SQL type and 39, TDW_SQL_CHAR, is the first.
        // TDW_SQL_NOTYPE and TDW_SQL_CUSTOM lie above it and count as SQL types too.
        EXPECT_EQ(value > 38, IsSqlTDWType(expected.m_type));
    }
}

// Gathers the defaults of all SQL types first, then checks which C types are absent from the set.
TEST(TDWTypeTest, DefaultCTypesAreCTypesAndPlainIntegerCodesHaveNoDefault)
{
    std::set<int32_t> defaults;
    // Begins at the first SQL type, since the C types below it have no default to check.
    for (int32_t value = 39; value < TDW_TYPE_COUNT; ++value)
    {
        const TDWType defaultCType = GetTDWTypeDescription(static_cast<TDWType>(value)).m_defaultCType;
        // TDW_SQL_NOTYPE is itself in the SQL range, so without this test the "no default" answer
        // would fail the check that defaults are C types.
        if (TDW_SQL_NOTYPE != defaultCType)
        {
            EXPECT_FALSE(IsSqlTDWType(defaultCType)) << value;
            defaults.insert(defaultCType);
        }
    }
    // The plain TINYINT, SHORT and LONG C types are never chosen: the signed
    // ones stand for them.
    EXPECT_EQ(0u, defaults.count(TDW_C_TINYINT));
    // SMALLINT defaults to TDW_C_SSHORT or TDW_C_USHORT, depending on its sign.
    EXPECT_EQ(0u, defaults.count(TDW_C_SHORT));
    // INTEGER likewise gives TDW_C_SLONG or TDW_C_ULONG.
    EXPECT_EQ(0u, defaults.count(TDW_C_LONG));
}

// Pins the exact spelling and case of texts that other code shares, such as "NaN" beside
// "INFINITY". The TN_ names carry the SQL_ prefix and the LTN_ names do not.
TEST(TDWTypeTest, SharedTexts)
{
    const struct
    {
        // A reference, so each row reads the shared constant itself and makes no copy of it.
        const tavro_wstring& m_constant;
        const char* m_text;
    } cases[] = {
        {POS_INF_WSTR, "INFINITY"},
        {NEG_INF_WSTR, "-INFINITY"},
        {NAN_WSTR, "NaN"},
        {SINGLE_QUOTE_WSTR, "'"},
        {BINARY_LITERAL_PREFIX_WSTR, "0x"},
        {CP_LENGTH, "length"},
        {CP_MAX_LENGTH, "max length"},
        {CP_PREC_SCALE, "precision,scale"},
        {CP_PRECISION, "precision"},
        {TN_BIGINT, "SQL_BIGINT"},
        {TN_INTERVAL_DAY_TO_SECOND, "SQL_INTERVAL_DAY_TO_SECOND"},
        {TN_TYPE_TIMESTAMP, "SQL_TYPE_TIMESTAMP"},
        {TN_WLONGVARCHAR, "SQL_WLONGVARCHAR"},
        {TN_UNKNOWN, "UNKNOWN"},
        {LTN_INTERVAL_DAY_TO_SECOND, "INTERVAL_DAY_TO_SECOND"},
        {LTN_UBIGINT, "UBIGINT"},
        {LTN_TYPE_DATE, "TYPE_DATE"},
    };
    for (const auto& entry : cases)
    {
        // The constants are wide strings, so they are converted to UTF-8 before being compared
        // with the narrow text.
        EXPECT_EQ(entry.m_text, entry.m_constant.GetAsUTF8());
    }
    // The narrow constants are separate from the wide ones above. Checking both against the same
    // text keeps the two forms in agreement when one is changed.
    EXPECT_EQ("INFINITY", POS_INF_STR);
    EXPECT_EQ("-INFINITY", NEG_INF_STR);
    EXPECT_EQ("NaN", NAN_STR);
}
