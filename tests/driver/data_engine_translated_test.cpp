// The translated road of the data engine and the query executor over a
// scripted client that counts the contexts it makes and the statements it
// runs: which executor each kind of statement gets, the parameter
// registration, one run per parameter set, and the tree's XML in the log.
#include "../common/ThreadStackTesting.h"
#include "result_sets_testing.h"

#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneODBCSemantics.h"
#include "driver/DataEngine/DruneDataEngine.h"
#include "driver/DataEngine/DruneQueryExecutor.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIColumn.h"
#include "DSI/IParameterManager.h"
#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IQueryExecutor.h"
#include "ETree/parameter_sources_testing.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Platform.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include <pthread.h>
#include <unistd.h>

using namespace FerrowTest;
using Tavro::Drune::DruneDataEngine;
using Tavro::Drune::DruneQueryExecutor;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

// A parameter source that records every setter called on it, in order.
class RecordingSource : public BindingTesting::ScriptedSource
{
public:
    explicit RecordingSource(std::vector<std::string>& io_calls)
        : ScriptedSource(1, Tavro::DSI::DSI_PARAM_INPUT, SQL_INTEGER), m_calls(io_calls)
    {
    }
    void SetName(const tavro_wstring& in_name) override { m_calls.push_back("SetName " + in_name.GetAsUTF8()); }
    void SetUnnamed(bool) override { m_calls.push_back("SetUnnamed"); }
    void SetSQLType(int16_t in_type) override { m_calls.push_back("SetSQLType " + std::to_string(in_type)); }
    void SetUnsigned(bool) override { m_calls.push_back("SetUnsigned"); }
    void SetParameterType(Tavro::DSI::DSIParameterType) override { m_calls.push_back("SetParameterType"); }
    void SetLength(uint32_t) override { m_calls.push_back("SetLength"); }
    void SetPrecision(int16_t) override { m_calls.push_back("SetPrecision"); }
    void SetScale(int16_t) override { m_calls.push_back("SetScale"); }

private:
    std::vector<std::string>& m_calls;
};

class RecordingManager : public Tavro::DSI::IParameterManager
{
public:
    Tavro::DSI::IParameterSource* RegisterParameter(uint16_t in_number) override
    {
        m_calls.push_back("RegisterParameter " + std::to_string(in_number));
        m_sources.emplace_back(new RecordingSource(m_calls));
        return m_sources.back().get();
    }

    std::vector<std::string> m_calls;
    std::vector<std::unique_ptr<RecordingSource>> m_sources;
};

// Sets of one integer value each.
class IntegerSets : public Tavro::DSI::IParameterSetIter
{
public:
    explicit IntegerSets(std::vector<int32_t> in_values)
    {
        for (const int32_t value : in_values)
        {
            m_sources.emplace_back(new BindingTesting::ScriptedSource(1, Tavro::DSI::DSI_PARAM_INPUT, SQL_INTEGER));
            m_sources.back()->Value(value);
        }
    }
    bool Next() override { return ++m_position < m_sources.size(); }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return &m_set.Of(m_sources.at(m_position).get()); }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return m_sources.size(); }
    bool IsEmpty() override { return m_sources.empty(); }

private:
    class Set : public Tavro::DSI::IParameterSet
    {
    public:
        Set& Of(Tavro::DSI::IParameterSource* in_source)
        {
            m_source = in_source;
            return *this;
        }
        void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override
        {
            out_sources.assign(1, m_source);
        }
        uint16_t GetTotalNumParams() override { return 1; }

    private:
        Tavro::DSI::IParameterSource* m_source = nullptr;
    };

    std::vector<std::unique_ptr<BindingTesting::ScriptedSource>> m_sources;
    size_t m_position = static_cast<size_t>(-1);
    Set m_set;
};

