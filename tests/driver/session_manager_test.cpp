// The session manager over scripted replies: the protocol negotiation and
// the settings it switches, the server information of the open reply, the
// server-side properties both ways, the initial catalog and database (with
// names that must not change their statements), re-initialisation, and the
// HiveServer1 preparation.
#include "scripted_tcli_testing.h"

#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/HiveClient/DruneSessionManager.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/IMessageSource.h"

#include <gtest/gtest.h>

#include <thrift-generated/ThriftHive.h>

#include <functional>
#include <memory>

using namespace FerrowTest;
using Tavro::Drune::DruneSessionManager;
using Tavro::Drune::DruneSettings;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// What a call raised, in a form that a test can compare after the exception is gone.
struct Raised
{
    std::string m_key; // "" when nothing was raised
    std::vector<std::string> m_parameters;
};

// Takes only the driver's ErrorException. Any other exception passes through and fails the test
// instead of being read as "nothing raised".
Raised Catch(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        Raised raised{e.GetMessageKeyOrText().GetAsUTF8(), {}};
        // The parameters keep their order, which the database test relies on when it reads them by
        // index.
        for (const auto& parameter : e.GetMessageParams())
        {
            raised.m_parameters.push_back(parameter.GetAsUTF8());
        }
        return raised;
    }
    return Raised();
}

// For the tests that need the key but not the message parameters.
std::string RaisedKey(const std::function<void()>& in_call)
{
    return Catch(in_call).m_key;
}

// Builds an open reply that announces multiple catalogs. A null name leaves its field unset, which
// is not the same as an empty name: the manager's errors tell a missing namespace from a namespace
// without a catalog.
cli::TOpenSessionResp CatalogReply(bool in_hasNamespace, const char* in_catalog, const char* in_schema)
{
    cli::TOpenSessionResp reply = ScriptedCxn::SessionReply(cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6);
    reply.__set_canUseMultipleCatalogs(true);
    if (in_hasNamespace)
    {
        // The empty namespace has to be set before the names, since setting it afterwards would
        // replace them.
        reply.__set_initialNamespace(cli::TNamespace());
        if (nullptr != in_catalog)
        {
            reply.initialNamespace.__set_catalogName(in_catalog);
        }
        if (nullptr != in_schema)
        {
            reply.initialNamespace.__set_schemaName(in_schema);
        }
    }
    return reply;
}

class SessionManagerTest : public ServerConnectionTest
{
protected:
    SessionManagerTest() : m_pool(FakePool()), m_cxn(m_ledger, m_log)
    {
        // The session manager and the current-database manager read and
        // write one record, as in a connection.
        Settings().m_useSqlStateFromServer = true;
    }

    // These are the connection's own settings, not a copy. NewManager leaves them alone, apart
    // from two flags it puts back, so each case writes what it depends on.
    DruneSettings& Settings() { return Connection().GetSettings(); }

    // A fresh manager over the settings as they are now; the current
    // catalog and database start over.
    DruneSessionManager& NewManager()
    {
        // The old manager goes before the state it refers to is changed. The reset further down
        // would build the new manager before it destroyed the old one.
        m_manager.reset();
        // The manager records a catalog only for a server with catalogs,
        // and SPARK only where it is a server-side catalog.
        const bool catalogs = Settings().m_isServerSupportsCatalogs;
        const bool synthetic = Settings().m_isSyntheticCatalogValidServerSideCurrentCatalog;
        // Both flags are raised just long enough for "SPARK" to be recorded, then get their
        // earlier values back, so the new manager sees the flags as the test set them.
        Settings().m_isServerSupportsCatalogs = true;
        Settings().m_isSyntheticCatalogValidServerSideCurrentCatalog = true;
        CurrentDatabase().SetCurrentCatalog("SPARK");
        Settings().m_isServerSupportsCatalogs = catalogs;
        Settings().m_isSyntheticCatalogValidServerSideCurrentCatalog = synthetic;
        CurrentDatabase().SetCurrentDatabase("default");
        // Only the records of past calls are cleared. Queued replies and refused statements stay,
        // so a test that scripts refusals for each case empties them itself.
        m_cxn.m_statements.clear();
        m_cxn.m_openRequests.clear();
        m_cxn.m_closedSessions.clear();
        m_cxn.m_closedOperations.clear();
        m_manager.reset(new DruneSessionManager(m_log, Settings(), *m_pool, CurrentDatabase(),
                                                m_driver.GetMessageSource().Get(), m_managers));
        return *m_manager;
    }

