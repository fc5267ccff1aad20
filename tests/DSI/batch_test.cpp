// The default batch operation, driven through a statement whose data engine
// and query executor follow a script keyed by the statement text.
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/IBatchResult.h"
#include "DSI/IDataEngine.h"
#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "Support/Exceptions/ComponentId.h"

#include "dsi_test_doubles.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::DSI;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using Tavro::Support::DiagState;
using Tavro::Support::ErrorException;
using Tavro::Support::IWarningListener;
using Tavro::Support::SQLState;
using Tavro::Support::tavro_wstring;

namespace {

// Records what reaches a statement's own diagnostics.
class RecordingListener : public IWarningListener
{
public:
    // Posts in arrival order, each as kind, colon and key, such as "warning:CareNeeded", so one
    // comparison covers order, severity and text. Nothing here locks the vector, so calls must
    // reach the listener one at a time.
    std::vector<std::string> m_posts;

    std::string GetLocale() override { return "en-US"; }
    void PostError(DiagState, int32_t, const tavro_wstring& in_key, const std::vector<tavro_wstring>&, int64_t,
                   int32_t) override
    {
        Add("error", in_key);
    }
    void PostError(DiagState, int32_t, const tavro_wstring& in_key, int64_t, int32_t) override { Add("error", in_key); }
    void PostError(const SQLState&, int32_t, const tavro_wstring& in_key, const std::vector<tavro_wstring>&, int64_t,
                   int32_t) override
    {
        Add("error", in_key);
    }
    void PostError(const SQLState&, int32_t, const tavro_wstring& in_key, int64_t, int32_t) override
    {
        Add("error", in_key);
    }
    // An exception is recorded by its key, or by its text when it has no key, so it looks the same
    // as an error posted by key.
    void PostError(ErrorException& in_exception) override { Add("error", in_exception.GetMessageKeyOrText()); }
    void PostPreformattedError(DiagState, int32_t, const tavro_wstring& in_text, int64_t, int32_t) override
    {
        Add("error", in_text);
    }
    void PostPreformattedError(const SQLState&, int32_t, const tavro_wstring& in_text, int64_t, int32_t) override
    {
        Add("error", in_text);
    }
    void PostPreformattedWarning(DiagState, int32_t, const tavro_wstring& in_text, int64_t, int32_t) override
    {
        Add("warning", in_text);
    }
    void PostPreformattedWarning(const SQLState&, int32_t, const tavro_wstring& in_text, int64_t, int32_t) override
    {
        Add("warning", in_text);
    }
    void PostWarning(DiagState, int32_t, const tavro_wstring& in_key, int64_t, int32_t) override
    {
        Add("warning", in_key);
    }
    void PostWarning(const SQLState&, int32_t, const tavro_wstring& in_key, int64_t, int32_t) override
    {
        Add("warning", in_key);
    }
    void PostWarning(DiagState, int32_t, const tavro_wstring& in_key, const std::vector<tavro_wstring>&, int64_t,
                     int32_t) override
    {
        Add("warning", in_key);
    }
    void PostWarning(const SQLState&, int32_t, const tavro_wstring& in_key, const std::vector<tavro_wstring>&, int64_t,
                     int32_t) override
    {
        Add("warning", in_key);
    }
    void PostWarning(ErrorException& in_exception, DiagState) override
    {
        Add("warning", in_exception.GetMessageKeyOrText());
    }
    void PostWarning(ErrorException& in_exception, const SQLState&) override
    {
        Add("warning", in_exception.GetMessageKeyOrText());
    }
    void SetLocale(const std::string&) override {}

private:
    // Each overload ends here with just its kind and its key or text. States, numbers and key
    // parameters are dropped, so two posts that differ only in those compare equal.
    void Add(const char* in_kind, const tavro_wstring& in_text)
    {
        m_posts.push_back(std::string(in_kind) + ":" + in_text.GetAsUTF8());
    }
};

// How the scripted executor behaves for one statement text.
struct Script
{
    // The defaults describe a statement that succeeds with one row count of 1, so a test sets only
    // what differs. Any other number of parameters than 0 makes the batch refuse the statement
    // after it is prepared.
    uint16_t m_numParams = 0;
    bool m_throwOnPrepare = false;
    std::vector<std::string> m_warnings; // posted during Execute
    std::vector<std::string> m_errors;   // posted during Execute; the set then fails
    // Marks the parameter set as failed although nothing was posted, which leaves the batch
    // without an error text to report.
    bool m_statusErrorWithoutPost = false;
    // 1 is the ordinary case. With 0 the first call of Next gives null, and with 2 the second call
    // still gives a result, which a batch entry cannot hold.
    size_t m_results = 1; // results Next yields
    DSIResultType m_type = ROW_COUNT;
    uint64_t m_rowCount = 1;
    // By then Execute has already set its status, so these errors do not turn the statement into a
    // failed one.
    std::vector<std::string> m_lateErrors; // posted while a second result is asked for
    int m_postingThreads = 0;              // each posts a warning and an error during Execute
};

// Carries only a result type and a row count. The fetching and moving methods report that there is
// no data, since a batch never has to read rows from it.
class ScriptedResult : public IResult
{
public:
    ScriptedResult(DSIResultType in_type, uint64_t in_rowCount) : m_type(in_type), m_rowCount(in_rowCount) {}

