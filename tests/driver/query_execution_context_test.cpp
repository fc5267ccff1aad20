// The records of one execution: what the context's constructor sets, what it
// owns and in which order its destructor releases it; the download record,
// the Boolean column preparer and the backend client's base.
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHS2ColumnarResultColPreparer.h"
#include "driver/HiveClient/DruneResultFilesDownloadContext.h"
#include "driver/HiveClient/DruneTResultColPreparer.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "Support/Exceptions/InternalErrors.h"
#include "execution_context_testing.h"
#include "fetching_client_testing.h"

#include "FakeLogger.h"
#include "QuietWarningListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace Tavro::Drune;
using DriverTest::TestExecutionContext;
using Tavro::Support::AutoPtr;

namespace hs2 = apache::hive::service::cli::thrift;

namespace
{

// Objects append a line here from their destructors. A log must therefore be declared before
// whatever holds such objects, and the tests end the inner scope before they read it.
typedef std::vector<std::string> DestructionLog;

class RecordingRetriever : public IDruneDataRetriever
{
public:
    RecordingRetriever(DestructionLog& io_log, int in_column) : m_log(io_log), m_column(in_column) {}
    ~RecordingRetriever() override { m_log.push_back("retriever " + std::to_string(m_column)); }

    // Only completes the interface. The tests look at when a retriever is destroyed and fetch no
    // data through it.
    bool RetrieveData(Tavro::Support::SqlData&, uint64_t, int64_t, int64_t) const override { return false; }

private:
    DestructionLog& m_log;
    int m_column;
};

// Stands in for the columns a schema owns, so that the log shows when the schema is released, or
// that it was not.
class RecordingColumns : public Tavro::DSI::DSIResultSetColumns
{
public:
    explicit RecordingColumns(DestructionLog& io_log) : m_log(io_log) {}
    ~RecordingColumns() override { m_log.push_back("owned columns"); }

private:
    DestructionLog& m_log;
};

// Reads the first pending link while it is deleted: the links must still be
// there (a freed link is a use after free under AddressSanitizer). A
// synchronous download never run: its destruction does not wait.
class RecordingHandler : public DruneResultFileDownloadHandler
{
public:
    // The base is built from the first pending link, so in_context must already hold one: front()
    // on an empty container is undefined.
    RecordingHandler(DestructionLog& io_log, DruneHS2AutoQueryExecutionContext& in_execution,
                     const DruneResultFilesDownloadContext& in_context, int in_number)
        : DruneResultFileDownloadHandler(in_execution, in_context.m_resultLinks.front(), false),
          m_log(io_log),
          m_context(in_context),
          m_number(in_number)
    {
    }