    // Handed to each manager by the fixture; no test here adds an entry.
    std::vector<Tavro::Drune::DruneSSPropertyManager*> m_managers;
    std::unique_ptr<Tavro::Drune::DruneHiveCxnPool> m_pool;
    ScriptedCxn m_cxn;
    // Declared last and therefore destroyed first, while the pool and the list it was given still
    // exist.
    std::unique_ptr<DruneSessionManager> m_manager;
};

// Each case opens a session, checks the request and the settings switched by the answer, then
// closes and opens again to see which protocol was remembered.
TEST_F(SessionManagerTest, TheAnsweredProtocolSettlesTheRequestAndTheProtocolFeatures)
{
    struct Case
    {
        int32_t answered;
        const char* nativeQueryText;
        // The requests made by the first GetSession: 2 when the server's answer is not accepted
        // and the session is replaced.
        size_t opens;
        int32_t settled; // client_protocol after the opens
        bool directResults;
        // Stands for two settings that switch together, m_supportsShowViews and
        // m_reportEmptyTableTypeAsTable.
        bool listingFlags;
        // The expected m_useNativeQuery. With the text "2" the protocol decides: 42244 leaves it
        // true, 42241 and 7 make it false. With "1" it stays true even at 7.
        bool nativeQuery;
    };
    // A server above what the driver knows gets a second session at the
    // highest known protocol; its features stay as they were (true here).
    const Case cases[] = {{42244, "2", 1, 42244, true, true, true},
                          {42241, "2", 1, 42241, true, false, false},
                          {7, "2", 1, 7, false, false, false},
                          {7, "1", 1, 7, false, false, true},
                          {42246, "0", 1, 42246, true, true, true},
                          {42250, "2", 2, 42246, true, true, true}};
    for (const Case& one : cases)
    {
        // All flags start as true because an earlier case may have cleared them. An expected false
        // therefore means that this manager switched the setting off.
        Settings().m_enableDirectResults = true;
        Settings().m_useNativeQueryText = one.nativeQueryText;
        Settings().m_useNativeQuery = true;
        Settings().m_isDirectResultsRequested = true;
        Settings().m_supportsShowViews = true;
        Settings().m_reportEmptyTableTypeAsTable = true;
        DruneSessionManager& manager = NewManager();
        EXPECT_EQ(0, manager.GetProtocolVersion());
        m_cxn.m_protocol = one.answered;
        manager.GetSession(m_cxn);
        // An assertion, not an expectation, as the lines below index the requests.
        ASSERT_EQ(one.opens, m_cxn.m_openRequests.size()) << one.answered;
        // Nothing is settled yet and no server version is parsed, so the first request leaves the
        // protocol open.
        EXPECT_FALSE(m_cxn.m_openRequests[0].__isset.client_protocol) << one.answered;
        EXPECT_EQ(std::string(one.nativeQueryText), m_cxn.m_openRequests[0].connectionProperties["UseNativeQuery"]);
        EXPECT_EQ("0", m_cxn.m_openRequests[0].connectionProperties["UseProxy"]);
        // For the answer 42250: session1 is closed, and the second request asks for 42246
        // outright.
        if (2 == one.opens)
        {
            EXPECT_TRUE(m_cxn.m_openRequests[1].__isset.client_protocol);
            EXPECT_EQ(one.settled, m_cxn.m_openRequests[1].client_protocol);
            EXPECT_EQ((std::vector<std::string>{"session1"}), m_cxn.m_closedSessions);
        }
        EXPECT_EQ(one.directResults, Settings().m_isDirectResultsRequested) << one.answered;
        EXPECT_EQ(one.listingFlags, Settings().m_supportsShowViews) << one.answered;
        EXPECT_EQ(one.listingFlags, Settings().m_reportEmptyTableTypeAsTable) << one.answered;
        EXPECT_EQ(one.nativeQuery, Settings().m_useNativeQuery) << one.answered << one.nativeQueryText;
        // A later open asks for the settled protocol.
        manager.CloseSession(m_cxn);
        // The settled protocol outlives the session. This open names it although the first one did
        // not.
        manager.GetSession(m_cxn);
        EXPECT_TRUE(m_cxn.m_openRequests.back().__isset.client_protocol);
        EXPECT_EQ(one.settled, m_cxn.m_openRequests.back().client_protocol) << one.answered;
        m_cxn.m_closedSessions.clear();
    }
}