    using IResult::GetRowCount;
    uint64_t BulkFetch(uint64_t, const std::vector<IBulkProcessor*>&) override { return 0; }
    void CloseCursor() override {}
    void SetDataNeeded(uint16_t, bool) override {}
    bool GetDataNeeded(uint16_t) override { return true; }
    bool RetrieveData(uint16_t, Tavro::Support::SqlData*, int64_t, int64_t) override { return false; }
    void MarkCell(uint16_t) override {}
    DSIResultType GetResultType() override { return m_type; }
    // Follows the type alone: a RESULT_SET has no row count, while a ROW_COUNT result has one even
    // if its value is ROW_COUNT_UNKNOWN.
    bool HasRowCount() override { return ROW_COUNT == m_type; }
    uint64_t GetRowCount() override { return m_rowCount; }
    IColumns* GetSelectColumns() override { return nullptr; }
    bool IsBulkFetchSupported(std::set<uint32_t>&) override { return false; }
    void SetCursorType(DSICursorType) override {}
    void SetFetchRowsetSize(uint64_t) override {}
    bool Move(DSIDirection, int64_t) override { return false; }

private:
    DSIResultType m_type;
    uint64_t m_rowCount;
};

// Hands out the scripted number of results. The result is a member, so a pointer from Next is good
// only while this object lives.
class ScriptedResults : public IQueryExecutor::Results
{
public:
    explicit ScriptedResults(const Script& in_script)
        : m_script(in_script), m_result(in_script.m_type, in_script.m_rowCount)
    {
    }

    bool GetResultsCount(uint64_t& out_count) override
    {
        out_count = m_script.m_results;
        return true;
    }
    bool GetSourceParameterSet(uint64_t&) const override { return false; }
    // With one result and two late errors, the first call returns the result, the second posts
    // both errors and returns null, and a third posts nothing because m_given has moved on to 2.
    IResult* Next(IWarningListener& in_listener, IParameterSetIter&, IParameterSetStatusSet&) override
    {
        if (1 == m_given)
        {
            for (const std::string& key : m_script.m_lateErrors)
            {
                in_listener.PostError(Tavro::Support::DIAG_GENERAL_ERROR, 2, tavro_wstring(key), -1, -1);
            }
        }
        // The counter rises even when null is returned, which keeps the late errors from being
        // posted twice. A script with two results gets the same object both times.
        if (m_given++ < m_script.m_results)
        {
            return &m_result;
        }
        return nullptr;
    }

private:
    // A reference into the fixture's map. Map entries keep their address when others are added,
    // but the map must outlive whatever holds this.
    const Script& m_script;
    ScriptedResult m_result;
    size_t m_given = 0;
};

// Plays one script and logs its own life in the shared event list, so a test can check the order
// of finalizing, executing and deleting.
class ScriptedExecutor : public IQueryExecutor
{
public:
    ScriptedExecutor(const Script& in_script, std::vector<std::string>& io_events)
        : m_script(in_script), m_events(io_events)
    {
    }
    // Writes to the statement's event list, so that list must still exist when the executor goes.
    ~ScriptedExecutor() override { m_events.push_back("executor deleted"); }

