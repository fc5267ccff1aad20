// The current-database manager and the session manager under threads: a
// USE statement on one thread while another opens sessions whose
// set-up asks the manager for its names, as the session manager does while
// it holds its own lock. Neither waits for the other across a server call.
#include "product_driver_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/HiveClient/DruneSessionManager.h"

#include "QuietWarningListener.h"
#include "current_database_testing.h"

#include <thread>

using namespace Tavro;
using namespace FerrowTest;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

} // namespace

TEST_F(ProductDriverTest, UseOnOneThreadWhileAnotherOpensSessions)
{
    Support::AutoPtr<DSI::IConnection> holder = m_environment->CreateConnection();
    Drune::DruneConnection& connection = dynamic_cast<Drune::DruneConnection&>(*holder);
    QuietWarningListener listener;
    connection.RegisterWarningListener(&listener);
    Drune::DruneCurrentDatabaseManager& manager = *connection.GetCurrentDatabaseManager();
    Drune::DruneSessionManager& sessions = *connection.GetSessionManager();

    ScriptedHS2Cxn sessionCxn(*connection.GetLog());
    sessionCxn.m_onOpenSession = [&] { manager.GetCurrentDatabase(); };
    ScriptedHS2Cxn statementCxn(*connection.GetLog());
    apache::hive::service::cli::thrift::TSessionHandle handle;

    const int rounds = 300;
    std::thread opener([&] {
        for (int i = 0; i < rounds; ++i)
        {
            sessions.GetSession(sessionCxn);
            sessions.CloseSession(sessionCxn);
        }
    });
    for (int i = 0; i < rounds; ++i)
    {
        const std::string database = i % 2 ? "d1" : "d2";
        EXPECT_TRUE(manager.ExecuteDatabaseOrCatalogSettingStatement("USE " + database, statementCxn, handle));
    }
    opener.join();
    EXPECT_EQ(rounds, sessionCxn.CallCount("OpenSession"));
    EXPECT_EQ(rounds, statementCxn.CallCount("ExecuteStatement"));
    // A session set up while the statements ran may apply the name it read
    // just before the last USE: either name, never another.
    const std::string current = manager.GetCurrentDatabase();
    EXPECT_TRUE("d1" == current || "d2" == current) << current;
}
