// The connection's temporary-table objects: the WebHDFS client against a
// small WebHDFS name node (webhdfs_server.py) and the scripted responder
// (token_server.py) for malformed replies; the temporary-table manager's
// sweep at its destruction; the connection's lazy objects and their
// teardown; the statement's data engine.
#include "product_driver_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneDataEngine.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneQueryExecutor.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"
#include "driver/DataEngine/TemporaryTable/HDFSFileManager.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"

#include "ExceptionTesting.h"
#include "QuietWarningListener.h"
#include "oauth_testing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace Tavro;
using namespace FerrowTest;
using Drune::DruneConnection;
using Drune::DruneTemporaryTableManager;
using Drune::HDFSFileManager;
using Drune::HDFSFileStatus;
using Support::AutoPtr;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

const char OWN_GUID[] = "0123456789abcdef0123456789abcdef";
const char OTHER_GUID[] = "fedcba9876543210fedcba9876543210";

// The WebHDFS name node of webhdfs_server.py, on a free port.
class WebHdfsServer
{
public:
    WebHdfsServer()
        : m_directory("ferrow-webhdfs-"),
          m_process({"python3", FERROW_WEBHDFS_SERVER_SCRIPT, m_directory.Path()}, m_directory / "stderr.log")
    {
        m_port = std::atoi(m_process.ReadLine().c_str());
        EXPECT_GT(m_port, 0) << ReadWholeFile(m_directory / "stderr.log");
    }

    int Port() const { return m_port; }

    // in_files: JSON members "path": {...} (see webhdfs_server.py).
    void Seed(uint64_t in_now, const std::string& in_files)
    {
        WriteWholeFile(m_directory / "state.json",
                       "{\"now\": " + std::to_string(in_now) + ", \"files\": {" + in_files + "}}");
        std::remove((m_directory / "requests").c_str());
    }

    std::string State() const { return ReadWholeFile(m_directory / "state.json"); }
    bool HasFile(const std::string& in_path) const
    {
        return std::string::npos != State().find("\"" + in_path + "\"");
    }

    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadWholeFile(m_directory / "requests"));
        for (std::string line; std::getline(text, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

private:
    TempDirectory m_directory;
    ChildProcess m_process;
    int m_port = 0;
};

std::string FileEntry(const std::string& in_path, const std::string& in_owner, uint64_t in_modified)
{
    return "\"" + in_path + "\": {\"owner\": \"" + in_owner + "\", \"accessTime\": 0, \"modificationTime\": " +
           std::to_string(in_modified) + "}";
}

// The WebHDFS address and names the connect procedure prepares.
void PointAtWebHdfs(Drune::DruneSettings& io_settings);

class TemporaryTablesTest : public ProductDriverTest
{
protected:
    static void SetUpTestSuite()
    {
        s_webHdfs.reset(new WebHdfsServer());
        s_responder.reset(new TokenServer("-", "-"));
    }
public:
    static int WebHdfsPort() { return s_webHdfs->Port(); }

protected:
    static void TearDownTestSuite()
    {
        s_webHdfs.reset();
        s_responder.reset();
    }

    TemporaryTablesTest()
        : m_holder(m_environment->CreateConnection()), m_connection(dynamic_cast<DruneConnection&>(*m_holder))
    {
        m_connection.RegisterWarningListener(&m_listener);
        PointAtWebHdfs(m_connection.GetSettings());
    }

    // A WebHDFS client over the scripted responder.
    HDFSFileManager ResponderClient()
    {
        return HDFSFileManager("127.0.0.1:" + std::to_string(s_responder->Port()), m_connection.GetSettings(),
                               *m_connection.GetLog());
    }

    static std::unique_ptr<WebHdfsServer> s_webHdfs;
    static std::unique_ptr<TokenServer> s_responder;
    QuietWarningListener m_listener;
    AutoPtr<DSI::IConnection> m_holder;
    DruneConnection& m_connection;
};

std::unique_ptr<WebHdfsServer> TemporaryTablesTest::s_webHdfs;
std::unique_ptr<TokenServer> TemporaryTablesTest::s_responder;

void PointAtWebHdfs(Drune::DruneSettings& io_settings)
{
    io_settings.m_webHdfsHost = "127.0.0.1";
    io_settings.m_webHdfsPort = static_cast<uint16_t>(TemporaryTablesTest::WebHdfsPort());
    io_settings.m_connectionUuid = OWN_GUID;
    io_settings.m_hdfsTempTableDirUrlEncoded = "/tmp/tavro";
    io_settings.m_hdfsTimestampFilePath = std::string("/tmp/tavro/tavrotemp_") + OWN_GUID + "_timestamp";
}

TEST(HDFSFileManagerTest, UrlEncodesEachSegmentAndKeepsTheSlashes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/tavro", "/tmp/tavro"},     {"/tmp/my dir/", "/tmp/my%20dir/"}, {"a//b", "a//b"},
        {"/", "/"},                       {"x?y&z", "x%3Fy%26z"},             {"/caf\xC3\xA9", "/caf%C3%A9"},
        {"no/trailing", "no/trailing"},
    };
    for (const auto& c : cases)
    {
        std::string encoded = "stale";
        HDFSFileManager::UrlEncodeHdfsPath(c.first, encoded);
        EXPECT_EQ(c.second, encoded) << c.first;
    }
    std::string untouched = "kept";
    HDFSFileManager::UrlEncodeHdfsPath("", untouched);
    EXPECT_EQ("kept", untouched);
}

