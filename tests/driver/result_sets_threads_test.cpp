// SQLCancel's thread against the statement's: CancelExecute in a loop,
// with the server cancel of asynchronous cancellation, while the statement
// executes and reads its rows again and again. A read ends with all its rows
// or with the cancel, never short without an error, and a cancelled read
// never keeps the next execution from reading.
#include "result_sets_testing.h"

#include "driver/DataEngine/DruneQueryExecutor.h"

#include "DSI/IResults.h"
#include "ThriftExtension/TEEnums.h"

#include <map>
#include <thread>

using namespace FerrowTest;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

class CancelThreadsTest : public ScriptedStatementTest
{
};

TEST_F(CancelThreadsTest, CancelRacesExecutionsAndFetches)
{
    Settings().m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_HTTP;
    Settings().m_isEnableAsyncQueryCancellation = true;
    m_script.m_pages = {Rows(50), Rows(0), Rows(50), Rows(50)};
    const size_t rows = 150;
    Tavro::Drune::DruneQueryExecutor executor("SELECT n FROM t", m_statement, Settings(),
                                              *m_connection.GetCurrentDatabaseManager());
    std::atomic<bool> done{false};
    std::thread canceller([&] {
        while (!done)
        {
            executor.CancelExecute();
            std::this_thread::yield();
        }
    });
    std::map<std::string, int> outcomes;
    for (int round = 0; round < 300; ++round)
    {
        // As the ODBC layer does around each execution.
        executor.GetResults()->GetCurrentResult()->CloseCursor();
        executor.ClearCancel();
        executor.Execute(nullptr, nullptr, nullptr, nullptr);
        const std::vector<std::string> steps = ReadAll(*executor.GetResults()->GetCurrentResult());
        const std::string& last = steps.back();
        if ("-" == last)
        {
            ASSERT_EQ(rows + 1, steps.size()) << "a short read without an error in round " << round;
            ++outcomes["all rows"];
        }
        else
        {
            ASSERT_EQ("!DruneQueryCancelled", last) << "in round " << round;
            ++outcomes[last];
        }
    }
    done = true;
    canceller.join();
    // Without the canceller, the statement runs and reads in full again.
    executor.GetResults()->GetCurrentResult()->CloseCursor();
    executor.ClearCancel();
    executor.Execute(nullptr, nullptr, nullptr, nullptr);
    const std::vector<std::string> steps = ReadAll(*executor.GetResults()->GetCurrentResult());
    EXPECT_EQ(rows + 1, steps.size()) << steps.back();
    EXPECT_GT(outcomes["!DruneQueryCancelled"], 0);
    EXPECT_GT(m_script.m_asyncCancels, 0);
}

} // namespace
