// COUNT, COUNT(*), SUM, MIN, MAX and AVG as the factory builds them, against
// SQLite over the same random INTEGER rows with NULLs.
#include "aggregate_testing.h"

#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountStarAggrFn.h"
#include "SQLEngine/ETree/Value/ETAggrFnFactory.h"

#include <gtest/gtest.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

using Column = std::vector<std::optional<int32_t>>;

// SQLite's answers; a NULL result as an empty value.
struct Expected
{
    long long m_count = 0;
    long long m_countStar = 0;
    // Both sums come from the same SQL column, read once as a double and once as an integer, to
    // match the two result types the node is asked for.
    std::optional<double> m_sum;
    std::optional<long long> m_integerSum;
    std::optional<int32_t> m_min;
    std::optional<int32_t> m_max;
    std::optional<double> m_avg;
};

class SqliteDatabase
{
public:
    SqliteDatabase() { EXPECT_EQ(SQLITE_OK, sqlite3_open(":memory:", &m_db)); }
    ~SqliteDatabase() { sqlite3_close(m_db); }

    void Execute(const std::string& in_sql)
    {
        char* error = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(m_db, in_sql.c_str(), nullptr, nullptr, &error)) << error;
        sqlite3_free(error);
    }

    Expected Aggregate(const Column& in_column)
    {
        // Each column gets a fresh table, so one connection serves all rounds; the first DROP
        // finds no table, hence IF EXISTS.
        Execute("DROP TABLE IF EXISTS t; CREATE TABLE t(x INTEGER)");
        sqlite3_stmt* insert = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(m_db, "INSERT INTO t VALUES (?)", -1, &insert, nullptr));
        for (const auto& value : in_column)
        {
            value ? sqlite3_bind_int(insert, 1, *value) : sqlite3_bind_null(insert, 1);
            EXPECT_EQ(SQLITE_DONE, sqlite3_step(insert));
            // SQLite accepts new bindings only after a reset of the stepped statement; without it
            // the next bind would fail.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(m_db, "SELECT COUNT(x), COUNT(*), SUM(x), MIN(x), MAX(x), AVG(x) FROM t",
                                                -1, &query, nullptr));
        // An aggregate query without GROUP BY gives exactly one row, even for an empty table.
        EXPECT_EQ(SQLITE_ROW, sqlite3_step(query));
        Expected expected;
        expected.m_count = sqlite3_column_int64(query, 0);
        expected.m_countStar = sqlite3_column_int64(query, 1);
        // SUM is NULL just when no value is non-NULL, and MIN, MAX and AVG are NULL in the same
        // case, so one test covers all four.
        if (SQLITE_NULL != sqlite3_column_type(query, 2))
        {
            expected.m_sum = sqlite3_column_double(query, 2);
            expected.m_integerSum = sqlite3_column_int64(query, 2);
            expected.m_min = sqlite3_column_int(query, 3);
            expected.m_max = sqlite3_column_int(query, 4);
            expected.m_avg = sqlite3_column_double(query, 5);
        }
        // An unfinished SELECT would block the next round's DROP TABLE and also the close of the
        // connection.
        sqlite3_finalize(query);
        return expected;
    }

private:
    sqlite3* m_db = nullptr;
};

class AggregateSqliteTest : public ::testing::Test
{
protected:
    // The factory's node for the function over the column, driven as one group.
    template <class R>
    std::optional<R> Run(SEAggrFunctionID in_function, const Column& in_column, int16_t in_resultType)
    {
        AutoPtr<SqlTypeMetadata> operand = TypeOf(SQL_INTEGER);
        AutoPtr<SqlTypeMetadata> result = TypeOf(in_resultType);
        // The last input says whether the result is an integer type: SQL_BIGINT asks for an
        // integer sum, SQL_DOUBLE for a double. in_resultType therefore has to agree with R, which
        // ValueOf uses to read the bytes.
        const ETAggrFnInputs inputs{
            in_function, SE_SET_QUANTIFIER_ALL, operand.Get(), 10, 0, nullptr, TypeOf(in_resultType)->IsIntegerType()};
        Tavro::Support::SharedPtr<ETAggregateFn> node =
            ETAggrFnFactory::MakeNewAggrFn(inputs, Probe(Ints(in_column)), m_scope.Cancel(), m_scope.Context());
        const auto bytes = DriveGroup(*node, in_column.size(), *result);
        return bytes ? std::optional<R>(ValueOf<R>(*bytes)) : std::nullopt;
    }

