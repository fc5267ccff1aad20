// The data engine's Prepare over a scripted client: the text each road
// sends (native, and the default road's chain of engine attempts), the
// errors it raises, the INSERT split, the
// errors that may not fall back, and the log lines that tell the roads
// apart. Nothing reaches a server: the executors are only built.
#include "result_sets_testing.h"

#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/DataEngine/DruneDataEngine.h"
#include "driver/DataEngine/DruneQueryExecutor.h"
#include "driver/DataEngine/TemporaryTable/DruneTempTableMetadataCache.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IQueryExecutor.h"
#include "SQLEngine/DSIExtDataEnginePropertyKey.h"
#include "Support/DiagState.h"

#include <functional>
#include <new>
#include <stdexcept>

#include <unistd.h>

using namespace FerrowTest;
using Tavro::Drune::DruneDataEngine;
using Tavro::Drune::DruneQueryExecutor;
using Tavro::Support::AutoPtr;
using Tavro::Support::DiagState;
using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

// An engine whose SQL-engine attempts can be made to raise: the base
// Prepare reads its switches through GetProperty first.
class ArmedEngine : public DruneDataEngine
{
public:
    using DruneDataEngine::DruneDataEngine;

    Tavro::Support::AttributeData* GetProperty(Tavro::SQLEngine::DSIExtDataEnginePropertyKey in_key) override
    {
        if (m_raise)
        {
            m_raise();
        }
        return DruneDataEngine::GetProperty(in_key);
    }

    std::function<void()> m_raise;
};

struct Road
{
    bool native = false;
    bool legacy = false;
    bool fixDefaultSchema = true;
};

class PrepareTest : public ScriptedStatementTest
{
protected:
    // The engine's statement context reaches the memory manager, which
    // reads the driver's settings.
    PrepareTest()
    {
        m_log.SetLogLevel(Tavro::Support::LOG_INFO);
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, static_cast<uint64_t>(getpid()));
    }

    ~PrepareTest() override
    {
        m_executor.Attach(nullptr);
        m_engine.Attach(nullptr);
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    }

    ArmedEngine& Engine(const Road& in_settings = Road())
    {
        Tavro::Drune::DruneSettings& settings = ScriptedStatementTest::Settings();
        settings.m_useNativeQuery = in_settings.native;
        settings.m_useLegacyCatalogAndTempSchemaRemovalLogic = in_settings.legacy;
        settings.m_fixUnquotedDefaultSchemaName = in_settings.fixDefaultSchema;
        m_executor.Attach(nullptr);
        m_engine.Attach(new ArmedEngine(m_statement, settings, *m_connection.GetCurrentDatabaseManager()));
        return *m_engine;
    }

    // The text the executor sends, or "!state|component|key|parameters".
    std::string Sent(const std::string& in_text, const Road& in_settings = Road())
    {
        return SentBy(Engine(in_settings), in_text);
    }

    std::string SentBy(DruneDataEngine& io_engine, const std::string& in_text)
    {
        try
        {
            m_executor = io_engine.Prepare(
                tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), Tavro::Support::ENC_UTF_8));
        }
        catch (const ErrorException& e)
        {
            return "!" + std::to_string(e.GetStateKey()) + "|" + RaisedErrorText([&] { throw e; });
        }
        return dynamic_cast<DruneQueryExecutor&>(*m_executor).GetStatementString();
    }

    // The data engine's info and debug lines, and its warnings.
    std::vector<std::string> EngineLines() const
    {
        std::vector<std::string> lines;
        for (const FakeLogger::Record& record : m_log.Snapshot())
        {
            if ("LogFunctionEntrance" != record.operation && std::string::npos != record.where.find("FODataEngine"))
            {
                lines.push_back(record.operation + " " + record.text);
            }
        }
        return lines;
    }

    AutoPtr<ArmedEngine> m_engine;
    AutoPtr<Tavro::DSI::IQueryExecutor> m_executor;
};

std::string Error(DiagState in_state, const std::string& in_rest)
{
    return "!" + std::to_string(in_state) + "|" + in_rest;
}

struct PrepareCase
{
    const char* name;
    const char* text;
    Road settings;
    std::string sent;
};

