// The status checks of every server reply: which statuses fail, which key,
// state and parameters their errors carry, the status text, the syntax-error
// test, and the clean-up calls that never throw.
#include "scripted_tcli_testing.h"

#include "driver/HiveClient/DruneTCLIServiceUtils.h"

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <thrift/transport/TTransportException.h>

using namespace FerrowTest;
using Tavro::Drune::DruneTCLIServiceUtils;
using Tavro::Support::ErrorException;

namespace {

struct Raised
{
    std::string m_key;
    std::string m_state;
    std::vector<std::string> m_parameters;
};

std::string StateOf(const ErrorException& in_error)
{
    return in_error.HasCustomState() ? std::string(in_error.GetCustomState().c_str())
                                     : std::string(Tavro::Support::SQLState(in_error.GetStateKey()).c_str());
}

Raised Catch(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (ErrorException& e)
    {
        Raised raised{e.GetMessageKeyOrText().GetAsUTF8(), StateOf(e), {}};
        for (const auto& parameter : e.GetMessageParams())
        {
            raised.m_parameters.push_back(parameter.GetAsUTF8());
        }
        EXPECT_EQ(100, e.GetComponentId());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
        return raised;
    }
    return Raised();
}

cli::TStatus Status(int in_code, int32_t in_errorCode, const std::string& in_sqlState, const std::string& in_message)
{
    cli::TStatus status;
    status.statusCode = static_cast<cli::TStatusCode::type>(in_code);
    status.__set_errorCode(in_errorCode);
    if (!in_sqlState.empty())
    {
        status.__set_sqlState(in_sqlState);
    }
    status.__set_errorMessage(in_message);
    return status;
}

class TCLIServiceUtilsTest : public ::testing::Test
{
protected:
    TCLIServiceUtilsTest() : m_settings(&m_lock, &m_lock, &m_lock), m_log(Tavro::Support::LOG_DEBUG) {}