    ~RecordingHandler() override
    {
        // This body runs while the owning download context is being destroyed. The handlers must
        // therefore go before the links, and a change that releases the links first breaks this
        // read.
        m_log.push_back("handler " + std::to_string(m_number) + " with " +
                        m_context.m_resultLinks.front().fileLink);
    }

private:
    DestructionLog& m_log;
    // A reference and not a copy, as a copied link would still be readable after the context had
    // freed its own.
    const DruneResultFilesDownloadContext& m_context;
    int m_number;
};

TEST(QueryExecutionContext, FreshContextHoldsWhatItWasGiven)
{
    const int statementObject = 0;
    // Merely a distinct non-null address. It is compared and never dereferenced here, so no real
    // statement is needed.
    const DruneStatement* const statement = reinterpret_cast<const DruneStatement*>(&statementObject);
    std::atomic<bool> cancelled(false);
    const std::string untranslated = "SELECT {fn UCASE(name)} FROM people";

    // Both values are tried to show that the flag is stored as given and that the other starting
    // values do not depend on it.
    for (bool executeOnly : {false, true})
    {
        TestExecutionContext context(statement, cancelled, executeOnly, nullptr, &untranslated);
        EXPECT_EQ(executeOnly, context.m_isExecuteOnly);
        EXPECT_TRUE(context.m_hasMoreRows);
        EXPECT_FALSE(context.m_hasExecuted || context.m_hasFetchedRows || context.m_isSysEnvTableQuery ||
                     context.m_isLimitZeroQuery || context.m_skipLimitZeroQuery);
        EXPECT_EQ(statement, context.m_statement);
        EXPECT_EQ(&cancelled, context.m_cancelFlag);
        // Ends the test on null, because the text is dereferenced two lines further down.
        ASSERT_FALSE(context.m_untranslatedQuery.IsNull());
        EXPECT_NE(&untranslated, context.m_untranslatedQuery.Get()) << "a copy, not the caller's text";
        EXPECT_EQ(untranslated, *context.m_untranslatedQuery);
        EXPECT_TRUE(context.m_dataRetrievers.empty());
        EXPECT_TRUE(context.m_currentRowContext.IsNull());
    }

    // The arguments of an execution with no statement behind it: no statement, no original text,
    // and the shared flag WILL_NOT_CANCEL. The flag is checked by address, so the context must
    // point at that very object.
    TestExecutionContext internal(nullptr, WILL_NOT_CANCEL, false, nullptr, nullptr);
    EXPECT_TRUE(internal.m_untranslatedQuery.IsNull());
    EXPECT_EQ(nullptr, internal.m_statement);
    EXPECT_EQ(&WILL_NOT_CANCEL, internal.m_cancelFlag);
    EXPECT_FALSE(internal.m_cancelFlag->load());
    // The context only reads the flag: it cannot set it, and the flag is
    // atomic because the cancelling thread writes it.
    static_assert(std::is_same<decltype(internal.m_cancelFlag), const std::atomic<bool>*>::value,
                  "the cancel flag is read through a pointer to a constant atomic");
}

TEST(QueryExecutionContext, WithoutSchemaItOwnsAnEmptyOne)
{
    // The null fourth argument makes the context create a schema of its own.
    TestExecutionContext context(nullptr, WILL_NOT_CANCEL, false, nullptr, nullptr);
    ASSERT_FALSE(context.m_ownedResultSetSchema.IsNull());
    // The working pointer refers to the owned schema, so code that reads m_resultSetSchema need
    // not know whether the schema was given or created.
    EXPECT_EQ(context.m_ownedResultSetSchema.Get(), context.m_resultSetSchema);
    EXPECT_EQ(nullptr, context.m_resultSetSchema->m_preparedColumns);
    EXPECT_TRUE(context.m_resultSetSchema->m_ownedColumns.IsNull());
    EXPECT_EQ(nullptr, context.m_resultSetSchema->m_columns);
    EXPECT_FALSE(context.m_resultSetSchema->m_isFromExecution);
}

TEST(QueryExecutionContext, GivenSchemaIsBorrowedAndOutlivesTheContext)
{
    DestructionLog log;
    // Declared after the log on purpose: the schema is destroyed first at the end of the test, and
    // its columns still write to the log then.
    _DruneResultSetSchema schema;
    schema.m_ownedColumns.Attach(new RecordingColumns(log));
    // Points at the same object that m_ownedColumns holds, without a second ownership.
    schema.m_columns = schema.m_ownedColumns.Get();
    {
        TestExecutionContext context(nullptr, WILL_NOT_CANCEL, false, &schema, nullptr);
        EXPECT_EQ(&schema, context.m_resultSetSchema);
        // The owning pointer stays null for a given schema, which keeps the context's destructor
        // from deleting an object on the caller's stack.
        EXPECT_TRUE(context.m_ownedResultSetSchema.IsNull());
    }
    // The context is gone by now, so a line in the log could only come from columns freed along
    // with it.
    EXPECT_TRUE(log.empty()) << "the context freed the caller's schema";
    EXPECT_FALSE(schema.m_ownedColumns.IsNull());
}

TEST(QueryExecutionContext, DestructionReleasesTheSchemaThenTheRetrieversInOrder)
{
    DestructionLog log;
    {
        TestExecutionContext context(nullptr, WILL_NOT_CANCEL, false, nullptr, nullptr);
        // The schema here is the one the context made for itself, so its columns must go when the
        // context does.
        context.m_resultSetSchema->m_ownedColumns.Attach(new RecordingColumns(log));
        for (int column = 0; column < 3; ++column)
        {
            // The context takes over each raw pointer. Column numbers rise in the order of adding,
            // and the log must list them in that same order.
            context.m_dataRetrievers.TakeOwnership(new RecordingRetriever(log, column));
        }
        // The row context writes nothing to the log, so its place in the order of release is not
        // checked here.
        context.m_currentRowContext.Attach(new DruneResultSetCurrentRowContext());
        context.m_currentRowContext->m_columnCount = 3;
    }
    EXPECT_EQ((DestructionLog{"owned columns", "retriever 0", "retriever 1", "retriever 2"}), log);
}

TEST(ResultFilesDownloadContext, DownloadsInFlightGoOldestFirstBeforeThePendingLinks)
{
    DestructionLog log;
    // One lock serves for all three arguments of the settings. It is declared before them, so it
    // is destroyed after them.
    Tavro::Support::CriticalSection lock;
    DruneSettings settings(&lock, &lock, &lock);
    FerrowTest::FakeLogger logger(Tavro::Support::LOG_OFF);
    // Needed only because a handler's constructor takes an execution. It is declared outside the
    // inner scope, so it outlives the handlers that were given it.
    DruneHS2AutoQueryExecutionContext execution(nullptr, settings, "SELECT 1", WILL_NOT_CANCEL, logger, nullptr,
                                                false, nullptr, nullptr);
    {
        DruneResultFilesDownloadContext downloads;
        EXPECT_TRUE(downloads.m_resultLinks.empty() && downloads.m_downloadHandlers.empty());
        hs2::TSparkArrowResultLink link;
        link.fileLink = "https://results.example.org/file-0001.arrow";
        // Must come before the handlers are created, as their constructor reads the first link.
        downloads.m_resultLinks.push_back(link);
        // Handler 1 is added first and is thus the oldest. The expected log has it released first,
        // and the link text in each line shows that the links were still alive.
        downloads.m_downloadHandlers.emplace_back(new RecordingHandler(log, execution, downloads, 1));
        downloads.m_downloadHandlers.emplace_back(new RecordingHandler(log, execution, downloads, 2));
    }
    EXPECT_EQ((DestructionLog{"handler 1 with https://results.example.org/file-0001.arrow",
                              "handler 2 with https://results.example.org/file-0001.arrow"}),
              log);
}

hs2::TColumn BooleanColumn(const std::string& in_nulls)
{
    hs2::TColumn column;
    // Replaces the whole Boolean column and marks it as set in the Thrift union, so the values and
    // nulls have to be filled in afterwards.
    column.__set_boolVal(hs2::TBoolColumn());
    // Nine rows need a null bitmap of two bytes, as one byte covers eight. This fits the two-byte
    // bitmap "\x05\x01" used below.
    column.boolVal.values.assign(9, true);
    column.boolVal.nulls = in_nulls;
    return column;
}

// Each preparer writes its own column's entry: the byte length of the
// Boolean column's null bitmap, 0 when it is empty.
TEST(BooleanColumnPreparer, RecordsTheLengthOfItsColumnsNullBitmap)
{
    DruneRowSetBuffer buffer;
    buffer.m_fetchResultsResp.results.columns = {BooleanColumn(std::string("\x05\x01", 2)), BooleanColumn("")};
    // 99 is no length that occurs here, so an entry that still shows it has not been written. The
    // vector needs one entry per column before a preparer runs.
    buffer.m_nullsLengths.assign(2, 99);
    typedef DruneTResultColPreparer<DruneHS2ColumnarResultColPreparer<DRUNE_C_BOOL, DRUNE_C_BOOL>> BoolPreparer;
    // The second column's preparer is created and run first, so a preparer that wrote to the wrong
    // entry would show at once.
    AutoPtr<IDruneTResultColPreparer> second(new BoolPreparer(buffer, 1));
    AutoPtr<IDruneTResultColPreparer> first(new BoolPreparer(buffer, 0));

    second->Prepare();
    // Column 1 has an empty bitmap, so its 99 becomes 0, while column 0 keeps its 99 until its own
    // preparer runs.
    EXPECT_EQ((std::vector<uint64_t>{99, 0}), buffer.m_nullsLengths);
    first->Prepare();
    EXPECT_EQ((std::vector<uint64_t>{2, 0}), buffer.m_nullsLengths);

    // The next page's bitmaps replace the lengths.
    buffer.m_fetchResultsResp.results.columns[1].boolVal.nulls = "\x01";
    // The same preparer picks up the new one-byte bitmap, so it reads the buffer at each call. The
    // entry goes from 0 to 1, and column 0 keeps its 2.
    second->Prepare();
    EXPECT_EQ((std::vector<uint64_t>{2, 1}), buffer.m_nullsLengths);
}

// The base under test keeps data only; no call reaches a server.
class TestHiveClient : public DriverTest::FetchingClient
{
public:
    TestHiveClient(Tavro::Support::ILogger* in_log, Tavro::Support::IWarningListener* in_listener,
                   Tavro::Support::IWarningListener* in_retrieverListener)
        : FetchingClient(in_log, in_listener, in_retrieverListener)
    {
    }

