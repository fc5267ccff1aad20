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
#include "driver/DataEngine/TemporaryTable/DruneHiveTemporaryTable.h"
#include "driver/DataEngine/TemporaryTable/DruneTempTableMetadataCache.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTable.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"
#include "driver/DataEngine/TemporaryTable/HDFSFile.h"
#include "driver/DataEngine/TemporaryTable/HDFSFileManager.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/ConnectionSettingsRequest.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"

#include "ExceptionTesting.h"
#include "QuietWarningListener.h"
#include "oauth_testing.h"
#include "webhdfs_testing.h"
#include "typed_data_environment_testing.h"

#include <TestServer/FaultRule.h>
#include <TestServer/HS2Server.h>
#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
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

::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

// Both GUIDs are 32 characters long, the length the name recogniser asks for. OWN_GUID becomes the
// connection's m_connectionUuid, so a generated name that holds it belongs to the connection under
// test, while OTHER_GUID stands in names left by some other connection.
const char OWN_GUID[] = "0123456789abcdef0123456789abcdef";
const char OTHER_GUID[] = "fedcba9876543210fedcba9876543210";

// The WebHDFS address and names the connect procedure prepares.
void PointAtWebHdfs(Drune::DruneSettings& io_settings);

// Fixture with one driver connection per test that is not connected to any Hive server: tests
// write the settings directly and drive the connection's objects. The two HTTP servers are static
// and outlive single tests, so a test that compares requests or files begins with Seed, which also
// clears the recorded requests.
class TemporaryTablesTest : public ProductDriverTest
{
protected:
    // GoogleTest runs this once for each test suite, and the derived fixtures inherit it, so every
    // suite starts its own pair of servers. Ports can therefore differ between suites and must be
    // asked for, not remembered.
    static void SetUpTestSuite()
    {
        s_webHdfs.reset(new WebHdfsServer());
        s_responder.reset(new TokenServer("-", "-"));
    }
public:
    // Public and static because the free function PointAtWebHdfs needs the port, and because
    // SparkTemporaryTablesTest passes it to its base constructor before any fixture object is
    // complete.
    static int WebHdfsPort() { return s_webHdfs->Port(); }

protected:
    static void TearDownTestSuite()
    {
        s_webHdfs.reset();
        s_responder.reset();
    }

    // The dynamic_cast works on a reference, so a connection of another class throws std::bad_cast
    // here and does not leave a null pointer for later.
    TemporaryTablesTest()
        : m_holder(m_environment->CreateConnection()), m_connection(dynamic_cast<DruneConnection&>(*m_holder))
    {
        m_connection.RegisterWarningListener(&m_listener);
        // No connect procedure runs in this fixture, so the WebHDFS settings have to be filled in
        // by hand before the first call that makes the client or the manager.
        PointAtWebHdfs(m_connection.GetSettings());
    }

    // A WebHDFS client over the scripted responder.
    HDFSFileManager ResponderClient()
    {
        // Builds a client separate from the one m_connection.GetHDFSFileManager() hands out, which
        // goes on talking to the name node emulator. Both use the same settings and log; the
        // address alone differs. Each request through this client needs a reply given to
        // s_responder beforehand.
        return HDFSFileManager("127.0.0.1:" + std::to_string(s_responder->Port()), m_connection.GetSettings(),
                               *m_connection.GetLog());
    }

    static std::unique_ptr<WebHdfsServer> s_webHdfs;
    static std::unique_ptr<TokenServer> s_responder;
    // The order of these members matters. The listener is declared before the holder, so it is
    // destroyed after the connection it is registered with, and m_connection refers into the
    // object m_holder owns, so the holder has to be initialised first.
    QuietWarningListener m_listener;
    AutoPtr<DSI::IConnection> m_holder;
    DruneConnection& m_connection;
};

std::unique_ptr<WebHdfsServer> TemporaryTablesTest::s_webHdfs;
std::unique_ptr<TokenServer> TemporaryTablesTest::s_responder;

// Called by the constructor and again after a Disconnect, because disconnecting puts the settings
// back to their defaults. It sets the encoded directory alone; m_hdfsTempTableDir keeps whatever
// the settings hold. "/tmp/tavro" has no character that needs encoding, so its encoded form is the
// same text.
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
    // A slash separates segments and stays as it is, also when doubled or trailing. Inside a
    // segment a space becomes %20 and not a plus, "?" and "&" are encoded so that they cannot
    // start or split the query, and a UTF-8 letter is encoded byte by byte: C3 A9 gives %C3%A9,
    // with capital hex digits.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/tavro", "/tmp/tavro"},     {"/tmp/my dir/", "/tmp/my%20dir/"}, {"a//b", "a//b"},
        {"/", "/"},                       {"x?y&z", "x%3Fy%26z"},             {"/caf\xC3\xA9", "/caf%C3%A9"},
        {"no/trailing", "no/trailing"},
    };
    for (const auto& c : cases)
    {
        // Starting from a stale text shows that the result replaces the output string and is not
        // appended to it.
        std::string encoded = "stale";
        HDFSFileManager::UrlEncodeHdfsPath(c.first, encoded);
        EXPECT_EQ(c.second, encoded) << c.first;
    }
    // An empty path is the exception: the output keeps its former text, so a caller that reuses a
    // string must not expect it to be cleared.
    std::string untouched = "kept";
    HDFSFileManager::UrlEncodeHdfsPath("", untouched);
    EXPECT_EQ("kept", untouched);
}

TEST_F(TemporaryTablesTest, WebHdfsRequestsCarryTheirOperationAndUser)
{
    // The first argument is the name node's clock, which a newly created file gets as its
    // modification time; the file entry carries its own owner and time.
    s_webHdfs->Seed(5000, FileEntry("/tmp/tavro/a", "alice", 7));
    HDFSFileManager& client = *m_connection.GetHDFSFileManager();
    // The path is given without its leading slash and still lands at /tmp/x. Other tests create
    // with a leading slash and get the same form of URL, so the client puts exactly one slash
    // after the prefix.
    client.CreateHDFSFile("tmp/x");
    EXPECT_TRUE(s_webHdfs->HasFile("/tmp/x"));
    const HDFSFileStatus created = client.GetHDFSFileStatus("/tmp/x");
    EXPECT_EQ(5000U, created.modificationTime);
    EXPECT_EQ("hdfs", created.owner);
    // Three blank entries go in and one comes out: the listing replaces the vector's content. The
    // entry's pathSuffix is the name within the directory, "a", not the full path, so callers have
    // to join it to the directory themselves.
    std::vector<HDFSFileStatus> entries(3);
    client.GetStatusOfFilesInDirectory("/tmp/tavro", entries);
    ASSERT_EQ(1U, entries.size());
    EXPECT_EQ("a", entries[0].pathSuffix);
    EXPECT_EQ("alice", entries[0].owner);
    EXPECT_EQ(7U, entries[0].modificationTime);
    // The three forms of the user argument: a name is sent as given, a pointer to an empty string
    // falls back to m_hdfsUser, and a null pointer further down is used once that setting is
    // empty, which leaves user.name out of the request. The second delete of /tmp/x finds no file
    // and still raises nothing.
    const std::string given = "bob";
    const std::string empty;
    client.Delete("/tmp/x", &given);
    client.Delete("/tmp/x", &empty);
    // The client already exists at this point, yet its later requests lose user.name. It reads the
    // connection's live settings for each request and holds no copy of the user taken when it was
    // made.
    m_connection.GetSettings().m_hdfsUser.clear();
    client.CreateHDFSFile("tmp/y");
    client.Delete("/tmp/y", nullptr);
    // The whole exchange is compared, so order and spelling count. A create takes two requests,
    // one to the name node and one to the data node address it redirects to, with the query
    // carried over. The two status requests send no user name, and the delete spells its parameter
    // "OP" in capitals.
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
    EXPECT_EQ("100|DruneRESTErrCheckKeys|WebHDFS|HTTP status 404|WebHDFSHost and WebHDFSPort", RaisedErrorText([&] { client.GetHDFSFileStatus(""); }));
    // The request did go out: with nothing seeded the name node answers 404, and that status ends
    // up in the message checked above.
    EXPECT_EQ(std::vector<std::string>{"GET /webhdfs/v1/?op=GETFILESTATUS"}, s_webHdfs->Requests());

    // A name node that does not answer: the message names the keys that
    // give its address.
    HDFSFileManager unreachable("127.0.0.1:1", m_connection.GetSettings(), *m_connection.GetLog());
    // RaisedErrorText gives a leading number, the message key and the parameters, joined by "|".
    // Here the third parameter is curl's own text for a refused connection, where an answered
    // request has "HTTP status" and the code.
    EXPECT_EQ("100|DruneRESTErrCheckKeys|WebHDFS|Couldn't connect to server|WebHDFSHost and WebHDFSPort",
              RaisedErrorText([&] { unreachable.GetHDFSFileStatus("/tmp/a"); }));

    HDFSFileManager scripted = ResponderClient();
    // Two leftover entries, so that the empty listing below has something to clear.
    std::vector<HDFSFileStatus> entries(2);
    s_responder->Reply(200, "{\"FileStatuses\":{\"FileStatus\":[]}}");
    scripted.GetStatusOfFilesInDirectory("/d", entries);
    EXPECT_TRUE(entries.empty());
    // Each body fails at a different point of the decoding: no JSON at all, no outer member, an
    // object where the array of entries belongs, a missing member, and a member of the wrong type.
    // A wrong type is reported as a missing member. The fourth body lacks both "owner" and "type",
    // and the error names the first one looked for.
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
        // Each case gives the responder one reply and makes one request, so replies and cases stay
        // in step.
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
    // Only the start and the end of the message are checked, because the text between them depends
    // on how the HTTP library words a request without an address. The final part shows that the
    // blame falls on the data node step and not on the name node.
    EXPECT_EQ(0U, error.find("100|DruneRESTErrCheckKeys|WebHDFS|")) << error;
    EXPECT_NE(std::string::npos, error.find("the data node the name node at WebHDFSHost and WebHDFSPort redirects to")) << error;
}

