// A product statement whose backend client answers from a script: pages of
// rows (each cell reads as "page.row@nullsByte.nullsBit"), pages whose fetch
// failed, and a record of every context made, executed and cancelled. For
// the tests of the result sets and the query executor.
#pragma once

#include "client_connection_testing.h"
#include "fetching_client_testing.h"
#include "product_driver_testing.h"
#include "typed_data_environment_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneStatement.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/IDruneDataRetriever.h"
#include "driver/HiveClient/IDruneTResultColPreparer.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IResult.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "QuietWarningListener.h"

#include "ExceptionTesting.h"
#include "FakeLogger.h"

#include <gtest/gtest.h>
#include <sql.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace FerrowTest {

// One answer of FetchNext.
struct ScriptedPage
{
    enum Kind
    {
        ROWS,           // a page of m_rows rows (0: an empty page, not the end)
        FAILED,         // a lost connection recorded in the buffer
        END_FAILED,     // the end of the rows, with a failure recorded
        THROWS          // FetchNext raises
    };

    int m_rows;
    Kind m_kind;
};

inline ScriptedPage Rows(int in_rows)
{
    return ScriptedPage{in_rows, ScriptedPage::ROWS};
}

// What the client did, read by the test; FetchNext runs on fetch threads.
struct ClientScript
{
    // The pages of every execution of a result-set context; the end follows.
    std::vector<ScriptedPage> m_pages;

    std::atomic<int> m_contextsMade{0};
    std::atomic<int> m_resultSetExecutions{0};
    std::atomic<int> m_schemaCalls{0};
    std::atomic<int> m_asyncCancels{0};
    std::atomic<int> m_fetches{0};

    // The texts run for their effect, with the cancel flag each saw once it
    // ran.
    std::mutex m_lock;
    std::vector<std::string> m_rowCountTexts;
    std::vector<bool> m_rowCountCancelFlags;

    // Runs inside Execute of a row-count context, before the flag is read.
    std::function<void()> m_duringRowCountExecution;

    // The schema a context reports once executed (or described).
    Tavro::DSI::DSIResultSetColumns m_columns{true};

    // The cell the retrievers read last (on the reading thread).
    std::string m_lastCell;
};

class ScriptedContext : public Tavro::Drune::DruneQueryExecutionContext
{
public:
    ScriptedContext(const std::string& in_text, const std::atomic<bool>& in_cancelFlag, bool in_isExecuteOnly,
                    const Tavro::Drune::DruneStatement* in_statement, Tavro::Drune::_DruneResultSetSchema* in_schema)
        : DruneQueryExecutionContext(in_statement, in_cancelFlag, in_isExecuteOnly, in_schema, nullptr),
          m_text(in_text)
    {
    }

    const std::string& GetStatement() const override { return m_text; }

    std::string m_text;
    // The next page of the current execution.
    size_t m_nextPage = 0;
};

// Reads "page.row@byte.bit" of the current row into the script.
class ScriptedRetriever : public Tavro::Drune::IDruneDataRetriever
{
public:
    ScriptedRetriever(const Tavro::Drune::DruneQueryExecutionContext& in_context, ClientScript& io_script)
        : m_context(in_context), m_script(io_script)
    {
    }

    bool RetrieveData(Tavro::Support::SqlData&, uint64_t, int64_t, int64_t) const override
    {
        const Tavro::Drune::DruneResultSetCurrentRowContext& row = *m_context.m_currentRowContext;
        const Tavro::Drune::DruneRowSetBuffer& buffer = *row.m_rowSetBuffer;
        m_script.m_lastCell = std::to_string(buffer.m_fetchResultsResp.results.startRowOffset) + "." +
                              std::to_string(row.m_currentRow) + "@" + std::to_string(buffer.m_nullsByteIdx) + "." +
                              std::to_string(buffer.m_nullsBitIdx);
        return false;
    }

private:
    const Tavro::Drune::DruneQueryExecutionContext& m_context;
    ClientScript& m_script;
};

// Readies nothing: its presence makes a page columnar, so that moving to
// a sub-page puts the nulls cursor on its first row.
class NoPreparer : public Tavro::Drune::IDruneTResultColPreparer
{
public:
    void Prepare() override {}
};

