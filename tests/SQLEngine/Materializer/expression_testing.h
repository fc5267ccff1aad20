// Conditions and values built from SQL text over a table of generated rows,
// materialized by the engine's materializer with the table's node bound by
// hand to a scan of the same rows, and SQLite over those rows as the
// reference.
#pragma once

#include "materializer_testing.h"

#include "../oracle/RandomRows.h"
#include "../oracle/SqliteOracle.h"
#include "MemoryDataEngine.h"
#include "QuietWarningListener.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace MaterializerTesting {

// g (i INTEGER, l BIGINT, d DOUBLE, v VARCHAR) of generated rows.
inline const std::vector<FerrowTest::RandomColumnSpec>& GeneratedColumns()
{
    static const std::vector<FerrowTest::RandomColumnSpec> columns = {
        {"i", SQL_INTEGER, 0.1, 40}, {"l", SQL_BIGINT, 0.1, 30}, {"d", SQL_DOUBLE, 0.15, 60}, {"v", SQL_VARCHAR, 0.1, 12}};
    return columns;
}

class ExpressionTest : public MaterializerTest
{
protected:
    explicit ExpressionTest(uint64_t in_rowCount = 2000)
        : m_rows(FerrowTest::RandomRowGenerator().Generate(GeneratedColumns(), in_rowCount))
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
        FerrowTest::MemoryTableData table = FerrowTest::MakeGeneratedTable(L"g", GeneratedColumns(), m_rows);
        table.m_catalog.clear();
        table.m_schema.clear();
        m_catalog->m_tables.push_back(table);
        m_tableData.push_back(std::move(table));
        m_sqlite.Load("g", GeneratedColumns(), *m_rows);
        m_context->SetWarningListener(&m_warnings);
    }
    ~ExpressionTest() override
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }

    // The condition of "SELECT * FROM <table> WHERE <condition>" (g or a
    // table of the condition catalog), with the table's node bound to a new
    // scan of its rows, which m_scan holds.
    AutoPtr<AEBooleanExpr> BoundCondition(const std::string& in_condition, const std::string& in_table = "g")
    {
        m_relations.clear();
        AutoPtr<AEBooleanExpr> condition = Where("SELECT * FROM " + in_table + " WHERE " + in_condition);
        const std::wstring name(in_table.begin(), in_table.end());
        const FerrowTest::MemoryTableData* data = &m_tableData.back();
        for (const FerrowTest::MemoryTableData& table : m_catalog->m_tables)
        {
            data = (name == table.m_name) ? &table : data;
        }
        auto* table = new FerrowTest::MemoryTable(*m_statement.GetParentConnection(), *data);
        m_scan.Attach(new ETTable(SharedPtr<DSIExtResultSet>(table), false));
        for (AutoPtr<AERelationalExpr>& relation : m_relations)
        {
            relation->SetMaterializedExpr(m_scan.Get());
        }
        return condition;
    }

    // The value v of the condition "(v) IS NULL", built as the builder
    // builds it.
    static AEValueExpr* ValueOf(AEBooleanExpr* in_isNull)
    {
        return in_isNull->GetAsNullPredicate()->GetOperand()->GetChild(0);
    }

    FerrowTest::QuietWarningListener m_warnings;
    std::shared_ptr<FerrowTest::MemoryTypedRows> m_rows;
    std::list<FerrowTest::MemoryTableData> m_tableData;
    AutoPtr<ETTable> m_scan;
    FerrowTest::SqliteOracle m_sqlite;
};

} // namespace MaterializerTesting