TEST_F(TemporaryTablesTest, GeneratedNamesAreRecognisedByPrefixAndGuidLength)
{
    // A generated name is "tavrotemp_", case sensitive, then 32 characters of GUID. The token is
    // the text between the next underscore and the one after it or the end:
    // "tavrotemp_<guid>_123_ab" gives "123". A name that ends after the GUID or its underscore is
    // still generated, with an empty token, which the sweeps treat as having no expiry.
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
        // Stale texts make sure that the GUID and the token are really assigned, the empty token
        // included. For a name that is not generated nothing is claimed about the two outputs, so
        // a caller must test the result before it reads them.
        std::string guid = "stale";
        std::string token = "stale";
        EXPECT_EQ(c.generated, manager.ExtractTempTableGuidAndTimestamp(c.name, guid, token)) << c.name;
        if (c.generated)
        {
            EXPECT_EQ(c.guid, guid) << c.name;
            EXPECT_EQ(c.token, token) << c.name;
        }
    }
    // An ODBC temporary name is one that begins with "#"; a "#" further in does not count, a lone
    // "#" does, and an empty name must not be indexed. Narrow and wide strings have overloads of
    // their own.
    EXPECT_FALSE(DruneTemporaryTableManager::IsOdbcTempTableName(std::string()));
    EXPECT_TRUE(DruneTemporaryTableManager::IsOdbcTempTableName(std::string("#")));
    EXPECT_FALSE(DruneTemporaryTableManager::IsOdbcTempTableName(std::string("a#b")));
    EXPECT_TRUE(DruneTemporaryTableManager::IsOdbcTempTableName(Support::tavro_wstring("#t")));
}

// APPEND: the name node's redirect, then the rows in large bodies to the
// data node; the redirect's header in either case, and only to http.
TEST_F(TemporaryTablesTest, AppendSendsTheBufferInLargeBodiesToTheDataNode)
{
    s_webHdfs->Seed(0, "");
    HDFSFileManager& client = *m_connection.GetHDFSFileManager();
    // The create accounts for requests 0 and 1, the open for request 2 at the name node, and the
    // first body for request 3 at the data node. The index checks further down rely on this count.
    client.CreateHDFSFile("/tmp/a");
    std::unique_ptr<Drune::HDFSFile> file = client.OpenHDFSFile("/tmp/a");
    // One byte short of the threshold. Adding "y" reaches it exactly and still sends nothing; "z"
    // takes the buffer one byte past it, and the whole buffer goes out as a single body, not just
    // the part beyond the limit.
    const std::string full(Drune::HDFSFile::FLUSH_THRESHOLD - 1, 'x');
    file->Insert(full);
    file->Insert("y");
    EXPECT_TRUE(s_webHdfs->AppendBodies().empty()) << "exactly the threshold stays pending";
    file->Insert("z");
    ASSERT_EQ(1U, s_webHdfs->AppendBodies().size());
    EXPECT_EQ(full + "yz", s_webHdfs->AppendBodies()[0]);
    EXPECT_EQ(0U, file->GetPendingSize());
    file->Flush();
    EXPECT_EQ(1U, s_webHdfs->AppendBodies().size()) << "an empty buffer sends nothing";

    // A failed flush keeps the bytes; the retry sends the same ones.
    file->Insert("row 1\t");
    // The emulator answers one append with status 500 and then works again, which lets the same
    // buffer be flushed a second time.
    s_webHdfs->Knob("fail", "500 1");
    EXPECT_EQ("100|DruneRESTErrCheckKeys|WebHDFS|HTTP status 500|the data node the name node at WebHDFSHost and WebHDFSPort redirects to", RaisedErrorText([&] { file->Flush(); }));
    // The buffer is emptied only after a successful send. If a failed flush dropped it, this retry
    // would send nothing and the row would be lost; if part of it had been kept twice, the file's
    // contents below would show a repeated row.
    file->Flush();
    ASSERT_EQ(2U, s_webHdfs->AppendBodies().size());
    EXPECT_EQ("row 1\t", s_webHdfs->AppendBodies()[1]);
    EXPECT_EQ(full + "yzrow 1\t", s_webHdfs->Contents("/tmp/a"));
    // Discarded bytes are never sent, not even by the destructor.
    file->Insert("dropped");
    // Destroying a file flushes what is pending, as the "lower" step below relies on, so giving up
    // rows needs this explicit call before the object goes.
    file->DiscardBuffer();
    file.reset();
    EXPECT_EQ(2U, s_webHdfs->AppendBodies().size());
    const std::vector<std::string> requests = s_webHdfs->Requests();
    // Stops the test here when fewer than four requests were made, as the next two lines index
    // into the vector.
    ASSERT_LE(4U, requests.size());
    EXPECT_EQ("POST /webhdfs/v1/tmp/a?op=APPEND", requests[2]);
    EXPECT_EQ("POST /datanode/tmp/a?op=APPEND", requests[3]);

    // The header's name in lower case, as HTTP/2 sends it.
    s_webHdfs->Knob("location-name", "location");
    client.CreateHDFSFile("/tmp/b");
    // The file object is a temporary that ends with this statement. Its destructor sends the five
    // buffered bytes, so the contents can be checked on the next line without a Flush.
    client.OpenHDFSFile("/tmp/b")->Insert("lower");
    EXPECT_EQ("lower", s_webHdfs->Contents("/tmp/b"));
    // A redirect to another scheme is refused before anything goes there.
    s_webHdfs->Knob("location-name", "");
    s_webHdfs->Knob("location-scheme", "ftp");
    const size_t before = s_webHdfs->Requests().size();
    const std::string refused = RaisedErrorText([&] { client.CreateHDFSFile("/tmp/c"); });
    EXPECT_EQ(0U, refused.find("100|DruneRESTErr|WebHDFS|")) << refused;
    EXPECT_EQ(0U, RaisedErrorText([&] { client.OpenHDFSFile("/tmp/b"); }).find("100|DruneRESTErr|WebHDFS|"));
    // One request is for the refused create and one for the refused open. Both stop at the name
    // node's answer, so neither adds a data node request.
    EXPECT_EQ(before + 2, s_webHdfs->Requests().size()) << "only the name node was asked";
    EXPECT_FALSE(s_webHdfs->HasFile("/tmp/c"));
}

