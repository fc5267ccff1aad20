/*
 * Runs the test server on a thread of its own and gives tests a handle on it. Start builds the
 * transport, the processor factory and the Thrift server, then waits until serving has begun or
 * failed. Stop winds these down in turn and joins the thread. Most other methods pass through to
 * the shared service state, to the worker slots or to the HTTP exchanges, which exist just for an
 * HTTP transport.
 */
#include <TestServer/HS2Server.h>

#include "FaultingProcessor.h"
#include "HiveServer1Handler.h"
#include "HttpTransports.h"
#include "IdleSweeper.h"
#include "ServerEvents.h"
#include "Transports.h"

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/server/TThreadedServer.h>

#include <exception>
#include <thread>

namespace FerrowTestServer {

using apache::thrift::server::TThreadedServer;

struct HS2Server::State
{
    // The sweeper and the slots are built from service, so service must stay declared before them.
    // The options are read back from service because the parameter has already been moved from.
    explicit State(ServerOptions options)
        : service(std::move(options)), sweeper(service),
          slots(IsHttp(service.Options().transport) ? 0 : service.Options().maxWorkerThreads,
                std::chrono::milliseconds(service.Options().loginTimeoutMs))
    {
    }

    ServiceState service;
    IdleSweeper sweeper;
    WorkerSlots slots;
    std::shared_ptr<apache::thrift::transport::TServerTransport> transport;
    std::shared_ptr<TThreadedServer> server;
    // Null on other transports, so users of it have to check first.
    std::shared_ptr<HttpExchanges> http; // of an HTTP server
    std::thread thread;
    int port = 0;
};

HS2Server::HS2Server(ServerOptions options) : m_state(std::make_unique<State>(std::move(options))) {}

// Destroying a std::thread that is still joinable ends the process, so the thread has to be joined
// before the state goes.
HS2Server::~HS2Server()
{
    Stop();
}

int HS2Server::Start()
{
    const ServerOptions& options = m_state->service.Options();
    if (IsHttp(options.transport))
    {
        m_state->http = std::make_shared<HttpExchanges>(options.http);
    }
    // A rule for "TLSHandshake" holds a TLS handshake before the server's
    // first answer, as a rule for a call holds the call.
    ServiceState& service = m_state->service;
    // Stop also stops the slots, so they are set going again before a new transport can use them.
    m_state->slots.Restart();
    m_state->transport = MakeServerTransport(options, m_state->http, [&service] {
        const std::optional<FaultRule> fault = service.NextFault("TLSHandshake");
        if (fault && FaultKind::Delay == fault->kind)
        {
            service.Pause(fault->delayMilliseconds);
        }
    }, options.maxWorkerThreads > 0 ? &m_state->slots : nullptr);
    std::shared_ptr<apache::thrift::TProcessorFactory> processors;
    if (options.hiveServer1)
    {
        processors = std::make_shared<HiveServer1ProcessorFactory>(m_state->service);
    }
    else
    {
        processors = std::make_shared<ConnectionProcessorFactory>(m_state->service);
    }
    m_state->server = std::make_shared<TThreadedServer>(
        processors, m_state->transport,
        MakeTransportFactory(options, m_state->http), std::make_shared<apache::thrift::protocol::TBinaryProtocolFactory>());
    auto events = std::make_shared<ServerEvents>(m_state->service, m_state->slots);
    m_state->server->setServerEventHandler(events);
    // The thread holds its own shared pointers, which keep the server and its event handler alive
    // until serve() returns.
    m_state->thread = std::thread([server = m_state->server, events] {
        try
        {
            server->serve();
        }
        catch (...)
        {
            // An exception leaving a thread would end the process. It is handed to the Start that
            // waits below, which throws it to its caller.
            events->SetReady(std::current_exception());
        }
    });
    try
    {
        events->WaitUntilReady();
    }
    catch (...)
    {
        // The thread is joined before the exception goes on, and the server is dropped so that a
        // later Stop finds nothing to do.
        m_state->thread.join();
        m_state->server.reset();
        throw;
    }
    // Read only after the wait, when the transport is listening and its port is settled.
    m_state->port = BoundPort(*m_state->transport);
    if (!options.hiveServer1)
    {
        m_state->sweeper.Start();
    }
    return m_state->port;
}

void HS2Server::Stop()
{
    // Makes a second Stop harmless, as well as one before Start or after a failed Start.
    if (!m_state->server)
    {
        return;
    }
    m_state->sweeper.Stop();
    m_state->slots.Stop();
    m_state->service.BeginStop();
    // This only asks serve() to end. The join below waits until it has, and only then is the
    // server released.
    m_state->server->stop();
    m_state->thread.join();
    m_state->server.reset();
}

int HS2Server::Port() const
{
    return m_state->port;
}

void HS2Server::AddFault(const FaultRule& rule)
{
    m_state->service.AddFault(rule);
}

void HS2Server::ClearFaults()
{
    m_state->service.ClearFaults();
}

std::vector<CallRecord> HS2Server::Calls() const
{
    return m_state->service.Calls();
}

std::size_t HS2Server::CallCount(const std::string& call) const
{
    std::size_t count = 0;
    for (const CallRecord& record : Calls())
    {
        count += record.call == call ? 1 : 0;
    }
    return count;
}

int HS2Server::ArrivedCount(const std::string& call) const
{
    return m_state->service.ArrivedCount(call);
}

std::vector<OpenSessionRecord> HS2Server::OpenSessions() const
{
    return m_state->service.OpenSessions();
}

std::vector<OpenOperationRecord> HS2Server::OpenOperations() const
{
    return m_state->service.OpenOperations();
}

std::vector<OperationRecord> HS2Server::Operations() const
{
    return m_state->service.Operations();
}

std::size_t HS2Server::SessionsClosedWithConnection() const
{
    return m_state->service.SessionsClosedWithConnection();
}

std::size_t HS2Server::ConnectionsEnded() const
{
    return m_state->service.ConnectionsEnded();
}

std::size_t HS2Server::ConnectionsTurnedAway() const
{
    return m_state->slots.TurnedAway();
}

std::vector<HttpRequestRecord> HS2Server::HttpRequests() const
{
    return m_state->http ? m_state->http->Requests() : std::vector<HttpRequestRecord>();
}

void HS2Server::DrawNewHttpCookieSecret()
{
    if (m_state->http)
    {
        m_state->http->DrawNewCookieSecret();
    }
}

std::vector<std::string> HS2Server::TlsServerNames() const
{
    return m_state->http ? m_state->http->ServerNames() : std::vector<std::string>();
}

} // namespace FerrowTestServer