// With a parsed version the very first request names a protocol, where the test above expects
// none.
TEST_F(SessionManagerTest, AParsedServerVersionChoosesTheFirstProtocol)
{
    struct Case
    {
        uint16_t major;
        uint16_t minor;
        int32_t protocol;
    };
    // The steps lie at 0.12, 0.13 and 1.2: version 1.1 still asks for 5 as 0.13 does, and 3.0 asks
    // for 42246 as 1.2 does.
    const Case cases[] = {{0, 11, 0}, {0, 12, 2}, {0, 13, 5}, {1, 1, 5}, {1, 2, 42246}, {3, 0, 42246}};
    for (const Case& one : cases)
    {
        Settings().m_isHiveVersionParsed = true;
        Settings().m_hiveMajorVersion = one.major;
        Settings().m_hiveMinorVersion = one.minor;
        DruneSessionManager& manager = NewManager();
        // The server answers just what the version should ask for, so one open is enough.
        m_cxn.m_protocol = one.protocol;
        manager.GetSession(m_cxn);
        ASSERT_EQ(1u, m_cxn.m_openRequests.size());
        // Version 0.11 asks for protocol 0, so the flag is checked as well as the number.
        EXPECT_TRUE(m_cxn.m_openRequests[0].__isset.client_protocol);
        EXPECT_EQ(one.protocol, m_cxn.m_openRequests[0].client_protocol) << one.major << "." << one.minor;
    }
    Settings().m_isHiveVersionParsed = false;
}

// The reply carries its values without names, so they are matched by position: the server's name
// first, its version second. A reply with one value is ignored as a whole.
TEST_F(SessionManagerTest, TheServerInformationIsTakenFromAReplyWithBothValuesOnly)
{
    for (const size_t values : {1u, 2u})
    {
        // The case with one value expects an empty name, so nothing may be left over from before.
        Settings().m_serverName.clear();
        DruneSessionManager& manager = NewManager();
        cli::TOpenSessionResp reply = ScriptedCxn::SessionReply(42246);
        std::vector<cli::TGetInfoValue> infos(values);
        infos[0].__set_stringValue("Spark SQL");
        // With one value, back() is the same element as infos[0], so the name is written again
        // rather than replaced by a version.
        infos.back().__set_stringValue(2 == values ? "3.4.1" : "Spark SQL");
        reply.__set_getInfos(infos);
        m_cxn.m_openReplies.push_back(reply);
        manager.GetSession(m_cxn);
        EXPECT_EQ((std::vector<cli::TGetInfoType::type>{cli::TGetInfoType::CLI_SERVER_NAME,
                                                        cli::TGetInfoType::CLI_DBMS_VER}),
                  m_cxn.m_openRequests[0].getInfos);
        EXPECT_EQ(2 == values ? "Spark SQL" : "", Settings().m_serverName);
        EXPECT_EQ(2 == values ? "3.4.1" : "", 2 == values ? Settings().m_serverVersion : std::string());
        manager.CloseSession(m_cxn);
        manager.GetSession(m_cxn);
        // Once both values are known, a later open no longer asks for them. After the incomplete
        // reply it asks again.
        EXPECT_EQ(1 == values, m_cxn.m_openRequests[1].__isset.getInfos) << values;
    }
}