// What the sweep at the manager's destruction leaves, on the name node's
// clock (1000000 here).
TEST_F(TemporaryTablesTest, DestructionSweepsWhatOtherConnectionsLetExpire)
{
    // The clock decides two limits. A data file goes when its expiry token is at or before the
    // clock, so 1000000 is deleted and 1000001 stays. Another connection's timestamp file goes
    // once it is 300000 milliseconds old: modified at 700000 it is deleted, at 700001 it stays.
    const uint64_t now = 1000000;
    const std::string dir = "/tmp/tavro/";
    const std::string own = dir + "tavrotemp_" + OWN_GUID;
    const std::string other = dir + "tavrotemp_" + OTHER_GUID;
    const struct
    {
        std::string path;
        std::string owner;
        uint64_t modified;
        // Whether the path must still exist after the disconnect; compared with the emulator's own
        // files, not with the requests.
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
    // The sweep depends on the server's version: it runs for 0.13, while the test after this one
    // shows that 0.14 and later send nothing.
    m_connection.GetSettings().m_hiveMinorVersion = 13;
    // The call is made for its side effect. The settings do not say that a connection is
    // established, so Disconnect would not make a manager for the sweep on its own; one that
    // already exists is destroyed by Disconnect, and its destructor does the sweeping.
    m_connection.GetTemporaryTableManager();
    m_connection.Disconnect();
    for (const auto& file : files)
    {
        EXPECT_EQ(file.stays, s_webHdfs->HasFile(file.path)) << file.path;
    }
    const std::vector<std::string> requests = s_webHdfs->Requests();
    const std::string timestamp = std::string("/tmp/tavro/tavrotemp_") + OWN_GUID + "_timestamp";
    // The clock is read for the dropping of expired tables (which finds no
    // server here) and again for the files.
    ASSERT_EQ(12U, requests.size());
    // The two clock readings start at requests 0 and 3. Rewriting the timestamp file gives it the
    // name node's present time, and the status request reads that back, so the local machine's
    // clock plays no part.
    for (size_t clock : {0U, 3U})
    {
        EXPECT_EQ(0U, requests[clock].find("PUT /webhdfs/v1" + timestamp + "?op=CREATE&"));
        EXPECT_EQ("GET /webhdfs/v1" + timestamp + "?op=GETFILESTATUS", requests[clock + 2]);
    }
    EXPECT_EQ("GET /webhdfs/v1/tmp/tavro?op=LISTSTATUS", requests[6]);
    // In the listing's order, each as "HDFSUser", whoever the listing says
    // owns it.
    EXPECT_EQ("DELETE /webhdfs/v1" + dir + "tavrotemp_" + std::string(31, 'a') +
                  "b_timestamp?OP=DELETE&recursive=true&user.name=hdfs",
              requests[7]);
    // The expiry tokens come in text order, not by value: _1000000, then _2, then _999999. The
    // _1000001 entry is passed over because it has not expired.
    EXPECT_EQ("DELETE /webhdfs/v1" + other + "_1000000_ab?OP=DELETE&recursive=true&user.name=hdfs", requests[8]);
    // The listed name goes into the URL encoded.
    EXPECT_EQ("DELETE /webhdfs/v1" + other + "_2_a%20b%23c%3Fd?OP=DELETE&recursive=true&user.name=hdfs",
              requests[9]);
    EXPECT_EQ("DELETE /webhdfs/v1" + other + "_999999_ab?OP=DELETE&recursive=true&user.name=hdfs", requests[10]);
    // Its own timestamp file last.
    EXPECT_EQ("DELETE /webhdfs/v1" + timestamp + "?OP=DELETE&recursive=true&user.name=hdfs", requests[11]);
    EXPECT_FALSE(s_webHdfs->HasFile(timestamp));
}

TEST_F(TemporaryTablesTest, DestructionOnHive014OrLaterOrWithoutNameNodeSendsNothingAndRaisesNothing)
{
    // The token 1 is long past on the clock of 1000 seeded below, so a sweep that did run would
    // delete this file and the test would notice.
    const std::string expired = std::string("/tmp/tavro/tavrotemp_") + OTHER_GUID + "_1_ab";
    const struct
    {
        uint16_t major;
        uint16_t minor;
    } versions[] = {{0, 14}, {1, 2}, {3, 0}};
    for (const auto& version : versions)
    {
        // Seeding in each round puts the file back and empties the request list, so one version's
        // result cannot hide another's.
        s_webHdfs->Seed(1000, FileEntry(expired, "carol", 0));
        m_connection.GetSettings().m_hiveMajorVersion = version.major;
        m_connection.GetSettings().m_hiveMinorVersion = version.minor;
        m_connection.GetTemporaryTableManager();
        m_connection.Disconnect();
        // Disconnect has just reset the settings. Without this call the next round would run
        // against the default address, and an empty request list here would prove nothing.
        PointAtWebHdfs(m_connection.GetSettings());
        EXPECT_TRUE(s_webHdfs->Requests().empty()) << version.major << "." << version.minor;
        EXPECT_TRUE(s_webHdfs->HasFile(expired));
    }
    // A name node that is not there ends the sweep without an error.
    m_connection.GetSettings().m_hiveMajorVersion = 0;
    m_connection.GetSettings().m_hiveMinorVersion = 13;
    // A port with no listener, so the first clock reading already fails. The sweep runs inside the
    // manager's destructor, and an exception leaving it would end the process, so the failure has
    // to be swallowed there.
    m_connection.GetSettings().m_webHdfsPort = static_cast<uint16_t>(FreePort());
    m_connection.GetTemporaryTableManager();
    EXPECT_NO_THROW(m_connection.Disconnect());
}

TEST_F(TemporaryTablesTest, LazyObjectsAreMadeOnceAndDisconnectEndsThem)
{
    s_webHdfs->Seed(0, "");
    // Client and manager are made by the first call and belong to the connection. The pointers may
    // be compared until the Disconnect below, which ends both objects.
    HDFSFileManager* client = m_connection.GetHDFSFileManager();
    DruneTemporaryTableManager* manager = m_connection.GetTemporaryTableManager();
    EXPECT_EQ(client, m_connection.GetHDFSFileManager());
    EXPECT_EQ(manager, m_connection.GetTemporaryTableManager());
    EXPECT_EQ("SPARK", manager->GetCatalog());
    // The statement hands out the connection's manager.
    AutoPtr<DSI::IStatement> statement = m_connection.CreateStatement();
    EXPECT_EQ(manager, dynamic_cast<Drune::DruneStatement&>(*statement).GetTemporaryTableManager());
    // Lets go of the statement before the disconnect, since it hands out the connection's own
    // manager and must not outlive it.
    statement.Attach(nullptr);
    // Hive 0.14 needs no sweep, so the manager's end sends nothing and the request list can be
    // expected to be empty.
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
    // All three conditions must hold: tables enabled, connection established and a version below
    // 0.14. The major version is compared first: 1.0 has a minor version below 14 and still must
    // not be swept.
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
        // Every setting is written again in each round because the Disconnect of the round before
        // reset them, as the last two checks of the loop confirm.
        PointAtWebHdfs(settings);
        settings.m_enableTempTable = c.enabled;
        settings.m_isConnectionEstablished = c.connected;
        settings.m_hiveMajorVersion = c.major;
        settings.m_hiveMinorVersion = c.minor;
        m_connection.Disconnect();
        // No manager is asked for in this test, so any request comes from one that Disconnect made
        // for itself. The seeded node has no files; the clock readings alone are enough to tell a
        // sweep from none.
        EXPECT_EQ(c.sweeps, !s_webHdfs->Requests().empty())
            << c.enabled << c.connected << " " << c.major << "." << c.minor;
        EXPECT_FALSE(m_connection.GetSettings().m_enableTempTable);
        EXPECT_FALSE(m_connection.GetSettings().m_isConnectionEstablished);
    }
}

