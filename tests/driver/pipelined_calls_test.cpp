// The columns of a result and its first page asked together over a real
// loopback stream: both requests reach the server before it answers the
// first, each reply lands in its own response, and the stream stays in step
// when the server answers the first with an exception or the wait for the
// first reply is cut short.
#include "driver/HiveClient/DruneTCLIServiceThreadSafeClient.h"

#include "driver/Core/DruneSettings.h"

#include "FakeLogger.h"

#include "Support/CriticalSection.h"
#include "ThriftExtension/TEBoundedBinaryProtocol.h"
#include "ThriftExtension/TETSocket.h"

#include <thrift-generated/TCLIService.h>
#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TServerSocket.h>
#include <thrift/transport/TTransportException.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TMessageType;
using apache::thrift::transport::TTransportException;
using Tavro::Drune::DruneSettings;
using Tavro::Drune::DruneTCLIServiceThreadSafeClient;

const int32_t PAGE_VALUE = 7;

struct Request
{
    std::string name;
    int32_t sequenceId = 0;
};

// A server of one connection that reads requests and answers them when and
// how the test says.
class ScriptedServer
{
public:
    ScriptedServer() : m_listener("127.0.0.1", 0)
    {
        // A request that never comes fails the test instead of hanging it.
        m_listener.setRecvTimeout(3000);
        m_listener.listen();
        m_port = m_listener.getPort();
    }

    int Port() const { return m_port; }

    // The listener takes the connection once its first request has come.
    void AcceptLater()
    {
        m_accepted = std::async(std::launch::async, [this] {
            auto socket = m_listener.accept();
            m_transport = std::make_shared<apache::thrift::transport::TBufferedTransport>(socket);
            m_protocol = std::make_shared<TBinaryProtocol>(m_transport);
        });
    }

    // Reads one request whole, within the accepted socket's wait.
    Request Read()
    {
        if (m_accepted.valid())
        {
            m_accepted.get();
        }
        Request request;
        TMessageType type = apache::thrift::protocol::T_CALL;
        m_protocol->readMessageBegin(request.name, type, request.sequenceId);
        m_protocol->skip(apache::thrift::protocol::T_STRUCT);
        m_protocol->readMessageEnd();
        m_transport->readEnd();
        return request;
    }

    void AnswerColumns(const Request& in_request)
    {
        cli::TGetResultSetMetadataResp response;
        response.__isset.schema = true;
        cli::TColumnDesc column;
        column.columnName = "n";
        column.position = 1;
        response.schema.columns.push_back(column);
        Answer<cli::TCLIService_GetResultSetMetadata_result>(in_request, response);
    }

    void AnswerPage(const Request& in_request)
    {
        cli::TFetchResultsResp response;
        response.__isset.results = true;
        cli::TColumn column;
        column.__isset.i32Val = true;
        column.i32Val.values.push_back(PAGE_VALUE);
        response.results.columns.push_back(column);
        response.results.__isset.columns = true;
        Answer<cli::TCLIService_FetchResults_result>(in_request, response);
    }

    void AnswerStatus(const Request& in_request)
    {
        cli::TGetOperationStatusResp response;
        response.__set_operationState(cli::TOperationState::FINISHED_STATE);
        Answer<cli::TCLIService_GetOperationStatus_result>(in_request, response);
    }

    void AnswerWithException(const Request& in_request)
    {
        const apache::thrift::TApplicationException refusal(apache::thrift::TApplicationException::INTERNAL_ERROR,
                                                            "no columns today");
        m_protocol->writeMessageBegin(in_request.name, apache::thrift::protocol::T_EXCEPTION, in_request.sequenceId);
        refusal.write(m_protocol.get());
        m_protocol->writeMessageEnd();
        m_transport->writeEnd();
        m_transport->flush();
    }

private:
    template <typename Result, typename Response>
    void Answer(const Request& in_request, const Response& in_response)
    {
        Result result;
        result.success = in_response;
        result.__isset.success = true;
        Write(in_request, result);
    }

    template <typename Result>
    void Write(const Request& in_request, Result& in_result)
    {
        m_protocol->writeMessageBegin(in_request.name, apache::thrift::protocol::T_REPLY, in_request.sequenceId);
        in_result.write(m_protocol.get());
        m_protocol->writeMessageEnd();
        m_transport->writeEnd();
        m_transport->flush();
    }