std::vector<PrepareCase> PrepareCases()
{
    const Road native{true, false};
    const Road nativeLegacy{true, true};
    const std::string tempRefused =
        Error(Tavro::Support::DIAG_INVALID_SCHEMA_NAME, "100|InvalidSparkTempTableOperation|SQL String is: ");
    // 199 bytes, then a two-byte character across the 200th.
    static const std::string longTemp =
        "CREATE TABLE #temp.t (a int) COMMENT '" + std::string(161, 'x') + "\xC3\xA9" + std::string(500, 'y') + "'";
    return {
        {"EmptyText", "", native,
         Error(Tavro::Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, "100|DruneEmptyStatementString")},
        {"EmptyTextOnTheDefaultRoad", "", Road(),
         Error(Tavro::Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, "100|DruneEmptyStatementString")},
        {"CreateOnTemp", "CREATE TABLE #temp.t (a int)", native, tempRefused + "CREATE TABLE #temp.t (a int)"},
        {"AlterOnBracketedTemp", " alter table [#TEMP].t add x", Road(), tempRefused + " alter table [#TEMP].t add x"},
        {"UseBackquotedTemp", "use `#temp`", native, tempRefused + "use `#temp`"},
        {"UseDoubleQuotedTemp", "USE \"#Temp\";", Road(), tempRefused + "USE \"#Temp\" "},
        {"UseBareTemp", "use #temp", Road(), tempRefused + "use #temp"},
        // A long statement is quoted by its first 200 bytes, whole
        // characters only.
        {"ALongTempStatementIsQuotedInPart", longTemp.c_str(), native, tempRefused + longTemp.substr(0, 199) + "..."},
        {"CreateHashTablePasses", "CREATE TABLE #t (a int)", native, "CREATE TABLE #t (a int)"},
        {"SelectOnTempIsNotRefused", "select * from #temp.t", native, "select * from t"},
        {"TrailingSemicolonsBecomeBlanks", "  select 1;;  ", native, "select 1    "},
        {"ALoneSemicolonIsKept", ";", native, ";"},
        {"SparkQualifierRemoved", "select * from SPARK.db.t", native, "select * from db.t"},
        // The name found past near misses of it, in either case.
        {"SparkQualifierAfterNearMisses", "select s, sPar.x from SParK.db.t", native, "select s, sPar.x from db.t"},
        {"TempQualifierAfterAHashName", "select * from #t, #TeMp.u", native, "select * from #t, u"},
        // Past near misses of the name's last letter, and near the end of
        // the text.
        {"SparkQualifierAfterNearMissesOfItsEnd", "select k, ark, spk from sPaRk.db.t", native,
         "select k, ark, spk from db.t"},
        {"SparkQualifierNearTheEnd", "select 1 from spark.t", native, "select 1 from t"},
        {"SparkQualifierInALiteralKept", "select 'SPARK.db.t' from (SPARK.db.t)", native,
         "select 'SPARK.db.t' from  (db.t)"},
        {"LegacyRemovalStripsInsideLiterals", "select ' SPARK.db.t', ' #temp.u' from `spark`.db.t", nativeLegacy,
         "select ' db.t', ' u' from db.t"},
        {"SetKeepsSparkQualifiers", "SeT x= SPARK.db.t", native, "SeT x= SPARK.db.t"},
        {"SetLegacyKeepsSparkQualifiers", "set spark.sql.x=1", nativeLegacy, "set spark.sql.x=1"},
        {"DefaultRoadSendsTheCleanedText", "select * from SPARK.db.t;", Road(), "select * from db.t "},
        {"TranslatedAttemptsFallBack", "select a from SPARK.db.t", Road(), "select a from db.t"},
        // A statement the engine cannot read falls back to the server,
        // rewritten.
        {"CreateTableAsSelectRewritten",
         "CREATE TABLE t USING parquet AS SELECT * FROM (a JOIN b ON a.k = b.k) WHERE a.x > 1", Road(),
         "CREATE TABLE t USING parquet AS SELECT * FROM a JOIN b ON a.k = b.k WHERE a.x > 1"},
        // Tables the engine does not find may be the server's: the
        // statement goes as written, rewritten, and a missing table gets the
        // server's own error.
        {"CreateTableAsSelectOfMissingTables", "CREATE TABLE t AS SELECT * FROM (a JOIN b ON a.k = b.k) WHERE a.x > 1",
         Road(), "CREATE TABLE t AS SELECT * FROM a JOIN b ON a.k = b.k WHERE a.x > 1"},
        {"CreateTableAsSelectOnTheDefaultRoad", "create table \"t\" as select * from ([s])", Road(),
         "create table `t` as select * from `s` "},
        {"CreateTableWithoutSelectUnchanged", "create table \"t\" (a int)", Road(), "create table \"t\" (a int)"},
        {"NativeRoadNeverRewritesCreateTableAsSelect", "create table \"t\" as select 1", native,
         "create table \"t\" as select 1"},
    };
}

void PrintTo(const PrepareCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.name;
}

class PrepareRoadTest : public PrepareTest, public ::testing::WithParamInterface<PrepareCase>
{
};