class Statuses : public Tavro::DSI::IParameterSetStatusSet
{
public:
    Tavro::DSI::DSIParamSetStatus GetStatus(uint64_t) override { return Tavro::DSI::DSI_PARAMSET_SUCCESS; }
    void SetStatus(uint64_t in_set, Tavro::DSI::DSIParamSetStatus in_status) override
    {
        m_statuses.push_back(std::to_string(in_set) + "=" + std::to_string(in_status));
    }
    uint64_t GetStatusSetCount() const override { return m_statuses.size(); }
    bool IsEmpty() override { return m_statuses.empty(); }
    std::vector<std::string> m_statuses;
};

// Integer sets numbered from 1 of which some are refused as the ODBC layer
// refuses a value it cannot convert: the move reaches the set, then raises.
class RefusingSets : public IntegerSets
{
public:
    RefusingSets(std::vector<int32_t> in_values, std::vector<uint64_t> in_refused)
        : IntegerSets(std::move(in_values)), m_refused(std::move(in_refused))
    {
    }
    bool Next() override
    {
        if (!IntegerSets::Next())
        {
            return false;
        }
        ++m_index;
        if (std::find(m_refused.begin(), m_refused.end(), m_index) != m_refused.end())
        {
            throw Tavro::Support::ErrorException(Tavro::Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, 3,
                                                 tavro_wstring("NumericValOutOfRange"), static_cast<int64_t>(m_index),
                                                 1);
        }
        return true;
    }
    uint64_t GetParameterSetIndex() override { return m_index; }

private:
    std::vector<uint64_t> m_refused;
    uint64_t m_index = 0;
};

// Keeps the row number of each error posted.
class ErrorRows : public QuietWarningListener
{
public:
    void PostError(ErrorException& in_error) override { m_rows.push_back(in_error.GetRowNumber()); }
    std::vector<int64_t> m_rows;
};

// One set of no parameters, as the ODBC layer hands a statement without
// markers.
class NoParameterSets : public Tavro::DSI::IParameterSetIter
{
public:
    bool Next() override { return 0 == m_position++; }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return &m_set; }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return 1; }
    bool IsEmpty() override { return false; }

private:
    class Empty : public Tavro::DSI::IParameterSet
    {
    public:
        void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override { out_sources.clear(); }
        uint16_t GetTotalNumParams() override { return 0; }
    };

    uint64_t m_position = 0;
    Empty m_set;
};

class OneStatus : public Statuses
{
public:
    uint64_t GetStatusSetCount() const override { return 1; }
    bool IsEmpty() override { return false; }
};

Tavro::DSI::DSIResultSetColumn* IntegerColumn(const char* in_name)
{
    AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
    metadata->m_name = tavro_wstring(in_name);
    metadata->m_unnamed = false;
    return new Tavro::DSI::DSIResultSetColumn(
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_INTEGER),
        std::move(metadata));
}

// Every server table is (a INTEGER, b INTEGER), also when a data change
// asks for its schema; tables named new_... do not exist yet.
class TableClient : public ScriptedClient
{
public:
    using ScriptedClient::ScriptedClient;

    Tavro::Drune::DruneQueryExecutionContext*
    CreateQueryExecutionContext(const std::string& in_query, const std::atomic<bool>& in_cancelFlag,
                                bool in_isExecuteOnly, const Tavro::Drune::DruneStatement* in_statement,
                                Tavro::Drune::_DruneResultSetSchema* in_schema,
                                const std::string* in_untranslated) override
    {
        m_texts.push_back(in_query);
        m_fallbacks.push_back((nullptr == in_untranslated) ? std::string("(none)") : *in_untranslated);
        return ScriptedClient::CreateQueryExecutionContext(in_query, in_cancelFlag, in_isExecuteOnly, in_statement,
                                                           in_schema, in_untranslated);
    }