TEST_F(SessionManagerTest, MultipleCatalogsTheDriverDidNotAskForLeaveNoSession)
{
    Settings().m_isEnableMultipleCatalogsSupport = false;
    DruneSessionManager& manager = NewManager();
    m_cxn.m_openReplies.push_back(CatalogReply(true, "c", "s"));
    EXPECT_EQ("TEServerEnabledMultipleCatalogsButDriverDidNotRequestError",
              RaisedKey([&] { manager.GetSession(m_cxn); }));
    // Unlike a failure to set the initial catalog, which leaves the session open, this refusal
    // ends with none.
    EXPECT_FALSE(manager.IsSessionOpen());
    EXPECT_FALSE(m_cxn.m_openRequests[0].canUseMultipleCatalogs);
}

// The three cases cover the ways a property can travel: all in the request, split by the forced
// catalog property, and all as statements. The proxy user stays in the request's configuration in
// each of them.
TEST_F(SessionManagerTest, ServerSidePropertiesTravelInTheRequestOrAsStatements)
{
    struct Case
    {
        bool withQueries;
        // Keeps the catalog property in the request even when the others go as statements.
        bool forceCatalog;
        int32_t authMech;
        Tavro::ThriftExtension::TETransportMode transport;
        std::map<std::string, std::string> configuration;
        std::vector<std::string> statements;
        // Whether the user name and password are expected in the request. Here they are for
        // mechanism 3 over the binary transport, but not over SASL and not for mechanism 2.
        bool credentials;
    };
    using Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
    using Tavro::ThriftExtension::TE_TRANSPORT_SASL;
    const std::string proxy = "hive.server2.proxy.user";
    const Case cases[] = {
        {false, false, 3, TE_TRANSPORT_BINARY,
         {{"a", "1"}, {"ruvuziroze.catalog", "c1"}, {proxy, "alice"}}, {}, true},
        {true, true, 3, TE_TRANSPORT_SASL, {{"ruvuziroze.catalog", "c1"}, {proxy, "alice"}}, {"set a=1"}, false},
        {true, false, 2, TE_TRANSPORT_BINARY, {{proxy, "alice"}}, {"set a=1", "set ruvuziroze.catalog=c1"}, false},
    };
    for (const Case& one : cases)
    {
        Settings().m_serverSideProperties = {{"a", "1"}, {"ruvuziroze.catalog", "c1"}};
        Settings().m_isApplySSPWithQueries = one.withQueries;
        Settings().m_isForceRuvuzirozeCatalogSspToConfOverlay = one.forceCatalog;
        Settings().m_delegationUID = "alice";
        Settings().m_authMech = one.authMech;
        Settings().m_transportMode = one.transport;
        Settings().m_uid = "u";
        Settings().m_pwd = "p";
        DruneSessionManager& manager = NewManager();
        manager.GetSession(m_cxn);
        // Refers into the connection's record, which the next NewManager clears, so it must not be
        // kept beyond the case.
        const cli::TOpenSessionReq& request = m_cxn.m_openRequests.at(0);
        EXPECT_TRUE(request.__isset.configuration);
        EXPECT_EQ(one.configuration, request.configuration) << one.withQueries << one.forceCatalog;
        EXPECT_EQ(one.statements, m_cxn.m_statements) << one.withQueries << one.forceCatalog;
        EXPECT_EQ(one.credentials, request.__isset.username && request.__isset.password);
        EXPECT_EQ(one.credentials ? "u" : "", request.username);
    }
    Settings().m_serverSideProperties.clear();
    Settings().m_delegationUID.clear();
    Settings().m_isApplySSPWithQueries = false;
}