TEST_F(TemporaryTablesTest, TheStatementsDataEngineSendsTheTextAsWritten)
{
    // Has to come before the engine is made: the engine copies the current database at its
    // creation, as the end of this test shows.
    m_connection.GetCurrentDatabaseManager()->SetCurrentDatabase("sales");
    // The road that sends the text as written.
    m_connection.GetSettings().m_useNativeQuery = true;
    AutoPtr<DSI::IStatement> statement = m_connection.CreateStatement();
    AutoPtr<DSI::IDataEngine> engine = statement->CreateDataEngine();
    Drune::DruneDataEngine& drune = dynamic_cast<Drune::DruneDataEngine&>(*engine);
    EXPECT_EQ("SPARK", drune.GetCurrentCatalog());
    EXPECT_EQ("sales", drune.GetCurrentDatabase());
    EXPECT_FALSE(drune.IsPreparing());
    // No server is connected here, so Prepare has to get by without asking one. The text holds a
    // two-byte UTF-8 letter, which must survive the way into the wide string and back unchanged.
    AutoPtr<DSI::IQueryExecutor> executor = engine->Prepare(Support::tavro_wstring("SELECT 'caf\xC3\xA9' FROM t"));
    EXPECT_TRUE(drune.IsPreparing());
    Drune::DruneQueryExecutor& query = dynamic_cast<Drune::DruneQueryExecutor&>(*executor);
    EXPECT_EQ("SELECT 'caf\xC3\xA9' FROM t", query.GetStatementString());
    EXPECT_EQ(0U, query.GetNumParams());
    // A cancel leaves a flag that stays until ClearCancel, so an executor that is to be used again
    // has to be cleared first.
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

namespace {

using Drune::DruneHiveTemporaryTable;
using Drune::DruneLockedTemporaryTable;
using Drune::DruneTempTableMetadataCache;
using Drune::DruneTemporaryTable;

// A column of a temporary table's definition.
AutoPtr<DSI::IColumn> Column(const char* in_name, int16_t in_sqlType, const char* in_typeName)
{
    // The SQL type decides how the driver handles the cell, while the type name is the text that
    // goes into the table definition: "STRING" set here appears as `a` STRING in the CREATE TABLE
    // that the tests check. The new column takes over both the type and the metadata.
    AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType);
    type->SetTypeName(Support::tavro_wstring(in_typeName));
    AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
    metadata->m_name = Support::tavro_wstring(in_name);
    return AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata)));
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// A connection to the test server, whose LOAD DATA reads the WebHDFS
// emulator's files, with the manager and tables driven directly.
class ServerTemporaryTablesTest : public TemporaryTablesTest
{
protected:
    // in_setRows: what the server's "set -v" adds; in_keys: connection keys.
    ServerTemporaryTablesTest(const char* in_profile, const Keys& in_setRows, const Keys& in_keys)
    {
        // The order of steps matters. The WebHDFS node is seeded first with its clock at 1000, the
        // Hive server needs the node's data directory in its options before it starts, the port is
        // known only after Start, and a statement can be made only once the connection stands.
        s_webHdfs->Seed(1000, "");
        FerrowTestServer::ServerOptions options;
        options.profile = FerrowTestServer::ProfileNamed(in_profile);
        options.setRows = in_setRows;
        options.hdfsDirectory = s_webHdfs->DataDirectory();
        m_server.reset(new FerrowTestServer::HS2Server(options));
        const int port = m_server->Start();
        DSI::DSIConnSettingRequestMap map;
        Keys keys = {{"Host", "127.0.0.1"}, {"Port", std::to_string(port)}, {"AuthMech", "0"}, {"ThriftTransport", "0"}};
        keys.insert(keys.end(), in_keys.begin(), in_keys.end());
        // Assigning through the map means that a test's key with the same name replaces the
        // fixture's, because the test's keys come later in the list.
        for (const auto& key : keys)
        {
            map[Support::tavro_wstring(key.first)] = Support::Variant(Support::tavro_wstring(key.second));
        }
        m_connection.HandleConnect(map);
        m_statement = m_connection.CreateStatement();
        // Every test table has these two text columns, a and b, whatever is written to them;
        // numbers, bits and floating-point values are stored as their text.
        m_columns.AddColumn(Column("a", SQL_VARCHAR, "STRING"));
        m_columns.AddColumn(Column("b", SQL_VARCHAR, "STRING"));
    }

    ~ServerTemporaryTablesTest() override
    {
        // The statement goes first because it works with the connection's client and manager, and
        // the disconnect runs in the destructor's body, while m_server is still alive to answer
        // it. Several tests have done both already, so both must stand being repeated.
        m_statement.Attach(nullptr);
        m_connection.Disconnect();
    }

    Drune::DruneStatement& Statement() { return dynamic_cast<Drune::DruneStatement&>(*m_statement); }
    // The client belongs to the statement, so this may not be called after a test has detached
    // m_statement; nor may Cache, Run, CreateT or the row helpers, which use it.
    Drune::IDruneHiveClient& Client() { return *Statement().GetClient(); }
    DruneTemporaryTableManager& Manager() { return *m_connection.GetTemporaryTableManager(); }

    // A cache of this connection's temporary tables, as a data engine with
    // temporary tables on makes it.
    std::unique_ptr<DruneTempTableMetadataCache> Cache()
    {
        // Each call gives a new cache, but all of them share the connection's one manager. A
        // second cache therefore knows the tables created through the first while it still has to
        // fetch its listings anew.
        return std::make_unique<DruneTempTableMetadataCache>(Client(), Manager(), m_connection.GetSettings(),
                                                             *m_connection.GetLog(), "SPARK");
    }

    void CreateT(Drune::DruneMetadataCache& io_cache)
    {
        // The cache is handed over so that it learns of the new table at once. A second call while
        // #t exists raises TempTableAlreadyExistsError.
        Manager().CreateTable("default", "#t", m_columns, io_cache, Client());
    }

    // The handle to the table is a temporary that ends with the statement; the name is returned by
    // value and so outlives it.
    std::string BackendName() { return Manager().GetLockedBackendTemporaryTable("default", "#t")->GetBackendTableName(); }

    // The statements the server ran since the last call.
    std::vector<std::string> Statements()
    {
        std::vector<std::string> statements;
        const std::vector<FerrowTestServer::CallRecord> calls = m_server->Calls();
        // Starts after the calls reported last time. Calls without statement text are skipped but
        // still counted, so m_seen is an index into all calls. Tests often call this and drop the
        // result, to leave out whatever ran before the step they check.
        for (size_t i = m_seen; i < calls.size(); ++i)
        {
            if (!calls[i].statement.empty())
            {
                statements.push_back(calls[i].statement);
            }
        }
        m_seen = calls.size();
        return statements;
    }

    void Run(const std::string& in_statement)
    {
        // Runs the text straight through the client, past the manager and the caches. That is how
        // tests change the server without the driver's bookkeeping hearing of it.
        AutoPtr<Drune::DruneQueryExecutionContext> context(Client().CreateQueryExecutionContext(
            in_statement, Drune::WILL_NOT_CANCEL, true, nullptr, nullptr, nullptr));
        Client().Execute(*context);
    }

    // Every row of the table read through its engine table, cells as text
    // or "<null>".
    std::vector<std::vector<std::string>> ReadRows(Drune::DruneMetadataCache& io_cache)
    {
        // Opening the table for reading is what brings pending rows in: the data file is loaded
        // into the server table before the rows are selected. A test that checks LOAD DATA can
        // therefore simply call this function.
        DruneTemporaryTable table(Statement(), m_connection.GetSettings(), io_cache, Manager(), "SPARK", "SPARK",
                                  "default", "#t", SQLEngine::TABLE_OPEN_READ_ONLY);
        DSI::IColumns& columns = *table.GetSelectColumns();
        std::vector<std::vector<std::string>> rows;
        AutoPtr<Support::SqlTypeMetadata> text =
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_VARCHAR);
        AutoPtr<Support::SqlData> cell =
            Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(text.Get());
        while (table.Move(DSI::DSI_DIR_NEXT, 1))
        {
            rows.emplace_back();
            for (uint16_t column = 0; column < columns.GetColumnCount(); ++column)
            {
                table.RetrieveData(column, cell.Get(), 0, -1);
                // One cell object serves all columns and rows, so its content is copied out at
                // once. The null flag is tested before the buffer is read, and the length is
                // passed on because the buffer's text need not end in a zero byte.
                rows.back().push_back(cell->IsNull() ? "<null>"
                                                     : std::string(static_cast<const char*>(cell->GetBuffer()),
                                                                   cell->GetLength()));
            }
        }
        return rows;
    }

    // One row through the engine's table object: a number and a text, or
    // NULL for a null text.
    void InsertRow(Drune::DruneMetadataCache& io_cache, const char* in_number, const char* in_text)
    {
        // Each call opens a table object of its own, yet the rows of successive calls gather in
        // the same data file, because that file belongs to the manager's table and not to this
        // object.
        DruneTemporaryTable table(Statement(), m_connection.GetSettings(), io_cache, Manager(), "SPARK", "SPARK",
                                  "default", "#t", SQLEngine::TABLE_OPEN_READ_WRITE);
        AutoPtr<Support::SqlTypeMetadata> type =
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_VARCHAR);
        AutoPtr<Support::SqlData> cell =
            Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(type.Get());
        table.AppendRow();
        const char* values[] = {in_number, in_text};
        for (uint16_t column = 0; column < 2; ++column)
        {
            // A null text sets the flag and leaves the rest of the cell alone; for a text the flag
            // must be cleared again, as the cell may still be null from the column before.
            cell->SetNull(nullptr == values[column]);
            if (nullptr != values[column])
            {
                const size_t length = std::strlen(values[column]);
                cell->SetLength(static_cast<uint32_t>(length));
                std::memcpy(cell->GetBuffer(), values[column], length);
            }
            table.WriteData(column, cell.Get(), 0, false);
        }
        // The row is handed to the data file here. A row without this call leaves nothing behind,
        // as the batch test shows with its refused row.
        table.OnFinishRowUpdate();
    }

    std::unique_ptr<FerrowTestServer::HS2Server> m_server;
    AutoPtr<DSI::IStatement> m_statement;
    DSI::DSIResultSetColumns m_columns{true};
    // Index of the first call that Statements has not reported yet. One test sets it directly to
    // skip all calls up to then.
    size_t m_seen = 0;
};

// Spark 2.4 on Hive 0.13.1 (its "set -v" says so): the product's switch
// keeps temporary tables off, so the connection has none of their values
// until the test gives them.
class EmulatedTemporaryTablesTest : public ServerTemporaryTablesTest
{
protected:
    EmulatedTemporaryTablesTest() : ServerTemporaryTablesTest("spark2", {{"spark.sql.hive.version", "0.13.1"}}, {})
    {
        // Done after the base class has connected, since connecting with temporary tables off
        // leaves these values unset. Tests can then use OWN_GUID in the names they expect.
        PointAtWebHdfs(m_connection.GetSettings());
    }
};