    void GetTableSchema(Tavro::DSI::DSIResultSetColumns& out_columns, const tavro_wstring&, const std::string&,
                        const tavro_wstring&, const tavro_wstring& in_table,
                        Tavro::Drune::DruneColumnRemarkMap*) override
    {
        // A fault of the client's own, outside the driver's errors.
        if (0 == in_table.GetAsUTF8().rfind("faulty_", 0))
        {
            throw std::runtime_error("the schema reply could not be read");
        }
        if (0 == in_table.GetAsUTF8().rfind("new_", 0))
        {
            throw Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, 100,
                                                 tavro_wstring("DruneTableNoLongerExistError"));
        }
        for (const char* name : {"a", "b"})
        {
            out_columns.AddColumn(AutoPtr<Tavro::DSI::IColumn>(IntegerColumn(name)));
        }
    }

    // The text of every context made, in order, and the text as written
    // it may fall back to.
    std::vector<std::string> m_texts;
    std::vector<std::string> m_fallbacks;
};

class TranslatedRoadTest : public ScriptedStatementTestT<TableClient, ClientScript>
{
protected:
    // Parameter types are described through the platform's converters.
    struct PlatformScope
    {
        PlatformScope() { Tavro::Support::Platform::InitializePlatform(false); }
        ~PlatformScope() { Tavro::Support::Platform::UninitializePlatform(); }
    };

    TranslatedRoadTest()
    {
        m_log.SetLogLevel(Tavro::Support::LOG_INFO);
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, static_cast<uint64_t>(getpid()));
        Settings().m_sparkMajorVersion = 3;
        Settings().m_isServerSupportsCatalogs = true;
        // Every server table reads as (a INTEGER, b INTEGER).
        for (const char* name : {"a", "b"})
        {
            m_script.m_columns.AddColumn(AutoPtr<Tavro::DSI::IColumn>(IntegerColumn(name)));
        }
    }

    ~TranslatedRoadTest() override
    {
        m_executor.Attach(nullptr);
        m_engine.Attach(nullptr);
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    }

    DruneQueryExecutor& Prepared(const std::string& in_text)
    {
        return dynamic_cast<DruneQueryExecutor&>(PreparedExecutor(in_text));
    }

    // Whichever executor the engine chose.
    Tavro::DSI::IQueryExecutor& PreparedExecutor(const std::string& in_text)
    {
        m_executor.Attach(nullptr);
        m_engine.Attach(new DruneDataEngine(m_statement, Settings(), *m_connection.GetCurrentDatabaseManager()));
        const std::string error = RaisedErrorText([&] {
            m_executor = m_engine->Prepare(
                tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), Tavro::Support::ENC_UTF_8));
        });
        if (!error.empty())
        {
            throw std::runtime_error(error);
        }
        return *m_executor;
    }

    // Prepares and executes a statement without parameters; the server's
    // texts sent meanwhile.
    std::vector<std::string> ExecutedWithoutParameters(const std::string& in_text)
    {
        Tavro::DSI::IQueryExecutor& executor = PreparedExecutor(in_text);
        std::vector<std::string>& texts = dynamic_cast<TableClient&>(*m_statement.GetClient()).m_texts;
        texts.clear();
        NoParameterSets inputs;
        NoParameterSets outputs;
        OneStatus status;
        QuietWarningListener warnings;
        executor.Execute(&warnings, &inputs, &outputs, &status);
        return texts;
    }

    // Why the engine's attempts fell back, for failure messages.
    std::string Rejections() const
    {
        std::string text;
        for (const FakeLogger::Record& record : m_log.Snapshot())
        {
            text += (0 == record.text.find("Exception caught")) ? "\n" + record.text : "";
        }
        return text;
    }

    size_t XmlLines() const
    {
        size_t count = 0;
        for (const FakeLogger::Record& record : m_log.Snapshot())
        {
            count += (0 == record.text.find("AE Tree dump: ")) ? 1 : 0;
        }
        return count;
    }

    PlatformScope m_platform;
    AutoPtr<DruneDataEngine> m_engine;
    AutoPtr<Tavro::DSI::IQueryExecutor> m_executor;
};