    void CancelExecute() override {}
    void ClearCancel() override {}
    void PopulateParameters(IParameterManager*) override {}
    void PushParamData(uint64_t, IParameterSource*) override {}
    void FinalizePushedParamData() override { m_events.push_back("finalize"); }
    // Checks the input, posts the scripted warnings and errors, and then records one status. That
    // status, not the posts themselves, is what GetResults later points to as the outcome.
    void Execute(IWarningListener* in_listener, IParameterSetIter* in_input, IParameterSetIter*,
                 IParameterSetStatusSet* in_status) override
    {
        m_events.push_back("execute");
        // A statement without parameters still gets exactly one parameter set, and that set is
        // empty. The second Next must therefore return false.
        EXPECT_TRUE(in_input->Next());
        EXPECT_EQ(0, in_input->GetParameterSet()->GetTotalNumParams());
        EXPECT_FALSE(in_input->Next());
        for (const std::string& key : m_script.m_warnings)
        {
            in_listener->PostWarning(Tavro::Support::DIAG_GENERAL_WARNING, 2, tavro_wstring(key), -1, -1);
        }
        for (const std::string& key : m_script.m_errors)
        {
            in_listener->PostError(Tavro::Support::DIAG_GENERAL_ERROR, 2, tavro_wstring(key), -1, -1);
        }
        // The threads start together and are joined before the status is set, so every post has
        // arrived by the time Execute returns and none can use the listener afterwards.
        std::vector<std::thread> posters;
        for (int i = 0; i < m_script.m_postingThreads; ++i)
        {
            // The listener pointer is captured by value, so each thread has its own copy. With
            // eight threads there are eight warnings and eight errors, in no fixed order.
            posters.emplace_back([in_listener] {
                in_listener->PostWarning(Tavro::Support::DIAG_GENERAL_WARNING, 2, tavro_wstring("FromThread"), -1, -1);
                in_listener->PostError(Tavro::Support::DIAG_GENERAL_ERROR, 2, tavro_wstring("ThreadFailed"), -1, -1);
            });
        }
        for (std::thread& poster : posters)
        {
            poster.join();
        }
        // Posted errors, a silent failure and posting threads each count as failure. Warnings do
        // not, and late errors are left out because they have not been posted yet.
        const bool failed =
            !m_script.m_errors.empty() || m_script.m_statusErrorWithoutPost || (0 != m_script.m_postingThreads);
        // The sole parameter set has number 1, not 0.
        in_status->SetStatus(1, failed ? DSI_PARAMSET_ERROR : DSI_PARAMSET_SUCCESS);
    }
    IResults* GetResults() override { return nullptr; }
    // Tells the caller to judge success by the statuses that Execute set. The returned object
    // refers to the script and not to this executor.
    AutoPtr<Results> GetResults(Result& out_result) override
    {
        out_result = RESULT_FROM_PARAMETER_STATUSES;
        return AutoPtr<Results>(new ScriptedResults(m_script));
    }
    uint16_t GetNumParams() override { return m_script.m_numParams; }

private:
    const Script& m_script;
    std::vector<std::string>& m_events;
};

// Picks the script by statement text and builds an executor for it. Both write to the same event
// list, which is how the order of their deletion becomes visible.
class ScriptedEngine : public IDataEngine
{
public:
    ScriptedEngine(const std::map<std::string, Script>& in_scripts, std::vector<std::string>& io_events)
        : m_scripts(in_scripts), m_events(io_events)
    {
    }
    ~ScriptedEngine() override { m_events.push_back("engine deleted"); }

