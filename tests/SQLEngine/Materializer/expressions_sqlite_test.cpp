// Expressions and conditions built from SQL text, materialized by the
// engine's materializer and evaluated, against SQLite evaluating the same
// text: constant expressions as SELECT <expression>, and WHERE conditions
// row by row over a table of generated rows.
#include "expression_testing.h"

#include "../oracle/SqliteOracle.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace MaterializerTesting;

namespace {

// Text as SQLite gives it, and as the engine's value reads in a request of
// the type given: numbers compare as numbers (within a relative 1e-12, since
// SQLite computes decimals in binary), everything else as text.
bool SameValue(const std::string& in_engine, const std::string& in_sqlite)
{
    if (in_engine == in_sqlite)
    {
        return true;
    }
    char* engineEnd = nullptr;
    char* sqliteEnd = nullptr;
    const double engine = std::strtod(in_engine.c_str(), &engineEnd);
    const double sqlite = std::strtod(in_sqlite.c_str(), &sqliteEnd);
    if (in_engine.empty() || in_sqlite.empty() || (*engineEnd != '\0') || (*sqliteEnd != '\0'))
    {
        return false;
    }
    return std::fabs(engine - sqlite) <= 1e-12 * std::fmax(1.0, std::fabs(sqlite));
}

class ExpressionsSqliteTest : public ExpressionTest
{
protected:
    // The value read in a request of in_readAs, as oracle text.
    std::string Evaluate(const std::string& in_expression, int16_t in_readAs)
    {
        AutoPtr<AEBooleanExpr> isNull = BoundCondition("(" + in_expression + ") IS NULL");
        ETTavroMaterializer materializer(m_context.get());
        AEValueExpr* expression = ValueOf(isNull.Get());
        // A conversion node delivers its operand's value in any type asked.
        SharedPtr<ETValueExpr> value = ETConvertFactory::MakeNewConvertNode(
            expression->GetMetadata(), materializer.MaterializeValueExpr(expression), &m_warnings);
        return Read(*value, in_readAs);
    }

    static std::string Read(ETValueExpr& io_value, int16_t in_readAs)
    {
        ETDataRequest request(in_readAs, false);
        request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
        io_value.Open();
        Tavro::Support::SqlData* data = request.GetSqlData();
        data->SetNull(false);
        io_value.RetrieveData(request);
        io_value.Close();
        return data->IsNull() ? std::string("NULL")
                              : FerrowTest::OracleTextOf(in_readAs, data->GetBuffer(), data->GetLength());
    }

    // 0 TRUE, 1 FALSE, 2 UNKNOWN, of a condition over no row.
    int EvaluateCondition(const std::string& in_condition)
    {
        AutoPtr<AEBooleanExpr> condition = BoundCondition(in_condition);
        ETTavroMaterializer materializer(m_context.get());
        AutoPtr<ETBooleanExpr> built = materializer.MaterializeBooleanExpr(condition.Get());
        built->Open();
        const int truth = static_cast<int>(built->Evaluate());
        built->Close();
        return truth;
    }

    std::string SqliteValue(const std::string& in_expression)
    {
        return m_sqlite.Query("SELECT " + in_expression).at(0).at(0);
    }
    std::string SqliteTruth(const std::string& in_condition)
    {
        return SqliteValue("CASE WHEN (" + in_condition + ") THEN 0 WHEN NOT (" + in_condition +
                           ") THEN 1 ELSE 2 END");
    }
};

} // namespace

// Each expression read as the type its result is compared in.
TEST_F(ExpressionsSqliteTest, ExpressionsGiveTheValuesSqliteGives)
{
    struct Case
    {
        std::string m_expression;
        int16_t m_readAs;
    };
    const std::vector<Case> cases = {
        // INTEGER, BIGINT, DECIMAL and DOUBLE mixed.
        {"1 + 2 * 3", SQL_BIGINT},
        {"7 - 12", SQL_BIGINT},
        {"-(4 - 9)", SQL_BIGINT},
        {"2147483647 + 1", SQL_BIGINT},
        {"CAST(3000000000 AS BIGINT) * 3", SQL_BIGINT},
        {"CAST(5 AS BIGINT) - CAST(7 AS INTEGER)", SQL_BIGINT},
        {"1.25 + 2", SQL_DOUBLE},
        {"10.5 * 2.25", SQL_DOUBLE},
        {"3 * 1.5 - 0.25", SQL_DOUBLE},
        {"CAST(2.5 AS DOUBLE) + 1", SQL_DOUBLE},
        {"CAST(1 AS DOUBLE) / 4", SQL_DOUBLE},
        {"CAST(7 AS DOUBLE) * 1.5", SQL_DOUBLE},
        {"CAST(12.375 AS DECIMAL(10,3)) + CAST(3 AS INTEGER)", SQL_DOUBLE},
        {"1 + NULL", SQL_BIGINT},
        // Both CASE forms, with NULL WHEN values and without ELSE.
        {"CASE WHEN 1 = 2 THEN 10 WHEN 2 = 2 THEN 20 ELSE 30 END", SQL_BIGINT},
        {"CASE WHEN NULL = 1 THEN 10 ELSE 30 END", SQL_BIGINT},
        {"CASE WHEN 1 = 2 THEN 10 END", SQL_BIGINT},
        {"CASE 3 WHEN 1 THEN 'one' WHEN 3 THEN 'three' ELSE 'other' END", SQL_VARCHAR},
        {"CASE 3 WHEN NULL THEN 'null' WHEN 3 THEN 'three' END", SQL_VARCHAR},
        {"CASE NULL WHEN 1 THEN 'one' ELSE 'other' END", SQL_VARCHAR},
        {"CASE 2 WHEN 1 THEN 1.5 ELSE 7 END", SQL_DOUBLE},
        // Scalar functions and CAST.
        {"ABS(-17)", SQL_BIGINT},
        {"UPPER('abc')", SQL_VARCHAR},
        {"LOWER('AbC')", SQL_VARCHAR},
        {"LENGTH('hello')", SQL_BIGINT},
        {"SUBSTRING('materialize', 3, 4)", SQL_VARCHAR},
        {"CAST('42' AS INTEGER) + 1", SQL_BIGINT},
        {"CAST(42 AS VARCHAR(10))", SQL_VARCHAR},
        {"CAST(CAST(42 AS INTEGER) AS INTEGER)", SQL_BIGINT},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_expression);
        std::string engine;
        ASSERT_EQ("", RaisedWithParameters([&] { engine = Evaluate(testCase.m_expression, testCase.m_readAs); }));
        const std::string sqlite = SqliteValue(testCase.m_expression);
        EXPECT_TRUE(SameValue(engine, sqlite)) << "engine " << engine << ", SQLite " << sqlite;
    }
}