// An exception of another kind than the driver's errors refuses the text
// too, and is its reason: a statement the server cannot read as written
// (markers, escapes) is refused with it, never sent as written; one the
// server reads still goes.
TEST_F(TranslatedRoadTest, ARefusalByAnotherKindOfExceptionIsTheEnginesReason)
{
    const std::string reason = "100|DruneEngineRefusedWithFault|the schema reply could not be read";
    for (const char* text : {"SELECT a FROM faulty_t WHERE a = ?", "SELECT {fn UCASE(a)} FROM faulty_t"})
    {
        std::string refusal;
        try
        {
            PreparedExecutor(text);
        }
        catch (const std::runtime_error& e)
        {
            refusal = e.what();
        }
        EXPECT_EQ(reason, refusal) << text;
    }
    EXPECT_EQ("SELECT a FROM faulty_t", Prepared("SELECT a FROM faulty_t").GetStatementString());
}

TEST_F(TranslatedRoadTest, AQueryTheEngineBuildsIsSentInTheServersDialect)
{
    EXPECT_EQ("SELECT 1 AS C_455850525f31   ", Prepared("select 1").GetStatementString());
    EXPECT_EQ(0u, Prepared("select 1").GetNumParams());
}

// Table DDL runs in the engine: nothing goes out when it is prepared, and
// its execution reaches the data engine's CreateTable and DropTable, which
// write the server's own statement.
TEST_F(TranslatedRoadTest, TableDdlRunsInTheEngineAndReachesTheServerThroughTheDataEngine)
{
    // What connecting sets from the server's identity: CREATE TABLE offered.
    m_connection.SetProperty(Tavro::DSI::DSI_CONN_CREATE_TABLE,
                             Tavro::Support::AttributeData::MakeNewUInt32AttributeData(5));
    // The engine reads the type names through the statement's listener.
    m_statement.RegisterWarningListener(&m_listener);
    for (const char* text : {"CREATE TABLE new_x (a INT, b STRING)", "DROP TABLE x"})
    {
        EXPECT_EQ(nullptr, dynamic_cast<DruneQueryExecutor*>(&PreparedExecutor(text))) << text << Rejections();
    }
    // The engine first makes sure the table does not exist yet: opening it
    // for that asks the cache for its columns and prepares no statement.
    const std::vector<std::string> created = ExecutedWithoutParameters("CREATE TABLE new_x (a INT, b STRING)");
    EXPECT_EQ((std::vector<std::string>{"CREATE TABLE `SPARK`.`default`.`new_x` (`a` INT, `b` STRING)"}), created);
    const std::vector<std::string> dropped = ExecutedWithoutParameters("DROP TABLE x");
    ASSERT_FALSE(dropped.empty());
    EXPECT_EQ("DROP TABLE IF EXISTS `default`.`x`", dropped.back());
}

// The table the data engine writes carries names and types only, so a
// definition with constraints goes to the server as written instead of
// losing them.
TEST_F(TranslatedRoadTest, TableDdlWithConstraintsGoesToTheServerAsWritten)
{
    m_connection.SetProperty(Tavro::DSI::DSI_CONN_CREATE_TABLE,
                             Tavro::Support::AttributeData::MakeNewUInt32AttributeData(5));
    m_statement.RegisterWarningListener(&m_listener);
    for (const char* text : {"CREATE TABLE new_x (a INT NOT NULL, b STRING)",
                             "CREATE TABLE new_x (a INT, b STRING, PRIMARY KEY (a))",
                             "CREATE TABLE new_x (a INT, b STRING, UNIQUE (b))"})
    {
        EXPECT_EQ(text, Prepared(text).GetStatementString()) << Rejections();
    }
    EXPECT_EQ(nullptr, dynamic_cast<DruneQueryExecutor*>(&PreparedExecutor("CREATE TABLE new_x (a INT NULL, b STRING)")))
        << Rejections();
}