TEST_P(PrepareRoadTest, SendsOrRefusesAsTheCaseSays)
{
    EXPECT_EQ(GetParam().sent, Sent(GetParam().text, GetParam().settings));
    EXPECT_TRUE(m_engine->IsPreparing());
}

INSTANTIATE_TEST_SUITE_P(Cases, PrepareRoadTest, ::testing::ValuesIn(PrepareCases()),
                         [](const ::testing::TestParamInfo<PrepareCase>& in_info) { return in_info.param.name; });

TEST_F(PrepareTest, TheLabelTellsTheNativeRoadFromTheOthers)
{
    Sent("select 1", Road{true});
    Sent("select 1;");
    EXPECT_EQ((std::vector<std::string>{"LogInfo Incoming HiveQL: select 1", "LogInfo Incoming SQL: select 1;",
                                        "LogInfo Incoming SQL (synthetic identifiers removed): select 1 "}),
              EngineLines());
}

// The engine builds SELECT statements now: the sub-queries here are refused
// by it for a column of no table, an error after which the next road runs.
TEST_F(PrepareTest, AttemptsRunInOrderAndTheInsertClauseIsSplitOff)
{
    EXPECT_EQ("insert into db.t (a, b) select a, b", Sent("insert into SPARK.db.t (a, b) select a, b", Road()));
    // The synthetic catalog is gone from the engine's text as from the
    // text sent.
    EXPECT_EQ("INSERT INTO TABLE db.t ( a, b )  ", m_engine->GetInsertClause());
    const std::vector<std::string> lines = EngineLines();
    ASSERT_EQ(8u, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ("LogInfo Incoming SQL: insert into SPARK.db.t (a, b) select a, b", lines[0]);
    EXPECT_EQ("LogInfo Incoming SQL (synthetic identifiers removed): insert into db.t (a, b) select a, b", lines[1]);
    EXPECT_EQ(0u, lines[2].find("LogInfo Exception caught while parsing statement: ")) << lines[2];
    EXPECT_EQ("LogInfo Incoming SQL (quoted default schema): insert into db.t (a, b) select a, b", lines[3]);
    EXPECT_EQ(0u, lines[4].find("LogInfo Exception caught while parsing statement: ")) << lines[4];
    EXPECT_EQ("LogInfo INSERT INTO/OVERWRITE clause: INSERT INTO TABLE db.t ( a, b )  ", lines[5]);
    EXPECT_EQ("LogInfo SELECT sub-query: select a, b", lines[6]);
    EXPECT_EQ(0u, lines[7].find("LogDebug Failed to parse SELECT sub-query of INSERT INTO SELECT statement. "))
        << lines[7];
}

// The engine builds INSERT statements: one whose target it cannot find goes
// on to the next attempt, as a query over such a table does (the server may
// know the table).
TEST_F(PrepareTest, InsertClauses)
{
    struct Case
    {
        std::string m_text;
        std::string m_sent;
        std::string m_clause;
    };
    const std::vector<Case> cases = {
        {"INSERT OVERWRITE TABLE t SELECT a", "INSERT OVERWRITE TABLE t SELECT a", "INSERT OVERWRITE TABLE t  "},
        {"insert into `TABLE` select 1", "INSERT INTO TABLE `TABLE`   SELECT 1 AS C_455850525f31   ",
         "INSERT INTO TABLE `TABLE`  "},
        // A statement the engine cannot parse is split, its quoted name kept.
        {"insert into `TABLE` select 1 2", "insert into `TABLE` select 1 2", "INSERT INTO TABLE `TABLE`  "},
        {"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (1)", ""},
        {"INSERT INTO SELECT 1", "INSERT INTO SELECT 1", ""},
        {"INSERT INTO", "INSERT INTO", ""},
        {"INSERT t SELECT 1", "INSERT t SELECT 1", ""},
        // A statement the engine builds is sent in the server's dialect.
        {"select 1", "SELECT 1 AS C_455850525f31   ", ""},
    };
    for (const Case& insert : cases)
    {
        EXPECT_EQ(insert.m_sent, Sent(insert.m_text, Road()));
        EXPECT_EQ(insert.m_clause, m_engine->GetInsertClause()) << insert.m_text;
    }
    // The native road splits nothing.
    Sent("INSERT OVERWRITE TABLE t SELECT a", Road{true});
    EXPECT_EQ("", m_engine->GetInsertClause());
}

// The engine's text has #temp and the default schema quoted outside
// literals only; the text sent keeps the literals as written.
TEST_F(PrepareTest, EngineRewritesLeaveLiteralsAlone)
{
    const std::string text = "select '#temp.x', 'SPARK.default.y' from SPARK.default.t join #temp.u";
    EXPECT_EQ("select '#temp.x', 'SPARK.default.y' from default.t join u", Sent(text, Road()));
    const std::string quoted = "LogInfo Incoming SQL (quoted default schema): "
                               "select '#temp.x', 'SPARK.default.y' from `default`.t join `#temp`.u";
    const std::vector<std::string> lines = EngineLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), quoted)) << ::testing::PrintToString(lines);
}