TEST_F(SessionManagerTest, ARefusedPropertyIsNamedInAWarningAndTheSessionGoesOn)
{
    Settings().m_serverSideProperties = {{"spark.api.token", "hunter2"}, {"spark.x", "1"}};
    Settings().m_isApplySSPWithQueries = true;
    // Without direct results every property statement's operation is closed.
    Settings().m_enableDirectResults = false;
    DruneSessionManager& manager = NewManager();
    // The key is the complete statement text, exactly as the manager sends it.
    m_cxn.m_refusedStatements["set spark.x=1"] = FailedStatus("no such property");
    m_cxn.m_refusedStatements["set spark.api.token=hunter2"] = FailedStatus("token refused");
    // Marks where the log stands now, so that only lines written by this GetSession are counted.
    const size_t from = m_log.Records().size();
    manager.GetSession(m_cxn);
    EXPECT_TRUE(manager.IsSessionOpen());
    // An ordinary property is logged with its value; the token below appears with asterisks in its
    // place.
    EXPECT_EQ(1u, CountLogLines(m_log, from, "LogWarning", "spark.x=1: no such property"));
    // The secret's value never reaches the log.
    EXPECT_EQ(1u, CountLogLines(m_log, from, "LogWarning", "spark.api.token=****: token refused"));
    EXPECT_EQ(0u, CountLogLines(m_log, from, "LogWarning", "hunter2") + CountLogLines(m_log, from, "LogDebug", "hunter2"));
    // Both operations are closed anyway.
    EXPECT_EQ(2u, m_cxn.m_closedOperations.size());
    Settings().m_enableDirectResults = true;
    Settings().m_serverSideProperties.clear();
    Settings().m_isApplySSPWithQueries = false;
}

// A catalog named in the reply is taken without a statement. Without one, the fallback sends "use
// CATALOG", but only for a catalog the user gave and other than the synthetic one. "Spark" counts
// as synthetic in any letter case, so it ends in the same error as no catalog at all.
TEST_F(SessionManagerTest, TheInitialCatalogComesFromTheReplyOrTheFallback)
{
    struct Case
    {
        bool hasNamespace;
        const char* replyCatalog; // null: not in the reply
        bool fallback;
        const char* userCatalog; // null: Catalog not given
        const char* key;         // raised, "" for none
        std::vector<std::string> statements;
        const char* currentCatalog;
    };
    const Case cases[] = {
        {true, "main", false, nullptr, "", {}, "main"},
        {false, nullptr, false, "c2", "TEUnsetTNamespaceError", {}, "SPARK"},
        {true, nullptr, false, "c2", "TEUnsetTNamespaceCatalogNameError", {}, "SPARK"},
        {false, nullptr, true, "c2", "", {"use CATALOG `c2`"}, "c2"},
        {false, nullptr, true, "Spark", "TEUnsetTNamespaceError", {}, "SPARK"},
        {false, nullptr, true, nullptr, "TEUnsetTNamespaceError", {}, "SPARK"},
        // The quoted name keeps its backquote: no name changes the statement.
        {false, nullptr, true, "a`b", "", {"use CATALOG `a``b`"}, "a`b"},
    };
    for (const Case& one : cases)
    {
        Settings().m_isEnableMultipleCatalogsSupport = true;
        Settings().m_isEnableUseCatalogFallback = one.fallback;
        Settings().m_isCatalogSetByUser = nullptr != one.userCatalog;
        Settings().m_initialCatalog = nullptr != one.userCatalog ? one.userCatalog : "";
        // Starts as false in every case, so that no case inherits what an earlier session left in
        // it.
        Settings().m_isServerSupportsCatalogs = false;
        DruneSessionManager& manager = NewManager();
        // The schema is the database already current, so the only statement a case can expect is
        // the one for the catalog.
        m_cxn.m_openReplies.push_back(CatalogReply(one.hasNamespace, one.replyCatalog, "default"));
        EXPECT_EQ(one.key, RaisedKey([&] { manager.GetSession(m_cxn); })) << one.userCatalog;
        // A failed initialisation leaves the session open.
        EXPECT_TRUE(manager.IsSessionOpen());
        EXPECT_EQ(one.statements, m_cxn.m_statements);
        // After a failure the record still says "SPARK": the wanted catalog is not noted before
        // the server has accepted it.
        EXPECT_EQ(one.currentCatalog, CurrentDatabase().GetCurrentCatalog());
        // The null test must come first, since the comparison would read the pointer. "c2" is put
        // into the request's namespace, "Spark" is not.
        const bool asksForCatalog = nullptr != one.userCatalog && std::string("Spark") != one.userCatalog;
        EXPECT_EQ(asksForCatalog, m_cxn.m_openRequests[0].initialNamespace.__isset.catalogName) << one.userCatalog;
    }
    Settings().m_isEnableMultipleCatalogsSupport = false;
    Settings().m_isServerSupportsCatalogs = false;
    Settings().m_isCatalogSetByUser = false;
}