    // Built directly and without an operand: the count depends on the number of Update calls
    // alone, so NULL rows count too.
    long long CountStar(size_t in_rows)
    {
        AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_BIGINT);
        ETCountStarAggrFn node;
        node.Reset();
        for (size_t row = 0; row < in_rows; ++row)
        {
            node.Update();
        }
        ETDataRequest request(result.Get(), false);
        request.GetSqlData()->SetNull(false);
        node.RetrieveData(request);
        EXPECT_FALSE(request.GetSqlData()->IsNull());
        return *static_cast<const long long*>(request.GetSqlData()->GetBuffer());
    }

    ExecutorScope m_scope;
    SqliteDatabase m_sqlite;
};

TEST_F(AggregateSqliteTest, RandomIntegerColumnsWithNullsAgreeWithSqlite)
{
    std::mt19937 random(20261219);
    // At most 400 values of magnitude 1,000,000 add up to 400,000,000, which a double holds
    // exactly; that lets the SUM be compared for equality.
    std::uniform_int_distribution<int32_t> values(-1000000, 1000000);
    // Zero is one of five outcomes, so about a fifth of the rows are NULL.
    std::uniform_int_distribution<int> nulls(0, 4);
    std::uniform_int_distribution<size_t> sizes(1, 400);
    // The fixed columns cover no rows, only NULLs and a single value; sizes starts at 1, so the
    // random ones never give the empty case.
    std::vector<Column> columns = {{}, {std::nullopt, std::nullopt}, {7}};
    for (int round = 0; round < 20; ++round)
    {
        Column column(sizes(random));
        for (auto& value : column)
        {
            value = (0 == nulls(random)) ? std::nullopt : std::optional<int32_t>(values(random));
        }
        columns.push_back(column);
    }
    for (const Column& column : columns)
    {
        SCOPED_TRACE("rows " + std::to_string(column.size()));
        const Expected expected = m_sqlite.Aggregate(column);
        // COUNT is dereferenced without a check because it is 0, not NULL, for a group without
        // values.
        EXPECT_EQ(expected.m_count,
                  static_cast<long long>(*Run<unsigned long long>(SE_FUNCT_COUNT, column, SQL_BIGINT)));
        EXPECT_EQ(expected.m_countStar, CountStar(column.size()));
        EXPECT_EQ(expected.m_sum, Run<double>(SE_FUNCT_SUM, column, SQL_DOUBLE));
        // Typed as an integer (the server's SUM of integers), the sum is one.
        EXPECT_EQ(expected.m_integerSum, Run<long long>(SE_FUNCT_SUM, column, SQL_BIGINT));
        EXPECT_EQ(expected.m_min, Run<int32_t>(SE_FUNCT_MIN, column, SQL_INTEGER));
        EXPECT_EQ(expected.m_max, Run<int32_t>(SE_FUNCT_MAX, column, SQL_INTEGER));
        const std::optional<double> avg = Run<double>(SE_FUNCT_AVG, column, SQL_DOUBLE);
        ASSERT_EQ(expected.m_avg.has_value(), avg.has_value());
        if (avg)
        {
            // The two means may round differently in the last digits, so the tolerance is relative
            // to the size of the mean.
            EXPECT_NEAR(*expected.m_avg, *avg, 1e-12 * std::fabs(*expected.m_avg)) << "AVG";
        }
    }
}

} // namespace
