// Statements put into the states the execution layer will reach: a query
// manager over a scripted result, and a cursor open over it.
#pragma once

#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState5.h"
#include "Support/AutoPtr.h"
#include "TestResult.h"

#include "odbc_fixture.h"

#include <sqlext.h>

#include <string>
#include <vector>

namespace FerrowTest {

/// Answers with one result it owns; records what it is told.
class ScriptedQueryManager : public Tavro::ODBC::QueryManager
{
public:
    ScriptedQueryManager(Tavro::ODBC::Statement& in_statement, Tavro::DSI::IResult* in_result)
        : QueryManager(&in_statement), m_result(in_result)
    {
    }

    /// The cursor goes while the result it reads still exists.
    ~ScriptedQueryManager() override { CloseCursor(); }

    Tavro::ODBC::QueryExecutor& GetQueryExecutor() override
    {
        throw Tavro::ODBC::ODBCInternalException(Tavro::Support::tavro_wstring(L"NoQueryExecutor"));
    }
    Tavro::DSI::IResult* GetCurrentResult() override { return m_result.Get(); }
    Tavro::DSI::IColumns* GetPrepareMetadata() override { return m_prepareMetadata; }
    void NotifyDoneWithResults() override { m_doneWithResults = true; }

    bool m_doneWithResults = false;
    /// What the prepare reported of the result columns (not owned).
    Tavro::DSI::IColumns* m_prepareMetadata = nullptr;
    /// The flag of every cancel, in order.
    std::vector<bool> m_cancels;

protected:
    void DoCancelOperation(bool in_fromCancel) override { m_cancels.push_back(in_fromCancel); }

private:
    Tavro::Support::AutoPtr<Tavro::DSI::IResult> m_result;
};

/// A result set of one integer column without rows, of the statement's
/// connection.
inline Tavro::DSI::IResult* NewResultSet(Tavro::ODBC::Statement& in_statement)
{
    TestResultScript script;
    script.m_columns.push_back(TestColumnScript{4 /* SQL_INTEGER */});
    return new TestResult(*in_statement.GetDSIStatement()->GetParentConnection(), script);
}

/// The statement holds a query manager over a result set and its cursor is
/// open (S5), as after executing a query.
inline ScriptedQueryManager& OpenCursor(Tavro::ODBC::Statement& in_statement)
{
    ScriptedQueryManager* manager = new ScriptedQueryManager(in_statement, NewResultSet(in_statement));
    in_statement.ReplaceQueryManager(manager);
    in_statement.TransitionState(new Tavro::ODBC::StatementState5(&in_statement));
    return *manager;
}

/// The records of the diagnostics in the order the application reads them:
/// their SQLSTATEs, or "SQLSTATE text".
inline std::vector<std::string> Records(Tavro::ODBC::DiagManager& in_diagnostics, bool in_statesOnly)
{
    std::vector<std::string> records;
    int32_t count = 0;
    in_diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    for (int16_t i = 1; i <= count; ++i)
    {
        WideBuffer state(6);
        WideBuffer text(512);
        in_diagnostics.SQLGetDiagRecW(i, state.Data(), nullptr, text.Data(), 512, nullptr);
        records.push_back(in_statesOnly ? state.Text() : state.Text() + " " + text.Text());
    }
    return records;
}

} // namespace FerrowTest
