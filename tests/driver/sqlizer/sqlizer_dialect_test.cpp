// The server dialect's texts: one golden table of ODBC SQL against the text
// the server receives, exact where the blanks are fixed.
#include "sqlizer_dialect_testing.h"

#include <gtest/gtest.h>

using namespace DialectTesting;

namespace {

struct DialectRow
{
    const char* m_sql;
    bool m_catalogs;
    const char* m_prefix;
    const char* m_expected;
};

TEST_F(DialectTest, GoldenTexts)
{
    const DialectRow rows[] = {
        {"SELECT TOP 5 a FROM w3", false, "", "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733  LIMIT 5   "},
        {"SELECT a FROM w3 LIMIT 10, 20", false, "",
         "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733  LIMIT 20 OFFSET 10   "},
        {"SELECT a FROM w3 LIMIT 20", false, "", "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733  LIMIT 20   "},
        {"SELECT a FROM w3", false, "INSERT INTO TABLE w",
         "INSERT INTO TABLE w SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733 "},
        {"SELECT COUNT(*) FROM w3", false, "", "SELECT COUNT(1) AS C_455850525f31  FROM ``.`w3`  C_7733  "},
        // A query without tables has no FROM clause, an empty one least of
        // all.
        {"SELECT COUNT(*)", false, "", "SELECT COUNT(1) AS C_455850525f31    "},
        {"SELECT MAX({fn UCASE('a')}), 1 + 2", false, "",
         "SELECT MAX(UCASE('a')) AS C_455850525f31, (1 + 2) AS C_455850525f32    "},
        {"SELECT 1", false, "", "SELECT 1 AS C_455850525f31   "},
        {"SELECT COUNT(ALL a) FROM w3", false, "",
         "SELECT COUNT(C_7733.`a`) AS C_455850525f31  FROM ``.`w3`  C_7733  "},
        {"SELECT w3.a FROM w3 JOIN dts ON w3.a = 1", false, "",
         "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733 JOIN ``.`dts`  C_647473 ON (C_7733.`a` = 1)  "},
        {"SELECT w3.a FROM w3 CROSS JOIN dts", false, "",
         "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733 JOIN ``.`dts`  C_647473  "},
        {"SELECT * FROM w3", false, "", "SELECT * FROM ``.`w3`  C_7733 "},
        {"SELECT DISTINCT * FROM w3", false, "",
         "SELECT DISTINCT C_7733.`a` AS C_43, C_7733.`s` AS C_0, C_7733.`f` AS C_1  FROM ``.`w3`  C_7733  "},
        {"SELECT * FROM w3, dts", false, "",
         "SELECT C_7733.`a` AS C_43, C_7733.`s` AS C_0, C_7733.`f` AS C_1, C_647473.`d` AS C_2, C_647473.`ts` AS C_3  "
         "FROM ``.`w3`  C_7733 JOIN ``.`dts`  C_647473  "},
        {"SELECT w3.* FROM w3", false, "",
         "SELECT C_7733.`a` AS C_43, C_7733.`s` AS C_0, C_7733.`f` AS C_1  FROM ``.`w3`  C_7733 "},
        {"SELECT TOP 5 PERCENT a FROM w3", false, "", "error: DruneTopPercentUsed\n"},
        {"SELECT a FROM \"#temp\".tmp", false, "",
         "SELECT C_2374656d705f746d70.`a` AS C_43  FROM `tmp`  C_2374656d705f746d70 "},
        {"SELECT \"key\" FROM Spark.SPARK_SYSTEM.Spark_System", true, "",
         "SELECT C_535041524b5f53595354454d5f537061726b5f53797374656d.`key` AS C_43  FROM "
         "`cur`.`SPARK_SYSTEM`.`Spark_System`  C_535041524b5f53595354454d5f537061726b5f53797374656d "},
        {"SELECT a FROM \"q`t\"", false, "", "SELECT C_716074.`a` AS C_43  FROM ``.`q``t`  C_716074 "},
        {"SELECT a AS \"x y\" FROM w3", false, "", "SELECT C_7733.`a` AS C_782079  FROM ``.`w3`  C_7733 "},
        {"SELECT x.a, y.a FROM w3 x, w3 y", false, "",
         "SELECT C_78.`a` AS C_43, C_79.`a` AS C_0  FROM ``.`w3`  C_78 JOIN ``.`w3`  C_79  "},
        {"SELECT w3.a, w3_1.a FROM w3, w3 w3_1", false, "",
         "SELECT C_7733.`a` AS C_43, C_77335f31.`a` AS C_0  FROM ``.`w3`  C_7733 JOIN ``.`w3`  C_77335f31  "},
        {"SELECT a FROM w3 ORDER BY a", false, "",
         "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733  ORDER BY C_43 ASC "},
        // ODBC's LIKE escape clause as the server's ESCAPE, its backslashes
        // escaped in the server's literals.
        {"SELECT a FROM w3 WHERE s LIKE 'a\\_b' {escape '\\'}", false, "",
         "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733 WHERE (C_7733.`s` LIKE 'a\\\\_b' ESCAPE '\\\\')  "},
        // Without an escape character the server would still read a
        // backslash as one: the pattern's backslashes are doubled, a
        // literal's in its text, a column's by the server.
        {"SELECT a FROM w3 WHERE s LIKE 'a\\b%'", false, "",
         "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733 WHERE (C_7733.`s` LIKE 'a\\\\\\\\b%')  "},
        {"SELECT a FROM w3 WHERE NOT 'x' LIKE s", false, "",
         "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733 WHERE ('x' NOT LIKE REPLACE(C_7733.`s`, '\\\\', "
         "'\\\\\\\\'))  "},
        {"SELECT a FROM w3 WHERE s LIKE 'a%'", false, "",
         "SELECT C_7733.`a` AS C_43  FROM ``.`w3`  C_7733 WHERE (C_7733.`s` LIKE 'a%')  "},
    };
    for (const DialectRow& row : rows)
    {
        EXPECT_EQ(row.m_expected, Text(row.m_sql, row.m_catalogs, row.m_prefix)) << row.m_sql;
    }
}

TEST_F(DialectTest, OnlyTheSystemEnvironmentTableInAnyLetterCaseSetsItsFlag)
{
    DruneSQLizer& system = Dialect("SELECT \"key\" FROM Spark.SPARK_SYSTEM.Spark_System", true);
    DruneSQLizer& plain = Dialect("SELECT a FROM w3");
    std::string text;
    EXPECT_FALSE(system.IsSysEnvTableQuery());
    system.Generate(text);
    plain.Generate(text);
    EXPECT_TRUE(system.IsSysEnvTableQuery());
    EXPECT_FALSE(plain.IsSysEnvTableQuery());
}

// Names the server must read as one name: bare only when plain and not
// beginning with a digit, else backquoted with inner backquotes doubled.
TEST_F(DialectTest, CorrelationNamesAreBareOnlyWhenPlain)
{
    DruneSQLizer& dialect = Dialect("SELECT a FROM w3");
    const std::pair<const char*, const char*> names[] = {
        {"C_7733", "C_7733"}, {"t_1", "t_1"},    {"74495f", "`74495f`"},
        {"x y", "`x y`"},     {"q`t", "`q``t`"}, {"a.b", "`a.b`"},
    };
    for (const auto& name : names)
    {
        std::string text = name.first;
        dialect.QuoteCorrIdentifier(text);
        EXPECT_EQ(name.second, text) << name.first;
    }
}

// The text of a statement with values written in reaches only the trace
// level; the prepared text with its markers stays at the info level.
TEST_F(DialectTest, InlinedTextsAreLoggedOnlyAtTraceLevel)
{
    auto logged = [&](const char* in_method) {
        size_t count = 0;
        for (const auto& record : m_logger.Records())
        {
            count += ((record.operation == in_method) && (std::string::npos != record.text.find("Transformed HiveQL")))
                         ? 1
                         : 0;
        }
        return count;
    };
    Text("SELECT a FROM w3 WHERE s = ?");
    EXPECT_EQ(1u, logged("LogInfo"));
    EXPECT_EQ(0u, logged("LogTrace"));
    ValueSource secret(SQL_VARCHAR, "secret");
    EXPECT_EQ(std::string::npos, Inlined("SELECT a FROM w3 WHERE s = ?", {&secret}).find('?'));
    EXPECT_EQ(1u, logged("LogInfo"));
    EXPECT_EQ(1u, logged("LogTrace"));
}

} // namespace
