// The fixture of the sort tests: an engine context of the in-memory engine
// whose connection's null collation a test chooses, columns of SQL types,
// relations of typed rows, and the keys read back from a table or relation.
#pragma once

#include "FakeLogger.h"
#include "FakeRelation.h"
#include "engine_testing.h"
#include "memory_context_testing.h"
#include "row_block_testing.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AttributeData.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace FerrowTest {

class SortTest : public EngineTest
{
protected:
    SortTest() : m_log(Tavro::Support::LOG_WARNING) { m_statement.SetLog(&m_log); }

    // Before the first use of the context, which caches the property.
    void UseNullCollation(uint32_t in_collation)
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_NULL_COLLATION,
                                         Tavro::Support::AttributeData::MakeNewUInt32AttributeData(in_collation));
    }

    Tavro::SQLEngine::DSIExtDataEngineContext& Context()
    {
        if (!m_engine)
        {
            m_engine = Engine();
            m_engine->CreateContext();
        }
        return *m_engine->GetContext();
    }

    // Character and binary columns of in_length.
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> Columns(const std::vector<int16_t>& in_types,
                                                            uint32_t in_length = 20)
    {
        std::vector<Tavro::Support::AutoPtr<Tavro::DSI::IColumn>> columns;
        for (int16_t type : in_types)
        {
            columns.push_back(m_maker.Make(type, in_length));
        }
        return m_maker.List(std::move(columns));
    }

    // Rows of INTEGER cells, INT32_MIN standing for NULL.
    static std::vector<ETreeTesting::FakeRelation::Row> IntRows(const std::vector<std::vector<int32_t>>& in_rows)
    {
        std::vector<ETreeTesting::FakeRelation::Row> rows;
        for (const std::vector<int32_t>& values : in_rows)
        {
            ETreeTesting::FakeRelation::Row row;
            for (int32_t value : values)
            {
                row.push_back(INT32_MIN == value ? ETreeTesting::TestCell::Null()
                                                 : ETreeTesting::TestCell::Int32(value));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // An INTEGER cell of the result's current row as text.
    std::string IntCell(Tavro::DSI::IResult& io_result, uint16_t in_column)
    {
        RowBlockTesting::BytesData data(m_intType.Get());
        io_result.RetrieveData(in_column, &data, 0, -1);
        if (data.IsNull())
        {
            return "NULL";
        }
        int32_t value = 0;
        std::memcpy(&value, data.GetBuffer(), sizeof(value));
        return std::to_string(value);
    }

    // Column in_column of every row the moves give, as INTEGER text.
    template <typename Mover>
    std::vector<std::string> IntColumn(Tavro::DSI::IResult& io_result, uint16_t in_column, Mover in_move)
    {
        std::vector<std::string> values;
        while (in_move())
        {
            values.push_back(IntCell(io_result, in_column));
        }
        return values;
    }

    std::vector<std::string> NextInts(Tavro::DSI::IResult& io_result, uint16_t in_column = 0)
    {
        return IntColumn(io_result, in_column, [&] { return io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 1); });
    }

    FakeLogger m_log;
    TestMemoryContext m_memory;
    RowBlockTesting::ColumnMaker m_maker;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> m_intType{
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_INTEGER)};
    std::unique_ptr<MemoryDataEngine> m_engine;
};

} // namespace FerrowTest
