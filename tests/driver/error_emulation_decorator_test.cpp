// The error-emulation decorator over a gmock connection: each rule of the
// connection's emulation record once, what reaches the inner connection and
// what the caller sees, and the process-wide fetch counts it keeps.
#include "fault_emulation_testing.h"

#include "ExceptionTesting.h"
#include "ThriftExtension/TSasl.h"

#include <gtest/gtest.h>

#include <thrift/transport/TTransportException.h>

using namespace FerrowTest;
using ::testing::_;
using ::testing::Field;
using ::testing::Invoke;
using apache::thrift::transport::TTransportException;

namespace {

// The text of the emulated transport error, the same whether a fetch or an INSERT meets it.
const char TRANSPORT_TEXT[] = "Error Emulation: Thrift Transport Exception.";

// Each test gets its own mock, settings and decorator from EmulationFixture. The count of
// operations is shared by the process, so the tests compare it with a value taken earlier and not
// with a fixed number.
class ErrorEmulationDecoratorTest : public ::testing::Test, public EmulationFixture
{
protected:
    // The key is the number of the fetch within its operation, from 0. The value holds the kind of
    // error and whether it comes before the request is sent: {2, {0, true}} raises a driver error
    // instead of the third fetch.
    void EmulateFetchErrors(std::initializer_list<std::pair<const uint64_t, Tavro::Drune::DruneFetchErrorEmulationInfo>>
                                in_table)
    {
        // Assignment replaces the whole table, so entries of an earlier case do not linger.
        m_settings.m_fetchErrEmulationInfo = in_table;
    }

    // What the in_fetch-th FetchResults (from 0) of the operation raised:
    // "" for nothing, else the kind of exception and its text.
    std::string FetchOutcome(const cli::TOperationHandle& in_operation)
    {
        try
        {
            Fetch(in_operation);
        }
        catch (const sasl::SaslExceedRecBufSizeException&)
        {
            // Only the kind is reported here; the cases do not compare this exception's text.
            return "sasl";
        }
        catch (const TTransportException& e)
        {
            return std::string("transport:") + e.what();
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            // The message key identifies the driver's error, so a case can expect
            // "driver:DruneEmulatedFetchErrorException".
            return "driver:" + e.GetMessageKeyOrText().GetAsUTF8();
        }
        catch (int value)
        {
            return "int:" + std::to_string(value);
        }
        return "";
    }
};

struct FetchCase
{
    const char* name;
    Tavro::Drune::DruneFetchErrorEmulationInfo error; // at the fetch numbered 2
    // In the form FetchOutcome returns, with the kind before the text.
    std::string outcome;
    // An error before the request keeps the third fetch from the inner connection, which leaves 2
    // calls; an error after it lets all 3 through.
    int innerCalls; // of the three fetches
};

} // namespace

TEST_F(ErrorEmulationDecoratorTest, FetchErrorsOfEachKindComeAtTheirFetchBeforeOrAfterTheRequest)
{
    const FetchCase cases[] = {
        {"driver error before", {0, true}, "driver:DruneEmulatedFetchErrorException", 2},
        {"transport error after", {1, false}, std::string("transport:") + TRANSPORT_TEXT, 3},
        {"SASL buffer error before", {2, true}, "sasl", 2},
        // No exception class: the callers' catch-all handlers get it.
        {"a bare int after", {3, false}, "int:1", 3},
    };
    for (const FetchCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EmulateFetchErrors({{2, c.error}});
        // Each case has an operation ID of its own, so its count starts at 0 and not where the
        // previous case ended.
        const cli::TOperationHandle operation = Execute("SELECT * FROM t", std::string("op-") + c.name);
        EXPECT_CALL(*m_mock, FetchResults).Times(c.innerCalls);
        EXPECT_EQ("", FetchOutcome(operation));
        EXPECT_EQ("", FetchOutcome(operation));
        // The third fetch has the number 2, the key in the table; the two before it were numbered
        // 0 and 1 and passed.
        EXPECT_EQ(c.outcome, FetchOutcome(operation));
        // Later fetches of the operation go through.
        EXPECT_CALL(*m_mock, FetchResults).Times(1);
        // gmock tries the newest expectation first, so this call meets the one just set and does
        // not overrun the count of the earlier one.
        EXPECT_EQ("", FetchOutcome(operation));
        ::testing::Mock::VerifyAndClearExpectations(m_mock);
    }
}