// Spark 3.5 on Hive 2.3: the connection turns temporary tables on itself
// and reads their keys then.
class SparkTemporaryTablesTest : public ServerTemporaryTablesTest
{
protected:
    SparkTemporaryTablesTest()
        : ServerTemporaryTablesTest("spark", {},
                                    {{"WebHDFSHost", "127.0.0.1"},
                                     {"WebHDFSPort", std::to_string(TemporaryTablesTest::WebHdfsPort())},
                                     {"HDFSTempTableDir", "/tmp/tavro"}})
    {
    }
};

TEST_F(EmulatedTemporaryTablesTest, RowsTravelThroughTheDataFileAndLoadDataAsWritten)
{
    const Drune::DruneSettings& settings = m_connection.GetSettings();
    ASSERT_EQ(0, settings.m_hiveMajorVersion);
    ASSERT_EQ(13, settings.m_hiveMinorVersion);
    EXPECT_FALSE(settings.m_enableTempTable);
    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    // Throws away the statements of connecting and preparing, so that created[0] below is the
    // CREATE TABLE.
    Statements();
    CreateT(*cache);
    // Expires "TempTableTTL" (10) minutes after the name node's clock.
    const std::string name = std::string("tavrotemp_") + OWN_GUID + "_601000_64656661756c742374";
    // The clock stands at 1000 and the time to live is 10 minutes: 1000 + 10 × 60 × 1000 = 601000
    // milliseconds. The expiry is part of the name so that other connections can tell from a
    // listing alone when the table may be dropped.
    EXPECT_EQ(name, BackendName());
    const std::vector<std::string> created = Statements();
    ASSERT_FALSE(created.empty());
    // The tab, backslash and line feed named here are the ones the data file is written with. The
    // table definition and the writer of the cells must change together, or rows would be split in
    // the wrong places.
    EXPECT_EQ("CREATE TABLE `default`.`" + name +
                  "` (`a` STRING, `b` STRING) ROW FORMAT DELIMITED FIELDS TERMINATED BY '\t' "
                  "ESCAPED BY '\\\\' LINES TERMINATED BY '\n'",
              created[0]);
    EXPECT_EQ("100|TempTableAlreadyExistsError|SPARK.default.#t", RaisedErrorText([&] { CreateT(*cache); }));

    // A tab, a line feed, a backslash, NULL and the text NULL each read
    // back as written.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"1", "a\tb"}, {"2", "line\nfeed"}, {"3", "back\\slash"}, {"4", nullptr}, {"5", "NULL"}};
    for (const auto& row : rows)
    {
        InsertRow(*cache, row.first, row.second);
    }
    // Data files are named after the server table with a running number, starting at _0. The file
    // is there before any load, though its rows may still be waiting in the buffer.
    const std::string file = "/tmp/tavro/" + name + "_0";
    EXPECT_TRUE(s_webHdfs->HasFile(file));
    Statements();
    const std::vector<std::vector<std::string>> expected = {
        {"1", "a\tb"}, {"2", "line\nfeed"}, {"3", "back\\slash"}, {"4", "<null>"}, {"5", "NULL"}};
    EXPECT_EQ(expected, ReadRows(*cache));
    // A cell ends with a tab, the last one of a row too. The line feed comes before the next row
    // and not after each one, so the file ends without it. Inside a cell a tab and a backslash get
    // a backslash in front, a line feed becomes backslash and n, and NULL is \N, which keeps it
    // apart from the text NULL.
    EXPECT_EQ("1\ta\\\tb\t\n2\tline\\nfeed\t\n3\tback\\\\slash\t\n4\t\\N\t\n5\tNULL\t", s_webHdfs->Contents(file));
    const std::vector<std::string> sent = Statements();
    ASSERT_FALSE(sent.empty());
    // The load comes before any statement that reads. The file is named by its HDFS path, without
    // the /webhdfs/v1 prefix of the requests.
    EXPECT_EQ("LOAD DATA INPATH '" + file + "' INTO TABLE `default`.`" + name + "`", sent[0]);

    // A second reading loads nothing; a row after the load starts file _1
    // with its first field.
    EXPECT_EQ(expected, ReadRows(*cache));
    for (const std::string& statement : Statements())
    {
        EXPECT_EQ(std::string::npos, statement.find("LOAD DATA")) << statement;
    }
    InsertRow(*cache, "6", "six");
    EXPECT_EQ(6U, ReadRows(*cache).size());
    // Replacing the last digit turns _0 into _1. The new file begins directly with "6": a line
    // feed left over from the previous file would put an empty row in front.
    EXPECT_EQ("6\tsix\t", s_webHdfs->Contents(file.substr(0, file.size() - 1) + "1"));

    // Dropping sends DROP TABLE and leaves no file; the name is free again.
    InsertRow(*cache, "7", "pending");
    Manager().DropTable("default", "#t", Client());
    EXPECT_FALSE(Manager().HasTempTable("default", "#t"));
    EXPECT_FALSE(s_webHdfs->HasFile(file.substr(0, file.size() - 1) + "2"));
    const std::vector<std::string> dropped = Statements();
    ASSERT_FALSE(dropped.empty());
    EXPECT_EQ(0U, dropped.back().find("DROP TABLE IF EXISTS")) << dropped.back();
    EXPECT_NE(std::string::npos, dropped.back().find(name)) << dropped.back();
    // Dropping an unknown table is silent, unlike asking for its handle, which raises
    // TempTableNotExistError.
    Manager().DropTable("default", "#t", Client());
    EXPECT_TRUE(Statements().empty()) << "a second drop sends nothing";
    EXPECT_EQ("100|TempTableNotExistError|SPARK.default.#t",
              RaisedErrorText([&] { Manager().GetLockedBackendTemporaryTable("default", "#t"); }));
    EXPECT_NO_THROW(CreateT(*cache));
}

TEST_F(EmulatedTemporaryTablesTest, AFailedLoadCarriesTheServersMessageAndLeavesTheTableAsItWas)
{
    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    CreateT(*cache);
    InsertRow(*cache, "1", "one");
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1", "one"}}), ReadRows(*cache));
    const std::string file = "/tmp/tavro/" + BackendName() + "_";
    // Writes the text of one cell directly, with no engine table around it, so that file _1 exists
    // and the next read has something to load.
    Manager().GetLockedBackendTemporaryTable("default", "#t")->AppendRowText("lonely\t");
    EXPECT_TRUE(s_webHdfs->HasFile(file + "1"));
    Statements();
    // The server refuses the next statement, the load of that row's file.
    FerrowTestServer::FaultRule refusal = FerrowTestServer::ParseFaultRule(
        "call=ExecuteStatement,occurrence=1,kind=error,sqlState=42000,errorCode=0,message=the file is not a table");
    // The rule counts calls from the server's start, so the calls already made are added: with 12
    // ExecuteStatement calls behind it, occurrence 1 becomes 13, which is the next one. Nothing
    // may run between this line and the read, or the fault would hit another statement.
    refusal.occurrence += static_cast<int>(m_server->CallCount(refusal.call));
    m_server->AddFault(refusal);
    const std::string error = RaisedErrorText([&] { ReadRows(*cache); });
    // The error names the table as the application knows it, #t, and not by its generated server
    // name.
    EXPECT_EQ(0U, error.find("100|LoadDataIntoTempTableError|#t|")) << error;
    EXPECT_EQ(std::string::npos, error.find("No message available")) << error;
    EXPECT_NE(std::string::npos, error.find("the file is not a table")) << "the server's own message: " << error;
    // The refused file is gone, not offered again: the table reads as it
    // was, and the next row starts a file of its own with its first field.
    EXPECT_FALSE(s_webHdfs->HasFile(file + "1"));
    Statements();
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1", "one"}}), ReadRows(*cache));
    for (const std::string& statement : Statements())
    {
        EXPECT_EQ(std::string::npos, statement.find("LOAD DATA")) << statement;
    }
    InsertRow(*cache, "2", "two");
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1", "one"}, {"2", "two"}}), ReadRows(*cache));
    // The number _1 was used up by the refused file, so the next row goes to _2, and it starts
    // with "2" and no leading line feed.
    EXPECT_EQ("2\ttwo\t", s_webHdfs->Contents(file + "2"));
}