TEST_F(TranslatedRoadTest, TheTreeIsLoggedAsXmlOnlyAtTheTraceLevel)
{
    Prepared("select 1");
    EXPECT_EQ(0u, XmlLines());
    m_log.SetLogLevel(Tavro::Support::LOG_TRACE);
    // Another text: the first one's translation is kept, and has no tree.
    Prepared("select 2");
    EXPECT_EQ(1u, XmlLines());
}

struct KeptTextCase
{
    const char* text;
    const char* fallback; // the text as written the context may send
};

// A text prepared again takes the translation its first prepare kept, and
// with it the cleaned text as written: the same fallback, the same log line.
TEST_F(TranslatedRoadTest, AKeptTranslationFallsBackToTheTextAsTheFirstPrepareCleanedIt)
{
    const KeptTextCase cases[] = {
        {"  SELECT a FROM SPARK.default.t;", "SELECT a FROM default.t "},
        {"SELECT a, b FROM t", "SELECT a, b FROM t"},
        // The server cannot read an escape: its refusal of the generated
        // text stands.
        {"SELECT {fn UCASE(a)} FROM t", "(none)"},
    };
    TableClient& client = dynamic_cast<TableClient&>(*m_statement.GetClient());
    for (const KeptTextCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<std::string> texts, fallbacks, logged;
        for (int run = 0; run < 2; ++run)
        {
            client.m_texts.clear();
            client.m_fallbacks.clear();
            const size_t before = m_log.Snapshot().size();
            PreparedExecutor(c.text);
            ASSERT_EQ(1u, client.m_texts.size()) << Rejections();
            texts.push_back(client.m_texts[0]);
            fallbacks.push_back(client.m_fallbacks[0]);
            bool isKept = false;
            const std::vector<FakeLogger::Record> records = m_log.Snapshot();
            for (size_t i = before; i < records.size(); ++i)
            {
                const FakeLogger::Record& record = records[i];
                isKept = isKept || ("Translation kept from an earlier statement" == record.text);
                if (0 == record.text.find("Incoming SQL (synthetic identifiers removed): "))
                {
                    logged.push_back(record.text);
                }
            }
            EXPECT_EQ(1 == run, isKept);
        }
        EXPECT_EQ(texts[0], texts[1]);
        EXPECT_EQ((std::vector<std::string>{c.fallback, c.fallback}), fallbacks);
        ASSERT_EQ(2u, logged.size());
        EXPECT_EQ(logged[0], logged[1]);
    }
}

TEST_F(TranslatedRoadTest, ParametersAreRegisteredWithTheirSettersInOrder)
{
    DruneQueryExecutor& executor = Prepared("select 1 + ?");
    ASSERT_EQ(1u, executor.GetNumParams()) << executor.GetStatementString();
    RecordingManager manager;
    executor.PopulateParameters(&manager);
    // The marker takes the type of the INT literal beside it.
    EXPECT_EQ((std::vector<std::string>{"RegisterParameter 1", "SetSQLType 4", "SetUnsigned", "SetParameterType",
                                        "SetLength", "SetPrecision", "SetScale"}),
              manager.m_calls);
}

