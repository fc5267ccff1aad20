// The fixtures of the engine's statement nodes, results and result
// factories: relations that fail on opening or closing and record what they
// were asked, query trees over them with a memory budget of their own, the
// algebraic queries whose columns the result sets describe, a procedure
// node over a procedure without results, and an executor whose materializer
// hands out trees the test prepared.
#pragma once

#include "../AETree/table_relation_testing.h"
#include "FakeRelation.h"
#include "TestConsumer.h"
#include "empty_procedure_testing.h"
#include "stub_executor_testing.h"
#include "engine_testing.h"

#include "DSI/MemoryManager.h"
#include "DSI/MemoryManagerSettings.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <sqlext.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ResultsTesting {

using namespace Tavro::SQLEngine;
using ETreeTesting::FakeRelation;
using ETreeTesting::TestCell;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// A relation of INTEGER rows that can fail on opening or closing and records
// the request of its last read.
class ScriptedRelation : public FakeRelation
{
public:
    ScriptedRelation(size_t in_columns, const std::vector<std::vector<int32_t>>& in_rows)
        : FakeRelation(std::vector<int16_t>(in_columns, SQL_INTEGER), Cells(in_rows))
    {
    }

    void Open(const Context& in_context) override
    {
        if (m_failOpen)
        {
            SETHROW(SE_ERR_DIVISION_BY_ZERO);
        }
        FakeRelation::Open(in_context);
    }
    void Close() override
    {
        FakeRelation::Close();
        ++m_closeCount;
        if (m_failClose)
        {
            SETHROW(SE_ERR_DIVISION_BY_ZERO);
        }
    }
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override
    {
        m_lastHolder = io_request.GetSqlData();
        m_lastOffset = io_request.GetOffset();
        m_lastMaxSize = io_request.GetMaxSize();
        return FakeRelation::RetrieveData(in_column, io_request);
    }

    ~ScriptedRelation() override
    {
        if (m_onDestroy)
        {
            m_onDestroy();
        }
    }

    bool m_failOpen = false;
    bool m_failClose = false;
    std::function<void()> m_onDestroy;
    size_t m_closeCount = 0;
    Tavro::Support::SqlData* m_lastHolder = nullptr;
    int64_t m_lastOffset = 0;
    int64_t m_lastMaxSize = 0;

private:
    static std::vector<Row> Cells(const std::vector<std::vector<int32_t>>& in_rows)
    {
        std::vector<Row> rows;
        for (const std::vector<int32_t>& values : in_rows)
        {
            Row row;
            for (int32_t value : values)
            {
                row.push_back(TestCell::Int32(value));
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// What the executor's materializers hand out and what they were given.
struct MaterializerScript
{
    // Makes the tree of each statement; without it Materialize refuses.
    std::function<SharedPtr<ETStatement>(AEStatement*)> m_make;
    std::vector<AEStatement*> m_statements;
    size_t m_made = 0;
    size_t m_destroyed = 0;
};

class ScriptedMaterializer : public ETTavroMaterializer
{
public:
    ScriptedMaterializer(DSIExtExecutorContext* in_context, MaterializerScript& io_script)
        : ETTavroMaterializer(in_context), m_script(io_script)
    {
        ++m_script.m_made;
    }
    ~ScriptedMaterializer() override { ++m_script.m_destroyed; }

    SharedPtr<ETStatement> Materialize(AEStatement* in_statement) override
    {
        m_script.m_statements.push_back(in_statement);
        if (!m_script.m_make)
        {
            return ETTavroMaterializer::Materialize(in_statement);
        }
        return m_script.m_make(in_statement);
    }

private:
    MaterializerScript& m_script;
};

// The executor as far as the result factories use it.
class ScriptedExecutor : public StubExecutor
{
public:
    AutoPtr<ETMaterializer> CreateMaterializer() override
    {
        return AutoPtr<ETMaterializer>(new ScriptedMaterializer(m_context, m_script));
    }

    DSIExtExecutorContext* m_context = nullptr;
    MaterializerScript m_script;
};

// An engine statement with an executor context made on first need, so that
// a test can set the engine's switches first.
class ResultsTest : public FerrowTest::EngineTest
{
protected:
    ResultsTest()
        : m_engine(Engine()),
          // ReserveMax grants a third of what is free: 8 MiB once 8 MiB are held.
          m_memory(Tavro::DSI::MemoryManagerSettings::Compute(1, 32, 100, std::nullopt))
    {
    }

    DSIExtExecutorContext& Context()
    {
        if (!m_context)
        {
            m_engine->CreateContext();
            m_context = std::make_unique<DSIExtExecutorContext>(m_engine->GetSharedContext(), &m_executor);
            m_executor.m_context = m_context.get();
        }
        return *m_context;
    }

    // A query tree over the relation whose budget needs 4 MiB.
    SharedPtr<ETQuery> TreeOver(FakeRelation* in_relation)
    {
        m_consumers.emplace_back(4 * ETreeTesting::MIB);
        Tavro::Support::AutoVector<MemScopeManager> noChildren;
        AutoPtr<ETMemoryManager> budget(new ETMemoryManager(
            Context(), AutoPtr<MemScopeManager>(new MemScopeManager({&m_consumers.back()}, noChildren)), m_memory));
        return SharedPtr<ETQuery>(new ETQuery(AutoPtr<ETRelationalExpr>(in_relation), std::move(budget)));
    }

    // An algebraic query directly over a table of columns of these types.
    static AutoPtr<AEQuery> AEQueryOf(const std::vector<int16_t>& in_types)
    {
        std::vector<AETreeTesting::TestColumnSpec> columns;
        for (int16_t type : in_types)
        {
            columns.push_back({"c" + std::to_string(columns.size()), type});
        }
        return AEQueryOver(SharedPtr<DSIExtResultSet>(new AETreeTesting::TestResultSet("t", columns)));
    }
    static AutoPtr<AEQuery> AEQueryOver(SharedPtr<DSIExtResultSet> in_table)
    {
        return AutoPtr<AEQuery>(new AEQuery(AutoPtr<AEQueryOperation>(new AETable(std::move(in_table)))));
    }

    // The reserved bytes of the budget's token; 0 when it has none.
    uint64_t Reserved(ETQuery& in_query)
    {
        Tavro::DSI::MemoryManager::MemoryUsage usage{};
        return m_memory.GetTokenUsage(in_query.GetMemoryManager()->GetToken(), usage) ? usage.reservedMemory : 0;
    }

    // Column 0 of every row left in the result.
    std::vector<int32_t> ReadAll(Tavro::DSI::IResult& io_result)
    {
        AutoPtr<Tavro::Support::SqlData> cell = IntegerCell();
        std::vector<int32_t> values;
        while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            io_result.RetrieveData(0, cell.Get(), 0, -1);
            int32_t value = 0;
            std::memcpy(&value, cell->GetBuffer(), sizeof(value));
            values.push_back(value);
        }
        return values;
    }

    AutoPtr<Tavro::Support::SqlData> IntegerCell()
    {
        AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_INTEGER);
        m_cellTypes.push_back(std::move(type));
        return m_setup.m_connection.GetSqlDataFactory()->CreateNewSqlData(m_cellTypes.back().Get());
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    Tavro::DSI::MemoryManager m_memory;
    ScriptedExecutor m_executor;
    std::deque<ETreeTesting::TestConsumer> m_consumers;
    std::vector<AutoPtr<Tavro::Support::SqlTypeMetadata>> m_cellTypes;
    // Last: its trees' budgets refer to the consumers and the memory manager.
    std::unique_ptr<DSIExtExecutorContext> m_context;
};

} // namespace ResultsTesting