    // Completes the interface, as does the empty method after it: no row is delivered and no
    // failure raised.
    bool FetchNext(Tavro::Drune::DruneRowSetBuffer&, Tavro::Drune::DruneQueryExecutionContext&) override
    {
        return false;
    }
    void ThrowOnFetchFailure(Tavro::Drune::DruneRowSetBuffer&) override {}

    void CheckFresh(Tavro::Support::ILogger* in_log, Tavro::Support::IWarningListener* in_listener,
                    Tavro::Support::IWarningListener* in_retrieverListener) const
    {
        EXPECT_EQ(in_log, m_log);
        EXPECT_EQ(in_listener, m_warningListener);
        EXPECT_EQ(in_retrieverListener, m_retrieverWarningListener);
        // The constructor passes on a logger and two listeners only, so the settings and the pool
        // must start as null.
        EXPECT_EQ(nullptr, m_settings);
        EXPECT_EQ(nullptr, m_cxnPool);
        EXPECT_TRUE(m_functionNames.empty());
        EXPECT_FALSE(m_areFunctionNamesLoaded);
    }

    // Gives the client something of its own to free on destruction. The loaded flag is left as it
    // was.
    void LoadFunctionNames() { m_functionNames = {"abs", "upper"}; }
};

// The client owns only its function names: the connection's logger and
// listeners outlive it untouched.
TEST(HiveClientBase, HoldsTheConnectionsObjectsWithoutOwningThem)
{
    FerrowTest::FakeLogger logger(Tavro::Support::LOG_TRACE);
    // On the heap, unlike the logger and the other listener, so that the test can delete it itself
    // after the client is gone.
    auto listener = std::make_unique<FerrowTest::QuietWarningListener>();
    FerrowTest::QuietWarningListener retrieverListener;
    {
        // Held through the interface, so the deletion goes through the virtual destructor of
        // IDruneHiveClient.
        std::unique_ptr<IDruneHiveClient> client(new TestHiveClient(&logger, listener.get(), &retrieverListener));
        static_cast<TestHiveClient*>(client.get())->CheckFresh(&logger, listener.get(), &retrieverListener);
        static_cast<TestHiveClient*>(client.get())->LoadFunctionNames();
    }
    // If the client had deleted the listener, this would be a second deletion, which a memory
    // checker reports.
    listener.reset();
}

} // namespace