    // SetDirectExecute must have been called first, which the first check enforces.
    AutoPtr<IQueryExecutor> Prepare(const tavro_wstring& in_sql) override
    {
        EXPECT_TRUE(m_isDirect);
        const std::string sql = in_sql.GetAsUTF8();
        // Logged before the lookup and before a scripted throw, so a failed prepare shows up in
        // the events too.
        m_events.push_back("prepare " + sql);
        // The lookup is exact and case-sensitive, and a text without a script throws
        // std::out_of_range. The test of native SQL relies on "insert" and "INSERT" being
        // different keys.
        const Script& script = m_scripts.at(sql);
        if (script.m_throwOnPrepare)
        {
            // No executor exists yet at this point, so the batch has to turn the exception itself
            // into the entry "errors BadSyntax".
            throw DSIException(Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, tavro_wstring("BadSyntax"));
        }
        return AutoPtr<IQueryExecutor>(new ScriptedExecutor(script, m_events));
    }
    AutoPtr<IResult> MakeNewMetadataResult(DSIMetadataTableID, const std::vector<Tavro::Support::Variant>&,
                                           const tavro_wstring&, const tavro_wstring&, bool) override
    {
        // A batch has no use for catalog functions, so a call to one ends in an exception instead
        // of returning an empty result that could pass unnoticed.
        throw std::logic_error("no catalog functions in a batch");
    }
    void SetDirectExecute() override { m_isDirect = true; }
    AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableID, DSIMetadataRestrictions&,
                                                    const std::vector<DSIMetadataFilter*>&, const tavro_wstring&,
                                                    const tavro_wstring&, bool) override
    {
        throw std::logic_error("no catalog functions in a batch");
    }
    AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableID, DSIMetadataRestrictions&, const tavro_wstring&,
                                                    const tavro_wstring&, bool) override
    {
        throw std::logic_error("no catalog functions in a batch");
    }
    const CatalogFunctionHelper& GetCatalogFunctionHelper() const override
    {
        throw std::logic_error("no catalog functions in a batch");
    }
    AutoPtr<IResult> GetMetadataResultImplementation(DSIMetadataTableID, DSIMetadataRestrictions&, DSIMetadataSource*,
                                                     std::vector<DSIOutputMetadataColumn*>&,
                                                     std::vector<DSIMetadataFilter*>&) override
    {
        throw std::logic_error("no catalog functions in a batch");
    }
    bool IsODBCVersion3() override { return true; }

private:
    // The map is shared and not copied, so a script that a test adds later, before it runs the
    // batch, is found as well.
    const std::map<std::string, Script>& m_scripts;
    std::vector<std::string>& m_events;
    bool m_isDirect = false;
};

// A connection that holds only the stop-on-error property and rewrites
// statement texts to upper case when asked for native SQL.
class BatchConnection : public FerrowTest::BareConnection
{
public:
    explicit BatchConnection(uint32_t in_stopOnError)
        : m_stopOnError(AttributeData::MakeNewUInt32AttributeData(in_stopOnError))
    {
    }

    // Asking for any other property fails the test but still returns the stop-on-error value. The
    // connection keeps ownership of the returned object.
    AttributeData* GetProperty(DSIConnPropertyKey in_key) override
    {
        EXPECT_EQ(DSI_CONN_STOP_ON_ERROR, in_key);
        return m_stopOnError.Get();
    }
    void ToNativeSQL(const tavro_wstring& in_sql, tavro_wstring& out_nativeSql) override
    {
        // The change of case alters the script key, so the row count in the result shows whether
        // the conversion took place.
        out_nativeSql = in_sql;
        out_nativeSql.ToUpper();
    }

private:
    AutoPtr<AttributeData> m_stopOnError;
};

// Supplies what the inherited ExecuteBatch asks of a statement: a connection, a new data engine
// and a listener that can be exchanged. The property methods are plain stubs.
class BatchStatement : public IStatement
{
public:
    BatchStatement(IConnection& in_connection, const std::map<std::string, Script>& in_scripts)
        : m_connection(in_connection), m_scripts(in_scripts), m_listener(&m_ownListener)
    {
    }