// One context and one result set per parameter set (the type of 1 + ? is
// SMALLINT). A later execution replaces them all.
TEST_F(TranslatedRoadTest, AQueryRunsOncePerParameterSet)
{
    DruneQueryExecutor& executor = Prepared("select 1 + ?");
    const int madeAtPrepare = m_script.m_contextsMade.load();
    IntegerSets sets({7, 8});
    Statuses statuses;
    executor.Execute(nullptr, &sets, nullptr, &statuses);
    EXPECT_EQ(madeAtPrepare + 2, m_script.m_contextsMade.load());
    const std::vector<std::string>& texts = dynamic_cast<TableClient&>(*m_statement.GetClient()).m_texts;
    ASSERT_LE(2u, texts.size());
    EXPECT_NE(std::string::npos, texts[texts.size() - 2].find("(1 + 7)")) << texts[texts.size() - 2];
    EXPECT_NE(std::string::npos, texts.back().find("(1 + 8)")) << texts.back();
    EXPECT_EQ(2, m_script.m_resultSetExecutions.load());
    EXPECT_EQ(2u, executor.GetResults()->GetResultsCount());
    EXPECT_EQ((std::vector<std::string>{"1=0", "2=0"}), statuses.m_statuses);
    IntegerSets again({9, 10});
    executor.Execute(nullptr, &again, nullptr, nullptr);
    EXPECT_EQ(madeAtPrepare + 4, m_script.m_contextsMade.load());
    EXPECT_EQ(4, m_script.m_resultSetExecutions.load());
    EXPECT_EQ(2u, executor.GetResults()->GetResultsCount());
}

// Told by the product's semantics that the application reads a status per
// set, an execution runs every set but the refused ones, each refused set
// marked in error with a record of its row; without a status array the
// refusal fails the execution, and the next execution is told again.
TEST_F(TranslatedRoadTest, ARefusedSetFailsAloneOnlyWhenTheApplicationReadsStatuses)
{
    Tavro::Drune::DruneODBCSemantics semantics;
    unsigned short applicationStatuses[3] = {};
    struct Case
    {
        const char* text;
        std::vector<uint64_t> refused;
        std::vector<std::string> expectedStatuses;
        size_t results;
        std::vector<const char*> sent;
    };
    const Case cases[] = {
        {"select 1 + ?", {2}, {"2=4", "1=0", "2=0", "3=0"}, 2, {"(1 + 7)", "(1 + 9)"}},
        {"INSERT INTO db.t VALUES (?, 2)", {1, 3}, {"1=4", "3=4", "1=0", "2=0", "3=0"}, 1, {" VALUES (8, 2)"}},
        {"INSERT INTO db.t VALUES (?, 2)", {1, 2, 3}, {"1=4", "2=4", "3=4", "1=0", "2=0", "3=0"}, 0, {}},
    };
    std::vector<std::string>& texts = dynamic_cast<TableClient&>(*m_statement.GetClient()).m_texts;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        DruneQueryExecutor& executor = Prepared(test.text);
        EXPECT_FALSE(semantics.HandleParameterSetStatuses(executor, applicationStatuses, nullptr, 3));
        texts.clear();
        m_script.m_rowCountTexts.clear();
        RefusingSets sets({7, 8, 9}, test.refused);
        Statuses statuses;
        ErrorRows errors;
        executor.Execute(&errors, &sets, nullptr, &statuses);
        EXPECT_EQ(test.expectedStatuses, statuses.m_statuses);
        EXPECT_EQ(std::vector<int64_t>(test.refused.begin(), test.refused.end()), errors.m_rows);
        EXPECT_EQ(test.results, executor.GetResults()->GetResultsCount());
        std::vector<std::string> sent = texts;
        sent.insert(sent.end(), m_script.m_rowCountTexts.begin(), m_script.m_rowCountTexts.end());
        std::string all;
        for (const std::string& text : sent)
        {
            all += text + "\n";
        }
        for (const char* part : test.sent)
        {
            EXPECT_NE(std::string::npos, all.find(part)) << all;
        }
        EXPECT_EQ(std::string::npos, all.find("(1 + 8)")) << all;
        EXPECT_EQ(std::string::npos, all.find("(7, 2)")) << all;

        // Not told this time: the refusal fails the whole execution.
        RefusingSets again({7, 8, 9}, test.refused);
        Statuses untouched;
        EXPECT_THROW(executor.Execute(&errors, &again, nullptr, &untouched), ErrorException);
        EXPECT_TRUE(untouched.m_statuses.empty());
    }
}