// The bare statement goes first and the quoted one only after a refusal. The default database
// needs no statement, whatever its letter case. The two failing cases differ only in the SQLSTATE
// of the quoted statement: 42000 gives DruneIncorrectDatabaseError, 42S02 gives
// DruneSetInitialDatabaseError.
TEST_F(SessionManagerTest, TheInitialDatabaseIsSetBareThenQuotedAndItsFailuresNamed)
{
    struct Case
    {
        const char* current;
        std::vector<std::pair<std::string, const char*>> refused; // statement, SQLSTATE
        std::vector<std::string> statements;
        const char* key;
        const char* current_after;
    };
    const Case cases[] = {
        {"Default", {}, {}, "", "Default"},
        {"sales", {}, {"use sales"}, "", "sales"},
        {"sales", {{"use sales", "HY000"}}, {"use sales", "use `sales`"}, "", "sales"},
        {"sales", {{"use sales", "42S02"}, {"use `sales`", "42000"}}, {"use sales", "use `sales`"},
         "DruneIncorrectDatabaseError", "sales"},
        {"sales", {{"use sales", "42S02"}, {"use `sales`", "42S02"}}, {"use sales", "use `sales`"},
         "DruneSetInitialDatabaseError", "sales"},
        // A name that is not a plain identifier goes out quoted only, its
        // backquotes doubled: no name changes the statement.
        {"my db", {}, {"use `my db`"}, "", "my db"},
        {"a`b;drop", {}, {"use `a``b;drop`"}, "", "a`b;drop"},
    };
    for (const Case& one : cases)
    {
        DruneSessionManager& manager = NewManager();
        // Has to follow NewManager, which sets the database back to "default".
        CurrentDatabase().SetCurrentDatabase(one.current);
        m_cxn.m_refusedStatements.clear();
        for (const auto& refusal : one.refused)
        {
            // The message repeats the statement, so the parameters below show which refusal each
            // of them came from.
            m_cxn.m_refusedStatements[refusal.first] =
                FailedStatus("refused " + refusal.first, refusal.second);
        }
        const Raised raised = Catch([&] { manager.GetSession(m_cxn); });
        const std::vector<std::string>& parameters = raised.m_parameters;
        EXPECT_EQ(one.key, raised.m_key) << one.current;
        EXPECT_EQ(one.statements, m_cxn.m_statements) << one.current;
        EXPECT_EQ(one.current_after, CurrentDatabase().GetCurrentDatabase());
        // Compared as strings, since comparing two character pointers would compare addresses.
        if (std::string("DruneSetInitialDatabaseError") == one.key)
        {
            // The parameters are the database name, the message for the bare statement and the
            // message for the quoted one, in this order.
            ASSERT_EQ(3u, parameters.size());
            EXPECT_EQ("sales", parameters[0]);
            EXPECT_NE(std::string::npos, parameters[1].find("refused use sales")) << parameters[1];
            EXPECT_NE(std::string::npos, parameters[2].find("refused use `sales`")) << parameters[2];
        }
        if (std::string("DruneIncorrectDatabaseError") == one.key)
        {
            EXPECT_EQ(std::vector<std::string>{"sales"}, parameters);
        }
    }
    m_cxn.m_refusedStatements.clear();
}