TEST_F(PrepareTest, TheDefaultSchemaIsQuotedOnlyWhenAsked)
{
    Sent("select * from SPARK.default.t", Road{false, false, false});
    for (const std::string& line : EngineLines())
    {
        EXPECT_EQ(std::string::npos, line.find("quoted default schema")) << line;
    }
}

TEST_F(PrepareTest, EngineFailuresOfEveryKindFallBackOrReachTheApplication)
{
    ArmedEngine& engine = Engine(Road());
    engine.m_raise = [] { throw std::runtime_error("engine broke"); };
    EXPECT_EQ("select 1", SentBy(engine, "select 1"));
    size_t rejections = 0;
    for (const std::string& line : EngineLines())
    {
        rejections += ("LogInfo Exception caught while parsing statement: engine broke" == line) ? 1 : 0;
    }
    EXPECT_EQ(2u, rejections);

    engine.m_raise = [] { throw 42; };
    EXPECT_EQ("select 2", SentBy(engine, "select 2"));

    engine.m_raise = [] { throw std::bad_alloc(); };
    EXPECT_EQ(Error(Tavro::Support::DIAG_MEM_ALLOC_ERR, "4|MemAllocErr"), SentBy(engine, "select 3"));

    engine.m_raise = [] {
        throw ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Drune::DRUNE_ERROR,
                             tavro_wstring(L"druneQUERYcancelled"), std::vector<tavro_wstring>{tavro_wstring("p")});
    };
    EXPECT_EQ(Error(Tavro::Support::DIAG_GENERAL_ERROR, "100|druneQUERYcancelled|p"), SentBy(engine, "select 4"));

    engine.m_raise = [] {
        throw ErrorException(Tavro::Support::DIAG_OPER_CANCELED, Tavro::Drune::DRUNE_ERROR,
                             tavro_wstring(L"DruneOperationCanceled"));
    };
    EXPECT_EQ(Error(Tavro::Support::DIAG_OPER_CANCELED, "100|DruneOperationCanceled"), SentBy(engine, "select 5"));
}

// The engine counts markers in 16 bits; a statement with more is refused by
// it, and, holding markers, which the server takes none of, not sent as
// written: the engine's reason fails the prepare.
TEST_F(PrepareTest, MoreMarkersThanTheEngineCountsFailThePrepareWithTheEnginesReason)
{
    std::string text = "SELECT ?";
    for (size_t marker = 1; marker < 65536; ++marker)
    {
        text += ", ?";
    }
    const std::string refused = Sent(text);
    EXPECT_EQ(0u, refused.rfind("!", 0)) << refused.substr(0, 200);
    EXPECT_NE(std::string::npos, refused.find("65535 parameter markers")) << refused.substr(0, 200);
    size_t refusals = 0;
    for (const std::string& line : EngineLines())
    {
        refusals +=
            (line ==
             "LogInfo Exception caught while parsing statement: [Tavro][SQLEngine] (4000) The statement has 65535 "
             "parameter markers, but a different number of parameters was bound.")
                ? 1
                : 0;
    }
    EXPECT_LE(1u, refusals) << ::testing::PrintToString(EngineLines());
}

struct FallbackCase
{
    DiagState state;
    const char* key;
    bool isRethrown;
};

