// The server dialect's literals, inlined parameter values and INSERT with
// the rows of parameter sets.
#include "sqlizer_dialect_testing.h"

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <gtest/gtest.h>

#include <limits>

using namespace DialectTesting;
using Tavro::Support::EncodingType;

namespace {

const char QUERY[] = "SELECT a FROM w3 WHERE s = ?";
const char PREFIX[] = "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733 WHERE (C_7733.`s` = ";

struct ParameterRow
{
    int16_t m_sqlType;
    std::string m_bytes;
    bool m_isUnsigned;
    EncodingType m_encoding;
    // The text of the value in the condition, or the error.
    std::string m_expected;
};

TEST_F(DialectTest, ParameterValuesAreWrittenAsLiterals)
{
    const std::string utf16 = std::string("\xe9\x00\xac\x20", 4); // U+00E9 U+20AC, little-endian
    // The server has no literal of an interval parameter: the refusal names
    // the parameter and its type.
    const std::string refused = "error: DruneUnsupportedParameterType|1|SQL_INTERVAL_DAY\n";
    const ParameterRow rows[] = {
        {SQL_WVARCHAR, utf16, false, Tavro::Support::ENC_UTF_16LE, "'\xc3\xa9\xe2\x82\xac'"},
        {SQL_VARCHAR, "it's \\ a\nb", false, Tavro::Support::ENC_UTF_8, "'it\\'s \\\\ a\\nb'"},
        {SQL_TINYINT, Bytes<unsigned char>(200), true, Tavro::Support::ENC_UTF_8, "200"},
        {SQL_TINYINT, Bytes<unsigned char>(200), false, Tavro::Support::ENC_UTF_8, "-56"},
        {SQL_SMALLINT, Bytes<int16_t>(-300), false, Tavro::Support::ENC_UTF_8, "-300"},
        {SQL_INTEGER, Bytes<uint32_t>(4294967295u), true, Tavro::Support::ENC_UTF_8, "4294967295"},
        {SQL_BIGINT, Bytes<int64_t>(-9000000000LL), false, Tavro::Support::ENC_UTF_8, "-9000000000"},
        {SQL_DOUBLE, Bytes<double>(1.5), false, Tavro::Support::ENC_UTF_8, "1.5E0"},
        // Every digit a double needs, and an exponent so that no tiny value
        // becomes a short exact decimal.
        {SQL_DOUBLE, Bytes<double>(-5.441901234567891e-13), false, Tavro::Support::ENC_UTF_8, "-5.441901234567891E-13"},
        {SQL_DOUBLE, Bytes<double>(std::numeric_limits<double>::max()), false, Tavro::Support::ENC_UTF_8,
         "1.7976931348623157E308"},
        {SQL_DOUBLE, Bytes<double>(std::numeric_limits<double>::denorm_min()), false, Tavro::Support::ENC_UTF_8,
         "5E-324"},
        {SQL_DOUBLE, Bytes<double>(-0.0), false, Tavro::Support::ENC_UTF_8, "-0E0"},
        {SQL_DOUBLE, Bytes<double>(std::numeric_limits<double>::quiet_NaN()), false, Tavro::Support::ENC_UTF_8,
         "CAST('NaN' AS DOUBLE)"},
        {SQL_DOUBLE, Bytes<double>(std::numeric_limits<double>::infinity()), false, Tavro::Support::ENC_UTF_8,
         "CAST('Infinity' AS DOUBLE)"},
        {SQL_DOUBLE, Bytes<double>(-std::numeric_limits<double>::infinity()), false, Tavro::Support::ENC_UTF_8,
         "CAST('-Infinity' AS DOUBLE)"},
        {SQL_REAL, Bytes<float>(0.1f), false, Tavro::Support::ENC_UTF_8, "1E-1"},
        {SQL_REAL, Bytes<float>(-3.4028235e38f), false, Tavro::Support::ENC_UTF_8, "-3.4028235E38"},
        {SQL_REAL, Bytes<float>(-std::numeric_limits<float>::infinity()), false, Tavro::Support::ENC_UTF_8,
         "CAST('-Infinity' AS DOUBLE)"},
        {SQL_BIT, Bytes<unsigned char>(2), false, Tavro::Support::ENC_UTF_8, "TRUE"},
        {SQL_BIT, Bytes<unsigned char>(0), false, Tavro::Support::ENC_UTF_8, "FALSE"},
        // Bytes that are no valid text in any encoding stay exactly as they are.
        {SQL_VARBINARY, std::string("\xff\x00'", 3), false, Tavro::Support::ENC_UTF_16LE, "X'ff0027'"},
        {SQL_DECIMAL, Bytes(Tavro::Support::TDWExactNumericType(12345ULL, 2, -1)), false, Tavro::Support::ENC_UTF_8,
         "-123.45"},
        {SQL_TYPE_DATE, Bytes(Tavro::Support::TDWDate(2020, 1, 2)), false, Tavro::Support::ENC_UTF_8,
         "DATE '2020-01-02'"},
        {SQL_TYPE_TIMESTAMP, Bytes(Tavro::Support::TDWTimestamp(2020, 1, 2, 3, 4, 5, 0)), false,
         Tavro::Support::ENC_UTF_8, "TIMESTAMP '2020-01-02 03:04:05'"},
        // ODBC's FLOAT is a double; a time of day and a GUID go as their text.
        {SQL_FLOAT, Bytes<double>(1.5), false, Tavro::Support::ENC_UTF_8, "1.5E0"},
        {SQL_FLOAT, Bytes<double>(std::numeric_limits<double>::infinity()), false, Tavro::Support::ENC_UTF_8,
         "CAST('Infinity' AS DOUBLE)"},
        {SQL_TYPE_TIME, Bytes(Tavro::Support::TDWTime(10, 11, 12, 0)), false, Tavro::Support::ENC_UTF_8, "'10:11:12'"},
        {SQL_TIME, Bytes(Tavro::Support::TDWTime(23, 0, 1, 500000000)), false, Tavro::Support::ENC_UTF_8,
         "'23:00:01.500000000'"},
        {SQL_GUID, Bytes(Tavro::Support::TDWGuid("{0123abcd-4567-89ef-0a1b-2c3d4e5f6789}", true)), false,
         Tavro::Support::ENC_UTF_8, "'0123ABCD-4567-89EF-0A1B-2C3D4E5F6789'"},
        {SQL_INTERVAL_DAY, std::string(32, '\0'), false, Tavro::Support::ENC_UTF_8, refused},
    };
    for (const ParameterRow& row : rows)
    {
        ValueSource source(row.m_sqlType, row.m_bytes, row.m_encoding, row.m_isUnsigned);
        const std::string text = Inlined(QUERY, {&source});
        const std::string expected =
            (0 == row.m_expected.rfind("error: ", 0)) ? row.m_expected : PREFIX + row.m_expected + ")  ";
        EXPECT_EQ(expected, text) << row.m_sqlType << " " << row.m_expected;
    }
}

TEST_F(DialectTest, NullAndMissingSourcesAreWrittenAsNullAndMarker)
{
    auto null = ValueSource::Null(SQL_VARCHAR);
    EXPECT_EQ(std::string(PREFIX) + "NULL)  ", Inlined(QUERY, {null.get()}));
    EXPECT_EQ(std::string(PREFIX) + "?)  ", Text(QUERY));
}

struct VersionRow
{
    int32_t m_hiveClass;
    uint16_t m_hiveMajor;
    uint16_t m_hiveMinor;
    uint16_t m_serverMajor;
    const char* m_sql;
    const char* m_expected;
};

// The date and time literals of the tree in the forms of the server's
// version; a time is a timestamp of 1970-01-01.
TEST_F(DialectTest, DateAndTimestampLiteralsFollowTheServerVersion)
{
    const char* const date = "SELECT d FROM dts WHERE d = {d '2020-01-02'}";
    const char* const stamp = "SELECT d FROM dts WHERE ts = {ts '2020-01-02 03:04:05'}";
    const char* const time = "SELECT d FROM dts WHERE ts = {t '10:11:12'}";
    const VersionRow rows[] = {
        {4, 1, 2, 3, date, "DATE '2020-01-02'"},
        {3, 1, 1, 3, date, "'2020-01-02'"},
        {2, 0, 11, 3, date, "TIMESTAMP '2020-01-02 00:00:00'"},
        {2, 0, 11, 1, date, "from_utc_timestamp('2020-01-02 00:00:00', 'UTC+00:00')"},
        {4, 2, 0, 3, stamp, "TIMESTAMP '2020-01-02 03:04:05'"},
        {1, 0, 9, 1, stamp, "from_utc_timestamp('2020-01-02 03:04:05', 'UTC+00:00')"},
        {0, 0, 7, 1, stamp, "unix_timestamp('2020-01-02 03:04:05')"},
        {4, 2, 0, 3, time, "TIMESTAMP '1970-01-01 10:11:12'"},
    };
    for (const VersionRow& row : rows)
    {
        m_settings.m_hiveVersionClass = row.m_hiveClass;
        m_settings.m_hiveMajorVersion = row.m_hiveMajor;
        m_settings.m_hiveMinorVersion = row.m_hiveMinor;
        m_settings.m_sparkMajorVersion = row.m_serverMajor;
        const std::string text = Text(row.m_sql);
        EXPECT_NE(std::string::npos, text.find(std::string("= ") + row.m_expected + ")")) << row.m_sql << "\n" << text;
    }
}

TEST_F(DialectTest, BitLiteralsAreWordsOnlyForBitTargets)
{
    EXPECT_EQ("UPDATE ``.`w3`  SET `f` = TRUE WHERE (`f` = 1)", Text("UPDATE w3 SET f = 1 WHERE f = 1"));
    EXPECT_EQ("UPDATE ``.`w3`  SET `f` = FALSE, `a` = 0", Text("UPDATE w3 SET f = 0, a = 0"));
    EXPECT_EQ("INSERT INTO TABLE ``.`w3` VALUES (0, 'x', FALSE), (1, 'y', TRUE)",
              Text("INSERT INTO w3 VALUES (0, 'x', 0), (1, 'y', 1)"));
}

TEST_F(DialectTest, InsertValuesWritesDatesBareAndRetypedTextsEscaped)
{
    EXPECT_EQ("INSERT INTO TABLE ``.`dts` VALUES ('2020-01-02', '2020-01-02 03:04:05')",
              Text("INSERT INTO dts VALUES ({d '2020-01-02'}, {ts '2020-01-02 03:04:05'})"));
    // A character text the builder retyped to the column's date type.
    EXPECT_EQ("INSERT INTO TABLE ``.`dts` VALUES ('2020-01-02', '2020-01-02 03:04:05\\'')",
              Text("INSERT INTO dts VALUES ('2020-01-02', '2020-01-02 03:04:05''')"));
}

// Three parameter sets in one statement, in both forms; the column list
// names two of three columns, the third gets NULL in every row.
TEST_F(DialectTest, InsertWritesTheRowsOfEverySetInOneStatement)
{
    ValueSource a1(SQL_INTEGER, Bytes<int32_t>(1)), a2(SQL_INTEGER, Bytes<int32_t>(2)),
        a3(SQL_INTEGER, Bytes<int32_t>(3));
    ValueSource s1(SQL_VARCHAR, "x"), s2(SQL_VARCHAR, "o'k"), s3(SQL_VARCHAR, "z");
    const std::vector<std::vector<Tavro::DSI::IParameterSource*>> sets = {{&a1, &s1}, {&a2, &s2}, {&a3, &s3}};
    for (const bool isValuesForm : {true, false})
    {
        m_settings.m_supportsInsertValues = isValuesForm;
        DruneSQLizer& dialect = Dialect("INSERT INTO w3 (s, a) VALUES (?, ?)");
        ASSERT_TRUE(dialect.IsInsertValues());
        // The sources' order is the markers': s then a.
        std::vector<std::vector<Tavro::DSI::IParameterSource*>> swapped;
        for (const auto& set : sets)
        {
            swapped.push_back({set[1], set[0]});
        }
        ParameterSets iterator(swapped);
        std::string text;
        dialect.GenerateInsertValues(&iterator, text);
        EXPECT_EQ(isValuesForm ? "INSERT INTO TABLE ``.`w3` VALUES (1, 'x', NULL), (2, 'o\\'k', NULL), (3, 'z', NULL)"
                               : "INSERT INTO TABLE ``.`w3` SELECT * FROM ( SELECT 1, 'x', NULL UNION ALL  SELECT 2, "
                                 "'o\\'k', NULL UNION ALL  SELECT 3, 'z', NULL) AS `7733495f`",
                  text);
        // The working sources are gone: a later run writes the markers.
        text.clear();
        dialect.GenerateInsertValues(nullptr, text);
        EXPECT_NE(std::string::npos, text.find("(?, ?, NULL)") + text.find("SELECT ?, ?, NULL") + 1) << text;
    }
}

// INSERT ... SELECT keeps its column list, which the server fills from the
// query's columns by position; a column the list leaves out gets NULL, as
// in the VALUES form. A list in table order and no list write no NULLs.
TEST_F(DialectTest, InsertSelectKeepsItsColumnList)
{
    const struct
    {
        const char* m_statement;
        const char* m_expected;
    } cases[] = {
        {"INSERT INTO w3 (s, f, a) SELECT 'x', 1, 2",
         "INSERT INTO TABLE ``.`w3` (`s`, `f`, `a`) SELECT 'x' AS C_455850525f31, 1 AS C_455850525f32, 2 AS "
         "C_455850525f33   "},
        {"INSERT INTO w3 (s) SELECT 'only'",
         "INSERT INTO TABLE ``.`w3` (`s`, `a`, `f`) SELECT `7733495f`.*, NULL, NULL FROM (SELECT 'only' AS "
         "C_455850525f31   ) AS `7733495f`"},
        {"INSERT INTO w3 (f, a) SELECT f, a FROM w3 UNION SELECT f, a + 1 FROM w3",
         "INSERT INTO TABLE ``.`w3` (`f`, `a`, `s`) SELECT `7733495f`.*, NULL FROM (SELECT C_7733.`f` AS C_1, "
         "C_7733.`a` AS C_3  FROM ``.`w3`  C_7733  UNION SELECT w3_0.`f` AS C_1, (w3_0.`a` + 1) AS C_3  FROM "
         "``.`w3`  w3_0  ) AS `7733495f`"},
        {"INSERT INTO w3 (a, s, f) SELECT a, s, f FROM w3",
         "INSERT INTO TABLE ``.`w3` (`a`, `s`, `f`) SELECT C_7733.`a` AS C_43, C_7733.`s` AS C_0, C_7733.`f` AS "
         "C_1  FROM ``.`w3`  C_7733 "},
        {"INSERT INTO w3 SELECT a, s, f FROM w3",
         "INSERT INTO TABLE ``.`w3` SELECT C_7733.`a` AS C_43, C_7733.`s` AS C_0, C_7733.`f` AS C_1  FROM "
         "``.`w3`  C_7733 "},
    };
    for (const auto& insert : cases)
    {
        EXPECT_EQ(insert.m_expected, Text(insert.m_statement)) << insert.m_statement;
    }
}

TEST_F(DialectTest, TheSelectFormNamesItsRowsByTheTableNameInHex)
{
    m_settings.m_supportsInsertValues = false;
    EXPECT_EQ(
        "INSERT INTO TABLE ``.`t` SELECT * FROM ( SELECT NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL UNION ALL  "
        "SELECT NULL, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL) AS `74495f`",
        Text("INSERT INTO t (b) VALUES (1), (2)"));
    // The star of a query below INSERT is not the statement's select list.
    EXPECT_EQ("INSERT INTO TABLE ``.`t` SELECT C_74.`a` AS C_43, C_74.`b` AS C_0, C_74.`c` AS C_1, C_74.`d` AS C_2, "
              "C_74.`x` AS C_3, C_74.`y` AS C_4, C_74.`s` AS C_5, C_74.`p` AS C_6, C_74.`e` AS C_7  FROM ``.`t`  C_74 ",
              Text("INSERT INTO t SELECT * FROM t"));
}

} // namespace