// Row-count statements: one statement per set with the set's value, or one
// INSERT carrying the rows of all sets; every set succeeds.
TEST_F(TranslatedRoadTest, DataChangesRunPerSetOrAsOneInsert)
{
    DruneQueryExecutor& update = Prepared("UPDATE db.t SET a = ? WHERE b = 1");
    ASSERT_EQ(1u, update.GetNumParams()) << update.GetStatementString() << Rejections();
    IntegerSets three({1, 2, 3});
    update.Execute(nullptr, &three, nullptr, nullptr);
    ASSERT_EQ(3u, m_script.m_rowCountTexts.size());
    for (size_t set = 0; set < 3; ++set)
    {
        EXPECT_NE(std::string::npos, m_script.m_rowCountTexts[set].find("SET `a` = " + std::to_string(set + 1) + " "))
            << m_script.m_rowCountTexts[set];
    }
    EXPECT_EQ(3u, update.GetResults()->GetResultsCount());

    DruneQueryExecutor& insert = Prepared("INSERT INTO db.t VALUES (?, 2)");
    ASSERT_EQ(1u, insert.GetNumParams()) << insert.GetStatementString();
    IntegerSets sets({4, 5, 6});
    Statuses statuses;
    insert.Execute(nullptr, &sets, nullptr, &statuses);
    ASSERT_EQ(4u, m_script.m_rowCountTexts.size());
    EXPECT_NE(std::string::npos, m_script.m_rowCountTexts[3].find(" VALUES (4, 2), (5, 2), (6, 2)"))
        << m_script.m_rowCountTexts[3];
    EXPECT_EQ(1u, insert.GetResults()->GetResultsCount());
    EXPECT_EQ((std::vector<std::string>{"1=0", "2=0", "3=0"}), statuses.m_statuses);
}

// CREATE TABLE ... AS SELECT is written in the server's dialect only when the
// connection allows it; otherwise the engine's attempt is refused and the
// text goes as written.
TEST_F(TranslatedRoadTest, CreateTableAsSelectIsTranslatedOnlyWhenEnabled)
{
    const std::string ctas = "CREATE TABLE db.new_c AS SELECT a FROM db.t";
    ASSERT_TRUE(Settings().m_isEnableTranslationForCTAS);
    const std::string translated = Prepared(ctas).GetStatementString();
    EXPECT_EQ(0u, translated.find("CREATE TABLE `db`.`new_c` AS SELECT ")) << translated << Rejections();
    EXPECT_EQ(std::string::npos, Rejections().find("AS SELECT is disabled")) << Rejections();

    Settings().m_isEnableTranslationForCTAS = false;
    EXPECT_EQ(ctas, Prepared(ctas).GetStatementString());
    EXPECT_NE(std::string::npos, Rejections().find("AS SELECT is disabled")) << Rejections();
    // The refused statement still gets the native road's rewrite.
    EXPECT_EQ("CREATE TABLE new_c AS SELECT s.a AS x FROM s JOIN u ON s.a = u.b ",
              Prepared("CREATE TABLE new_c AS SELECT s.a AS x FROM (s JOIN u ON s.a = u.b)").GetStatementString());
}

// The new table's columns are named by the query as written, and its table
// references carry the names its qualified columns are written with.
TEST_F(TranslatedRoadTest, CreateTableAsSelectNamesTheNewColumnsAsWritten)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CREATE TABLE db.new_c AS SELECT a FROM db.t",
         "CREATE TABLE `db`.`new_c` AS SELECT C_64625f74.`a` AS a  FROM `db`.`t`  C_64625f74 "},
        {"CREATE TABLE new_c AS SELECT x.a, y.b AS `x y` FROM db.t x JOIN db.t y ON x.a = y.b",
         "CREATE TABLE `new_c` AS SELECT C_78.`a` AS a, C_79.`b` AS `x y`  FROM `db`.`t`  C_78 JOIN `db`.`t`  C_79 "
         "ON (C_78.`a` = C_79.`b`)  "},
        {"CREATE TABLE new_c AS SELECT a, COUNT(*) AS n FROM db.t GROUP BY a",
         "CREATE TABLE `new_c` AS SELECT C_64625f74.`a` AS a, COUNT(1) AS n  FROM `db`.`t`  C_64625f74 "
         "GROUP BY C_64625f74.`a`  "},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.second, Prepared(entry.first).GetStatementString()) << entry.first << Rejections();
    }
}