TEST_F(EmulatedTemporaryTablesTest, AFailedLoadOfAVanishedTableNamesTheTable)
{
    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    CreateT(*cache);
    InsertRow(*cache, "1", "one");
    // The server table vanishes behind the driver's back.
    Run("DROP TABLE `default`.`" + BackendName() + "`");
    // The handle is held across the failed load and the later name lookup, so the manager still
    // keeps its entry for #t even though the server table is gone.
    DruneLockedTemporaryTable table = Manager().GetLockedBackendTemporaryTable("default", "#t");
    // Calls the load directly. Reading through ReadRows would do more than the load, and the error
    // could then come from another step.
    const std::string error = RaisedErrorText([&] { table->LoadDataToTable(Client()); });
    EXPECT_EQ(0U, error.find("100|LoadDataIntoTempTableError|#t|")) << error;
    EXPECT_EQ(std::string::npos, error.find("No message available")) << error;
    EXPECT_FALSE(s_webHdfs->HasFile("/tmp/tavro/" + table->GetBackendTableName() + "_0"));
}

// A DML batch is all or nothing: its rows reach the server table when it
// finishes, and an abandoned batch takes its rows, written or half
// written, back with its data file.
TEST_F(EmulatedTemporaryTablesTest, ABatchLoadsItsRowsOrTakesThemBack)
{
    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    CreateT(*cache);
    InsertRow(*cache, "0", "outside a batch");
    const std::string file = "/tmp/tavro/" + BackendName() + "_";
    AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_VARCHAR);
    AutoPtr<Support::SqlData> cell =
        Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(type.Get());
    // Writes one text into a column through the shared cell. It does not begin or finish a row, so
    // the test decides where a row stops halfway.
    auto write = [&](DruneTemporaryTable& io_table, uint16_t in_column, const std::string& in_text) {
        cell->SetNull(false);
        cell->SetLength(static_cast<uint32_t>(in_text.size()));
        std::memcpy(cell->GetBuffer(), in_text.data(), in_text.size());
        io_table.WriteData(in_column, cell.Get(), 0, false);
    };
    {
        DruneTemporaryTable table(Statement(), m_connection.GetSettings(), *cache, Manager(), "SPARK", "SPARK",
                                  "default", "#t", SQLEngine::TABLE_OPEN_READ_WRITE);
        // A row refused after its first value writes nothing: the next row
        // follows the one before it on the next line.
        table.AppendRow();
        write(table, 0, "refused");
        InsertRow(*cache, "5", "after a refused row");
        Statements();
        // The rows written outside a batch are loaded before the batch
        // starts a file of its own.
        table.OnStartDMLBatch(SQLEngine::DSIExtResultSet::DSIEXT_DML_INSERT, 2);
        const std::vector<std::string> started = Statements();
        ASSERT_EQ(1U, started.size());
        EXPECT_EQ(0U, started[0].find("LOAD DATA INPATH '" + file + "0'")) << started[0];
        EXPECT_EQ("0\toutside a batch\t\n5\tafter a refused row\t", s_webHdfs->Contents(file + "0"));
        table.AppendRow();
        write(table, 0, "1");
        write(table, 1, "one");
        table.OnFinishRowUpdate();
        // The second row is refused after its first value.
        table.AppendRow();
        write(table, 0, "2");
        // The batch's file exists by now, so the check after the batch has finished shows a
        // removal and not a file that was never made.
        EXPECT_TRUE(s_webHdfs->HasFile(file + "1"));
        table.OnAbandonDMLBatch();
        AutoPtr<DSI::IResult> none;
        // An abandoned batch is still finished in the usual way. The finish must find nothing left
        // to load, so no LOAD DATA is sent.
        table.OnFinishDMLBatch(none);
        EXPECT_FALSE(s_webHdfs->HasFile(file + "1"));
        EXPECT_TRUE(Statements().empty()) << "nothing to load";

        // A batch that succeeds: a half-written row of the failed one left
        // nothing behind, and the rows are in the table when it finishes.
        table.OnStartDMLBatch(SQLEngine::DSIExtResultSet::DSIEXT_DML_INSERT, 2);
        for (const char* number : {"3", "4"})
        {
            table.AppendRow();
            write(table, 0, number);
            table.OnFinishRowUpdate();
        }
        table.OnFinishDMLBatch(none);
        // Column b is not written in these rows and still gets its tab, as an empty text, not as
        // NULL. Without it the rows would be short of a field.
        EXPECT_EQ("3\t\t\n4\t\t", s_webHdfs->Contents(file + "2"));
        const std::vector<std::string> finished = Statements();
        ASSERT_EQ(1U, finished.size());
        EXPECT_EQ(0U, finished[0].find("LOAD DATA INPATH '" + file + "2'")) << finished[0];
    }
    // Rows "1" and "2" are absent: the first was complete, the second half written, and both went
    // with the abandoned batch.
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {"0", "outside a batch"}, {"5", "after a refused row"}, {"3", ""}, {"4", ""}}),
              ReadRows(*cache));
}

TEST_F(SparkTemporaryTablesTest, TheConnectionTurnsTablesOnAndMakesServerTemporaryTables)
{
    const Drune::DruneSettings& settings = m_connection.GetSettings();
    ASSERT_TRUE(settings.m_enableTempTable);
    // The keys were read once the server turned the tables on.
    const std::string guid = settings.m_connectionUuid;
    // The connection makes its own GUID here, so names must be built from the settings and not
    // from OWN_GUID. It has the 32 characters that the name recogniser expects.
    ASSERT_EQ(32U, guid.size());
    EXPECT_EQ(std::string::npos, guid.find_first_not_of("0123456789abcdef")) << guid;
    EXPECT_EQ("127.0.0.1", settings.m_webHdfsHost);
    EXPECT_EQ("/tmp/tavro/tavrotemp_" + guid + "_timestamp", settings.m_hdfsTimestampFilePath);

    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    Statements();
    CreateT(*cache);
    // A server temporary table has another prefix and no expiry in its name, since it ends with
    // the server's session and no other connection needs to judge its age. The part after the GUID
    // is the same as in the emulated table's name for the same schema and table.
    const std::string name = "TMP_" + guid + "64656661756c742374";
    EXPECT_EQ(name, BackendName());
    const std::vector<std::string> created = Statements();
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(0U, created[0].find("CREATE TEMPORARY TABLE `default`.`" + name + "` (`a` STRING, `b` STRING) ROW "
                                  "FORMAT DELIMITED"))
        << created[0];
    EXPECT_TRUE(s_webHdfs->Requests().empty()) << "no clock is read for the name";
    std::set<Drune::DruneTableDescription> listed;
    cache->GetTables("SPARK", "default", listed);
    // Table descriptions are ordered by name without regard to the type, so looking one up with an
    // empty type finds it whatever type it was listed with.
    EXPECT_EQ(0U, listed.count(Drune::DruneTableDescription(name, "")));
    EXPECT_EQ(1U, listed.count(Drune::DruneTableDescription("#t", "")));
    InsertRow(*cache, "1", "one");
    InsertRow(*cache, "2", nullptr);
    const std::vector<std::vector<std::string>> expected = {{"1", "one"}, {"2", "<null>"}};
    EXPECT_EQ(expected, ReadRows(*cache));

    // Rows still pending at disconnect are not left in HDFS: the file is
    // deleted unsent, while the server's session ends its own table.
    InsertRow(*cache, "3", "pending");
    const std::string pending = "/tmp/tavro/" + name + "_1";
    EXPECT_TRUE(s_webHdfs->HasFile(pending));
    // The row is shorter than the flush threshold and so still sits in the buffer. An unchanged
    // count of bodies after the disconnect shows that it was discarded and not flushed by the
    // file's destructor.
    const size_t bodies = s_webHdfs->AppendBodies().size();
    // Cache and statement refer to the manager and the client that Disconnect ends, so they are
    // let go first.
    cache.reset();
    m_statement.Attach(nullptr);
    Statements();
    m_connection.Disconnect();
    EXPECT_FALSE(s_webHdfs->HasFile(pending));
    EXPECT_EQ(bodies, s_webHdfs->AppendBodies().size());
    for (const std::string& statement : Statements())
    {
        EXPECT_EQ(std::string::npos, statement.find("DROP TABLE")) << statement;
    }
}

