// The temporary-table manager under threads: two statements of one
// connection drive two temporary tables at once (create, rows, loads,
// lookups and listings) while the connection's WebHDFS client serialises
// their requests; then the connection's disconnect destroys them all.
#include "product_driver_testing.h"
#include "webhdfs_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/TemporaryTable/DruneHiveTemporaryTable.h"
#include "driver/DataEngine/TemporaryTable/DruneTempTableTextFormat.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"

#include "DSI/ConnectionSettingsRequest.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "QuietWarningListener.h"
#include "typed_data_environment_testing.h"

#include <TestServer/HS2Server.h>
#include <gtest/gtest.h>
#include <sqlext.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro;
using namespace FerrowTest;
using Support::AutoPtr;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

// Rows per thread. The load count expected at the end, ROWS / 10 + 1, fits a multiple of ten: 40
// rows load at rows 0, 10, 20 and 30, and once more after the loop.
const int ROWS = 40;

// The connection is opened by the constructor, so a test starts connected. Member order matters:
// m_connection refers into the object m_holder owns and must follow it, and m_listener comes
// before m_holder so that it outlives the connection that was given its address.
class TemporaryTablesThreadsTest : public ProductDriverTest
{
protected:
    TemporaryTablesThreadsTest()
        : m_holder(m_environment->CreateConnection()), m_connection(dynamic_cast<Drune::DruneConnection&>(*m_holder))
    {
        // Registered ahead of HandleConnect, so the listener is in place while the connection is
        // being made.
        m_connection.RegisterWarningListener(&m_listener);
        m_webHdfs.Seed(1000, "");
        FerrowTestServer::ServerOptions options;
        // Both servers work on one directory: a file the driver writes over WebHDFS is then there
        // for the LOAD DATA statement that names it.
        options.hdfsDirectory = m_webHdfs.DataDirectory();
        m_server.reset(new FerrowTestServer::HS2Server(options));
        // The port is known only once the server has started, so the start comes before the
        // connection keys are put together.
        const int port = m_server->Start();
        DSI::DSIConnSettingRequestMap map;
        const std::vector<std::pair<std::string, std::string>> keys = {
            {"Host", "127.0.0.1"},      {"Port", std::to_string(port)},
            {"AuthMech", "0"},          {"ThriftTransport", "0"},
            {"WebHDFSHost", "127.0.0.1"}, {"WebHDFSPort", std::to_string(m_webHdfs.Port())}};
        for (const auto& key : keys)
        {
            map[Support::tavro_wstring(key.first)] = Support::Variant(Support::tavro_wstring(key.second));
        }
        m_connection.HandleConnect(map);
        AutoPtr<Support::SqlTypeMetadata> type =
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_VARCHAR);
        // The SQL type alone would say VARCHAR; the type name makes it the server's STRING.
        type->SetTypeName(Support::tavro_wstring("STRING"));
        AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
        metadata->m_name = Support::tavro_wstring("v");
        m_columns.AddColumn(AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata))));
    }

    WebHdfsServer m_webHdfs;
    QuietWarningListener m_listener;
    AutoPtr<DSI::IConnection> m_holder;
    Drune::DruneConnection& m_connection;
    std::unique_ptr<FerrowTestServer::HS2Server> m_server;
    DSI::DSIResultSetColumns m_columns{true};
};

TEST_F(TemporaryTablesThreadsTest, TwoTablesFromTwoThreadsThenDisconnect)
{
    // Fatal on purpose: the next line dereferences the manager, which is of use only with
    // temporary tables turned on.
    ASSERT_TRUE(m_connection.GetSettings().m_enableTempTable);
    Drune::DruneTemporaryTableManager& manager = *m_connection.GetTemporaryTableManager();
    const char* const names[] = {"#a", "#b"};
    // One slot per thread, sized before the threads start, so each writes its own element without
    // a lock. A slot left empty means that its thread met no error.
    std::vector<std::string> errors(2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
    {
        // The index is captured by value because the loop changes it while the thread runs. The
        // rest is captured by reference and lives past the joins below.
        threads.emplace_back([&, t] {
            try
            {
                // Statement, client and metadata cache belong to the thread alone; the connection,
                // its manager and m_columns are what the two threads share.
                AutoPtr<DSI::IStatement> statement = m_connection.CreateStatement();
                Drune::IDruneHiveClient& client = *dynamic_cast<Drune::DruneStatement&>(*statement).GetClient();
                Drune::DruneMetadataCache cache(client, m_connection.GetSettings(), *m_connection.GetLog(), "SPARK");
                manager.CreateTable("default", names[t], m_columns, cache, client);
                for (int row = 0; row < ROWS; ++row)
                {
                    {
                        // One entry lock at a time: a table operation holds
                        // no other entry's lock.
                        Drune::DruneLockedTemporaryTable table =
                            manager.GetLockedBackendTemporaryTable("default", names[t]);
                        table->StartAppendRow();
                        std::string cell;
                        Drune::AppendDataFileText(cell, names[t], 2);
                        table->Append(cell + "\t");
                        // The first load carries one row and the next three carry ten each; rows
                        // 31 to 39 stay pending for the load after the loop. The entry stays
                        // locked during the load.
                        if (0 == row % 10)
                        {
                            table->LoadDataToTable(client);
                        }
                    }
                    // The other thread's table and the listing meanwhile.
                    manager.HasTempTable("default", names[1 - t]);
                    std::set<Drune::DruneTableDescription> listed;
                    manager.AppendTempTablesOdbcNames("default", listed);
                    if (0 == listed.count(Drune::DruneTableDescription(names[t], "")))
                    {
                        // Noted here and checked by the main thread after the joins. Nothing
                        // clears the slot, so one bad row is enough to fail the test.
                        errors[t] = "own table not listed";
                    }
                }
                // The locked table is a temporary that lives to the end of this statement, so the
                // lock covers the whole load.
                manager.GetLockedBackendTemporaryTable("default", names[t])->LoadDataToTable(client);
            }
            catch (const Support::ErrorException& e)
            {
                // An exception leaving a thread's function would end the process, so the driver's
                // error is turned into text for the comparison below.
                errors[t] = e.GetMessageKeyOrText().GetAsUTF8();
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // Both threads must have ended before their error slots and the server's call list are
        // read.
        thread.join();
    }
    EXPECT_EQ(std::vector<std::string>(2), errors);
    // The statements that created the tables are gone with their threads; the tables belong to the
    // connection and are still known.
    EXPECT_TRUE(manager.HasTempTable("default", "#a"));
    EXPECT_TRUE(manager.HasTempTable("default", "#b"));
    // Each table's rows reached it whole: one LOAD DATA per pending file.
    size_t loads = 0;
    for (const FerrowTestServer::CallRecord& record : m_server->Calls())
    {
        loads += (0 == record.statement.find("LOAD DATA INPATH")) ? 1 : 0;
    }
    // For 40 rows this is 2 * (4 + 1) = 10 loads.
    EXPECT_EQ(2U * (ROWS / 10 + 1), loads);
    // Called with both tables alive and while the test server still runs; at teardown m_server
    // would be destroyed before m_holder.
    EXPECT_NO_THROW(m_connection.Disconnect());
}

} // namespace