class ScriptedClient : public DriverTest::FetchingClient
{
public:
    ScriptedClient(Tavro::Support::ILogger* in_log, ClientScript& io_script) : FetchingClient(in_log), m_script(io_script)
    {
    }

    bool IsNullCellInfosRequired() override { return true; }

    void AsyncCancelQuery(Tavro::Drune::DruneQueryExecutionContext& in_context) override
    {
        // Reads the context, as the real cancel reads its operation.
        EXPECT_FALSE(in_context.GetStatement().empty());
        ++m_script.m_asyncCancels;
    }

    Tavro::Drune::DruneQueryExecutionContext* CreateQueryExecutionContext(
        const std::string& in_query, const std::atomic<bool>& in_cancelFlag, bool in_isExecuteOnly,
        const Tavro::Drune::DruneStatement* in_statement, Tavro::Drune::_DruneResultSetSchema* in_schema,
        const std::string*) override
    {
        ++m_script.m_contextsMade;
        return new ScriptedContext(in_query, in_cancelFlag, in_isExecuteOnly, in_statement, in_schema);
    }

    void Execute(Tavro::Drune::DruneQueryExecutionContext& io_context) override
    {
        if (io_context.m_hasExecuted)
        {
            return;
        }
        ScriptedContext& context = dynamic_cast<ScriptedContext&>(io_context);
        if (context.m_isExecuteOnly)
        {
            if (m_script.m_duringRowCountExecution)
            {
                m_script.m_duringRowCountExecution();
            }
            std::lock_guard<std::mutex> lock(m_script.m_lock);
            m_script.m_rowCountTexts.push_back(context.m_text);
            m_script.m_rowCountCancelFlags.push_back(context.m_cancelFlag->load());
            context.m_hasExecuted = true;
            return;
        }
        ++m_script.m_resultSetExecutions;
        context.m_hasExecuted = true;
        context.m_nextPage = 0;
        context.m_resultSetSchema->m_columns = &m_script.m_columns;
        if (context.m_currentRowContext.IsNull())
        {
            context.m_currentRowContext.Attach(new Tavro::Drune::DruneResultSetCurrentRowContext());
        }
        if (context.m_dataRetrievers.empty())
        {
            context.m_dataRetrievers.TakeOwnership(new ScriptedRetriever(context, m_script));
        }
    }

    // Describing the result runs the statement, as a server without a
    // LIMIT 0 probe makes the real client do.
    Tavro::DSI::IColumns* GetResultSetSchema(Tavro::Drune::DruneQueryExecutionContext& io_context) override
    {
        ++m_script.m_schemaCalls;
        Execute(io_context);
        return io_context.m_resultSetSchema->m_columns;
    }

    bool FetchNext(Tavro::Drune::DruneRowSetBuffer& io_buffer, Tavro::Drune::DruneQueryExecutionContext& io_context) override
    {
        ++m_script.m_fetches;
        ScriptedContext& context = dynamic_cast<ScriptedContext&>(io_context);
        const size_t number = context.m_nextPage++;
        if (number >= m_script.m_pages.size())
        {
            // The end leaves the buffer's window as it was.
            io_buffer.m_hasRows = false;
            context.m_hasFetchedRows = true;
            return false;
        }
        const ScriptedPage& page = m_script.m_pages[number];
        if (ScriptedPage::THROWS == page.m_kind)
        {
            throw Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Drune::DRUNE_ERROR,
                                                 Tavro::Support::tavro_wstring(L"DruneGenericRSFetchError"));
        }
        io_buffer.m_hasRows = ScriptedPage::END_FAILED != page.m_kind;
        if (ScriptedPage::ROWS != page.m_kind)
        {
            // A failed fetch leaves the window of the page before.
            io_buffer.m_isFetchTransportError = true;
            return io_buffer.m_hasRows;
        }
        io_buffer.NewRowSetFetched();
        io_buffer.m_rowCount = page.m_rows;
        io_buffer.m_rowSetBufferStartRowIdx = 0;
        io_buffer.m_fetchResultsResp.results.startRowOffset = static_cast<int64_t>(number + 1);
        if (io_buffer.m_colPreparers.empty())
        {
            io_buffer.m_colPreparers.emplace_back(new NoPreparer());
        }
        // Where the previous page left it; the sub-page puts it back.
        io_buffer.m_nullsByteIdx = 7;
        io_buffer.m_nullsBitIdx = 5;
        context.m_hasFetchedRows = true;
        return true;
    }

    void ThrowOnFetchFailure(Tavro::Drune::DruneRowSetBuffer& in_buffer) override
    {
        if (in_buffer.m_isFetchTransportError)
        {
            throw Tavro::Support::ErrorException(Tavro::Support::DIAG_COMM_LINK_FAILURE, Tavro::Drune::DRUNE_ERROR,
                                                 Tavro::Support::tavro_wstring(L"DruneConnFailedWithError"));
        }
    }