// AND, OR and NOT over TRUE, FALSE and UNKNOWN, LIKE with an escape, IN
// lists and IS NULL.
TEST_F(ExpressionsSqliteTest, ConditionsHaveTheTruthValuesSqliteGives)
{
    const std::vector<std::string> values = {"1 = 1", "1 = 2", "NULL = 1"};
    std::vector<std::string> conditions;
    for (const std::string& left : values)
    {
        conditions.push_back("NOT (" + left + ")");
        for (const std::string& right : values)
        {
            conditions.push_back("(" + left + ") AND (" + right + ")");
            conditions.push_back("(" + left + ") OR (" + right + ")");
        }
    }
    const std::vector<std::string> predicates = {
        "'abc' LIKE 'a%'", "'abc' LIKE 'b%'", "'a_c' LIKE 'a!_c' ESCAPE '!'", "'abc' LIKE 'a!_c' ESCAPE '!'",
        "'50%' LIKE '50!%' ESCAPE '!'", "'abc' LIKE '_b_'", "'abc' NOT LIKE '%c'", "NULL LIKE 'a%'",
        "3 IN (1, 2, 3)", "4 IN (1, 2, 3)", "4 IN (1, NULL, 3)", "1 IN (1, NULL)", "NULL IN (1, 2)",
        "4 NOT IN (1, 2, 3)", "4 NOT IN (1, NULL)", "2.5 IN (1, 2.5)", "'b' IN ('a', 'b')",
        "NULL IS NULL", "1 IS NULL", "1 + NULL IS NULL", "'x' IS NOT NULL", "NULL IS NOT NULL",
        "1 < 2", "2 <= 1", "'a' <> 'b'", "1.5 >= 1.5",
    };
    conditions.insert(conditions.end(), predicates.begin(), predicates.end());
    for (const std::string& condition : conditions)
    {
        SCOPED_TRACE(condition);
        int truth = -1;
        ASSERT_EQ("", RaisedWithParameters([&] { truth = EvaluateCondition(condition); }));
        EXPECT_EQ(SqliteTruth(condition), std::to_string(truth));
    }
}

// WHERE conditions over the generated rows keep the rows SQLite's WHERE
// keeps.
TEST_F(ExpressionsSqliteTest, WhereConditionsKeepTheRowsSqliteKeeps)
{
    const std::vector<std::string> conditions = {
        "i > 3",
        "i * 2 + d > l + 1099511627776",
        "i + l * 2 < d - 2199023255552",
        "i * 3 - 7 <= 10 AND d < 2.5",
        "v LIKE 'k1%' OR i IN (1, 2, 3, 5, 8, 13)",
        "NOT (i = -3) AND v IS NOT NULL",
        "i IS NULL OR d IS NULL",
        "l IN (-1099511627776, -1099511627776 + 1000000007) OR i < -15",
        "CASE WHEN i > 0 THEN d ELSE -d END > 1",
        "CASE i WHEN 1 THEN 'a' WHEN 2 THEN 'b' ELSE v END = 'b'",
        "-i + 4 >= d * 2 OR NOT (v <> 'K3')",
        "ABS(i) < 5 AND v NOT LIKE '%1%'",
    };
    const std::vector<int16_t> types = {SQL_INTEGER, SQL_BIGINT, SQL_DOUBLE, SQL_VARCHAR};
    for (const std::string& condition : conditions)
    {
        SCOPED_TRACE(condition);
        FerrowTest::OracleRows engine;
        ASSERT_EQ("", RaisedWithParameters([&] {
            AutoPtr<AEBooleanExpr> built = BoundCondition(condition);
            ETTavroMaterializer materializer(m_context.get());
            AutoPtr<ETBooleanExpr> filter = materializer.MaterializeBooleanExpr(built.Get());
            ETSelect select(AutoPtr<ETRelationalExpr>(m_scan.Detach()), std::move(filter));
            select.Open(ETRelationalExpr::Context());
            engine = FerrowTest::ReadAllRows(select, types);
            select.Close();
        }));
        const FerrowTest::OracleRows sqlite = m_sqlite.Query("SELECT * FROM g WHERE " + condition);
        EXPECT_EQ("", FerrowTest::DescribeDifference(engine, sqlite));
        EXPECT_LT(0u, engine.size());
        EXPECT_GT(m_rows->m_rowCount, engine.size());
    }
}