    Tavro::Support::CriticalSection m_lock;
    Tavro::Drune::DruneSettings m_settings;
    FakeLogger m_log;
};

TEST_F(TCLIServiceUtilsTest, AFailedStatusRaisesItsKeyStateAndParameters)
{
    struct Case
    {
        int code;
        int32_t errorCode;
        const char* sqlState;
        const char* message;
        bool useServerState;
        const char* key; // "" for no error
        const char* state;
        std::vector<std::string> parameters;
    };
    const Case cases[] = {
        {0, 0, "", "", true, "", "", {}},
        {1, 0, "", "info only", true, "", "", {}},
        {2, 0, "", "still running", true, "DruneTCLIServiceClientStatusError", "HY000",
         {"a failure of ExecuteStatement", "still running"}},
        {3, 9999, "", "m", true, "DruneTCLIServiceClientStatusError", "HY000", {"error code 9999", "m"}},
        {3, 10000, "", "m", true, "DruneHQLSyntaxOrSemanticError", "42000", {"error code 10000", "m"}},
        {3, 19999, "", "m", true, "DruneHQLSyntaxOrSemanticError", "42000", {"error code 19999", "m"}},
        {3, 20000, "", "m", true, "DruneTCLIServiceClientStatusError", "HY000", {"error code 20000", "m"}},
        {3, 1, "42000", "m", true, "DruneHQLSyntaxOrSemanticError", "42000", {"SQLSTATE 42000 and error code 1", "m"}},
        {3, 1, "42S02", "m", true, "DruneTCLIServiceClientStatusError", "42S02", {"SQLSTATE 42S02, error code 1", "m"}},
        {3, 1, "42S02", "m", false, "DruneTCLIServiceClientStatusError", "HY000", {"SQLSTATE 42S02, error code 1", "m"}},
        {3, 1, "4200", "m", true, "DruneTCLIServiceClientStatusError", "HY000", {"error code 1", "m"}},
        {3, 1, "42S02X", "m", true, "DruneTCLIServiceClientStatusError", "HY000", {"error code 1", "m"}},
        {3, 1, "", "org.apache.spark.sql.AnalysisException: x", true, "DruneHQLSyntaxOrSemanticError", "42000",
         {"error code 1", "org.apache.spark.sql.AnalysisException: x"}},
        {3, 0, "", "org.apache.spark.sql.AnalysisException: x", true, "DruneHQLSyntaxOrSemanticError", "42000",
         {"no SQLSTATE or error code", "org.apache.spark.sql.AnalysisException: x"}},
        {3, 1, "", "analysisexception", true, "DruneTCLIServiceClientStatusError", "HY000",
         {"error code 1", "analysisexception"}},
        {4, -5, "", "bad handle", true, "DruneTCLIServiceClientStatusError", "HY000", {"error code -5", "bad handle"}},
        // Spark's error class, at the head or after the exception's name;
        // a bracketed word of another shape is none, HY000 names nothing.
        {3, 0, "22012", "[DIVIDE_BY_ZERO] Division by zero.", true, "DruneTCLIServiceClientStatusError", "22012",
         {"error class DIVIDE_BY_ZERO, SQLSTATE 22012", "[DIVIDE_BY_ZERO] Division by zero."}},
        {3, 0, "22003", "org.apache.spark.SparkArithmeticException: [NUMERIC_VALUE_OUT_OF_RANGE.WITH_SUGGESTION] x",
         true, "DruneTCLIServiceClientStatusError", "22003",
         {"error class NUMERIC_VALUE_OUT_OF_RANGE.WITH_SUGGESTION, SQLSTATE 22003",
          "org.apache.spark.SparkArithmeticException: [NUMERIC_VALUE_OUT_OF_RANGE.WITH_SUGGESTION] x"}},
        {3, 0, "HY000", "lost [a note] here", true, "DruneTCLIServiceClientStatusError", "HY000",
         {"a failure of ExecuteStatement", "lost [a note] here"}},
    };
    for (const Case& one : cases)
    {
        m_settings.m_useSqlStateFromServer = one.useServerState;
        const cli::TStatus status = Status(one.code, one.errorCode, one.sqlState, one.message);
        const Raised raised =
            Catch([&] { DruneTCLIServiceUtils::ThrowOnNotSuccess(status, "ExecuteStatement", m_log, m_settings); });
        EXPECT_EQ(one.key, raised.m_key) << one.code << " " << one.errorCode << " " << one.sqlState;
        EXPECT_EQ(one.state, raised.m_state) << one.errorCode << " " << one.sqlState;
        EXPECT_EQ(one.parameters, raised.m_parameters) << one.errorCode << " " << one.sqlState;
    }
}

TEST_F(TCLIServiceUtilsTest, AnEmptyMessageNamesTheOperationAndTheWholeStatusText)
{
    cli::TStatus status = Status(7, 0, "", "");
    status.__set_infoMessages({"a", "b"});
    std::string text;
    DruneTCLIServiceUtils::LogTStatusToString(status, text);
    EXPECT_EQ("\n    Unknown status code 7\n    TStatus.infoMessages=\"a\"\"b\"\n    TStatus.sqlState=\n    "
              "TStatus.errorCode=0\n    TStatus.errorMessage=\"\"\n    TStatus.__isset.errorCode: true\n    "
              "TStatus.__isset.errorMessage: true\n    TStatus.__isset.infoMessages: true\n    "
              "TStatus.__isset.sqlState: false",
              text);
    const Raised raised =
        Catch([&] { DruneTCLIServiceUtils::ThrowOnNotSuccess(status, "OpenSession", m_log, m_settings); });
    EXPECT_EQ("ErrorFromHiveWithEmptyErrorMsg", raised.m_key);
    EXPECT_EQ("HY000", raised.m_state);
    EXPECT_EQ(std::vector<std::string>{"OpenSession " + text}, raised.m_parameters);

    DruneTCLIServiceUtils::LogTStatusToString(Status(3, 0, "", ""), text);
    EXPECT_EQ(0u, text.find("\n    TStatus.statusCode=ERROR_STATUS\n")) << text;
}

TEST_F(TCLIServiceUtilsTest, TheExecutionRequestAsksForDirectResultsOnlyWhenTheSessionUsesThem)
{
    for (const bool direct : {false, true})
    {
        m_settings.m_isDirectResultsRequested = direct;
        m_settings.m_rowsFetchedPerBlock = 77;
        cli::TExecuteStatementReq request;
        DruneTCLIServiceUtils::InitializeExecStmtReq(request, "SELECT 1", m_settings, m_log);
        EXPECT_EQ("SELECT 1", request.statement);
        EXPECT_TRUE(request.__isset.confOverlay && request.confOverlay.empty());
        EXPECT_TRUE(request.__isset.runAsync && !request.runAsync);
        EXPECT_TRUE(request.__isset.queryTimeout);
        EXPECT_EQ(0, request.queryTimeout);
        EXPECT_EQ(direct, request.__isset.getDirectResults);
        EXPECT_EQ(direct ? 77 : 0, request.getDirectResults.maxRows);
        EXPECT_FALSE(request.getDirectResults.__isset.maxBytes);
        EXPECT_FALSE(request.__isset.canReadArrowResult || request.__isset.canDownloadResult ||
                     request.__isset.canDecompressLZ4Result || request.__isset.maxBytesPerFile);
    }
}

// A connection whose CloseOperation fails as told.
class FailingCloseCxn : public FakeHS2Cxn
{
public:
    FailingCloseCxn(CxnLedger& in_ledger, Tavro::Support::ILogger& in_log, int in_kind)
        : FakeHS2Cxn(in_ledger, in_log), m_kind(in_kind)
    {
    }
    void CloseOperation(cli::TCloseOperationResp& out_response, const cli::TCloseOperationReq&) override
    {
        switch (m_kind)
        {
        case 1:
            throw apache::thrift::transport::TTransportException(
                apache::thrift::transport::TTransportException::END_OF_FILE, "peer gone");
        case 2:
            throw std::bad_alloc();
        default:
            out_response.status = Status(3, 1, "", "not closed");
        }
    }

private:
    int m_kind;
};

TEST_F(TCLIServiceUtilsTest, ClosingMapsFailuresAndTheNoThrowFormOnlyLogsThem)
{
    struct Case
    {
        int kind;
        const char* key;
        std::vector<std::string> parameters;
        const char* logged;
    };
    // The reply's status is not examined: a refusal is no failure.
    const Case cases[] = {{0, "", {}, nullptr},
                          {1, "DruneHiveError", {"peer gone"}, "Error occurred while closing operation."},
                          {2, "DruneHS2CloseOperationError", {}, "Error occurred while closing operation."}};
    for (const Case& one : cases)
    {
        CxnLedger ledger;
        FailingCloseCxn cxn(ledger, m_log, one.kind);
        const Raised raised =
            Catch([&] { DruneTCLIServiceUtils::CloseOperation(cli::TOperationHandle(), cxn); });
        EXPECT_EQ(one.key, raised.m_key) << one.kind;
        EXPECT_EQ(one.parameters, raised.m_parameters) << one.kind;
        const size_t from = m_log.Records().size();
        EXPECT_NO_THROW(Tavro::Drune::CloseOperationNoThrow(cli::TOperationHandle(), cxn, m_log));
        EXPECT_EQ(nullptr != one.logged ? 1u : 0u, CountLogLines(m_log, from, "LogDebug", "closing operation"))
            << one.kind;
    }
}

} // namespace