TEST_F(EmulatedTemporaryTablesTest, TheCacheShowsOdbcNamesAndForgetsAVanishedTable)
{
    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    CreateT(*cache);
    Manager().CreateTable("default", "#u", m_columns, *cache, Client());
    // Another connection's expired table and an ordinary table.
    const std::string other = std::string("tavrotemp_") + OTHER_GUID + "_5_6162";
    Run("CREATE TABLE `default`.`" + other + "` (x INT)");
    Run("CREATE TABLE `default`.`plain` (x INT)");
    // The cache the tables were created through lists them by ODBC name only.
    std::set<Drune::DruneTableDescription> creating;
    cache->GetTables("SPARK", "default", creating);
    for (const Drune::DruneTableDescription& table : creating)
    {
        EXPECT_NE(0U, table.m_tableName.find("tavrotemp_")) << table.m_tableName;
    }
    EXPECT_EQ(1U, creating.count(Drune::DruneTableDescription("#t", "")));
    // This cache was not there when the tables were created, so it has to work from the server's
    // listing and the manager's records: generated names are taken out, and #t and #u are put in
    // as ordinary entries of type TABLE.
    std::unique_ptr<DruneTempTableMetadataCache> fresh = Cache();
    std::set<Drune::DruneTableDescription> tables;
    fresh->GetTables("SPARK", "default", tables);
    std::vector<std::string> names;
    for (const Drune::DruneTableDescription& table : tables)
    {
        names.push_back(table.m_tableName + ":" + table.m_tableType);
    }
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "#t:TABLE"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "#u:TABLE"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "plain:TABLE"));
    for (const std::string& listed : names)
    {
        EXPECT_NE(0U, listed.find("tavrotemp_")) << listed;
    }
    // The name is converted in place. An ODBC temporary name is replaced by its server name, a
    // name without "#" is left alone, and an unknown "#" name raises an error and is not passed on
    // to the server.
    std::string converted = "#t";
    fresh->ConverToBackendTableName("default", converted);
    EXPECT_EQ(BackendName(), converted);
    std::string plain = "plain";
    fresh->ConverToBackendTableName("default", plain);
    EXPECT_EQ("plain", plain);
    std::string unknown = "#x";
    EXPECT_EQ("100|TempTableNotExistError|SPARK.default.#x",
              RaisedErrorText([&] { fresh->ConverToBackendTableName("default", unknown); }));
    // The other connection's table was recorded: the sweep at disconnect
    // drops it (expiry 5 is long past on the name node's clock).
    m_seen = m_server->Calls().size();

    // #t's server table is dropped behind the driver's back.
    Run("DROP TABLE `default`.`" + BackendName() + "`");
    EXPECT_EQ("100|DruneTempTableNoLongerExistError|SPARK.default.#t",
              RaisedErrorText([&] { fresh->GetTableColumns("SPARK", "default", "#t"); }));
    // The failed lookup also takes the entry out of the manager. That is why the next cache
    // reports that the table does not exist, where the first one reported that it no longer
    // exists.
    EXPECT_FALSE(Manager().HasTempTable("default", "#t"));
    std::unique_ptr<DruneTempTableMetadataCache> later = Cache();
    EXPECT_EQ("100|TempTableNotExistError|SPARK.default.#t",
              RaisedErrorText([&] { later->GetTableColumns("SPARK", "default", "#t"); }));

    m_statement.Attach(nullptr);
    fresh.reset();
    later.reset();
    cache.reset();
    Statements();
    m_connection.Disconnect();
    bool otherDropped = false;
    for (const std::string& statement : Statements())
    {
        // Both the kind of statement and the table's name must match, because the disconnect can
        // send other drops as well.
        otherDropped = otherDropped || (0 == statement.find("DROP TABLE IF EXISTS") &&
                                        std::string::npos != statement.find(other));
    }
    EXPECT_TRUE(otherDropped);
}

} // namespace

namespace {

// A listing from the server loses every generated name; other connections'
// expiries are recorded, and at disconnect the tables whose expiry is
// before the name node's time (1000 here) are dropped.
TEST_F(EmulatedTemporaryTablesTest, ListingsLoseGeneratedNamesAndTheSweepDropsWhatExpired)
{
    const std::string own = std::string("tavrotemp_") + OWN_GUID;
    const std::string other = std::string("tavrotemp_") + OTHER_GUID;
    // "stays" tells whether the name remains in the filtered listing, "dropped" whether the
    // disconnect sends a DROP for it. A name can vanish from the listing without being dropped:
    // that needs another connection's GUID and a numeric expiry before 1000. At 1000 exactly a
    // table is kept, while a data file is deleted at that point.
    const struct
    {
        std::string name;
        bool stays;
        bool dropped;
    } cases[] = {
        {"orders", true, false},
        {"tavrotemp_x", true, false},               // a GUID of another length
        {"TMP_" + std::string(OTHER_GUID), true, false}, // another session's server temporary table
        {"TMP_" + std::string(OWN_GUID) + "2374", false, false}, // this one's: listed by ODBC name
        {own + "_5_ab", false, false},               // this connection's: listed by ODBC name
        {other, false, false},                       // no expiry token: no record
        {other + "_12ab_cd", false, false},          // not a number: no record
        {other + "_999_ab", false, true},            // expired
        {other + "_1000_ab", false, false},          // expiring now: kept
        {other + "_1001_ab", false, false},
    };
    std::set<Drune::DruneTableDescription> listing;
    for (const auto& c : cases)
    {
        listing.insert(Drune::DruneTableDescription(c.name, "TABLE"));
    }
    // The same listing is filtered twice, since a real one can be fetched repeatedly. The expired
    // table must be recorded once, and the single DROP expected at the end depends on it.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::set<Drune::DruneTableDescription> filtered = listing;
        Manager().FilterTempTables("default", filtered);
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.stays, 0U != filtered.count(Drune::DruneTableDescription(c.name, ""))) << c.name;
        }
    }
    // The statement is let go before the disconnect, and the next line drops what ran before, so
    // that the loop sees the statements of the disconnect alone.
    m_statement.Attach(nullptr);
    Statements();
    m_connection.Disconnect();
    std::vector<std::string> drops;
    for (const std::string& statement : Statements())
    {
        // The initial schema was listed through the filter already.
        EXPECT_EQ(std::string::npos, statement.find("SHOW TABLES")) << statement;
        if (0 == statement.find("DROP TABLE IF EXISTS"))
        {
            drops.push_back(statement);
        }
    }
    ASSERT_EQ(1U, drops.size());
    EXPECT_NE(std::string::npos, drops[0].find(other + "_999_ab")) << drops[0];
}

} // namespace

namespace {

// The cells the engine's table writes: a bit as true or false, a default as
// NULL, a column never written as an empty text, texts of several calls
// concatenated and a NULL after a text replacing it.
TEST_F(EmulatedTemporaryTablesTest, CellsOfBitsDefaultsAndSeveralWrites)
{
    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    CreateT(*cache);
    AutoPtr<Support::SqlTypeMetadata> bitType =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_BIT);
    AutoPtr<Support::SqlData> bit =
        Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(bitType.Get());
    AutoPtr<Support::SqlTypeMetadata> textType =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_VARCHAR);
    AutoPtr<Support::SqlData> text =
        Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(textType.Get());
    // Both helpers refill one shared cell and return a pointer to it, so the value has to be
    // written to the table before the next call.
    auto setBit = [&](unsigned char in_value) {
        bit->SetNull(false);
        *static_cast<unsigned char*>(bit->GetBuffer()) = in_value;
        return bit.Get();
    };
    auto setText = [&](const char* in_value) {
        text->SetNull(nullptr == in_value);
        if (nullptr != in_value)
        {
            text->SetLength(static_cast<uint32_t>(std::strlen(in_value)));
            std::memcpy(text->GetBuffer(), in_value, std::strlen(in_value));
        }
        return text.Get();
    };
    {
        DruneTemporaryTable table(Statement(), m_connection.GetSettings(), *cache, Manager(), "SPARK", "SPARK",
                                  "default", "#t", SQLEngine::TABLE_OPEN_READ_WRITE);
        table.AppendRow();
        // Any nonzero bit is true, so 7 is written as "true" and not as a number. The result false
        // is the same for a plain value and for a default.
        EXPECT_FALSE(table.WriteData(0, setBit(7), 0, false));
        // The last argument marks a default. It outweighs the cell: "ignored" is not written, and
        // NULL goes out in its place.
        EXPECT_FALSE(table.WriteData(1, setText("ignored"), 0, true));
        table.OnFinishRowUpdate();
        table.AppendRow();
        table.WriteData(0, setText("ab"), 0, false);
        // Both calls pass offset 0, yet the second text is added to the first, giving "abcd". A
        // NULL after a text, as in the third row, discards the text instead of being joined to it.
        table.WriteData(0, setText("cd"), 0, false);
        table.OnFinishRowUpdate();
        table.AppendRow();
        table.WriteData(0, setText("x"), 0, false);
        table.WriteData(0, setText(nullptr), 0, false);
        table.WriteData(1, setBit(0), 0, false);
        table.OnFinishRowUpdate();
    }
    const std::vector<std::vector<std::string>> expected = {
        {"true", "<null>"}, {"abcd", ""}, {"<null>", "false"}};
    EXPECT_EQ(expected, ReadRows(*cache));
    // The second row's missing column is an empty field and the first row's default is \N, so the
    // two stay apart in the file just as they do when read back.
    EXPECT_EQ("true\t\\N\t\nabcd\t\t\n\\N\tfalse\t", s_webHdfs->Contents("/tmp/tavro/" + BackendName() + "_0"));
}