private:
    ClientScript& m_script;
};

typedef ConnectionWithClient<ScriptedClient, ClientScript> ScriptedConnection;

// A statement that logs into a logger the test reads.
class LoggedStatement : public Tavro::Drune::DruneStatement
{
public:
    LoggedStatement(Tavro::Drune::DruneConnection& in_connection, Tavro::Support::ILogger& in_log)
        : DruneStatement(in_connection, in_connection.GetSettings()), m_log(in_log)
    {
    }

    Tavro::Support::ILogger* GetLog() override { return &m_log; }

private:
    Tavro::Support::ILogger& m_log;
};

// Client is made with the connection's logger and the test's Script.
template <class Client, class Script>
class ScriptedStatementTestT : public ProductDriverTest
{
protected:
    ScriptedStatementTestT()
        : m_log(Tavro::Support::LOG_WARNING),
          m_connection(m_environment.Get(), m_script),
          m_statement(m_connection, m_log)
    {
        m_connection.RegisterWarningListener(&m_listener);
        using Tavro::Support::SingletonWrapperT;
        m_metadata = SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                         ->CreateNewSqlTypeMetadata(SQL_INTEGER);
        m_cell = SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(m_metadata.Get());
    }

    Tavro::Drune::DruneSettings& Settings() { return m_connection.GetSettings(); }

    // One move and, on a row, its first in_cells cells joined with "=";
    // "-" at the end, "!key" on an error.
    std::string Step(Tavro::DSI::IResult& io_result, uint16_t in_cells = 1)
    {
        bool moved = false;
        const std::string key = RaisedKey([&] { moved = io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0); });
        if (!key.empty())
        {
            return "!" + key;
        }
        if (!moved)
        {
            return "-";
        }
        std::string cells;
        for (uint16_t column = 0; column < in_cells; ++column)
        {
            io_result.RetrieveData(column, m_cell.Get(), 0, -1);
            cells += (0 == column ? "" : "=") + m_script.m_lastCell;
        }
        return cells;
    }

    // Steps up to the end or an error, which ends the list.
    std::vector<std::string> ReadAll(Tavro::DSI::IResult& io_result, size_t in_limit = 100000, uint16_t in_cells = 1)
    {
        std::vector<std::string> steps;
        for (size_t i = 0; i < in_limit; ++i)
        {
            steps.push_back(Step(io_result, in_cells));
            if (('-' == steps.back()[0]) || ('!' == steps.back()[0]))
            {
                break;
            }
        }
        return steps;
    }

    size_t WarningsLogged(const std::string& in_text) const
    {
        size_t count = 0;
        for (const FakeLogger::Record& record : m_log.Snapshot())
        {
            count += ("LogWarning" == record.operation && in_text == record.text) ? 1 : 0;
        }
        return count;
    }

    Script m_script;
    FakeLogger m_log;
    QuietWarningListener m_listener;
    ConnectionWithClient<Client, Script> m_connection;
    LoggedStatement m_statement;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> m_metadata;
    Tavro::Support::AutoPtr<Tavro::Support::SqlData> m_cell;
};

typedef ScriptedStatementTestT<ScriptedClient, ClientScript> ScriptedStatementTest;

} // namespace FerrowTest
