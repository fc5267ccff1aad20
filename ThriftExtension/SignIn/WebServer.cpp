/*
 * Listens on localhost and gives each accepted socket to a connection object of its own, until a
 * token is in the shared context, Interrupt is called or the time runs out. The constructor binds
 * the port, DoExecute accepts, joins and cleans up, and StoreOutcome turns a run without a token
 * into one error. m_lock guards the context, the error and the interrupt flag; the getters take it
 * themselves.
 */
#include "ThriftExtension/WebServer.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"

#include "ThriftExtension/TESettings.h"

#include "DriverSupport/DSLoggerFactory.h"
#include "Support/CriticalSectionLock.h"
#include "Tools/sock.h"

#include <chrono>
#include <thread>

#include <sys/select.h>

namespace Tavro {
namespace ThriftExtension {

using Support::CriticalSectionLock;

namespace {

const char* const CLASS_NAME = "WebServer";
const char* const LOOPBACK_HOST = "localhost";

// The listening socket, or -1 once the retries (while the time-out lasts)
// are used up.
int BindLoopback(const TESettings& in_settings, int in_timeoutSeconds, int in_port)
{
    // A time-out of 0 allows a single try, as 0 < 0 fails. The pause is not cut short, so the last
    // try can come up to one interval after the deadline.
    const std::time_t start = std::time(nullptr);
    int socket = sock_bind(LOOPBACK_HOST, in_port);
    while (-1 == socket && in_settings.m_isEnableWebServerSocketBindRetry &&
           std::time(nullptr) - start < in_timeoutSeconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(in_settings.m_webServerSocketBindRetryInterval));
        socket = sock_bind(LOOPBACK_HOST, in_port);
    }
    return socket;
}

// Waits up to a second for a connection; the accepted socket or -1.
int AcceptWithinASecond(int in_listener)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(in_listener, &readable);
    // Time-out and failure both give -1; the one-second limit lets the caller look at its own end
    // conditions in between.
    if (sock_select(in_listener + 1, &readable, nullptr, nullptr, 1) <= 0)
    {
        return -1;
    }
    const int accepted = sock_accept(in_listener);
    return (accepted < 0) ? -1 : accepted;
}

} // namespace

WebServer::WebServer(const TESettings& in_settings, Support::ILogger& in_logger, int in_timeoutSeconds, int in_port)
    : m_socket(-1), m_port(0), m_isInterrupted(false), m_logger(in_logger), m_timeout(in_timeoutSeconds)
{
    TELogLines(&m_logger, CLASS_NAME, "WebServer").Entrance();
    sock_init();
    m_socket = BindLoopback(in_settings, in_timeoutSeconds, in_port);
    if (-1 == m_socket)
    {
        // Port 0 asks the system for any free port, so that error has no number to name; on
        // success the port really bound is read back below.
        if (0 != in_port)
        {
            ThrowTEError("TEWebServerFailedToStartPortConflicts", {std::to_string(in_port)});
        }
        ThrowTEError("TEWebServerFailedToStartNoPort");
    }
    sock_setopt(m_socket, SOCKOPT_NOWAIT, 0);
    sock_addr(m_socket, nullptr, &m_port, nullptr, 0);
}

WebServer::~WebServer()
{
    TELogLines(&m_logger, CLASS_NAME, "~WebServer").Entrance();
    // The thread uses m_socket until it ends, so it is joined before the close. A derived class
    // may have stopped it already, so a second call must do no harm.
    StopAndJoin();
    sock_close(m_socket);
}

void WebServer::StopAndJoin()
{
    // The flag goes first: without it Join would last until a token or the time-out, and with a
    // time-out of 0 possibly forever.
    Interrupt();
    Join();
}

void WebServer::Interrupt()
{
    CriticalSectionLock lock(m_lock);
    m_isInterrupted = true;
}

const Support::ErrorException* WebServer::GetErrorException() const
{
    CriticalSectionLock lock(m_lock);
    return m_error.Get();
}

WebConnectionContext* WebServer::GetWebConnectionContext() const
{
    CriticalSectionLock lock(m_lock);
    return m_context.Get();
}

