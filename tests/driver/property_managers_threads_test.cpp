// The property managers across threads over scripted connections: a reader
// of the unique-column-name property waits for a statement setting it on
// another thread, while an unrelated statement runs beside it; a refused
// assignment lets readers go on.
#include "scripted_tcli_testing.h"

#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneSSPropertyManager.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/IMessageSource.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace FerrowTest;
using Tavro::Drune::DruneTCLIServiceClient;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

const std::string SET_FALSE = "SET hive.resultset.use.unique.column.names=false";
const std::string SET_TRUE = "SET hive.resultset.use.unique.column.names=true";

class PropertyManagersThreadsTest : public ServerConnectionTest
{
protected:
    PropertyManagersThreadsTest()
    {
        Tavro::Support::AutoPtr<Tavro::Drune::DruneHiveCxnFactory> factory(
            new ScriptedCxnFactory(m_settings, m_log, m_credentials, CurrentDatabase(), m_ledger));
        m_pool.reset(new Tavro::Drune::DruneHiveCxnPool(m_settings, m_log, m_credentials, CurrentDatabase(),
                                                        std::move(factory)));
        m_managers = {&m_unique};
        m_sessions.reset(
            new Tavro::Drune::DruneSessionManager(m_log, m_settings, *m_pool, CurrentDatabase(), nullptr, m_managers));
        m_settings.m_useAsyncExec = false;
    }

    std::unique_ptr<DruneTCLIServiceClient> NewClient()
    {
        return std::make_unique<DruneTCLIServiceClient>(m_log, m_settings, m_listener, nullptr, *m_pool, *m_sessions,
                                                        m_managers);
    }

    void Run(DruneTCLIServiceClient& in_client, const std::string& in_statement)
    {
        std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
            in_client.CreateQueryExecutionContext(in_statement, m_cancel, true, nullptr, nullptr, nullptr));
        in_client.Execute(*context);
    }

    Tavro::Drune::DruneUniqueColumnNameManager m_unique{m_log, m_settings,
                                                        Tavro::Support::SharedPtr<Tavro::Support::IMessageSource>()};
    std::vector<Tavro::Drune::DruneSSPropertyManager*> m_managers;
    std::unique_ptr<Tavro::Drune::DruneHiveCxnPool> m_pool;
    std::unique_ptr<Tavro::Drune::DruneSessionManager> m_sessions;
    std::atomic<bool> m_cancel{false};
};

TEST_F(PropertyManagersThreadsTest, AReaderWaitsForAnAssignmentWhileAnUnrelatedStatementRuns)
{
    auto setter = NewClient();
    auto other = NewClient();
    Run(*setter, SET_TRUE);
    ScriptedCxn& setterCxn = dynamic_cast<ScriptedCxn&>(setter->GetBackendCxn());
    std::promise<void> inside;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    setterCxn.m_duringCall = [&](const std::string& in_call) {
        if ("ExecuteStatement" == in_call)
        {
            inside.set_value();
            released.wait();
        }
    };
    std::thread assigning([&] { Run(*setter, SET_FALSE); });
    inside.get_future().wait();
    // The assignment is on the server and holds the property.
    std::atomic<bool> readerDone{false};
    bool seen = true;
    std::thread reader([&] {
        seen = m_unique.IsUniqueColumnNameEnabled(*other);
        readerDone = true;
    });
    // A statement that does not set the property is not held up.
    Run(*other, "SELECT 1");
    EXPECT_FALSE(readerDone);
    release.set_value();
    assigning.join();
    reader.join();
    // The reader saw the value of the assignment it waited for.
    EXPECT_FALSE(seen);
    setterCxn.m_duringCall = nullptr;
}

TEST_F(PropertyManagersThreadsTest, ARefusedAssignmentChangesNothingAndLetsReadersOn)
{
    auto setter = NewClient();
    Run(*setter, SET_TRUE);
    ScriptedCxn& setterCxn = dynamic_cast<ScriptedCxn&>(setter->GetBackendCxn());
    setterCxn.m_refusedStatements[SET_FALSE] = FailedStatus("refused");
    EXPECT_THROW(Run(*setter, SET_FALSE), Tavro::Support::ErrorException);
    bool seen = false;
    // Would wait for ever if the refused statement kept the property.
    std::thread reader([&] { seen = m_unique.IsUniqueColumnNameEnabled(*setter); });
    reader.join();
    EXPECT_TRUE(seen);
}

// A connection with more managers than the bracket of an execution keeps in
// place: the records past those still bracket their managers.
class ManyPropertyManagersTest : public PropertyManagersThreadsTest
{
protected:
    ManyPropertyManagersTest()
    {
        m_managers = {&m_first, &m_second, &m_unique};
        m_sessions.reset(
            new Tavro::Drune::DruneSessionManager(m_log, m_settings, *m_pool, CurrentDatabase(), nullptr, m_managers));
    }

    Tavro::Drune::DruneUniqueColumnNameManager m_first{m_log, m_settings,
                                                       Tavro::Support::SharedPtr<Tavro::Support::IMessageSource>()};
    Tavro::Drune::DruneUniqueColumnNameManager m_second{m_log, m_settings,
                                                        Tavro::Support::SharedPtr<Tavro::Support::IMessageSource>()};
};

TEST_F(ManyPropertyManagersTest, EveryManagerTakesTheAssignmentAndLetsReadersOn)
{
    auto setter = NewClient();
    Run(*setter, SET_TRUE);
    Run(*setter, SET_FALSE);
    std::vector<int> seen;
    // Would wait for ever if an execution kept a manager's exec lock.
    std::thread reader([&] {
        for (Tavro::Drune::DruneUniqueColumnNameManager* manager : {&m_first, &m_second, &m_unique})
        {
            seen.push_back(manager->IsUniqueColumnNameEnabled(*setter) ? 1 : 0);
        }
    });
    reader.join();
    EXPECT_EQ((std::vector<int>{0, 0, 0}), seen);
}

} // namespace