    Tavro::Support::SharedPtr<Tavro::Support::IMessageSource> GetMessageSource() override { return nullptr; }
    IWarningListener* GetWarningListener() override { return m_listener; }
    // Replaces the pointer without taking ownership. A batch may put a listener of its own here
    // while it runs, but must register the former one again before it returns.
    void RegisterWarningListener(IWarningListener* in_listener) override { m_listener = in_listener; }
    void ClonePropertyMap(DSIStmtPropertyMap&) override {}
    AutoPtr<IDataEngine> CreateDataEngine() override
    {
        // Each call gives a new engine, and the caller owns it. That is why "engine deleted"
        // appears once for each statement in the events.
        return AutoPtr<IDataEngine>(new ScriptedEngine(m_scripts, m_events));
    }
    AttributeData* GetCustomProperty(int32_t) override { return nullptr; }
    Tavro::Support::AttributeType GetCustomPropertyType(int32_t) override { return Tavro::Support::ATTR_INT32; }
    Tavro::Support::ILogger* GetLog() override { return nullptr; }
    AutoPtr<AttributeData> GetNewSimilarValue(DSIStmtPropertyKey, AttributeData*) override
    {
        return AutoPtr<AttributeData>();
    }
    IConnection* GetParentConnection() override { return &m_connection; }
    AttributeData* GetProperty(DSIStmtPropertyKey) override { return nullptr; }
    bool IsCustomProperty(int32_t) override { return false; }
    bool IsValueSupported(DSIStmtPropertyKey, AttributeData*) override { return true; }
    void NotifyCursorNameChange(const tavro_wstring&) override {}
    void SetCustomProperty(int32_t, AutoPtr<AttributeData>) override {}
    void SetProperty(DSIStmtPropertyKey, AutoPtr<AttributeData>) override {}
    void OnCancel() override {}
    void ClearCancel() override {}

    // Public so that tests can read the posts and compare this address with the registered
    // listener. It is the registered listener from construction on.
    RecordingListener m_ownListener;
    std::vector<std::string> m_events;

private:
    IConnection& m_connection;
    const std::map<std::string, Script>& m_scripts;
    IWarningListener* m_listener;
};

// One entry of a batch result as text: "rows 3", "rows ?" or "errors A,B".
std::vector<std::string> Entries(IBatchResult& io_result)
{
    std::vector<std::string> entries;
    for (;;)
    {
        // Reading starts before the first entry, so MoveNext has to be called once before any of
        // the current-entry methods.
        const IBatchResult::MoveResult move = io_result.MoveNext();
        if (IBatchResult::NO_MORE_RESULTS == move)
        {
            return entries;
        }
        if (IBatchResult::ROWCOUNT_RESULT == move)
        {
            uint64_t count = 0;
            // An entry is either a row count or a list of errors, so a row count must come with an
            // empty list.
            EXPECT_TRUE(io_result.GetCurrentErrors().empty());
            // A return value of false means that the count is unknown, and it is then written as
            // "rows ?" without looking at count.
            entries.push_back(io_result.GetCurrentRowCount(count) ? "rows " + std::to_string(count) : "rows ?");
            continue;
        }
        std::string text = "errors ";
        for (const ErrorException& error : io_result.GetCurrentErrors())
        {
            // The prefix "errors " is 7 characters long, so the first error gets no comma. After
            // error A the text has 8 characters, and B is then added as ",B".
            text += (text.size() > 7 ? "," : "") + error.GetMessageKeyOrText().GetAsUTF8();
        }
        entries.push_back(text);
    }
}

std::vector<tavro_wstring> Texts(std::initializer_list<const char*> in_texts)
{
    std::vector<tavro_wstring> texts;
    for (const char* text : in_texts)
    {
        texts.emplace_back(text);
    }
    return texts;
}

// Holds the scripts that all the tests share. Each key is the statement text that a test passes to
// Run.
class ExecuteBatchTest : public ::testing::Test
{
protected:
    ExecuteBatchTest()
    {
        // operator[] creates the entry with its defaults, so every line below states only how that
        // statement differs from a plain success with one row.
        m_scripts["insert"].m_rowCount = 3;
        m_scripts["select"].m_type = RESULT_SET;
        m_scripts["update"].m_rowCount = 7;
        m_scripts["unknown"].m_rowCount = IResult::ROW_COUNT_UNKNOWN;
        m_scripts["fails"].m_errors = {"FirstProblem", "SecondProblem"};
        m_scripts["params"].m_numParams = 1;
        m_scripts["nothing"].m_results = 0;
        m_scripts["two"].m_results = 2;
        m_scripts["silent failure"].m_statusErrorWithoutPost = true;
        m_scripts["bad syntax"].m_throwOnPrepare = true;
        m_scripts["warns"].m_warnings = {"CareNeeded"};
        m_scripts["late"].m_lateErrors = {"LateOne", "LateTwo"};
        m_scripts["threads"].m_postingThreads = 8;
    }

    // The test of native SQL registers a driver that is a local variable of its body. It is gone
    // by the time this runs, so the pointer must be cleared before the next test.
    ~ExecuteBatchTest() override { DSIDriverSingleton::SetInstance(nullptr, 0); }