    apache::thrift::transport::TServerSocket m_listener;
    int m_port = 0;
    std::future<void> m_accepted;
    std::shared_ptr<apache::thrift::transport::TTransport> m_transport;
    std::shared_ptr<TBinaryProtocol> m_protocol;
};

class PipelinedCalls : public ::testing::Test
{
protected:
    // The product's chain over a binary connection: the bounded protocol
    // over a buffered transport over the product's socket.
    void Connect(int in_receiveTimeoutMs)
    {
        m_socket = std::make_shared<apache::thrift::transport::TETSocket>("127.0.0.1", m_server.Port(), m_settings);
        m_socket->setRecvTimeout(in_receiveTimeoutMs);
        auto transport = std::make_shared<apache::thrift::transport::TBufferedTransport>(m_socket);
        m_server.AcceptLater();
        transport->open();
        auto* const generated =
            new Tavro::Drune::DruneStreamClient(apache::thrift::protocol::TECreateReplyProtocol(transport));
        m_client = std::make_unique<DruneTCLIServiceThreadSafeClient>(generated, m_settings, &m_log, m_socket.get());
    }

    bool AskBoth()
    {
        cli::TGetResultSetMetadataReq columnsRequest;
        cli::TFetchResultsReq pageRequest;
        pageRequest.maxRows = 100;
        return m_client->GetResultSetMetadataAndFirstPage(m_columns, columnsRequest, m_page, pageRequest,
                                                          m_pageFailure);
    }

    // A call after the pair on the same stream, answered by the server.
    cli::TOperationState::type AskStatus()
    {
        std::future<void> answered = std::async(std::launch::async, [&] {
            const Request request = m_server.Read();
            EXPECT_EQ("GetOperationStatus", request.name);
            m_server.AnswerStatus(request);
        });
        cli::TGetOperationStatusResp status;
        m_client->GetOperationStatus(status, cli::TGetOperationStatusReq());
        answered.get();
        return status.operationState;
    }

    Tavro::Support::CriticalSection m_fetch;
    Tavro::Support::CriticalSection m_emulation;
    Tavro::Support::CriticalSection m_cloudFetch;
    DruneSettings m_settings{&m_fetch, &m_emulation, &m_cloudFetch};
    FerrowTest::FakeLogger m_log{Tavro::Support::LOG_OFF};
    ScriptedServer m_server;
    std::shared_ptr<apache::thrift::transport::TETSocket> m_socket;
    std::unique_ptr<DruneTCLIServiceThreadSafeClient> m_client;
    cli::TGetResultSetMetadataResp m_columns;
    cli::TFetchResultsResp m_page;
    std::exception_ptr m_pageFailure;
};

TEST_F(PipelinedCalls, BothRequestsReachTheServerBeforeItAnswersAndEachReplyFillsItsResponse)
{
    Connect(5000);
    // The server reads both requests before it writes a reply: a client
    // waiting for the first reply before it sends the second never gets one.
    std::vector<std::string> names;
    std::future<void> served = std::async(std::launch::async, [&] {
        const Request columns = m_server.Read();
        const Request page = m_server.Read();
        names = {columns.name, page.name};
        m_server.AnswerColumns(columns);
        m_server.AnswerPage(page);
    });
    ASSERT_TRUE(AskBoth());
    served.get();
    EXPECT_EQ((std::vector<std::string>{"GetResultSetMetadata", "FetchResults"}), names);
    ASSERT_EQ(1u, m_columns.schema.columns.size());
    EXPECT_EQ("n", m_columns.schema.columns[0].columnName);
    ASSERT_EQ(1u, m_page.results.columns.size());
    EXPECT_EQ(std::vector<int32_t>{PAGE_VALUE}, m_page.results.columns[0].i32Val.values);
    EXPECT_FALSE(m_pageFailure);
    EXPECT_FALSE(m_client->IsLateReplyDue());
    EXPECT_EQ(cli::TOperationState::FINISHED_STATE, AskStatus());
}