TEST_F(ErrorEmulationDecoratorTest, OnlySelectsAreCountedAndClosingEndsTheCount)
{
    // The error waits at fetch 0, so a single fetch tells whether an operation is counted: a
    // counted one fails at once, another passes.
    EmulateFetchErrors({{0, {1, false}}});
    // Lower case counts; WITH, and an operation never executed here, do not.
    EXPECT_NE("", FetchOutcome(Execute("select 1", "lower")));
    EXPECT_EQ("", FetchOutcome(Execute("WITH c AS (SELECT 1) SELECT * FROM c", "with")));
    EXPECT_EQ("", FetchOutcome(Operation("unknown")));

    const cli::TOperationHandle closed = Execute("SELECT 2", "closed");
    // Taken after the execution, so it includes the operation about to be closed; closing must
    // lower it by exactly one.
    const size_t counted = Tavro::Drune::DruneTCLIServiceTestClient::CountedOperations();
    cli::TCloseOperationReq close;
    close.operationHandle = closed;
    cli::TCloseOperationResp closeResponse;
    EXPECT_CALL(*m_mock, CloseOperation).Times(1);
    m_decorator->CloseOperation(closeResponse, close);
    EXPECT_EQ(counted - 1, Tavro::Drune::DruneTCLIServiceTestClient::CountedOperations());
    // This would have been fetch 0 of a counted operation and so have failed. It passes because
    // closing removed the count.
    EXPECT_EQ("", FetchOutcome(closed));
}

TEST_F(ErrorEmulationDecoratorTest, ADecoratorGoneTakesTheCountsOfItsUnclosedOperationsWithIt)
{
    // Operations that other tests left in the shared map would spoil a fixed number, hence the
    // baseline.
    const size_t before = Tavro::Drune::DruneTCLIServiceTestClient::CountedOperations();
    Execute("SELECT 1", "never-closed-1");
    Execute("SELECT 2", "never-closed-2");
    EXPECT_EQ(before + 2, Tavro::Drune::DruneTCLIServiceTestClient::CountedOperations());
    // The decorator owns the mock, so m_mock dangles from here on and must not be used in the rest
    // of the test.
    m_decorator.reset();
    EXPECT_EQ(before, Tavro::Drune::DruneTCLIServiceTestClient::CountedOperations());
}

