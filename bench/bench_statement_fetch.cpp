// SQLFetch at rowset 1 through the statement, per row: the whole road an
// application's call takes (export, task route, entry frame, state, query
// manager, cursor, the ARD's bound columns) over a result of the test driver
// with 1 and 10 INTEGER columns bound as SQL_C_SLONG by SQLBindCol. Measured
// twice: through the export and through the statement's own method.
//
// Reference: the same row reached and its cells converted directly, the
// result moved to its next row and each cell given to its fixed-width
// converter. The difference is what the ODBC layer adds to a row.
// Target: under 1 us per row beyond the reference. One iteration is one row,
// so the figures are times per row.
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/CatalogQueryManager.h"
#include "ODBC/FixedWidthCellConverter.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/StatementState5.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include "TestResult.h"
#include "bench_reference.h"
#include "bench_statement_fixture.h"

#include <memory>
#include <vector>

using namespace Tavro::ODBC;
using FerrowBench::Fixture;
using FerrowTest::TestCell;
using FerrowTest::TestColumnScript;
using FerrowTest::TestResult;
using FerrowTest::TestResultScript;

namespace {

constexpr int ROWS = 100000;

TestResultScript IntegerRows(uint16_t in_columns)
{
    TestResultScript script;
    script.m_columns.assign(in_columns, TestColumnScript{SQL_INTEGER});
    script.m_rows.assign(ROWS, std::vector<TestCell>(in_columns, TestCell::Of<int32_t>(123456)));
    return script;
}

const TestResultScript& ScriptOf(uint16_t in_columns)
{
    static const TestResultScript one = IntegerRows(1);
    static const TestResultScript ten = IntegerRows(10);
    return (1 == in_columns) ? one : ten;
}

Tavro::DSI::IConnection& TestConnection()
{
    return *Fixture().m_statement->GetDSIStatement()->GetParentConnection();
}

// The statement's cursor open over a fresh result of the script, its columns
// bound; closed and unbound when done.
class OpenStatement
{
public:
    explicit OpenStatement(uint16_t in_columns) : m_columns(in_columns), m_values(in_columns), m_lengths(in_columns)
    {
        Statement& statement = *Fixture().m_statement;
        for (uint16_t c = 0; c < m_columns; ++c)
        {
            statement.SQLBindCol(static_cast<uint16_t>(c + 1), SQL_C_SLONG, &m_values[c], 0, &m_lengths[c]);
        }
        Reopen();
    }

    ~OpenStatement()
    {
        Statement& statement = *Fixture().m_statement;
        statement.SQLFreeStmt(SQL_CLOSE);
        statement.SQLFreeStmt(SQL_UNBIND);
    }

    OpenStatement(const OpenStatement&) = delete;
    OpenStatement& operator=(const OpenStatement&) = delete;

    // The cursor open at the first row again, as after an execution.
    void Reopen()
    {
        Statement& statement = *Fixture().m_statement;
        statement.SQLFreeStmt(SQL_CLOSE);
        Tavro::Support::AutoPtr<Tavro::DSI::IResult> result(new TestResult(TestConnection(), ScriptOf(m_columns)));
        statement.ReplaceQueryManager(new CatalogQueryManager(std::move(result), &statement));
        statement.GetIRD()->PopulateRecords(statement.GetQueryManager()->GetCurrentResult()->GetSelectColumns());
        statement.TransitionState(new StatementState5(&statement));
    }

    // A fetch that found no row reopens the result untimed; any other
    // unexpected code stops the benchmark.
    bool Check(benchmark::State& io_state, SQLRETURN in_code)
    {
        if (SQL_SUCCESS == in_code)
        {
            return true;
        }
        if (SQL_NO_DATA == in_code)
        {
            io_state.PauseTiming();
            Reopen();
            io_state.ResumeTiming();
            return true;
        }
        io_state.SkipWithError("the fetch failed");
        return false;
    }