// A schema named in the reply becomes the current database as it stands, trailing space included,
// and no statement is sent for it.
TEST_F(SessionManagerTest, ANamespaceSchemaIsTakenAndReinitialisationSetsTheSchemaSettingAgain)
{
    Settings().m_isEnableMultipleCatalogsSupport = true;
    Settings().m_isServerSupportsCatalogs = false;
    DruneSessionManager& manager = NewManager();
    m_cxn.m_openReplies.push_back(CatalogReply(true, "main", "S1 "));
    manager.GetSession(m_cxn);
    EXPECT_EQ("S1 ", CurrentDatabase().GetCurrentDatabase());
    EXPECT_TRUE(m_cxn.m_statements.empty());

    struct Case
    {
        const char* schemaSetting;
        std::vector<std::string> statements;
    };
    // Re-running the set-up names the current catalog again; the database
    // only when the Schema setting differs from the current one.
    const Case cases[] = {{"s1", {"use CATALOG `main`"}}, {"s2", {"use CATALOG `main`", "use s2"}}};
    for (const Case& one : cases)
    {
        Settings().m_initialSchema = one.schemaSetting;
        m_cxn.m_statements.clear();
        // This call gets no connection, so it can only note the wish; the statements go out in the
        // GetSession that follows.
        manager.ReinitializeSession();
        manager.GetSession(m_cxn);
        EXPECT_EQ(one.statements, m_cxn.m_statements) << one.schemaSetting;
        // Done once: the next GetSession only returns the handle.
        m_cxn.m_statements.clear();
        manager.GetSession(m_cxn);
        EXPECT_TRUE(m_cxn.m_statements.empty());
        // The "s2" case changes the current database, so the record is put back after each case
        // for the comparison to start from the same name.
        CurrentDatabase().SetCurrentDatabase("S1 ");
    }
    // Setting up again works on the open session and makes no new one.
    EXPECT_EQ(1u, m_cxn.m_openRequests.size());
    Settings().m_initialSchema = "default";
    Settings().m_isEnableMultipleCatalogsSupport = false;
    Settings().m_isServerSupportsCatalogs = false;
}

// Read together, the catalog and database are the ones read apart, and
// follow a change of the database.
TEST_F(SessionManagerTest, TheCatalogAndDatabaseReadTogetherAreTheCurrentOnes)
{
    // Called for its side effect: it puts the record back to "SPARK" and "default".
    NewManager();
    for (const char* name : {"s1", "default"})
    {
        CurrentDatabase().SetCurrentDatabase(name);
        // A value that no answer can equal, so an output left unwritten shows up.
        std::string catalog = "untouched";
        std::string database = "untouched";
        CurrentDatabase().GetCurrentCatalogAndDatabase(catalog, database);
        EXPECT_EQ("SPARK", catalog);
        EXPECT_EQ(name, database);
        EXPECT_EQ(CurrentDatabase().GetCurrentCatalog(), catalog);
        EXPECT_EQ(CurrentDatabase().GetCurrentDatabase(), database);
    }
}

TEST_F(SessionManagerTest, ClosingAndReplacingTheSessionKeepToTheCurrentHandle)
{
    DruneSessionManager& manager = NewManager();
    // With no session open, neither this call nor the close may reach the server.
    manager.ReinitializeSession();
    manager.CloseSession(m_cxn);
    EXPECT_TRUE(m_cxn.m_closedSessions.empty());
    // A copy, so OpenNewSession can compare it with the manager's handle and then update it.
    cli::TSessionHandle stale = manager.GetSession(m_cxn);
    // The handle is still the current one, so session1 is closed, session2 is opened and the
    // caller's copy is updated.
    manager.OpenNewSession(stale, m_cxn);
    EXPECT_EQ("session2", stale.sessionId.guid);
    EXPECT_EQ((std::vector<std::string>{"session1"}), m_cxn.m_closedSessions);
    // Another thread replaced it already: the handle is only brought up to
    // date.
    cli::TSessionHandle old;
    old.sessionId.guid = "session1";
    // "session1" is no longer current. Closing on its account would end the session that the other
    // thread has just opened, so the counts below must not move.
    manager.OpenNewSession(old, m_cxn);
    EXPECT_EQ("session2", old.sessionId.guid);
    EXPECT_EQ(1u, m_cxn.m_closedSessions.size());
    EXPECT_EQ(2u, m_cxn.m_openRequests.size());
}

