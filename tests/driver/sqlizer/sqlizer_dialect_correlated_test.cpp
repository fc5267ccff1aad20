// Correlated sub-queries in the server dialect: every reference to a column
// of an enclosing query is written qualified by the name the enclosing
// query gave its table, whatever clause the sub-query stands in and however
// the reference reaches the column; a derived table's column is named by
// the alias the derived table's select list gave it.
#include "sqlizer_dialect_testing.h"

#include <gtest/gtest.h>

using namespace DialectTesting;

namespace {

class CorrelatedDialectTest : public DialectTest
{
protected:
    CorrelatedDialectTest()
    {
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        const FerrowTest::MemoryColumnType text{SQL_VARCHAR, 100};
        for (const wchar_t* table : {L"ta", L"tb", L"tc"})
        {
            m_catalog->m_tables.push_back({L"", L"", table, {L"id", L"k"}, {}, {integer, text}});
        }
    }
};

struct CorrelatedRow
{
    const char* m_sql;
    const char* m_expected;
};

// Every table has the columns id and k: an outer reference written bare
// would bind to the sub-query's own table.
TEST_F(CorrelatedDialectTest, OuterReferencesAreQualifiedInEveryClause)
{
    const CorrelatedRow rows[] = {
        // HAVING over a grouped column of the outer query: the reference reaches
        // the grouping column, whose node lies in the outer scope.
        {"SELECT a.k, COUNT(*) FROM ta a GROUP BY a.k HAVING EXISTS (SELECT 1 FROM tb b WHERE b.k = a.k)",
         "SELECT C_61.`k` AS C_43, COUNT(1) AS EXPR_1_0  FROM ``.`ta`  C_61 GROUP BY C_61.`k`  HAVING EXISTS (SELECT 1 "
         "AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_61.`k`)  )  "},
        {"SELECT a.k FROM ta a GROUP BY a.k HAVING NOT EXISTS (SELECT 1 FROM tb b WHERE b.k = a.k)",
         "SELECT C_61.`k` AS C_43  FROM ``.`ta`  C_61 GROUP BY C_61.`k`  HAVING NOT EXISTS (SELECT 1 AS C_455850525f31 "
         " FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_61.`k`)  )  "},
        {"SELECT a.k, COUNT(*) FROM ta a GROUP BY a.k HAVING COUNT(*) <= (SELECT COUNT(*) FROM tb b WHERE b.k = a.k)",
         "SELECT C_61.`k` AS C_43, COUNT(1) AS EXPR_1_0  FROM ``.`ta`  C_61 GROUP BY C_61.`k`  HAVING (COUNT(1) <= "
         "(SELECT COUNT(1) AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_61.`k`)   ) )  "},
        // WHERE, as IN, and the select list with and without grouping.
        {"SELECT a.k FROM ta a WHERE EXISTS (SELECT 1 FROM tb b WHERE b.k = a.k)",
         "SELECT C_61.`k` AS C_43  FROM ``.`ta`  C_61 WHERE EXISTS (SELECT 1 AS C_455850525f31  FROM ``.`tb`  C_62 "
         "WHERE (C_62.`k` = C_61.`k`)  )  "},
        {"SELECT a.k FROM ta a WHERE a.k IN (SELECT b.k FROM tb b WHERE b.id = a.id)",
         "SELECT C_61.`k` AS C_0  FROM ``.`ta`  C_61 WHERE C_61.`k` IN (SELECT C_62.`k` AS C_43  FROM ``.`tb`  C_62 "
         "WHERE (C_62.`id` = C_61.`id`)  )  "},
        {"SELECT a.k, (SELECT COUNT(*) FROM tb b WHERE b.k = a.k) FROM ta a",
         "SELECT C_61.`k` AS C_43, (SELECT COUNT(1) AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_61.`k`)  "
         " )  AS EXPR_1_0  FROM ``.`ta`  C_61 "},
        {"SELECT a.k, (SELECT COUNT(*) FROM tb b WHERE b.k = a.k) FROM ta a GROUP BY a.k",
         "SELECT C_61.`k` AS C_43, (SELECT COUNT(1) AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_61.`k`)  "
         " )  AS EXPR_1_0  FROM ``.`ta`  C_61 GROUP BY C_61.`k`  "},
        // JOIN ON, outside and inside the sub-query; ORDER BY with and without
        // grouping.
        {"SELECT a.k FROM ta a JOIN tc c ON c.k = a.k AND EXISTS (SELECT 1 FROM tb b WHERE b.k = a.k)",
         "SELECT C_61.`k` AS C_43  FROM ``.`ta`  C_61 JOIN ``.`tc`  C_63  WHERE ((C_63.`k` = C_61.`k`) AND EXISTS "
         "(SELECT 1 AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_61.`k`)  )) "},
        {"SELECT a.k FROM ta a WHERE EXISTS (SELECT 1 FROM tb b JOIN tc c ON c.k = b.k AND c.id = a.id)",
         "SELECT C_61.`k` AS C_43  FROM ``.`ta`  C_61 WHERE EXISTS (SELECT 1 AS C_455850525f31  FROM ``.`tb`  C_62 "
         "JOIN ``.`tc`  C_63 ON ((C_63.`k` = C_62.`k`) AND (C_63.`id` = C_61.`id`))  )  "},
        {"SELECT a.k FROM ta a ORDER BY (SELECT COUNT(*) FROM tb b WHERE b.k = a.k)",
         "SELECT C_61.`k` AS C_43, (SELECT COUNT(1) AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_61.`k`)  "
         " )  AS EXPR_1_0  FROM ``.`ta`  C_61  ORDER BY EXPR_1_0 ASC "},
        {"SELECT a.k, COUNT(*) FROM ta a GROUP BY a.k ORDER BY (SELECT COUNT(*) FROM tb b WHERE b.k = a.k)",
         "SELECT C_61.`k` AS C_43, COUNT(1) AS EXPR_1_0, (SELECT COUNT(1) AS C_455850525f31  FROM ``.`tb`  C_62 WHERE "
         "(C_62.`k` = C_61.`k`)   )  AS C_455850525f32  FROM ``.`ta`  C_61 GROUP BY C_61.`k`   ORDER BY C_455850525f32 "
         "ASC "},
        // Two levels deep.
        {"SELECT a.k FROM ta a WHERE EXISTS (SELECT 1 FROM tb b WHERE EXISTS (SELECT 1 FROM tc c WHERE c.k = a.k AND "
         "c.id = b.id))",
         "SELECT C_61.`k` AS C_43  FROM ``.`ta`  C_61 WHERE EXISTS (SELECT 1 AS EXPR_1_0  FROM ``.`tb`  C_62 WHERE "
         "EXISTS (SELECT 1 AS C_455850525f31  FROM ``.`tc`  C_63 WHERE ((C_63.`k` = C_61.`k`) AND (C_63.`id` = "
         "C_62.`id`))  )  )  "},
        {"SELECT a.k, COUNT(*) FROM ta a GROUP BY a.k HAVING EXISTS (SELECT 1 FROM tb b WHERE EXISTS (SELECT 1 FROM tc "
         "c WHERE c.k = a.k))",
         "SELECT C_61.`k` AS C_43, COUNT(1) AS EXPR_1_1  FROM ``.`ta`  C_61 GROUP BY C_61.`k`  HAVING EXISTS (SELECT 1 "
         "AS EXPR_1_0  FROM ``.`tb`  C_62 WHERE EXISTS (SELECT 1 AS C_455850525f31  FROM ``.`tc`  C_63 WHERE (C_63.`k` "
         "= C_61.`k`)  )  )  "},
        // A derived table's columns by the names its select list gave them, of a
        // plain, a union's and a grouping query's select list.
        {"SELECT u.id FROM (SELECT id, k FROM ta) u WHERE EXISTS (SELECT 1 FROM tb b WHERE b.k = u.k)",
         "SELECT C_43 AS C_1  FROM (SELECT C_7461.`id` AS C_43, C_7461.`k` AS C_0  FROM ``.`ta`  C_7461 )  C_75 WHERE "
         "EXISTS (SELECT 1 AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_75.C_0)  )  "},
        {"SELECT u.id FROM (SELECT id, k FROM ta UNION ALL SELECT id, k FROM tc) u WHERE NOT EXISTS (SELECT 1 FROM tb "
         "b WHERE b.k = u.k)",
         "SELECT C_0 AS C_5  FROM (SELECT C_7461.`id` AS C_0, C_7461.`k` AS C_2  FROM ``.`ta`  C_7461  UNION ALL "
         "SELECT C_7463.`id` AS C_0, C_7463.`k` AS C_2  FROM ``.`tc`  C_7463  )  C_75 WHERE NOT EXISTS (SELECT 1 AS "
         "C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_75.C_2)  )  "},
        {"SELECT u.id FROM (SELECT id, k FROM ta) u WHERE EXISTS (SELECT 1 FROM tb b WHERE EXISTS (SELECT 1 FROM tc c "
         "WHERE c.k = u.k))",
         "SELECT C_43 AS C_2  FROM (SELECT C_7461.`id` AS C_43, C_7461.`k` AS C_0  FROM ``.`ta`  C_7461 )  C_75 WHERE "
         "EXISTS (SELECT 1 AS EXPR_1_1  FROM ``.`tb`  C_62 WHERE EXISTS (SELECT 1 AS C_455850525f31  FROM ``.`tc`  "
         "C_63 WHERE (C_63.`k` = C_75.C_0)  )  )  "},
        {"SELECT u.k FROM (SELECT k, COUNT(*) n FROM ta GROUP BY k) u WHERE u.n <= (SELECT COUNT(*) FROM tb b WHERE "
         "b.k = u.k)",
         "SELECT C_43 AS C_0  FROM (SELECT C_7461.`k` AS C_43, COUNT(1) AS C_6e  FROM ``.`ta`  C_7461 GROUP BY "
         "C_7461.`k`  )  C_75 WHERE (C_6e <= (SELECT COUNT(1) AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = "
         "C_75.C_43)   ) )  "},
        {"SELECT u.k, COUNT(*) FROM (SELECT id, k FROM ta) u GROUP BY u.k HAVING EXISTS (SELECT 1 FROM tb b WHERE b.k "
         "= u.k)",
         "SELECT C_0 AS C_1, COUNT(1) AS EXPR_1_2  FROM (SELECT C_7461.`id` AS C_43, C_7461.`k` AS C_0  FROM ``.`ta`  "
         "C_7461 )  C_75 GROUP BY C_0  HAVING EXISTS (SELECT 1 AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = "
         "C_75.C_0)  )  "},
        {"SELECT u.k, (SELECT COUNT(*) FROM tb b WHERE b.k = u.k) FROM (SELECT k FROM ta) u ORDER BY 2",
         "SELECT C_43 AS C_0, (SELECT COUNT(1) AS C_455850525f31  FROM ``.`tb`  C_62 WHERE (C_62.`k` = C_75.C_43)   )  "
         "AS EXPR_1_1  FROM (SELECT C_7461.`k` AS C_43  FROM ``.`ta`  C_7461 )  C_75  ORDER BY EXPR_1_1 ASC "},
        // A "#" table, written by its table name.
        {"SELECT x.a, COUNT(*) FROM \"#temp\".tmp x GROUP BY x.a HAVING EXISTS (SELECT 1 FROM w3 WHERE w3.a = x.a)",
         "SELECT C_78.`a` AS C_43, COUNT(1) AS EXPR_1_0  FROM `tmp`  C_78 GROUP BY C_78.`a`  HAVING EXISTS (SELECT 1 "
         "AS C_455850525f31  FROM ``.`w3`  C_7733 WHERE (C_7733.`a` = C_78.`a`)  )  "},
        // Within its own scope a derived table's column is its alias alone.
        {"SELECT u.k FROM (SELECT k FROM ta) u WHERE u.k = 'a'",
         "SELECT C_43 AS C_0  FROM (SELECT C_7461.`k` AS C_43  FROM ``.`ta`  C_7461 )  C_75 WHERE (C_43 = 'a')  "},
    };
    for (const CorrelatedRow& row : rows)
    {
        EXPECT_EQ(row.m_expected, Text(row.m_sql)) << row.m_sql;
    }
}

} // namespace