TEST_F(TemporaryTablesTest, WebHdfsRequestsCarryTheirOperationAndUser)
{
    s_webHdfs->Seed(5000, FileEntry("/tmp/tavro/a", "alice", 7));
    HDFSFileManager& client = *m_connection.GetHDFSFileManager();
    client.CreateHDFSFile("tmp/x");
    EXPECT_TRUE(s_webHdfs->HasFile("/tmp/x"));
    const HDFSFileStatus created = client.GetHDFSFileStatus("/tmp/x");
    EXPECT_EQ(5000U, created.modificationTime);
    EXPECT_EQ("hdfs", created.owner);
    std::vector<HDFSFileStatus> entries(3);
    client.GetStatusOfFilesInDirectory("/tmp/tavro", entries);
    ASSERT_EQ(1U, entries.size());
    EXPECT_EQ("a", entries[0].pathSuffix);
    EXPECT_EQ("alice", entries[0].owner);
    EXPECT_EQ(7U, entries[0].modificationTime);
    const std::string given = "bob";
    const std::string empty;
    client.Delete("/tmp/x", &given);
    client.Delete("/tmp/x", &empty);
    m_connection.GetSettings().m_hdfsUser.clear();
    client.CreateHDFSFile("tmp/y");
    client.Delete("/tmp/y", nullptr);
    const std::vector<std::string> expected = {
        "PUT /webhdfs/v1/tmp/x?op=CREATE&overwrite=true&permission=777&user.name=hdfs",
        "PUT /datanode/tmp/x?op=CREATE&overwrite=true&permission=777&user.name=hdfs",
        "GET /webhdfs/v1/tmp/x?op=GETFILESTATUS",
        "GET /webhdfs/v1/tmp/tavro?op=LISTSTATUS",
        "DELETE /webhdfs/v1/tmp/x?OP=DELETE&recursive=true&user.name=bob",
        "DELETE /webhdfs/v1/tmp/x?OP=DELETE&recursive=true&user.name=hdfs",
        "PUT /webhdfs/v1/tmp/y?op=CREATE&overwrite=true&permission=777",
        "PUT /datanode/tmp/y?op=CREATE&overwrite=true&permission=777",
        "DELETE /webhdfs/v1/tmp/y?OP=DELETE&recursive=true",
    };
    EXPECT_EQ(expected, s_webHdfs->Requests());
    EXPECT_FALSE(s_webHdfs->HasFile("/tmp/x"));
    EXPECT_FALSE(s_webHdfs->HasFile("/tmp/y"));
}