// A HiveServer1 connection that refuses the statements it is told to.
class RefusingHS1Cxn : public FakeHS1Cxn
{
public:
    using FakeHS1Cxn::FakeHS1Cxn;
    // The base records the call before the refusal is raised, so refused statements still appear
    // in the ledger.
    void execute(const std::string& in_query) override
    {
        FakeHS1Cxn::execute(in_query);
        if (0 != m_refused.count(in_query))
        {
            Apache::Hadoop::Hive::HiveServerException refusal;
            refusal.message = "refused " + in_query;
            throw refusal;
        }
    }
    // Complete statement texts; a part of a statement does not match.
    std::set<std::string> m_refused;
};

// InitializeHS1Session sends the properties first and the database after them. Unlike the session
// manager's path above, it sends "use default" as well. Quoting follows the same pattern: bare,
// then quoted after a refusal, and quoted only for a name such as "my db".
TEST_F(SessionManagerTest, AHiveServer1ConnectionGetsItsPropertiesAndDatabase)
{
    struct Case
    {
        uint16_t minor;
        // Matters only from minor version 8 on in these cases: there each statement is followed by
        // "clean" unless this is set, while version 7 sends none either way.
        bool disableCleanup;
        const char* database;
        std::set<std::string> refused;
        std::vector<std::string> calls;
        const char* key;
    };
    const Case cases[] = {
        {7, false, "default", {}, {"execute set a=1", "execute use default"}, ""},
        {8, true, "default", {}, {"execute set a=1", "execute use default"}, ""},
        {8, false, "default", {}, {"execute set a=1", "clean", "execute use default", "clean"}, ""},
        {7, false, "my db", {}, {"execute set a=1", "execute use `my db`"}, ""},
        {7, false, "s", {"use s", "use `s`"}, {"execute set a=1", "execute use s", "execute use `s`"},
         "DruneSetInitialDatabaseError"},
    };
    Tavro::Drune::DruneSettings& settings = Connection().GetSettings();
    for (const Case& one : cases)
    {
        settings.m_serverSideProperties = {{"a", "1"}};
        settings.m_hiveMinorVersion = one.minor;
        settings.m_disableHS1QueryCleanup = one.disableCleanup;
        CurrentDatabase().SetCurrentDatabase(one.database);
        // A new ledger for each case, so the calls start empty. It is declared before the
        // connection that refers to it and so outlives it.
        CxnLedger ledger;
        RefusingHS1Cxn cxn(ledger);
        cxn.m_refused = one.refused;
        EXPECT_EQ(one.key, RaisedKey([&] {
                      DruneSessionManager::InitializeHS1Session(cxn, settings, CurrentDatabase());
                  }));
        std::vector<std::string> calls;
        for (const std::string& call : ledger.Calls())
        {
            // Drops everything up to the first colon, so "x:execute use s" becomes "execute use
            // s". Without a colon, npos + 1 wraps to 0 and the entire text is kept.
            calls.push_back(call.substr(call.find(':') + 1));
        }
        EXPECT_EQ(one.calls, calls) << one.database << one.minor;
    }
    // The settings belong to the connection, not to this test's loop, so the ones changed here are
    // set back.
    settings.m_serverSideProperties.clear();
    settings.m_hiveMinorVersion = 7;
    settings.m_disableHS1QueryCleanup = false;
}

} // namespace