TEST(ThrowIfCantFallback, RethrowsCopiesOfTheErrorsThatMustReachTheApplication)
{
    using namespace Tavro::Support;
    const std::vector<FallbackCase> cases = {
        {DIAG_COMM_LINK_FAILURE, "Any", true},
        // The server may know a table the engine does not find; otherwise
        // its own 42S02 reaches the application.
        {DIAG_TABLE_OR_VIEW_NOT_FOUND, "Any", false},
        {DIAG_TABLE_OR_VIEW_ALREADY_EXISTS, "Any", true},
        {DIAG_OPER_CANCELED, "Any", true},
        {DIAG_GENERAL_ERROR, "DRUNERESTERR", true},
        {DIAG_GENERAL_ERROR, "tempTableNotExistError", true},
        {DIAG_GENERAL_ERROR, "TempTableAlreadyExistsError", true},
        {DIAG_GENERAL_ERROR, "druneunknownhttprequesttype", true},
        {DIAG_GENERAL_ERROR, "JSONParseError", true},
        {DIAG_GENERAL_ERROR, "DruneTempTableNoLongerExistError", true},
        {DIAG_GENERAL_ERROR, "InsertNotSupportedError", true},
        {DIAG_GENERAL_ERROR, "LoadDataIntoTempTableError", true},
        {DIAG_GENERAL_ERROR, "InvalidVarcharColLenError", true},
        {DIAG_GENERAL_ERROR, "ScalarFnDomainError", true},
        {DIAG_GENERAL_ERROR, "DruneReconnectFailed", true},
        {DIAG_GENERAL_ERROR, "DruneQueryCancelled", true},
        {DIAG_GENERAL_ERROR, "DruneUnsupportedTimestampInterval", true},
        // A CONVERT the driver cannot translate: the escape as written would
        // meet the server's syntax error.
        {DIAG_GENERAL_ERROR, "DruneUnsupportSQLType", true},
        {DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, "ConvertConversionNotSupported", true},
        {DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, "CastConversionNotSupported", false},
        {DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "ParsingFailure", false},
        {DIAG_OPTL_FEAT_NOT_IMPLD, "FeatureNotSupported", false},
        {DIAG_GENERAL_ERROR, "InsertIntoValuesNotSupported", false},
        {DIAG_GENERAL_ERROR, "TETranslationForCtasDisabled", false},
        {DIAG_GENERAL_ERROR, "DruneQueryCancelledX", false},
        // Too many markers for the engine's 16-bit count: the server may
        // still take the text as written.
        {DIAG_WRONG_COUNT_FIELD, "InvalidNumberParameters", false},
    };
    for (const FallbackCase& fallback : cases)
    {
        const ErrorException error(fallback.state, 100, tavro_wstring(fallback.key),
                                   std::vector<tavro_wstring>{tavro_wstring("one"), tavro_wstring("two")});
        try
        {
            DruneDataEngine::ThrowIfCantFallback(error);
            EXPECT_FALSE(fallback.isRethrown) << fallback.key;
        }
        catch (const ErrorException& e)
        {
            EXPECT_TRUE(fallback.isRethrown) << fallback.key;
            EXPECT_NE(&error, &e);
            EXPECT_EQ(fallback.state, e.GetStateKey());
            EXPECT_EQ(RaisedErrorText([&] { throw error; }), RaisedErrorText([&] { throw e; }));
        }
    }
}

TEST_F(PrepareTest, TheRemarksColumnIsAsLongAsMaxCommentLen)
{
    using namespace Tavro::DSI;
    const Tavro::DSI::CatalogFunctionHelper base(m_connection);
    EXPECT_EQ(512, Engine().GetCatalogFunctionHelper().GetColumnSize(DSI_REMARKS_COLUMN_TAG, DSI_TABLE_METADATA));
    ScriptedStatementTest::Settings().m_maxCommentLen = 2000;
    EXPECT_EQ(2000, Engine().GetCatalogFunctionHelper().GetColumnSize(DSI_REMARKS_COLUMN_TAG, DSI_TABLE_METADATA));
    EXPECT_EQ(base.GetColumnSize(DSI_TABLE_NAME_COLUMN_TAG, DSI_TABLE_METADATA),
              m_engine->GetCatalogFunctionHelper().GetColumnSize(DSI_TABLE_NAME_COLUMN_TAG, DSI_TABLE_METADATA));
}

TEST_F(PrepareTest, TemporaryTablesGetTheirOwnMetadataCache)
{
    EXPECT_EQ(nullptr, dynamic_cast<Tavro::Drune::DruneTempTableMetadataCache*>(&Engine().GetMetadataCache()));
    ScriptedStatementTest::Settings().m_enableTempTable = true;
    EXPECT_NE(nullptr, dynamic_cast<Tavro::Drune::DruneTempTableMetadataCache*>(&Engine().GetMetadataCache()));
}

TEST_F(PrepareTest, NativeSqlIsTheTextTheEngineWouldSend)
{
    tavro_wstring native(L"unchanged");
    m_connection.ToNativeSQL(tavro_wstring(L"select * from SPARK.db.t;"), native);
    EXPECT_EQ("select * from db.t ", native.GetAsUTF8());
    EXPECT_EQ("DruneEmptyStatementString", RaisedKey([&] { m_connection.ToNativeSQL(tavro_wstring(L""), native); }));
    EXPECT_EQ("select * from db.t ", native.GetAsUTF8());
    EXPECT_EQ(0, m_script.m_resultSetExecutions.load());
}

} // namespace