// The server's exception for the columns fails the pair, the page's reply
// still to be read before the next call; one for the page comes back beside
// the columns read, the stream in step.
class PipelinedRefusal : public PipelinedCalls, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PipelinedRefusal, AnExceptionForEitherCallLeavesTheStreamInStep)
{
    const bool isPageRefused = GetParam();
    Connect(5000);
    std::future<void> served = std::async(std::launch::async, [&] {
        const Request columns = m_server.Read();
        const Request page = m_server.Read();
        if (isPageRefused)
        {
            m_server.AnswerColumns(columns);
            m_server.AnswerWithException(page);
        }
        else
        {
            m_server.AnswerWithException(columns);
            m_server.AnswerPage(page);
        }
    });
    if (isPageRefused)
    {
        ASSERT_TRUE(AskBoth());
        ASSERT_EQ(1u, m_columns.schema.columns.size());
        ASSERT_TRUE(m_pageFailure);
        EXPECT_THROW(std::rethrow_exception(m_pageFailure), apache::thrift::TApplicationException);
    }
    else
    {
        EXPECT_THROW(AskBoth(), apache::thrift::TApplicationException);
    }
    served.get();
    EXPECT_EQ(!isPageRefused, m_client->IsLateReplyDue());
    EXPECT_FALSE(m_client->IsOutOfStep());
    // A page's reply still due is read and dropped first; the status is the
    // status call's own.
    EXPECT_EQ(cli::TOperationState::FINISHED_STATE, AskStatus());
    EXPECT_FALSE(m_client->IsLateReplyDue());
}

INSTANTIATE_TEST_SUITE_P(EitherCall, PipelinedRefusal, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& in_info) {
                             return in_info.param ? "ThePage" : "TheColumns";
                         });

// A wait cut before the first reply leaves both replies due; one cut once
// the columns came, the page's. Either way the next call reads them first,
// and the stream serves on.
class PipelinedCut : public PipelinedCalls, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PipelinedCut, AWaitCutBeforeAReplyLeavesTheRepliesFromItOnDueAndTheStreamInStep)
{
    const bool isColumnsAnsweredFirst = GetParam();
    Connect(200);
    std::promise<void> cut;
    std::future<void> served = std::async(std::launch::async, [&] {
        const Request columns = m_server.Read();
        const Request page = m_server.Read();
        if (isColumnsAnsweredFirst)
        {
            m_server.AnswerColumns(columns);
        }
        // The rest comes only once the client has given up waiting.
        cut.get_future().wait();
        if (!isColumnsAnsweredFirst)
        {
            m_server.AnswerColumns(columns);
        }
        m_server.AnswerPage(page);
    });
    try
    {
        AskBoth();
        ADD_FAILURE() << "the wait did not end";
    }
    catch (const TTransportException& e)
    {
        EXPECT_EQ(TTransportException::TIMED_OUT, e.getType());
    }
    cut.set_value();
    served.get();
    EXPECT_EQ(isColumnsAnsweredFirst ? 1u : 0u, m_columns.schema.columns.size());
    EXPECT_TRUE(m_client->IsLateReplyDue());
    EXPECT_FALSE(m_client->IsOutOfStep());
    m_socket->setRecvTimeout(5000);
    EXPECT_EQ(cli::TOperationState::FINISHED_STATE, AskStatus());
    EXPECT_FALSE(m_client->IsLateReplyDue());
    EXPECT_FALSE(m_client->IsOutOfStep());
}

INSTANTIATE_TEST_SUITE_P(BeforeEitherReply, PipelinedCut, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& in_info) {
                             return in_info.param ? "OnceTheColumnsCame" : "BeforeTheColumns";
                         });

// A drain reads the replies due one by one: one that has not begun when the
// drain's bound ends stays due, the stream in step, and is read once it comes.
TEST_F(PipelinedCalls, ADrainEndedBeforeTheLastReplyDueLeavesItDue)
{
    Connect(200);
    std::promise<void> cut;
    std::promise<void> drained;
    std::future<void> served = std::async(std::launch::async, [&] {
        const Request columns = m_server.Read();
        const Request page = m_server.Read();
        cut.get_future().wait();
        m_server.AnswerColumns(columns);
        drained.get_future().wait();
        m_server.AnswerPage(page);
    });
    EXPECT_THROW(AskBoth(), TTransportException);
    cut.set_value();
    EXPECT_FALSE(m_client->DrainLateReply(std::chrono::milliseconds(1000)));
    EXPECT_TRUE(m_client->IsLateReplyDue());
    EXPECT_FALSE(m_client->IsOutOfStep());
    drained.set_value();
    served.get();
    EXPECT_TRUE(m_client->DrainLateReply(std::chrono::milliseconds(5000)));
    EXPECT_FALSE(m_client->IsLateReplyDue());
}

} // namespace