std::string WebServer::GetErrorMessage() const
{
    CriticalSectionLock lock(m_lock);
    return m_context.IsNull() ? std::string() : m_context->m_message;
}

std::string WebServer::GetStatus() const
{
    CriticalSectionLock lock(m_lock);
    return m_context.IsNull() ? std::string() : m_context->m_status;
}

std::string WebServer::GetToken() const
{
    CriticalSectionLock lock(m_lock);
    return m_context.IsNull() ? std::string() : m_context->m_token;
}

// The caller owns the result. The context handed over is the one IsDone looks at for a token.
WebConnection* WebServer::CreateConnection(int& in_socket)
{
    CriticalSectionLock lock(m_lock);
    return new WebConnection(m_logger, m_timeout, in_socket, ContextLocked<WebConnectionContext>(), m_isInterrupted);
}

bool WebServer::IsDone() const
{
    CriticalSectionLock lock(m_lock);
    // A failed connection does not count as done: further ones are accepted and can still bring
    // the token.
    return (!m_context.IsNull() && !m_context->m_token.empty()) || m_isInterrupted;
}

void WebServer::DoExecute()
{
    TELogLines(&m_logger, CLASS_NAME, "DoExecute").Entrance();
    const std::time_t start = std::time(nullptr);
    std::vector<WebConnection*> connections;
    std::vector<int> sockets;
    try
    {
        while (true)
        {
            int accepted = AcceptWithinASecond(m_socket);
            if (-1 != accepted)
            {
                // Noted before the connection is made, so that the socket is closed below even if
                // that throws an ErrorException.
                sockets.push_back(accepted);
                sock_setopt(accepted, SOCKOPT_NOWAIT, 1);
                connections.push_back(CreateConnection(accepted));
                connections.back()->Start();
            }
            // With a time-out of 120 and a start at 1000 the loop ends on the first pass at 1120
            // or later; 0 sets no limit.
            if (IsDone() || ((0 != m_timeout) && (std::time(nullptr) - start >= m_timeout)))
            {
                break;
            }
        }
    }
    catch (const Support::ErrorException& e)
    {
        CriticalSectionLock lock(m_lock);
        m_error.Attach(new Support::ErrorException(e));
    }
    // Joining comes before the close, as the connections work on these sockets, and before
    // StoreOutcome, so that a late token or error still counts. StoreOutcome reads the
    // connections, so they are deleted last.
    for (WebConnection* connection : connections)
    {
        connection->Join();
    }
    for (int socket : sockets)
    {
        sock_close(socket);
    }
    StoreOutcome(connections);
    for (WebConnection* connection : connections)
    {
        delete connection;
    }
}

void WebServer::StoreOutcome(const std::vector<WebConnection*>& in_connections)
{
    // A token outweighs whatever went wrong on other connections, and an error kept by DoExecute
    // is not replaced.
    if (!GetToken().empty() || nullptr != GetErrorException())
    {
        return;
    }
    Support::AutoPtr<Support::ErrorException> error;
    if (in_connections.empty())
    {
        error.Attach(new Support::ErrorException(MakeError(TE_ERROR, "TEWebServerNoConnection",
                                                           {std::to_string(m_timeout)})));
    }
    else
    {
        std::string text;
        for (size_t i = 0; i < in_connections.size(); ++i)
        {
            // Numbers start at 0: if only the second of two failed, the text is "Error from
            // connection #1: " and its message. It stays empty when none reported an error.
            const Support::ErrorException* failed = in_connections[i]->GetErrorException();
            if (nullptr != failed)
            {
                Support::ErrorException copy(*failed);
                text += "Error from connection #" + std::to_string(i) + ": " +
                        DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(copy).GetAsUTF8();
            }
        }
        error.Attach(new Support::ErrorException(MakeError(TE_ERROR, "TESSOFailedGetToken", {text})));
    }
    CriticalSectionLock lock(m_lock);
    m_error.Attach(error.Detach());
}

} // namespace ThriftExtension
} // namespace Tavro