    const std::vector<int32_t>& Values() const { return m_values; }

private:
    const uint16_t m_columns;
    std::vector<int32_t> m_values;
    std::vector<SQLLEN> m_lengths;
};

uint16_t ColumnsOf(const benchmark::State& in_state)
{
    return static_cast<uint16_t>(in_state.range(0));
}

void ThroughTheExport(benchmark::State& io_state)
{
    OpenStatement open(ColumnsOf(io_state));
    SQLHSTMT handle = Fixture().m_statement->GetHandle();
    for (auto _ : io_state)
    {
        if (!open.Check(io_state, SQLFetch(handle)))
        {
            break;
        }
        benchmark::DoNotOptimize(open.Values().data());
    }
}

void ThroughTheStatement(benchmark::State& io_state)
{
    OpenStatement open(ColumnsOf(io_state));
    Statement& statement = *Fixture().m_statement;
    for (auto _ : io_state)
    {
        if (!open.Check(io_state, statement.SQLFetch()))
        {
            break;
        }
        benchmark::DoNotOptimize(open.Values().data());
    }
}

// The result moved a row on and each cell converted into its own buffer.
class DirectCells
{
public:
    explicit DirectCells(uint16_t in_columns) : m_columns(in_columns), m_values(in_columns), m_lengths(in_columns)
    {
        Reopen();
    }

    void Reopen()
    {
        m_converters.clear();
        m_targets.clear();
        m_result = std::make_unique<TestResult>(TestConnection(), ScriptOf(m_columns));
        Statement& statement = *Fixture().m_statement;
        for (uint16_t c = 0; c < m_columns; ++c)
        {
            m_targets.push_back(std::make_unique<Tavro::Support::SqlCData>(
                *TestConnection().GetSqlCTypeMetadataFactory(), SQL_C_SLONG));
            m_targets.back()->SetData(&m_values[c]);
            m_converters.push_back(std::make_unique<FixedWidthCellConverter>(
                TestConnection(), *m_result, &statement.GetDiagManager(), static_cast<uint16_t>(c + 1)));
            m_converters.back()->SetTarget(m_targets.back().get());
        }
    }

    void Row(benchmark::State& io_state)
    {
        if (!m_result->Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            io_state.PauseTiming();
            Reopen();
            io_state.ResumeTiming();
            m_result->Move(Tavro::DSI::DSI_DIR_NEXT, 0);
        }
        for (uint16_t c = 0; c < m_columns; ++c)
        {
            m_converters[c]->ConvertFixedWidthType(&m_lengths[c], &m_lengths[c], 1);
        }
    }

    const std::vector<int32_t>& Values() const { return m_values; }

private:
    const uint16_t m_columns;
    std::vector<int32_t> m_values;
    std::vector<int64_t> m_lengths;
    // The converters go before the result they read.
    std::unique_ptr<TestResult> m_result;
    std::vector<std::unique_ptr<Tavro::Support::SqlCData>> m_targets;
    std::vector<std::unique_ptr<FixedWidthCellConverter>> m_converters;
};

void ConvertCellsDirectly(benchmark::State& io_state)
{
    DirectCells cells(ColumnsOf(io_state));
    for (auto _ : io_state)
    {
        cells.Row(io_state);
        benchmark::DoNotOptimize(cells.Values().data());
    }
}

const bool s_registered = [] {
    auto exported = FerrowBench::RegisterWithReference("StatementFetch/SQLFetchExport", ThroughTheExport,
                                                       "cells converted directly", ConvertCellsDirectly);
    auto method = FerrowBench::RegisterWithReference("StatementFetch/SQLFetchMethod", ThroughTheStatement,
                                                     "cells converted directly", ConvertCellsDirectly);
    for (benchmark::internal::Benchmark* benchmark : {exported.first, exported.second, method.first, method.second})
    {
        benchmark->Arg(1)->Arg(10);
    }
    return true;
}();

} // namespace