TEST_F(ErrorEmulationDecoratorTest, TheFirstInsertFailsAtExecuteStatementOnceAndRunsBlocking)
{
    // Both switches work once: the INSERT that meets them clears them in the settings record
    // itself, which is why they can be checked there afterwards.
    m_settings.m_insertStmtTTransportExceptionAtExecuteStatement = true;
    m_settings.m_useBlockingExecuteStatementFor1stInsert = true;
    // Not an INSERT: nothing happens and the switch stays.
    Execute("SELECT 1", "select");
    cli::TExecuteStatementReq insert;
    insert.statement = "INSERT INTO t VALUES (1)";
    // Asks for an asynchronous run, so that the matcher below proves the decorator changed it to a
    // blocking one.
    insert.__set_runAsync(true);
    cli::TExecuteStatementResp response;
    EXPECT_CALL(*m_mock, ExecuteStatement(_, Field(&cli::TExecuteStatementReq::runAsync, false)))
        .WillOnce([](cli::TExecuteStatementResp& out, const cli::TExecuteStatementReq&) {
            // The inner call succeeds and hands out an operation. The emulated error is raised
            // after it, like a connection lost once the server had done the work.
            out.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
            out.__set_operationHandle(Operation("insert-1"));
        });
    try
    {
        m_decorator->ExecuteStatement(response, insert);
        // Reached only when no exception came; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "the first INSERT went through";
    }
    catch (const TTransportException& e)
    {
        EXPECT_STREQ(TRANSPORT_TEXT, e.what());
    }
    // The inner reply did carry the handle "insert-1". The caller must not see it, as with a reply
    // lost on its way.
    EXPECT_FALSE(response.__isset.operationHandle);
    // The blocking run is asked for in a copy of the request, so the caller's own still says
    // asynchronous.
    EXPECT_TRUE(insert.runAsync) << "the caller's request is not changed";
    EXPECT_FALSE(m_settings.m_insertStmtTTransportExceptionAtExecuteStatement);
    EXPECT_FALSE(m_settings.m_useBlockingExecuteStatementFor1stInsert);
    // With the switches spent the next INSERT passes and its own handle comes back.
    EXPECT_EQ("insert-2", Execute("INSERT INTO t VALUES (2)", "insert-2").operationId.guid);
}

TEST_F(ErrorEmulationDecoratorTest, OnlyTheFirstStatusPollOfTheFirstInsertFails)
{
    // The execution of the INSERT itself succeeds under this switch; the error waits for the poll
    // of its operation.
    m_settings.m_insertStmtTTransportExceptionAtGetOperationStatus = true;
    const cli::TOperationHandle first = Execute("INSERT INTO t VALUES (1)", "insert-1");
    const cli::TOperationHandle second = Execute("INSERT INTO t VALUES (2)", "insert-2");
    cli::TGetOperationStatusReq poll;
    cli::TGetOperationStatusResp status;
    // The failed poll sends nothing; the three others go through.
    EXPECT_CALL(*m_mock, GetOperationStatus).Times(3);
    poll.operationHandle = first;
    EXPECT_THROW(m_decorator->GetOperationStatus(status, poll), TTransportException);
    // The same handle again: the failure is spent after one poll and does not stick to the
    // operation.
    m_decorator->GetOperationStatus(status, poll);
    poll.operationHandle = second;
    m_decorator->GetOperationStatus(status, poll);
    m_decorator->GetOperationStatus(status, poll);
}

TEST_F(ErrorEmulationDecoratorTest, ADeleteWithItsBlankBecomesSelectOne)
{
    m_settings.m_convertDeleteStmtToSelect1 = true;
    // Pairs of the statement given and the statement sent. The match ignores case but needs the
    // blank after the word: "delete FROM t" is replaced, while "DELETEX FROM t" and a bare
    // "DELETE" pass unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"delete FROM t", "SELECT 1"}, {"DELETEX FROM t", "DELETEX FROM t"}, {"DELETE", "DELETE"}};
    for (const auto& c : cases)
    {
        // Matching on the statement field checks what reaches the inner connection, which the
        // response could not show.
        EXPECT_CALL(*m_mock, ExecuteStatement(_, Field(&cli::TExecuteStatementReq::statement, c.second)))
            .Times(1);
        cli::TExecuteStatementReq request;
        request.statement = c.first;
        cli::TExecuteStatementResp response;
        m_decorator->ExecuteStatement(response, request);
        ::testing::Mock::VerifyAndClearExpectations(m_mock);
    }
}