// A DOUBLE or REAL cell is the shortest text the server's reader takes back
// as the same value, and NaN and the infinities are the words it reads.
TEST_F(EmulatedTemporaryTablesTest, FloatingPointCellsReadBackAsTheSameValue)
{
    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    CreateT(*cache);
    auto* metadataFactory = Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
    auto* dataFactory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    AutoPtr<Support::SqlTypeMetadata> doubleType = metadataFactory->CreateNewSqlTypeMetadata(SQL_DOUBLE);
    AutoPtr<Support::SqlData> doubleCell = dataFactory->CreateNewSqlData(doubleType.Get());
    AutoPtr<Support::SqlTypeMetadata> realType = metadataFactory->CreateNewSqlTypeMetadata(SQL_REAL);
    AutoPtr<Support::SqlData> realCell = dataFactory->CreateNewSqlData(realType.Get());
    // Copies as many bytes as the argument has, so the argument's type must match the cell: a
    // double for the SQL_DOUBLE cell and a float for the SQL_REAL one. A float widened to double
    // would copy eight bytes into a four-byte value.
    const auto set = [](Support::SqlData& io_cell, auto in_value) {
        io_cell.SetNull(false);
        std::memcpy(io_cell.GetBuffer(), &in_value, sizeof(in_value));
        return &io_cell;
    };
    // Covers the edges of both types: an ordinary value that needs 16 digits, the largest, the
    // smallest subnormal, NaN, the infinities and negative zero. The last must keep its sign.
    const std::vector<std::pair<double, float>> rows = {
        {-5.441901234567891e-13, 0.1f},
        {std::numeric_limits<double>::max(), -std::numeric_limits<float>::max()},
        {std::numeric_limits<double>::denorm_min(), std::numeric_limits<float>::denorm_min()},
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<float>::infinity()},
        {-std::numeric_limits<double>::infinity(), -0.0f},
    };
    {
        DruneTemporaryTable table(Statement(), m_connection.GetSettings(), *cache, Manager(), "SPARK", "SPARK",
                                  "default", "#t", SQLEngine::TABLE_OPEN_READ_WRITE);
        for (const auto& row : rows)
        {
            table.AppendRow();
            table.WriteData(0, set(*doubleCell, row.first), 0, false);
            table.WriteData(1, set(*realCell, row.second), 0, false);
            table.OnFinishRowUpdate();
        }
    }
    // Each type is shortened at its own precision: 0.1f gives 1E-1, whereas the same value treated
    // as a double would be 0.10000000149011612. Comparing texts also lets NaN be checked, which is
    // unequal to itself as a number.
    const std::vector<std::vector<std::string>> expected = {{"-5.441901234567891E-13", "1E-1"},
                                                            {"1.7976931348623157E308", "-3.4028235E38"},
                                                            {"5E-324", "1E-45"},
                                                            {"NaN", "Infinity"},
                                                            {"-Infinity", "-0E0"}};
    // Read first: the read loads the data file.
    EXPECT_EQ(expected, ReadRows(*cache));
    EXPECT_EQ("-5.441901234567891E-13\t1E-1\t\n1.7976931348623157E308\t-3.4028235E38\t\n5E-324\t1E-45\t\n"
              "NaN\tInfinity\t\n-Infinity\t-0E0\t",
              s_webHdfs->Contents("/tmp/tavro/" + BackendName() + "_0"));
}

} // namespace

namespace {

// A directory with a quote and a backslash: the path goes into LOAD DATA as
// an escaped literal, and the rows arrive.
TEST_F(EmulatedTemporaryTablesTest, LoadDataQuotesAnOddDirectory)
{
    Drune::DruneSettings& settings = m_connection.GetSettings();
    // The directory is kept in two forms that must agree: the plain one goes into LOAD DATA, the
    // encoded one into the WebHDFS URLs. Changing one alone would write the file in one place and
    // load it from another. Both are set before the manager is first used.
    settings.m_hdfsTempTableDir = "/tmp/o'd\\ir";
    HDFSFileManager::UrlEncodeHdfsPath(settings.m_hdfsTempTableDir, settings.m_hdfsTempTableDirUrlEncoded);
    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    CreateT(*cache);
    InsertRow(*cache, "1", "it's");
    Statements();
    const std::vector<std::vector<std::string>> expected = {{"1", "it's"}};
    EXPECT_EQ(expected, ReadRows(*cache));
    const std::vector<std::string> sent = Statements();
    ASSERT_FALSE(sent.empty());
    // In the SQL text the quote and the backslash each get a backslash in front, so /tmp/o'd\ir is
    // sent as /tmp/o\'d\\ir. An unescaped quote would end the literal early.
    EXPECT_EQ("LOAD DATA INPATH '/tmp/o\\'d\\\\ir/" + BackendName() + "_0' INTO TABLE `default`.`" + BackendName() +
                  "`",
              sent[0]);
}

} // namespace

namespace {

// A name node that answers the clock from the test: the timestamp file's
// access and modification times, and no directory entries.
class FakeClockNameNode : public HDFSFileManager
{
public:
    // The address serves the base class alone. The overrides below record the call and send
    // nothing; OpenHDFSFile is not among them, so a test with this object must not write rows
    // through it.
    FakeClockNameNode(const Drune::DruneSettings& in_settings, Support::ILogger& in_log)
        : HDFSFileManager("127.0.0.1:1", in_settings, in_log)
    {
    }

    void CreateHDFSFile(const std::string& in_path) override { m_calls.push_back("create " + in_path); }
    HDFSFileStatus GetHDFSFileStatus(const std::string& in_path) override
    {
        // Status and create calls go into the same list, so the test can check that the timestamp
        // file is written before its time is read.
        m_calls.push_back("status " + in_path);
        HDFSFileStatus status;
        status.accessTime = m_accessTime;
        status.modificationTime = m_modificationTime;
        return status;
    }
    void GetStatusOfFilesInDirectory(const std::string& in_path, std::vector<HDFSFileStatus>& out_statuses) override
    {
        m_calls.push_back("list " + in_path);
        // An empty listing gives the sweep no file to delete, which leaves the timestamp file as
        // the one delete in the recorded calls.
        out_statuses.clear();
    }
    void Delete(const std::string& in_path, const std::string*) override { m_calls.push_back("delete " + in_path); }

    uint64_t m_accessTime = 0;
    uint64_t m_modificationTime = 0;
    std::vector<std::string> m_calls;
};

// The expiry in a generated name: the later of the timestamp file's two
// times plus "TempTableTTL" minutes, in 64 bits.
TEST_F(EmulatedTemporaryTablesTest, TheExpiryIsTheNameNodesTimePlusTheTimeToLive)
{
    Drune::DruneSettings& settings = m_connection.GetSettings();
    // The value is chosen to pass the 32-bit range: 100000 minutes are 6000000000 milliseconds,
    // above 4294967295. A calculation in 32 bits would wrap and give a much earlier expiry.
    settings.m_tempTableTTL = 100000;
    FakeClockNameNode nameNode(settings, *m_connection.GetLog());
    // The access time is the later of the two, so 5000 is the base: 5000 + 6000000000 =
    // 6000005000, the number in the expected name. Taking the modification time would give
    // 6000003000.
    nameNode.m_accessTime = 5000;
    nameNode.m_modificationTime = 3000;
    std::unique_ptr<DruneTempTableMetadataCache> cache = Cache();
    {
        // A manager of the test's own, next to the connection's. Its block ends before the checks,
        // because the calls to be checked are made by its destructor, and nameNode is declared
        // outside so that it is still there at that time.
        DruneTemporaryTableManager manager(settings, *m_connection.GetClientFactory(), nameNode,
                                           *m_connection.GetLog(), "SPARK");
        manager.CreateTable("default", "#t", m_columns, *cache, Client());
        EXPECT_EQ(std::string("tavrotemp_") + OWN_GUID + "_6000005000_64656661756c742374",
                  manager.GetLockedBackendTemporaryTable("default", "#t")->GetBackendTableName());
        // Forgets the clock reading that went into the name; the next line does the same for the
        // statements. What is recorded from here on comes from the manager's end.
        nameNode.m_calls.clear();
        Statements();
    }
    // At its end the manager drops its table, reads the clock for each
    // sweep and removes its timestamp file.
    const std::string timestamp = settings.m_hdfsTimestampFilePath;
    // Two clock readings of create and status, one for the tables and one for the files, then the
    // listing, then the timestamp file. That file goes last because both sweeps write and read it.
    const std::vector<std::string> calls = {"create " + timestamp, "status " + timestamp, "create " + timestamp,
                                            "status " + timestamp, "list /tmp/tavro",     "delete " + timestamp};
    EXPECT_EQ(calls, nameNode.m_calls);
    const std::vector<std::string> sent = Statements();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(0U, sent[0].find("DROP TABLE IF EXISTS")) << sent[0];
}

} // namespace