    std::vector<std::string> Run(BatchStatement& io_statement, std::initializer_list<const char*> in_texts)
    {
        AutoPtr<IBatchResult> result = io_statement.ExecuteBatch(Texts(in_texts));
        // Checked as soon as ExecuteBatch returns and before any entry is read, so the listener
        // must be restored by the batch itself and not by reading its result.
        EXPECT_EQ(&io_statement.m_ownListener, io_statement.GetWarningListener()) << "listener given back";
        return Entries(*result);
    }

    std::map<std::string, Script> m_scripts;
};

TEST_F(ExecuteBatchTest, EachStatementGetsItsRowCountOrItsErrors)
{
    BatchConnection connection(0);
    BatchStatement statement(connection, m_scripts);
    // With stop-on-error off, the SELECT fails only its own entry. The update after it still runs
    // and gives its 7 rows.
    EXPECT_EQ((std::vector<std::string>{"rows 3", "errors ExecuteBatchResultSet", "rows 7"}),
              Run(statement, {"insert", "select", "update"}));
    EXPECT_TRUE(statement.m_ownListener.m_posts.empty()) << "the SELECT's error is no diagnostic of the statement";
}

TEST_F(ExecuteBatchTest, StopOnErrorEndsTheBatchAtTheFirstFailure)
{
    BatchConnection connection(1);
    BatchStatement statement(connection, m_scripts);
    EXPECT_EQ((std::vector<std::string>{"rows 3", "errors ExecuteBatchResultSet"}),
              Run(statement, {"insert", "select", "update"}));
    // Two entries alone would not prove that the update was left out, since its outcome might just
    // be missing. The event list shows that it was never prepared.
    EXPECT_EQ(0, std::count(statement.m_events.begin(), statement.m_events.end(), "prepare update"));

    // This value has every bit set except bit 0, so a batch that tested for a nonzero property
    // would wrongly stop here.
    BatchConnection otherBits(0xFFFFFFFE);
    BatchStatement going(otherBits, m_scripts);
    EXPECT_EQ(3u, Run(going, {"insert", "select", "update"}).size()) << "only bit 0 stops";
}

TEST_F(ExecuteBatchTest, OutcomesOfEachKindOfStatement)
{
    BatchConnection connection(0);
    BatchStatement statement(connection, m_scripts);
    // Both posted errors of "fails" land in one entry, in the order they were posted. A failure
    // without a post gets a general error instead, so an error entry is not left empty.
    EXPECT_EQ((std::vector<std::string>{"rows ?", "errors FirstProblem,SecondProblem", "errors ExecuteBatchParameters",
                                        "errors ExecuteBatchNoResults", "errors ExecuteBatchMultipleResults",
                                        "errors ExecuteBatchUnknownError", "errors BadSyntax"}),
              Run(statement, {"unknown", "fails", "params", "nothing", "two", "silent failure", "bad syntax"}));
    EXPECT_TRUE(statement.m_ownListener.m_posts.empty());
}