TEST_F(TemporaryTablesTest, WebHdfsFailuresAndMalformedRepliesRaise)
{
    s_webHdfs->Seed(0, "");
    HDFSFileManager& client = *m_connection.GetHDFSFileManager();
    // An empty path is one slash after the prefix.
    EXPECT_EQ("100|DruneRESTErr|WebHDFS|404", RaisedErrorText([&] { client.GetHDFSFileStatus(""); }));
    EXPECT_EQ(std::vector<std::string>{"GET /webhdfs/v1/?op=GETFILESTATUS"}, s_webHdfs->Requests());

    HDFSFileManager scripted = ResponderClient();
    std::vector<HDFSFileStatus> entries(2);
    s_responder->Reply(200, "{\"FileStatuses\":{\"FileStatus\":[]}}");
    scripted.GetStatusOfFilesInDirectory("/d", entries);
    EXPECT_TRUE(entries.empty());
    const struct
    {
        const char* body;
        bool listing;
        const char* error;
    } cases[] = {
        {"", false, "100|JSONParseError|DSkParseErrorDocumentEmpty"},
        {"{\"other\":1}", true, "110|JSONMemberNotFoundError|FileStatuses"},
        {"{\"FileStatuses\":{\"FileStatus\":{}}}", true, "110|JSONMemberNotFoundError|FileStatus"},
        {"{\"FileStatus\":{\"accessTime\":1,\"blockSize\":2,\"group\":\"g\",\"length\":3,\"modificationTime\":4,"
         "\"pathSuffix\":\"p\",\"permission\":\"777\",\"replication\":1}}",
         false, "110|JSONMemberNotFoundError|owner"},
        {"{\"FileStatus\":{\"accessTime\":\"soon\",\"blockSize\":2,\"group\":\"g\",\"length\":3,"
         "\"modificationTime\":4,\"owner\":\"o\",\"pathSuffix\":\"p\",\"permission\":\"777\",\"replication\":1,"
         "\"type\":\"FILE\"}}",
         false, "110|JSONMemberNotFoundError|accessTime"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        s_responder->Reply(200, c.body);
        EXPECT_EQ(c.error, RaisedErrorText([&] {
                      if (c.listing)
                      {
                          scripted.GetStatusOfFilesInDirectory("/d", entries);
                      }
                      else
                      {
                          scripted.GetHDFSFileStatus("/d");
                      }
                  }));
    }
    // A redirect without a Location leaves the second create request no
    // address to go to.
    s_responder->Reply(307, "");
    const std::string error = RaisedErrorText([&] { scripted.CreateHDFSFile("/d"); });
    EXPECT_EQ(0U, error.find("100|DruneRESTErr|WebHDFS|")) << error;
    EXPECT_NE("100|DruneRESTErr|WebHDFS|307", error);
}

TEST_F(TemporaryTablesTest, GeneratedNamesAreRecognisedByPrefixAndGuidLength)
{
    const struct
    {
        std::string name;
        bool generated;
        std::string guid;
        std::string token;
    } cases[] = {
        {"", false, "", ""},
        {"tavrotemp", false, "", ""},
        {"tavrotemp_x", false, "", ""},
        {"Tavrotemp_" + std::string(OTHER_GUID) + "_1", false, "", ""},
        {"other_" + std::string(OTHER_GUID) + "_1", false, "", ""},
        {"tavrotemp_" + std::string(OTHER_GUID), true, OTHER_GUID, ""},
        {"tavrotemp_" + std::string(OTHER_GUID) + "_", true, OTHER_GUID, ""},
        {"tavrotemp_" + std::string(OTHER_GUID) + "_123_ab", true, OTHER_GUID, "123"},
        {"tavrotemp_" + std::string(OWN_GUID) + "_timestamp", true, OWN_GUID, "timestamp"},
    };
    DruneTemporaryTableManager& manager = *m_connection.GetTemporaryTableManager();
    for (const auto& c : cases)
    {
        std::string guid = "stale";
        std::string token = "stale";
        EXPECT_EQ(c.generated, manager.ExtractTempTableGuidAndTimestamp(c.name, guid, token)) << c.name;
        if (c.generated)
        {
            EXPECT_EQ(c.guid, guid) << c.name;
            EXPECT_EQ(c.token, token) << c.name;
        }
    }
    EXPECT_FALSE(DruneTemporaryTableManager::IsOdbcTempTableName(std::string()));
    EXPECT_TRUE(DruneTemporaryTableManager::IsOdbcTempTableName(std::string("#")));
    EXPECT_FALSE(DruneTemporaryTableManager::IsOdbcTempTableName(std::string("a#b")));
    EXPECT_TRUE(DruneTemporaryTableManager::IsOdbcTempTableName(Support::tavro_wstring("#t")));
}

TEST_F(TemporaryTablesTest, TheRegistryKnowsNoTableUntilTablesAreEmulated)
{
    DruneTemporaryTableManager& manager = *m_connection.GetTemporaryTableManager();
    AutoPtr<DSI::IStatement> statement = m_connection.CreateStatement();
    Drune::DruneStatement& drune = dynamic_cast<Drune::DruneStatement&>(*statement);
    AutoPtr<DSI::IDataEngine> engine = statement->CreateDataEngine();
    Drune::DruneMetadataCache& cache = dynamic_cast<Drune::DruneDataEngine&>(*engine).GetMetadataCache();
    DSI::DSIResultSetColumns columns(true);
    EXPECT_FALSE(manager.HasTempTable("default", "#t"));
    manager.DropTable("default", "#t", *drune.GetClient());
    try
    {
        manager.CreateTable("default", "#t", columns, cache, *drune.GetClient());
        ADD_FAILURE() << "created";
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ(Support::DIAG_OPTL_FEAT_NOT_IMPLD, e.GetStateKey());
        EXPECT_EQ("DruneTempTableCreateNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
    }
    EXPECT_FALSE(manager.HasTempTable("default", "#t"));
}

// What the sweep at the manager's destruction leaves, on the name node's
// clock (1000000 here).
TEST_F(TemporaryTablesTest, DestructionSweepsWhatOtherConnectionsLetExpire)
{
    const uint64_t now = 1000000;
    const std::string dir = "/tmp/tavro/";
    const std::string own = dir + "tavrotemp_" + OWN_GUID;
    const std::string other = dir + "tavrotemp_" + OTHER_GUID;
    const struct
    {
        std::string path;
        std::string owner;
        uint64_t modified;
        bool stays;
    } files[] = {
        {own + "_1_ab", "me", 0, true},                                          // own files are never swept
        {other + "_999999_ab", "carol", 0, false},                               // expired
        {other + "_2_a b#c?d", "carol", 0, false},                               // expired, an odd name
        {other + "_1000000_ab", "", 0, false},                                   // expiring now
        {other + "_1000001_ab", "carol", 0, true},                               // not yet
        {other + "_timestamp", "carol", now - 299999, true},                     // refreshed recently
        {dir + "tavrotemp_" + std::string(31, 'a') + "b_timestamp", "", now - 300000, false}, // stale
        {other + "_soon_ab", "carol", 0, true},                                  // neither number nor timestamp
        {other, "carol", 0, true},                                               // no expiry token
        {dir + "tavrotemp_short_1", "carol", 0, true},                           // GUID of another length
        {dir + "orders.txt", "carol", 0, true},                                  // not a generated name
    };
    std::string seed;
    for (const auto& file : files)
    {
        seed += (seed.empty() ? "" : ", ") + FileEntry(file.path, file.owner, file.modified);
    }
    s_webHdfs->Seed(now, seed);
    m_connection.GetSettings().m_hiveMinorVersion = 13;
    m_connection.GetTemporaryTableManager();
    m_connection.Disconnect();
    for (const auto& file : files)
    {
        EXPECT_EQ(file.stays, s_webHdfs->HasFile(file.path)) << file.path;
    }
    const std::vector<std::string> requests = s_webHdfs->Requests();
    const std::string timestamp = std::string("/tmp/tavro/tavrotemp_") + OWN_GUID + "_timestamp";
    ASSERT_EQ(9U, requests.size());
    EXPECT_EQ(0U, requests[0].find("PUT /webhdfs/v1" + timestamp + "?op=CREATE&"));
    EXPECT_EQ("GET /webhdfs/v1" + timestamp + "?op=GETFILESTATUS", requests[2]);
    EXPECT_EQ("GET /webhdfs/v1/tmp/tavro?op=LISTSTATUS", requests[3]);
    // In the listing's order, each as its owner, or as "HDFSUser" when the
    // listing names none.
    EXPECT_EQ("DELETE /webhdfs/v1" + dir + "tavrotemp_" + std::string(31, 'a') +
                  "b_timestamp?OP=DELETE&recursive=true&user.name=hdfs",
              requests[4]);
    EXPECT_EQ("DELETE /webhdfs/v1" + other + "_1000000_ab?OP=DELETE&recursive=true&user.name=hdfs", requests[5]);
    // The listed name goes into the URL encoded.
    EXPECT_EQ("DELETE /webhdfs/v1" + other + "_2_a%20b%23c%3Fd?OP=DELETE&recursive=true&user.name=carol",
              requests[6]);
    EXPECT_EQ("DELETE /webhdfs/v1" + other + "_999999_ab?OP=DELETE&recursive=true&user.name=carol", requests[7]);
    // Its own timestamp file last.
    EXPECT_EQ("DELETE /webhdfs/v1" + timestamp + "?OP=DELETE&recursive=true&user.name=hdfs", requests[8]);
    EXPECT_FALSE(s_webHdfs->HasFile(timestamp));
}

TEST_F(TemporaryTablesTest, DestructionOnHive014OrLaterOrWithoutNameNodeSendsNothingAndRaisesNothing)
{
    const std::string expired = std::string("/tmp/tavro/tavrotemp_") + OTHER_GUID + "_1_ab";
    const struct
    {
        uint16_t major;
        uint16_t minor;
    } versions[] = {{0, 14}, {1, 2}, {3, 0}};
    for (const auto& version : versions)
    {
        s_webHdfs->Seed(1000, FileEntry(expired, "carol", 0));
        m_connection.GetSettings().m_hiveMajorVersion = version.major;
        m_connection.GetSettings().m_hiveMinorVersion = version.minor;
        m_connection.GetTemporaryTableManager();
        m_connection.Disconnect();
        PointAtWebHdfs(m_connection.GetSettings());
        EXPECT_TRUE(s_webHdfs->Requests().empty()) << version.major << "." << version.minor;
        EXPECT_TRUE(s_webHdfs->HasFile(expired));
    }
    // A name node that is not there ends the sweep without an error.
    m_connection.GetSettings().m_hiveMajorVersion = 0;
    m_connection.GetSettings().m_hiveMinorVersion = 13;
    m_connection.GetSettings().m_webHdfsPort = static_cast<uint16_t>(FreePort());
    m_connection.GetTemporaryTableManager();
    EXPECT_NO_THROW(m_connection.Disconnect());
}

TEST_F(TemporaryTablesTest, LazyObjectsAreMadeOnceAndDisconnectEndsThem)
{
    s_webHdfs->Seed(0, "");
    HDFSFileManager* client = m_connection.GetHDFSFileManager();
    DruneTemporaryTableManager* manager = m_connection.GetTemporaryTableManager();
    EXPECT_EQ(client, m_connection.GetHDFSFileManager());
    EXPECT_EQ(manager, m_connection.GetTemporaryTableManager());
    EXPECT_EQ("SPARK", manager->GetCatalog());
    // The statement hands out the connection's manager.
    AutoPtr<DSI::IStatement> statement = m_connection.CreateStatement();
    EXPECT_EQ(manager, dynamic_cast<Drune::DruneStatement&>(*statement).GetTemporaryTableManager());
    statement.Attach(nullptr);
    m_connection.GetSettings().m_hiveMinorVersion = 14;
    m_connection.Disconnect();
    EXPECT_TRUE(s_webHdfs->Requests().empty());
    // Made again after the disconnect, for the defaults' WebHDFS address.
    PointAtWebHdfs(m_connection.GetSettings());
    EXPECT_NE(nullptr, m_connection.GetTemporaryTableManager());
    EXPECT_NE(nullptr, m_connection.GetHDFSFileManager());
}

// At disconnect from a server before Hive 0.14 with temporary tables on, a
// manager is made only to run the sweep; otherwise none is made.
TEST_F(TemporaryTablesTest, DisconnectSweepsOnlyConnectedPreHive014ServersWithTemporaryTables)
{
    const struct
    {
        bool enabled;
        bool connected;
        uint16_t major;
        uint16_t minor;
        bool sweeps;
    } cases[] = {
        {true, true, 0, 13, true},   {true, true, 0, 7, true},   {true, true, 0, 14, false},
        {true, true, 1, 0, false},   {false, true, 0, 13, false}, {true, false, 0, 13, false},
    };
    for (const auto& c : cases)
    {
        s_webHdfs->Seed(0, "");
        Drune::DruneSettings& settings = m_connection.GetSettings();
        PointAtWebHdfs(settings);
        settings.m_enableTempTable = c.enabled;
        settings.m_isConnectionEstablished = c.connected;
        settings.m_hiveMajorVersion = c.major;
        settings.m_hiveMinorVersion = c.minor;
        m_connection.Disconnect();
        EXPECT_EQ(c.sweeps, !s_webHdfs->Requests().empty())
            << c.enabled << c.connected << " " << c.major << "." << c.minor;
        EXPECT_FALSE(m_connection.GetSettings().m_enableTempTable);
        EXPECT_FALSE(m_connection.GetSettings().m_isConnectionEstablished);
    }
}

TEST_F(TemporaryTablesTest, TheStatementsDataEngineSendsTheTextAsWritten)
{
    m_connection.GetCurrentDatabaseManager()->SetCurrentDatabase("sales");
    // The road that sends the text as written.
    m_connection.GetSettings().m_useNativeQuery = true;
    AutoPtr<DSI::IStatement> statement = m_connection.CreateStatement();
    AutoPtr<DSI::IDataEngine> engine = statement->CreateDataEngine();
    Drune::DruneDataEngine& drune = dynamic_cast<Drune::DruneDataEngine&>(*engine);
    EXPECT_EQ("SPARK", drune.GetCurrentCatalog());
    EXPECT_EQ("sales", drune.GetCurrentDatabase());
    EXPECT_FALSE(drune.IsPreparing());
    AutoPtr<DSI::IQueryExecutor> executor = engine->Prepare(Support::tavro_wstring("SELECT 'caf\xC3\xA9' FROM t"));
    EXPECT_TRUE(drune.IsPreparing());
    Drune::DruneQueryExecutor& query = dynamic_cast<Drune::DruneQueryExecutor&>(*executor);
    EXPECT_EQ("SELECT 'caf\xC3\xA9' FROM t", query.GetStatementString());
    EXPECT_EQ(0U, query.GetNumParams());
    query.CancelExecute();
    EXPECT_TRUE(query.IsCanceled());
    query.ClearCancel();
    EXPECT_FALSE(query.IsCanceled());
    // Nothing runs before Execute: the result set waits over its context.
    ASSERT_EQ(1, query.GetResults()->GetResultsCount());
    EXPECT_EQ(DSI::RESULT_SET, query.GetResults()->GetCurrentResult()->GetResultType());
    // A later change of the current database leaves this engine's copy.
    m_connection.GetCurrentDatabaseManager()->SetCurrentDatabase("other");
    EXPECT_EQ("sales", drune.GetCurrentDatabase());
}

} // namespace
