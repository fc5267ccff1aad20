// What the query manager and executor tests share: a connected statement of
// the test driver with a data engine whose preparations yield a scripted test
// executor that the test keeps a view of.
#pragma once

#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IStatement.h"
#include "ODBC/SQLQueryManager.h"
#include "ODBC/Statement.h"
#include "Support/AutoPtr.h"
#include "PushedDataQueryExecutor.h"
#include "TestDSIDriver.h"
#include "TestQueryExecutor.h"

#include "descriptor_testing.h"

#include <sqlext.h>

#include <string>
#include <vector>

namespace FerrowTest {

class QueryTest : public DescriptorTest
{
protected:
    explicit QueryTest(uint32_t in_odbcVersion = 3) : DescriptorTest(in_odbcVersion)
    {
        m_statement.SetDataEngine(m_statement.GetDSIStatement()->CreateDataEngine());
        TestDriverScript::s_prepare = [this](const TestPrepareCall& in_call) {
            m_prepares.push_back(in_call.m_sqlText.GetAsUTF8());
            m_describeParameters = in_call.m_describeParameters;
            m_wasDirectExecute = in_call.m_isDirectExecute;
            if (m_prepareYieldsNothing)
            {
                return Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor>();
            }
            if (m_takesPushedData)
            {
                m_pushedExecutor = new PushedDataQueryExecutor(m_parameters, m_pushedParamMode);
                m_executor = m_pushedExecutor;
            }
            else
            {
                m_executor = new TestQueryExecutor(m_parameters, &in_call.m_connection);
                m_executor->m_pushedParamMode = m_pushedParamMode;
            }
            m_executor->m_connection = &in_call.m_connection;
            m_executor->m_prepareColumns = m_prepareColumns;
            m_executor->m_results = m_results;
            return Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor>(m_executor);
        };
    }

    ~QueryTest() override
    {
        m_statement.ReplaceQueryManager(nullptr);
        TestDriverScript::s_prepare = nullptr;
    }

    /// Prepares the text into a manager the statement holds.
    Tavro::ODBC::SQLQueryManager& Prepare(Tavro::ODBC::QueryExecutor::Mode in_mode,
                                          const char* in_text = "SELECT 1")
    {
        Tavro::ODBC::SQLQueryManager* manager = new Tavro::ODBC::SQLQueryManager(
            in_mode, *m_statement.GetDataEngine(), Tavro::Support::tavro_wstring(in_text), &m_statement);
        m_statement.ReplaceQueryManager(manager);
        return *manager;
    }

    /// Binds an input INTEGER parameter (C long).
    void BindInteger(uint16_t in_number, int16_t in_direction = SQL_PARAM_INPUT)
    {
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(in_number, in_direction, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                                            &m_values[in_number - 1], 4, nullptr));
    }

    static TestParameterSpec Param(uint16_t in_number, int16_t in_sqlType)
    {
        TestParameterSpec spec;
        spec.m_number = in_number;
        spec.m_sqlType = in_sqlType;
        return spec;
    }

    static TestResultScript IntegerColumns(size_t in_count)
    {
        TestResultScript script;
        for (size_t i = 0; i < in_count; ++i)
        {
            script.m_columns.push_back(TestColumnScript{SQL_INTEGER});
        }
        return script;
    }

    Tavro::ODBC::Statement& m_statement = NewStatement();

    // What the next preparation's executor gets.
    std::vector<TestParameterSpec> m_parameters;
    std::optional<TestResultScript> m_prepareColumns;
    std::optional<std::vector<TestResultEntry>> m_results;
    int32_t m_pushedParamMode = 0;
    bool m_prepareYieldsNothing = false;
    // The executor records the parameter data it is given.
    bool m_takesPushedData = false;

    // What the preparations were told; the last executor (owned by its
    // query executor).
    std::vector<std::string> m_prepares;
    bool m_describeParameters = false;
    bool m_wasDirectExecute = false;
    TestQueryExecutor* m_executor = nullptr;
    PushedDataQueryExecutor* m_pushedExecutor = nullptr;

    int32_t m_values[8] = {};
};

} // namespace FerrowTest