// Servers before 1.3 take no INSERT ... VALUES: the text goes as written.
TEST_F(TranslatedRoadTest, InsertValuesBeforeServerOneThreeRunsNatively)
{
    Settings().m_sparkMajorVersion = 1;
    Settings().m_sparkMinorVersion = 3;
    EXPECT_EQ(0u, Prepared("INSERT INTO db.t VALUES (1, 2)").GetStatementString().find("INSERT INTO TABLE "));
    Settings().m_sparkMinorVersion = 2;
    EXPECT_EQ("INSERT INTO db.t VALUES (1, 2)", Prepared("INSERT INTO db.t VALUES (1, 2)").GetStatementString());
    Settings().m_sparkMajorVersion = 0;
    EXPECT_EQ("INSERT INTO db.t VALUES (1, 2)", Prepared("INSERT INTO db.t VALUES (1, 2)").GetStatementString());
}

} // namespace

namespace {

using FerrowTest::OnStackOf;

// WHERE a IN (SELECT a FROM t WHERE ...), in_depth times.
std::string NestedInSubqueries(size_t in_depth)
{
    std::string text = "SELECT a FROM t WHERE ";
    for (size_t level = 0; level < in_depth; ++level)
    {
        text += "a IN (SELECT a FROM t WHERE ";
    }
    return text + "a = 1" + std::string(in_depth, ')');
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t STACK_SCALE = 32;
#else
constexpr size_t STACK_SCALE = 1;
#endif

} // namespace

// Each level of these sub-queries costs the tree builder and the generator
// about 2 KiB of stack: 300 of them overflowed an application thread's
// 256 KiB. Now the engine refuses what the thread cannot hold and the text
// goes out as written; a large stack translates it, as a small stack does a
// shallower one.
TEST_F(TranslatedRoadTest, DeepStatementsTranslateOrFallBackWhateverTheThreadsStack)
{
    struct Case
    {
        size_t m_stack;
        size_t m_depth;
        bool m_isTranslated;
    };
    const Case cases[] = {
        {256 * 1024, 300, false}, {256 * 1024, 50, true}, {8 * 1024 * 1024, 300, true}};
    for (const Case& deep : cases)
    {
        const std::string text = NestedInSubqueries(deep.m_depth);
        std::string sent;
        std::string error;
        OnStackOf(deep.m_stack * STACK_SCALE, [&] {
            try
            {
                sent = Prepared(text).GetStatementString();
            }
            catch (const std::exception& e)
            {
                error = e.what();
            }
        });
        SCOPED_TRACE(std::to_string(deep.m_stack) + " bytes, " + std::to_string(deep.m_depth) + " levels");
        EXPECT_EQ("", error);
        if (deep.m_isTranslated)
        {
            EXPECT_NE(text, sent) << Rejections();
            EXPECT_NE(std::string::npos, sent.find("FROM `default`.`t`")) << sent.substr(0, 200);
        }
        else if (1 == STACK_SCALE)
        {
            EXPECT_EQ(text, sent);
            EXPECT_NE(std::string::npos, Rejections().find("nested too deeply for the stack")) << Rejections();
        }
        else
        {
            // Sanitized frames differ too much for a fixed depth: any end
            // but a crash will do.
            EXPECT_FALSE(sent.empty());
        }
    }
}