TEST_F(ErrorEmulationDecoratorTest, TheNamedCallsAnswerWithTheEmulatedSqlState)
{
    m_settings.m_emulatedSqlState = "42S02";
    // The name chooses which reply is altered. It is changed twice below on the same decorator,
    // which therefore has to read it from the settings at each call.
    m_settings.m_apiCallForSqlStateEmulation = "ExecuteStatement";
    cli::TExecuteStatementReq request;
    request.statement = "SELECT 1";
    cli::TExecuteStatementResp response;
    m_decorator->ExecuteStatement(response, request);
    // The mock leaves the response untouched here, so the error status, state and text come from
    // the decorator.
    EXPECT_EQ(cli::TStatusCode::ERROR_STATUS, response.status.statusCode);
    EXPECT_EQ("42S02", response.status.sqlState);
    EXPECT_EQ("SQLState emulation error.", response.status.errorMessage);

    // The status reply itself, or the operation it reports.
    m_settings.m_apiCallForSqlStateEmulation = "TGetOperationStatusResp";
    cli::TGetOperationStatusReq poll;
    cli::TGetOperationStatusResp status;
    m_decorator->GetOperationStatus(status, poll);
    // With the name of the response type the poll itself succeeds and the operation it reports has
    // failed; the state then stands beside the operation state and not in the status.
    EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, status.status.statusCode);
    EXPECT_EQ(cli::TOperationState::ERROR_STATE, status.operationState);
    EXPECT_EQ("42S02", status.sqlState);

    // A failed inner call is passed on as it is.
    m_settings.m_apiCallForSqlStateEmulation = "FetchResults";
    EXPECT_CALL(*m_mock, FetchResults).WillOnce([](cli::TFetchResultsResp&, const cli::TFetchResultsReq&) {
        throw TTransportException(TTransportException::TIMED_OUT, "server gone");
    });
    // The inner exception must arrive with its own text. The emulated status is not put in its
    // place, although FetchResults is the named call.
    EXPECT_EQ("transport:server gone", FetchOutcome(Operation("x")));
}

TEST_F(ErrorEmulationDecoratorTest, RequestFieldChecksFailBeforeAnythingIsSent)
{
    m_settings.m_testOpenSessionReqMaxClientProtocolVer = true;
    // The flag switches the check on and the number is the value to compare with, so both have to
    // be set.
    m_settings.m_isExpectedMaxBytesPerFetchRequestSet = true;
    m_settings.m_expectedMaxBytesPerFetchRequest = 1024;
    m_settings.m_enableTestGetOperationStatusOnAsyncPkFk = true;
    // Each call allowed once stands for the one valid request at the end of its group; a rejected
    // request that was sent anyway would exceed the count.
    EXPECT_CALL(*m_mock, OpenSession).Times(1);
    EXPECT_CALL(*m_mock, FetchResults).Times(1);
    EXPECT_CALL(*m_mock, GetPrimaryKeys).Times(1);
    EXPECT_CALL(*m_mock, GetOperationStatus).Times(0);

    cli::TOpenSessionReq open;
    cli::TOpenSessionResp opened;
    // A field that was never set is told apart from a wrong value by its own message.
    EXPECT_EQ("100|DruneClientProtocolI64FieldNotSetError",
              RaisedErrorText([&] { m_decorator->OpenSession(opened, open); }));
    open.__set_client_protocol_i64(42245);
    // The message names the value received and then the value expected: 42245 was sent where 42246
    // is required.
    EXPECT_EQ("100|DruneUnexpectedClientProtocolI64Error|42245|42246",
              RaisedErrorText([&] { m_decorator->OpenSession(opened, open); }));
    open.__set_client_protocol_i64(42246);
    m_decorator->OpenSession(opened, open);

    cli::TFetchResultsReq fetch;
    cli::TFetchResultsResp fetched;
    EXPECT_EQ("100|DruneMaxBytesFieldNotSetError",
              RaisedErrorText([&] { m_decorator->FetchResults(fetched, fetch); }));
    fetch.__set_maxBytes(2048);
    // Again received before expected: 2048 against the 1024 of the settings. The check wants
    // equality, not an upper limit.
    EXPECT_EQ("100|DruneUnexpectedMaxBytesError|2048|1024",
              RaisedErrorText([&] { m_decorator->FetchResults(fetched, fetch); }));
    fetch.__set_maxBytes(1024);
    m_decorator->FetchResults(fetched, fetch);

    cli::TGetPrimaryKeysReq keys;
    // A field with a default counts as sent unless cleared.
    keys.__isset.runAsync = false;
    cli::TGetPrimaryKeysResp keysAnswer;
    // Both required fields are missing at this point, and runAsync is the one reported, so it is
    // checked first.
    EXPECT_EQ("DruneGetPkFkAsyncNotSetError", RaisedKey([&] { m_decorator->GetPrimaryKeys(keysAnswer, keys); }));
    // The value false is enough, because the check asks whether the field was set and not whether
    // it is true.
    keys.__set_runAsync(false);
    EXPECT_EQ("DruneGetPkFkGetDirectResultsNotSetError",
              RaisedKey([&] { m_decorator->GetPrimaryKeys(keysAnswer, keys); }));
    keys.__set_getDirectResults(cli::TSparkGetDirectResults());
    m_decorator->GetPrimaryKeys(keysAnswer, keys);

    cli::TGetOperationStatusReq poll;
    cli::TGetOperationStatusResp status;
    // Under this switch a status poll is itself the error, so it raises at once and the mock must
    // see no call.
    EXPECT_EQ("DruneGetOperationStatusCalledOnGetPkFkRunAsync",
              RaisedKey([&] { m_decorator->GetOperationStatus(status, poll); }));
}

