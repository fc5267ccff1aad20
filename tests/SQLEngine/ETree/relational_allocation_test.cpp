// Reading rows through a projection over a filter over a table, and through
// a relational conversion, touches the heap only while the tree is built
// and its holders first grow.
#include "relational_testing.h"

#include "AllocationCounting.h"
#include "QuietWarningListener.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <vector>

namespace {

using namespace RelationalTesting;
using FerrowTest::RandomColumnSpec;

const std::vector<RandomColumnSpec> COLUMNS = {{"a", SQL_INTEGER, 0.1, 40}, {"b", SQL_VARCHAR, 0.1, 12},
                                               {"c", SQL_INTEGER, 0.1, 40}};

// Reads every row's columns into the requests; answers the rows read.
size_t ReadPass(ETRelationalExpr& io_relation, std::vector<ETDataRequest>& io_requests)
{
    size_t rows = 0;
    while (io_relation.Move(Next()))
    {
        for (uint16_t column = 0; column < io_requests.size(); ++column)
        {
            io_requests[column].GetSqlData()->SetNull(false);
            io_relation.RetrieveData(column, io_requests[column]);
        }
        ++rows;
    }
    return rows;
}

using RelationalAllocationTest = RelationalOperatorTest;

TEST_F(RelationalAllocationTest, ASecondPassOverTheRowsAllocatesNothing)
{
    AutoPtr<ETTable> table = TableOver(
        FerrowTest::MakeGeneratedTable(L"t", COLUMNS, FerrowTest::RandomRowGenerator().Generate(COLUMNS, 1000)));
    ETTable* const scanned = table.Get();
    AutoPtr<ETBooleanExpr> condition = Compare(scanned, 2, SQL_INTEGER, SE_COMP_LT, "0");
    AEValueList described;
    AutoPtr<ETRelationalExpr> project = FerrowTest::ProjectColumns(
        AutoPtr<ETRelationalExpr>(new ETSelect(AutoPtr<ETRelationalExpr>(table.Detach()), std::move(condition))),
        scanned, {0, 1}, described);
    // The INTEGER column arrives as BIGINT through the conversion.
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    FerrowTest::QuietWarningListener warnings;
    ETRelationalConvert convert({integer.Get(), nullptr}, std::move(project), &warnings);
    std::vector<ETDataRequest> requests;
    requests.emplace_back(SQL_BIGINT, false);
    requests.emplace_back(SQL_VARCHAR, false);
    requests.back().SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);

    convert.Open(ETRelationalExpr::Context());
    const size_t first = ReadPass(convert, requests);
    convert.Reset();
    const FerrowTest::AllocationProbe probe;
    const size_t second = ReadPass(convert, requests);
    EXPECT_EQ(0, probe.Count());
    EXPECT_EQ(first, second);
    EXPECT_LT(100u, second);
    convert.Close();
}

} // namespace