TEST_F(ExecuteBatchTest, ErrorListsBelongToTheirOwnEntries)
{
    BatchConnection connection(0);
    BatchStatement statement(connection, m_scripts);
    AutoPtr<IBatchResult> result = statement.ExecuteBatch(Texts({"fails", "insert", "select"}));
    // The entries are errors, row count, errors. Reading the third one after the first shows
    // whether a list carries over from an earlier statement.
    ASSERT_EQ(IBatchResult::ERRORS_RESULT, result->MoveNext());
    ASSERT_EQ(2u, result->GetCurrentErrors().size());
    ASSERT_EQ(IBatchResult::ROWCOUNT_RESULT, result->MoveNext());
    ASSERT_EQ(IBatchResult::ERRORS_RESULT, result->MoveNext());
    // One error and not three: the two from "fails" must not reappear here.
    ASSERT_EQ(1u, result->GetCurrentErrors().size());
    EXPECT_EQ("ExecuteBatchResultSet", result->GetCurrentErrors()[0].GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(Tavro::Support::DSI_ERROR, result->GetCurrentErrors()[0].GetComponentId());
    EXPECT_EQ(IBatchResult::NO_MORE_RESULTS, result->MoveNext());
    // Asking again after the end gives the same answer, so a caller may repeat the call.
    EXPECT_EQ(IBatchResult::NO_MORE_RESULTS, result->MoveNext());
}

TEST_F(ExecuteBatchTest, AnEmptyBatchHasNoEntriesAndStillSwapsTheListener)
{
    BatchConnection connection(0);
    BatchStatement statement(connection, m_scripts);
    EXPECT_TRUE(Run(statement, {}).empty());
    // An engine would have logged its deletion, so an empty list also proves that none was
    // created.
    EXPECT_TRUE(statement.m_events.empty());
}

TEST_F(ExecuteBatchTest, WarningsReachTheStatementAtOnceAndLateErrorsAfterTheirStatement)
{
    BatchConnection connection(0);
    BatchStatement statement(connection, m_scripts);
    // "late" keeps its row count: its errors come after a successful status, so they reach the
    // statement's listener and not its batch entry.
    EXPECT_EQ((std::vector<std::string>{"rows 1", "rows 1", "rows 3"}), Run(statement, {"warns", "late", "insert"}));
    // Saved errors are flushed last saved first.
    EXPECT_EQ((std::vector<std::string>{"warning:CareNeeded", "error:LateTwo", "error:LateOne"}),
              statement.m_ownListener.m_posts);
}

TEST_F(ExecuteBatchTest, SecondBatchOnTheSameStatementReusesTheInterceptor)
{
    BatchConnection connection(0);
    BatchStatement statement(connection, m_scripts);
    EXPECT_EQ((std::vector<std::string>{"rows 3"}), Run(statement, {"insert"}));
    // The first entry of the second batch must hold the SELECT's error alone, with nothing left
    // over from the batch before it.
    EXPECT_EQ((std::vector<std::string>{"errors ExecuteBatchResultSet", "rows 7"}),
              Run(statement, {"select", "update"}));
}

TEST_F(ExecuteBatchTest, ExecutorGoesBeforeTheEngineAndParameterDataIsFinalizedBeforeExecution)
{
    BatchConnection connection(0);
    BatchStatement statement(connection, m_scripts);
    Run(statement, {"insert", "params"});
    // "params" is prepared and then dropped without "finalize" or "execute", because its number of
    // parameters is known only once an executor exists. The first engine is gone before the second
    // statement is prepared.
    EXPECT_EQ((std::vector<std::string>{"prepare insert", "finalize", "execute", "executor deleted", "engine deleted",
                                        "prepare params", "executor deleted", "engine deleted"}),
              statement.m_events);
}

TEST_F(ExecuteBatchTest, NativeSqlConversionFollowsTheDriverProperty)
{
    FerrowTest::PropertyDriver driver;
    driver.SetInt32Property(DSI_DRIVER_CONVERT_TO_NATIVE_SQL, 1);
    driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, 0);
    driver.SetInt32Property(DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, 0);
    driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, 0);
    // The singleton gets the address of a local object, so the batch has to run inside this body.
    // The fixture's destructor clears the pointer afterwards.
    DSIDriverSingleton::SetInstance(&driver, 0);
    // Nine rows prove that the upper-case text was prepared, since the script for "insert" would
    // give 3.
    m_scripts["INSERT"].m_rowCount = 9;

    BatchConnection connection(0);
    BatchStatement statement(connection, m_scripts);
    EXPECT_EQ((std::vector<std::string>{"rows 9"}), Run(statement, {"insert"}));
}

// A driver may post from threads of its own while a statement runs.
TEST_F(ExecuteBatchTest, PostsFromOtherThreadsAreCapturedWhole)
{
    BatchConnection connection(0);
    BatchStatement statement(connection, m_scripts);
    AutoPtr<IBatchResult> result = statement.ExecuteBatch(Texts({"threads"}));
    ASSERT_EQ(IBatchResult::ERRORS_RESULT, result->MoveNext());
    // One error from each of the eight threads, all in the entry of the statement that was
    // running.
    EXPECT_EQ(8u, result->GetCurrentErrors().size());
    // The warnings go to the statement's listener and the errors do not. All eight texts are
    // equal, so the order in which the threads ran does not matter.
    EXPECT_EQ(std::vector<std::string>(8, "warning:FromThread"), statement.m_ownListener.m_posts);
}

} // namespace