TEST_F(ErrorEmulationDecoratorTest, DirectResultsCarryTheEmulatedStatusOfTheirNamedPart)
{
    m_settings.m_emulatedSqlState = "HY001";
    // The inner reply of a statement answered at once: it succeeds and brings along both a status
    // and a first page, so each case finds the part it names.
    const auto withDirectResults = [](cli::TExecuteStatementResp& out, const cli::TExecuteStatementReq&) {
        out.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
        out.__set_operationHandle(Operation("direct"));
        out.directResults.__set_operationStatus(cli::TGetOperationStatusResp());
        out.directResults.__set_resultSet(cli::TFetchResultsResp());
        // The two parts were set inside the member directly, which does not mark the member itself
        // as present. Without this flag the reply would count as having no direct results.
        out.__isset.directResults = true;
    };
    // One named call and which of the three possible changes it must cause; the other two must
    // stay away.
    struct Case
    {
        const char* api;
        bool statusEmulated;
        bool operationFailed;
        bool pageEmulated;
    };
    // The call's name puts the error into the status of the poll part, the response type's name
    // into the operation state it reports, and FetchResults into the status of the page.
    const Case cases[] = {{"GetOperationStatus", true, false, false},
                          {"TGetOperationStatusResp", false, true, false},
                          {"FetchResults", false, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.api);
        m_settings.m_apiCallForSqlStateEmulation = c.api;
        // Set anew for each case, since an expectation with a single action serves one call only.
        EXPECT_CALL(*m_mock, ExecuteStatement).WillOnce(withDirectResults);
        cli::TExecuteStatementReq request;
        request.statement = "SELECT 1";
        cli::TExecuteStatementResp response;
        m_decorator->ExecuteStatement(response, request);
        const cli::TSparkDirectResults& direct = response.directResults;
        // The execution was not the named call, so its own status must stay successful while a
        // part inside it fails.
        EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, response.status.statusCode);
        EXPECT_EQ(c.statusEmulated, cli::TStatusCode::ERROR_STATUS == direct.operationStatus.status.statusCode);
        // Here the SQL state is checked next to the operation state, because the status of the
        // part stays successful in this case.
        EXPECT_EQ(c.operationFailed, cli::TOperationState::ERROR_STATE == direct.operationStatus.operationState &&
                                         "HY001" == direct.operationStatus.sqlState);
        EXPECT_EQ(c.pageEmulated, cli::TStatusCode::ERROR_STATUS == direct.resultSet.status.statusCode &&
                                      "SQLState emulation error." == direct.resultSet.status.errorMessage);
    }
}
