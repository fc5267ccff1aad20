// The first GetMetadata of every marker of an INSERT ... VALUES of 1,000 rows
// of 20 markers (each typed from its target column), beside cloning the 20
// target column types 1,000 times: within 3x, since each marker finds its
// position in its own row only.
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "typed_data_singletons.h"

#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::AutoVector;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

constexpr size_t ROWS = 1000;
constexpr uint16_t COLUMNS = 20;

std::shared_ptr<FerrowTest::MemoryCatalog> WideCatalog()
{
    auto catalog = FerrowTest::MemoryCatalog::Sample();
    FerrowTest::MemoryTableData table{L"SPARK", L"default", L"wide", {}, {}};
    const int16_t types[] = {SQL_INTEGER, SQL_VARCHAR, SQL_DOUBLE, SQL_WVARCHAR, SQL_DECIMAL};
    for (uint16_t i = 0; i < COLUMNS; ++i)
    {
        table.m_columns.push_back(L"c" + std::to_wstring(i));
        table.m_columnTypes.push_back({types[i % 5], (i % 2) ? 30u : 0u});
    }
    catalog->m_tables.push_back(table);
    return catalog;
}

class Fixture
{
public:
    Fixture() : m_context(WideCatalog()) {}

    AutoPtr<AETable> Table() const
    {
        return AutoPtr<AETable>(new AETable(m_context.GetEngine().OpenTable(
            tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(L"wide"), TABLE_OPEN_READ_WRITE)));
    }

    // INSERT INTO wide VALUES (?, ..., ?), ... with every marker untyped.
    AutoPtr<AEInsert> Insert(std::vector<AEParameter*>& out_markers) const
    {
        AutoPtr<AETable> table = Table();
        AutoPtr<Tavro::DSI::IColumns> targets(new Tavro::DSI::DSIResultSetColumns(true));
        for (uint16_t i = 0; i < COLUMNS; ++i)
        {
            Tavro::DSI::IColumn* column = table->GetColumn(i);
            static_cast<Tavro::DSI::DSIResultSetColumns&>(*targets).AddColumn(AutoPtr<Tavro::DSI::IColumn>(
                new Tavro::DSI::DSIColumn(column->GetMetadata()->Clone(), column->GetColumnMetadata()->Clone())));
        }
        AutoVector<AEValueList> rows;
        uint16_t index = 0;
        for (size_t row = 0; row < ROWS; ++row)
        {
            AutoPtr<AEValueList> values(new AEValueList());
            for (uint16_t i = 0; i < COLUMNS; ++i)
            {
                AEParameter* marker = new AEParameter(static_cast<uint16_t>(index % 65534 + 1), false, m_context.Get());
                ++index;
                values->AddNode(SharedPtr<AEValueExpr>(marker));
                out_markers.push_back(marker);
            }
            rows.TakeOwnership(values.Detach());
        }
        return AutoPtr<AEInsert>(new AEInsert(std::move(table), AutoPtr<AEValueList>(new AEValueList()),
                                              AutoPtr<AERelationalExpr>(new AEInsertionTable(std::move(targets), rows)),
                                              m_context.Get()));
    }

private:
    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_FirstTypingOfInsertMarkers(benchmark::State& state)
{
    Fixture& fixture = Shared();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<AEParameter*> markers;
        AutoPtr<AEInsert> insert = fixture.Insert(markers);
        state.ResumeTiming();
        for (AEParameter* marker : markers)
        {
            benchmark::DoNotOptimize(marker->GetMetadata());
        }
        state.PauseTiming();
        insert.Attach(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS * COLUMNS));
}

void BM_CloneTargetTypes(benchmark::State& state)
{
    Fixture& fixture = Shared();
    AutoPtr<AETable> table = fixture.Table();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<AutoPtr<SqlTypeMetadata>> clones;
        clones.reserve(ROWS * COLUMNS);
        state.ResumeTiming();
        for (size_t row = 0; row < ROWS; ++row)
        {
            for (uint16_t i = 0; i < COLUMNS; ++i)
            {
                clones.push_back(table->GetColumn(i)->GetMetadata()->Clone());
            }
        }
        state.PauseTiming();
        clones.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS * COLUMNS));
}

const auto s_registered = FerrowBench::RegisterWithReference(
    "BM_FirstTypingOfInsertMarkers", BM_FirstTypingOfInsertMarkers, "clone of the target types", BM_CloneTargetTypes);

} // namespace
