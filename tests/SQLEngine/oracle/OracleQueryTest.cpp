/*
 * Runs one SQL text in the in-memory engine and in SQLite and reports how the two answers differ.
 * AddGeneratedTable generates the rows once and hands them to m_catalog and to m_sqlite, so it has
 * to run before a query names the table. DifferenceFromSqlite gets the engine's side from
 * EngineRows, which prepares, executes and reads through ReadResult, then asks m_sqlite and lets
 * DescribeDifference compare. The two sides meet only as text, so TextOfCell must spell a value
 * exactly as the SQLite side does.
 */
#include "OracleQueryTest.h"

#include "OracleExecution.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <sqlext.h>

#include <memory>
#include <optional>

namespace FerrowTest {

namespace {

using Tavro::Support::AutoPtr;

// A cell read in its column's own type, as oracle text.
std::string TextOfCell(Tavro::Support::SqlData& in_cell)
{
    if (in_cell.IsNull())
    {
        return "NULL";
    }
    const int16_t type = in_cell.GetMetadata()->GetSqlType();
    // Wide text is converted to UTF-8 here, because OracleTextOf would take the wide buffer's raw
    // bytes as characters and no such cell would match SQLite's.
    if ((SQL_WCHAR == type) || (SQL_WVARCHAR == type) || (SQL_WLONGVARCHAR == type))
    {
        return Tavro::Support::tavro_wstring(in_cell).GetAsUTF8();
    }
    return OracleTextOf(type, in_cell.GetBuffer(), in_cell.GetLength());
}

// One SqlData per column is created from the column's own metadata and reused for every row, so
// each cell is turned into text before the next Move.
OracleRows ReadResult(Tavro::DSI::IResult& io_result, Tavro::Support::SqlDataFactory& in_factory)
{
    Tavro::DSI::IColumns* columns = io_result.GetSelectColumns();
    std::vector<AutoPtr<Tavro::Support::SqlData>> cells;
    for (uint16_t column = 0; column < columns->GetColumnCount(); ++column)
    {
        cells.push_back(in_factory.CreateNewSqlData(columns->GetColumn(column)->GetMetadata()));
    }
    io_result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    OracleRows rows;
    while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
    {
        OracleRow row;
        for (uint16_t column = 0; column < cells.size(); ++column)
        {
            // The cell still holds the state of the row before; clearing the flag keeps an earlier
            // NULL from being taken for this row's value.
            cells[column]->SetNull(false);
            io_result.RetrieveData(column, cells[column].Get(), 0, -1);
            row.push_back(TextOfCell(*cells[column]));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

OracleQueryTest::OracleQueryTest()
{
    // The instance is shared by the whole process, so the constructor installs it and the
    // destructor removes it, and it lives as long as the fixture.
    Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
        new Tavro::Support::SqlConverterFactory());
}

OracleQueryTest::~OracleQueryTest()
{
    Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
}

void OracleQueryTest::AddGeneratedTable(const std::string& in_name, const std::vector<RandomColumnSpec>& in_columns,
                                        uint64_t in_rowCount, uint32_t in_seed)
{
    std::shared_ptr<MemoryTypedRows> rows = RandomRowGenerator(in_seed).Generate(in_columns, in_rowCount);
    // The name is widened character by character, which is right for ASCII names only. The table
    // shares the rows with the local pointer, so they are still there for Load below.
    MemoryTableData table = MakeGeneratedTable(std::wstring(in_name.begin(), in_name.end()), in_columns, rows);
    // Unqualified, so that a query names it as SQLite does.
    table.m_catalog.clear();
    table.m_schema.clear();
    m_catalog->m_tables.push_back(std::move(table));
    m_sqlite.Load(in_name, in_columns, *rows);
}

OracleRows OracleQueryTest::EngineRows(const std::string& in_sql, const std::vector<OracleValue>& in_parameters)
{
    // Declared before the executor it prepares, so that it is destroyed after it.
    std::unique_ptr<MemoryDataEngine> engine = Engine();
    AutoPtr<Tavro::DSI::IQueryExecutor> executor = engine->Prepare(
        Tavro::Support::tavro_wstring(in_sql.data(), static_cast<int32_t>(in_sql.size()), Tavro::Support::ENC_UTF_8));
    ExecuteOnce(*executor, in_parameters);
    OracleRows rows;
    Tavro::DSI::IResults* results = executor->GetResults();
    // The first result is current without a call of Next. Null or empty results leave the loop
    // unentered and give no rows.
    for (bool more = (nullptr != results) && (0 < results->GetResultsCount()); more; more = results->Next())
    {
        Tavro::DSI::IResult* result = results->GetCurrentResult();
        // Results of another kind add nothing, and the rows of several row sets follow each other
        // with no mark between them.
        if (Tavro::DSI::RESULT_SET == result->GetResultType())
        {
            const OracleRows read = ReadResult(*result, *m_setup.m_connection.GetSqlDataFactory());
            rows.insert(rows.end(), read.begin(), read.end());
        }
    }
    return rows;
}

std::string OracleQueryTest::DifferenceFromSqlite(const std::string& in_engineSql,
                                                  const std::vector<OracleValue>& in_parameters,
                                                  const std::string& in_sqliteSql, bool in_isOrdered)
{
    OracleRows engine;
    // The rows are assigned only when the engine succeeds; its error becomes the returned text. A
    // failure of SQLite below is not caught here and reaches the caller as std::runtime_error.
    const std::optional<Tavro::Support::ErrorException> raised =
        Raised([&] { engine = EngineRows(in_engineSql, in_parameters); });
    if (raised)
    {
        return "the engine raised " + raised->GetMessageKeyOrText().GetAsUTF8() + " (" + Parameters(*raised) + ")";
    }
    // Both sides get the same parameters, so a separate SQLite text needs its markers in the same
    // order.
    const OracleRows sqlite = m_sqlite.Query(in_sqliteSql.empty() ? in_engineSql : in_sqliteSql, in_parameters);
    return DescribeDifference(engine, sqlite, in_isOrdered);
}

} // namespace FerrowTest
