// Statements' threads through one decorator at once: two fetching from
// their own operations, while a third starts and ends operations, are
// counted apart, so each meets its emulated error
// exactly at its own numbered fetch; of many INSERTs racing for the one-shot
// transport error, exactly one gets it.
#include "fault_emulation_testing.h"

#include <gtest/gtest.h>

#include <thrift/transport/TTransportException.h>

#include <thread>
#include <vector>

using namespace FerrowTest;

namespace {

const int FETCHES = 400;
const uint64_t FAILING_FETCH = 250;

} // namespace

TEST(ErrorEmulationThreadsTest, TwoOperationsAreCountedApartUnderTheSharedMap)
{
    EmulationFixture fixture;
    fixture.m_settings.m_fetchErrEmulationInfo[FAILING_FETCH] = {0, true};
    const cli::TOperationHandle operations[] = {fixture.Execute("SELECT 1", "first"),
                                                fixture.Execute("SELECT 2", "second")};
    // The other statement's executions, answered with an empty operation.
    EXPECT_CALL(*fixture.m_mock, ExecuteStatement).Times(::testing::AnyNumber());
    std::vector<int> failedAt(2, -1);
    std::vector<int> failures(2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
    {
        threads.emplace_back([&, t] {
            for (int fetch = 0; fetch < FETCHES; ++fetch)
            {
                try
                {
                    fixture.Fetch(operations[t]);
                }
                catch (const Tavro::Support::ErrorException&)
                {
                    failedAt[t] = fetch;
                    ++failures[t];
                }
            }
        });
    }
    // Meanwhile another statement's operations start and end, changing the
    // shared map the fetches look into.
    threads.emplace_back([&] {
        for (int i = 0; i < FETCHES; ++i)
        {
            cli::TExecuteStatementReq select;
            select.statement = "SELECT 3";
            cli::TExecuteStatementResp started;
            fixture.m_decorator->ExecuteStatement(started, select);
            cli::TCloseOperationReq close;
            close.operationHandle = started.operationHandle;
            cli::TCloseOperationResp closed;
            fixture.m_decorator->CloseOperation(closed, close);
        }
    });
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int t = 0; t < 2; ++t)
    {
        EXPECT_EQ(1, failures[t]);
        EXPECT_EQ(static_cast<int>(FAILING_FETCH), failedAt[t]);
    }
}

TEST(ErrorEmulationThreadsTest, OfInsertsOnManyThreadsExactlyOneMeetsTheOneShotError)
{
    EmulationFixture fixture;
    fixture.m_settings.m_insertStmtTTransportExceptionAtExecuteStatement = true;
    ON_CALL(*fixture.m_mock, ExecuteStatement)
        .WillByDefault([](cli::TExecuteStatementResp& out, const cli::TExecuteStatementReq&) {
            out.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
            out.__set_operationHandle(Operation("insert"));
        });
    const int THREADS = 8;
    const int INSERTS = 50;
    std::vector<int> failures(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < INSERTS; ++i)
            {
                cli::TExecuteStatementReq request;
                request.statement = "INSERT INTO t VALUES (1)";
                cli::TExecuteStatementResp response;
                try
                {
                    fixture.m_decorator->ExecuteStatement(response, request);
                }
                catch (const apache::thrift::transport::TTransportException&)
                {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    int total = 0;
    for (int count : failures)
    {
        total += count;
    }
    EXPECT_EQ(1, total);
    EXPECT_FALSE(fixture.m_settings.m_insertStmtTTransportExceptionAtExecuteStatement);
}
