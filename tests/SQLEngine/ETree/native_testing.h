// A driver's native result set for the native relation's tests: each
// execution reads its named INTEGER parameters and answers a table of the
// in-memory engine whose rows are those parameter values (or the given
// rows), with as many INTEGER columns and bookmarks of the size it is told;
// it can answer nothing or fail, announces a bookmark size and may deliver
// its first column in another type.
#pragma once

#include "MemoryDataEngine.h"

#include "DSI/IConnection.h"
#include "SQLEngine/DSIExtNativeResultSet.h"
#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace NativeTesting {

using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

class FakeNativeResultSet : public Tavro::SQLEngine::DSIExtNativeResultSet
{
public:
    explicit FakeNativeResultSet(Tavro::DSI::IConnection& io_connection) : m_connection(io_connection) {}

    AutoPtr<Tavro::DSI::IColumns> DescribeResultColumns(Tavro::SQLEngine::AEValueList*) override
    {
        return AutoPtr<Tavro::DSI::IColumns>();
    }
    void DescribeParameters(Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata>&, bool) override {}

    SharedPtr<Tavro::SQLEngine::DSIExtResultSet>
    Execute(std::vector<Tavro::SQLEngine::DSIExtNamedInputParameterValue>& in_parameters) override
    {
        ++m_executions;
        std::string call;
        std::vector<int32_t> values;
        for (Tavro::SQLEngine::DSIExtNamedInputParameterValue& parameter : in_parameters)
        {
            Tavro::SQLEngine::ETDataRequest& request = parameter.GetDataRequest();
            request.GetSqlData()->SetNull(false);
            parameter.GetValueExpression()->RetrieveData(request);
            int32_t value = 0;
            std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
            values.push_back(value);
            call += (call.empty() ? "" : ",") + parameter.GetName().GetAsUTF8() + "=" + std::to_string(value);
        }
        m_calls.push_back(call);
        if (m_fails)
        {
            SETHROW(Tavro::SQLEngine::SE_ERR_DIVISION_BY_ZERO);
        }
        if (m_answersNothing)
        {
            return SharedPtr<Tavro::SQLEngine::DSIExtResultSet>();
        }
        m_tables.push_back(Table(m_rows.empty() ? values : m_rows));
        m_lastTable = new FerrowTest::MemoryTable(m_connection, m_tables.back());
        m_results.emplace_back(m_lastTable);
        return m_results.back();
    }

    uint16_t GetBookmarkSize() override { return m_announcedBookmarkSize; }

    bool UpdateColMetadata(const std::vector<Tavro::Support::SqlTypeMetadata*>& in_columnMetadata,
                           Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata>& io_expected) override
    {
        m_columnTypesSeen.clear();
        for (Tavro::Support::SqlTypeMetadata* metadata : in_columnMetadata)
        {
            m_columnTypesSeen.push_back(metadata->GetSqlType());
        }
        if (0 == m_firstColumnDeliveredAs)
        {
            return false;
        }
        io_expected.Reset(0, Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                                 ->CreateNewSqlTypeMetadata(m_firstColumnDeliveredAs)
                                 .Detach());
        return true;
    }

    // What the result sets are made of.
    uint16_t m_columnCount = 1;
    uint32_t m_bookmarkSize = 0;
    uint16_t m_announcedBookmarkSize = 0;
    // Rows of column 0 in place of the parameter values.
    std::vector<int32_t> m_rows;
    bool m_answersNothing = false;
    bool m_fails = false;
    // Non-zero: the first column is delivered in this SQL type.
    int16_t m_firstColumnDeliveredAs = 0;

    // "name=value,..." per execution.
    std::vector<std::string> m_calls;
    size_t m_executions = 0;
    std::vector<int16_t> m_columnTypesSeen;
    // The table the last execution gave; every one is kept until the fake
    // goes, so that a test can look at a table the node has let go of.
    FerrowTest::MemoryTable* m_lastTable = nullptr;

private:
    // Column 0 holds the values, the others their row number.
    FerrowTest::MemoryTableData Table(const std::vector<int32_t>& in_values) const
    {
        auto rows = std::make_shared<FerrowTest::MemoryTypedRows>();
        rows->m_columns.assign(m_columnCount, FerrowTest::MemoryTypedColumn{SQL_INTEGER, 4, {}, {}, {}});
        for (size_t row = 0; row < in_values.size(); ++row)
        {
            for (uint16_t column = 0; column < m_columnCount; ++column)
            {
                const int32_t value = 0 == column ? in_values[row] : static_cast<int32_t>(row);
                rows->m_columns[column].Append(&value, sizeof(value), false);
            }
        }
        rows->m_rowCount = in_values.size();
        FerrowTest::MemoryTableData data;
        data.m_name = L"native";
        for (uint16_t column = 0; column < m_columnCount; ++column)
        {
            data.m_columns.push_back(L"n" + std::to_wstring(column));
            data.m_columnTypes.push_back(FerrowTest::MemoryColumnType{SQL_INTEGER});
        }
        data.m_typedRows = rows;
        data.m_bookmarkSize = m_bookmarkSize;
        return data;
    }

    Tavro::DSI::IConnection& m_connection;
    std::list<FerrowTest::MemoryTableData> m_tables;
    // After the tables their rows come from, so that they go first.
    std::vector<SharedPtr<Tavro::SQLEngine::DSIExtResultSet>> m_results;
};

} // namespace NativeTesting
