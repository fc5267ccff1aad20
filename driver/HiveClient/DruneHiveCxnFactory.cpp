/*
 * Builds the server connections that the pool lends. A socket (TLS, through a proxy, or direct)
 * gets a transport, a binary protocol and a client stacked on it. CreateHS2Cxn may run a discovery
 * first, which leaves the chosen host and port in the settings that the later steps read. Non-HTTP
 * connections are open when returned, while an HTTP wrapper connects at its first call unless told
 * to open at once. The TLS socket factory and the Kerberos token factory are made on first use
 * under m_lock and then shared. Callers own the clients returned; socket pointers handed out are
 * borrowed.
 */
#include "driver/HiveClient/DruneHiveCxnFactory.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHttpCxnChoice.h"
#include "driver/HiveClient/DruneKerberosTokenFactory.h"
#include "driver/HiveClient/DruneOCITokenRefreshClient.h"
#include "driver/HiveClient/DruneTCLIServiceHTTPClient.h"
#include "driver/HiveClient/DruneTETHttpClient.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneSocketDeadline.h"
#include "driver/HiveClient/DruneTCLIServiceThreadSafeClient.h"
#include "driver/HiveClient/DruneThriftHiveThreadSafeClient.h"
#include "driver/HiveClient/TCLIHTTPServiceTestClient.h"
#include "driver/HiveClient/TETCLIServiceIfTestClient.h"
#include "driver/HiveClient/TETHttpTestClient.h"

#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/TEBoundedBinaryProtocol.h"
#include "ThriftExtension/TEHttpProxySslSocket.h"
#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"
#include "ThriftExtension/TETHttpClient.h"
#include "ThriftExtension/TETSaslClientTransport.h"
#include "ThriftExtension/TETSocket.h"

#include <thrift-generated/TCLIService.h>
#include <thrift-generated/ThriftHive.h>
#include <thrift/transport/TBufferTransports.h>

#include <chrono>
#include <climits>
#include <string>

namespace Tavro {
namespace Drune {

using apache::thrift::protocol::TProtocol;
using apache::thrift::transport::TSocket;
using apache::thrift::transport::TTransport;
using Support::AutoPtr;
using Support::tavro_wstring;

namespace cli = apache::hive::service::cli::thrift;

namespace {

const char CLASS_NAME[] = "FOHiveCxnFactory";

// Thrift's buffered transport, as small as a binary exchange needs.
const uint32_t BUFFERED_TRANSPORT_SIZE = 512;

const int32_t HIVE_SERVER_2 = 2;
const int32_t DRUNE_SERVER_TYPE_DFI = 4;

// The socket comes back unopened except on one path: without TLS, through a proxy, in a non-HTTP
// mode, it is already open with the tunnel in place. The factory is passed in for its shared TLS
// socket factory.
std::shared_ptr<TSocket> CreateTSocket(DruneHiveCxnFactory& in_factory, DruneSettings& in_settings,
                                       Support::ILogger& in_log)
{
    std::shared_ptr<TSocket> socket;
    const DriverSupport::DSHttpProxySettings& proxy = in_settings.m_httpProxySettings;
    if (in_settings.m_isSSL)
    {
        // The TLS socket factory tunnels through the proxy itself.
        socket = in_factory.GetTSslSocketFactory()->createSocket(in_settings.m_host, in_settings.m_port, &in_log);
        DruneHiveCxnFactory::ApplySocketTimeout(*socket, in_settings);
    }
    else if (proxy.m_useProxy)
    {
        socket = std::make_shared<apache::thrift::transport::TETSocket>(proxy.m_host, proxy.m_port, in_settings);
        // Set before the tunnel is asked for, so that a proxy that never
        // answers the CONNECT is bounded by the same time-out.
        DruneHiveCxnFactory::ApplySocketTimeout(*socket, in_settings);
        // In HTTP mode the requests themselves go to the proxy, so no tunnel is asked for and the
        // transport opens the socket later. The other modes carry a raw byte stream, which the
        // proxy passes on only after a CONNECT, and that needs an open socket first.
        if (ThriftExtension::TE_TRANSPORT_HTTP != in_settings.m_transportMode)
        {
            socket->open();
            apache::thrift::transport::TETHttpClient::OpenTunnelThroughProxy(
                *socket, in_settings.m_host, std::to_string(in_settings.m_port), in_settings);
        }
    }
    else
    {
        socket =
            std::make_shared<apache::thrift::transport::TETSocket>(in_settings.m_host, in_settings.m_port, in_settings);
        DruneHiveCxnFactory::ApplySocketTimeout(*socket, in_settings);
    }
    return socket;
}

// Leaves opening the transport to the caller, through getTransport(). out_socket is borrowed: the
// transport inside the returned protocol shares ownership of the socket, so the pointer is good
// for as long as the protocol lives.
std::shared_ptr<apache::thrift::protocol::TEBoundedBinaryProtocol>
CreateNonHttpTProtocol(DruneHiveCxnFactory& in_factory, DruneSettings& in_settings, Support::ILogger& in_log,
                       TSocket*& out_socket)
{
    std::shared_ptr<TSocket> socket = CreateTSocket(in_factory, in_settings, in_log);
    out_socket = socket.get();
    std::shared_ptr<TTransport> transport;
    // Both conditions are needed: a server type other than 2 gets the buffered transport even when
    // the mode says SASL.
    if (HIVE_SERVER_2 == in_settings.m_serverType && ThriftExtension::TE_TRANSPORT_SASL == in_settings.m_transportMode)
    {
        ThriftExtension::TETSaslClientTransport::UseCustomPlugins(true);
        transport =
            std::make_shared<ThriftExtension::TETSaslClientTransport>(socket, in_settings, in_settings.m_host, &in_log);
    }
    else
    {
        transport = std::make_shared<apache::thrift::transport::TBufferedTransport>(socket, BUFFERED_TRANSPORT_SIZE,
                                                                                    BUFFERED_TRANSPORT_SIZE);
    }
    return apache::thrift::protocol::TECreateReplyProtocol(transport);
}

// The HTTP transport the choice names.
std::shared_ptr<apache::thrift::transport::TETHttpClient>
CreateHttpTransport(DruneSettings& io_settings, Support::ILogger& io_log, const DruneHttpCxnChoice& in_choice,
                    std::shared_ptr<TSocket> in_socket, DruneKerberosTokenFactory* in_tokens)
{
    const std::string port = std::to_string(io_settings.m_port);
    // Both classes take the same socket, address and token source; the OAuth settings go to the
    // standard one alone. in_tokens is a raw pointer into the connection factory, which has to
    // outlive the transport.
    if (DruneHttpTransportKind::Emulation == in_choice.transport)
    {
        return std::make_shared<TETHttpTestClient>(std::move(in_socket), io_settings.m_host, port, io_settings,
                                                   in_tokens, &io_log);
    }
    return std::make_shared<DruneTETHttpClient>(std::move(in_socket), io_settings.m_host, port, io_settings,
                                                io_settings.m_oauthSettings, in_tokens, &io_log);
}

// The sign-in decorator the choice names.
AutoPtr<ThriftExtension::TETCLIServiceWebBasedAuthClient> CreateHttpDecorator(DruneSettings& io_settings,
                                                                              Support::ILogger& io_log,
                                                                              const DruneHttpCxnChoice& in_choice,
                                                                              std::shared_ptr<TProtocol> in_protocol)
{
    using Decorator = AutoPtr<ThriftExtension::TETCLIServiceWebBasedAuthClient>;
    // The plain sign-in client is built after the switch, so WebBasedAuth and a value outside the
    // enumerators both end there and no path leaves without a client.
    switch (in_choice.decorator)
    {
    case DruneHttpDecoratorKind::OCITokenRefresh:
        return Decorator(new DruneOCITokenRefreshClient(std::move(in_protocol), io_settings, io_log));
    case DruneHttpDecoratorKind::ResponseEmulation:
        return Decorator(new TCLIHTTPServiceTestClient(std::move(in_protocol), &io_log,
                                                       io_settings.m_errorEmulationSettings, io_settings));
    case DruneHttpDecoratorKind::TestClient:
        return Decorator(
            new TETCLIServiceIfTestClient(std::move(in_protocol), io_settings, io_log,
                                          io_settings.m_errorEmulationSettings.m_emulationCriticalSection));
    case DruneHttpDecoratorKind::WebBasedAuth:
        break;
    }
    return Decorator(new ThriftExtension::TETCLIServiceWebBasedAuthClient(std::move(in_protocol), io_settings, io_log));
}

} // namespace

// Reads the settings and changes nothing. Transport and decorator are chosen independently: server
// type 4 with a browser sign-in and an API emulation flag on gives the Emulation transport under
// the OCITokenRefresh decorator.
DruneHttpCxnChoice ChooseHttpCxn(const DruneSettings& in_settings)
{
    const ThriftExtension::TEHTTPSettings& http = in_settings.m_httpSettings;
    const bool apiEmulation = http.m_enableHttpApiRetryEmulationTest || http.m_enableHttpApiIdleEmulationTest;
    // Token authentication, mode 1 and flow 0 must all hold. Otherwise an API emulation flag
    // leaves the transport Standard and can change the decorator only.
    const bool browserSignIn = (ThriftExtension::TE_HTTP_AUTH_TOKEN == in_settings.m_httpAuthType) &&
                               (1 == in_settings.m_tokenAuthMode) && (0 == in_settings.m_tokenAuthFlow);
    DruneHttpCxnChoice choice{(browserSignIn && apiEmulation) ? DruneHttpTransportKind::Emulation
                                                              : DruneHttpTransportKind::Standard,
                              DruneHttpDecoratorKind::WebBasedAuth};
    const DruneErrorEmulationSettings& errors = in_settings.m_errorEmulationSettings;
    // The first match wins, so server type 4 keeps its token refresh with emulation on. Error
    // emulation with an empty m_httpRespEmulationInfo does not end the search: it drops to the
    // next test, and WebBasedAuth stands if that fails too.
    if (DRUNE_SERVER_TYPE_DFI == in_settings.m_serverType)
    {
        choice.decorator = DruneHttpDecoratorKind::OCITokenRefresh;
    }
    else if (errors.m_enableErrorEmulation && !errors.m_httpRespEmulationInfo.empty())
    {
        choice.decorator = DruneHttpDecoratorKind::ResponseEmulation;
    }
    else if ((apiEmulation || in_settings.m_testClientSettings.m_isEnableSslErrorEmulation) &&
             (ThriftExtension::TE_TRANSPORT_HTTP == in_settings.m_transportMode))
    {
        choice.decorator = DruneHttpDecoratorKind::TestClient;
    }
    return choice;
}

DruneHiveCxnFactory::DruneHiveCxnFactory(DruneSettings& in_settings, Support::ILogger& in_log,
                                         Support::ICredentials& in_credentials,
                                         DruneCurrentDatabaseManager& in_currentDatabaseManager)
    : m_settings(in_settings),
      m_log(in_log),
      m_credentials(in_credentials),
      m_currentDatabaseManager(in_currentDatabaseManager)
{
}

DruneHiveCxnFactory::~DruneHiveCxnFactory()
{
    // The TLS factory goes before the token factory, an order fixed here and not left to how the
    // members are declared. HTTP transports were given a raw pointer to the token factory, so they
    // must be gone by now.
    m_sslSocketFactory.Attach(nullptr);
    m_kerberosTokenFactory.Attach(nullptr);
}

// The caller owns the result. Mode 0 connects straight to the configured server, mode 1 lets
// ZooKeeper choose one and then takes the same path, and mode 2 leaves through the QLSD loop,
// which connects by itself. With mode 1, a host already set and in_forceDiscovery false, the whole
// block is skipped.
DruneTCLIServiceIf* DruneHiveCxnFactory::CreateHS2Cxn(bool in_forceDiscovery)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateHS2Cxn");
    const int32_t mode = m_settings.m_serviceDiscoveryMode;
    // A server found by an earlier discovery (or configured) is reused
    // unless the caller asks to discover again.
    if (0 != mode && (m_settings.m_host.empty() || in_forceDiscovery))
    {
        if (2 == mode)
        {
            return ConnectToServerDiscoveredByQLSD();
        }
        // Mode 0 was excluded above and mode 2 has returned, so a value other than 1 is unknown.
        // The mode is judged only when a discovery is about to run.
        if (1 != mode)
        {
            TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                               tavro_wstring("DruneUnrecognizedServiceDiscoveryModeError"),
                                               std::vector<tavro_wstring>{tavro_wstring(std::to_string(mode))}));
        }
        // A failure to connect to the server ZooKeeper chose is not retried.
        DiscoverServerByZooKeeper();
    }
    return CreateThreadSafeHS2CxnWithoutServiceDiscovery();
}

// Shared by a fixed server, by ZooKeeper's choice and by the non-HTTP QLSD attempts. It passes
// false for HTTP, so an unreachable HTTP server shows up at the first call and not here.
DruneTCLIServiceIf* DruneHiveCxnFactory::CreateThreadSafeHS2CxnWithoutServiceDiscovery()
{
    if (ThriftExtension::TE_TRANSPORT_HTTP == m_settings.m_transportMode)
    {
        return CreateThreadSafeHS2HttpCxn(false);
    }
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateThreadSafeHS2CxnWithoutServiceDiscovery",
                     "Create HS2 non-HTTP transport.");
    TSocket* socket = nullptr;
    AutoPtr<cli::TCLIServiceIf> cxn(CreateNonThreadSafeHS2NonHttpCxn(socket));
    AutoPtr<DruneTCLIServiceThreadSafeClient> safe(
        new DruneTCLIServiceThreadSafeClient(cxn.Get(), m_settings, &m_log, socket));
    // Let go only once the wrapper exists: had its constructor thrown, cxn would still free the
    // client.
    cxn.Detach();
    return safe.Detach();
}

DruneTCLIServiceIf* DruneHiveCxnFactory::CreateThreadSafeHS2HttpCxn(bool in_openNow)
{
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateThreadSafeHS2CxnWithoutServiceDiscovery",
                     "Create HS2 HTTP transport.");
    AutoPtr<DruneTCLIServiceHTTPClient> http(new DruneTCLIServiceHTTPClient(m_settings, *this, m_log));
    // With true, a refused connection throws from here, which is what lets the QLSD loop move on
    // to its next server.
    if (in_openNow)
    {
        http->EnsureInnerClient();
    }
    // The HTTP client opens its socket at its first call and a new one after
    // a reset: the wrapper follows its slot rather than a copy.
    AutoPtr<DruneTCLIServiceThreadSafeClient> safe(
        new DruneTCLIServiceThreadSafeClient(http.Get(), m_settings, &m_log));
    http.Detach();
    return safe.Detach();
}

// Builds one opened HTTP stack owned by the caller. out_socket has meaning only after a normal
// return, because a failing open destroys the stack that the socket belongs to.
ThriftExtension::TETCLIServiceWebBasedAuthClient*
DruneHiveCxnFactory::CreateNonThreadSafeHS2HttpCxn(TSocket*& out_socket,
                                                   ThriftExtension::TEHTTPSettings& io_answerRecord)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateNonThreadSafeHS2HttpCxn");
    DruneKerberosTokenFactory* const tokens = GetKerberosTokenFactory();
    std::shared_ptr<TSocket> socket = CreateTSocket(*this, m_settings, m_log);
    out_socket = socket.get();
    // Asked once and used for both layers, so that transport and decorator follow from the same
    // reading of the settings.
    const DruneHttpCxnChoice choice = ChooseHttpCxn(m_settings);
    std::shared_ptr<apache::thrift::transport::TETHttpClient> transport =
        CreateHttpTransport(m_settings, m_log, choice, socket, tokens);
    // The same record goes to the transport here and to the decorator below, before the connection
    // is opened.
    transport->SetAnswerRecord(io_answerRecord);
    std::shared_ptr<TProtocol> protocol = apache::thrift::protocol::TECreateReplyProtocol(transport);
    AutoPtr<ThriftExtension::TETCLIServiceWebBasedAuthClient> client =
        CreateHttpDecorator(m_settings, m_log, choice, protocol);
    client->SetAnswerRecord(io_answerRecord);
    // TCP, then the TLS handshake as built; a socket to a proxy is opened
    // here too, with no tunnel.
    transport->open();
    return client.Detach();
}

// The client is built before the open, so a failed connect or handshake frees the whole stack on
// the way out, and out_socket is then not to be used.
cli::TCLIServiceIf* DruneHiveCxnFactory::CreateNonThreadSafeHS2NonHttpCxn(TSocket*& out_socket)
{
    std::shared_ptr<apache::thrift::protocol::TEBoundedBinaryProtocol> protocol =
        CreateNonHttpTProtocol(*this, m_settings, m_log, out_socket);
    AutoPtr<DruneStreamClient> client(new DruneStreamClient(protocol));
    // TCP, then the TLS handshake or the proxy tunnel as built, then the
    // SASL handshake when SASL is used.
    protocol->getTransport()->open();
    return client.Detach();
}

Apache::Hadoop::Hive::ThriftHiveIf* DruneHiveCxnFactory::CreateHS1Cxn()
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateHS1Cxn");
    TSocket* socket = nullptr;
    std::shared_ptr<TProtocol> protocol = CreateNonHttpTProtocol(*this, m_settings, m_log, socket);
    AutoPtr<DruneThriftHiveThreadSafeClient> client(new DruneThriftHiveThreadSafeClient(protocol, &m_log));
    protocol->getTransport()->open();
    // Works through the client, so the transport has to be open by now. If it throws, the client
    // is freed and the caller gets no half-prepared connection.
    DruneSessionManager::InitializeHS1Session(*client, m_settings, m_currentDatabaseManager);
    return client.Detach();
}

// The lock keeps two threads from building a factory each. The pointer returned is borrowed and
// lasts until this object is destroyed.
ThriftExtension::TEHttpProxySslSocketFactory* DruneHiveCxnFactory::GetTSslSocketFactory()
{
    Support::CriticalSectionLock lock(m_lock);
    if (m_sslSocketFactory.IsNull())
    {
        // One factory, and so one TLS context, for every TLS connection of
        // the ODBC connection.
        m_sslSocketFactory.Attach(new ThriftExtension::TEHttpProxySslSocketFactory(m_settings, &m_log));
    }
    return m_sslSocketFactory.Get();
}

DruneKerberosTokenFactory* DruneHiveCxnFactory::GetKerberosTokenFactory()
{
    Support::CriticalSectionLock lock(m_lock);
    if (m_kerberosTokenFactory.IsNull())
    {
        m_kerberosTokenFactory.Attach(new DruneKerberosTokenFactory(&m_settings, &m_credentials, &m_log));
    }
    return m_kerberosTokenFactory.Get();
}

// Converts seconds to milliseconds: 60 gives 60000, and 2147483 gives 2147483000, which still fits
// under INT_MAX (2147483647). 2147484 would give 2147484000 and so yields 0, as a negative setting
// does. Thrift takes 0 as no time-out.
int DruneHiveCxnFactory::SocketTimeoutMilliseconds(const DruneSettings& in_settings)
{
    // A value too large for Thrift's int means none rather than a wrapped,
    // shorter one.
    const int64_t milliseconds = static_cast<int64_t>(in_settings.m_socketTimeout) * 1000;
    return (milliseconds < 0 || milliseconds > INT_MAX) ? 0 : static_cast<int>(milliseconds);
}

// The time left to a deadline is read from the clock at each call, so the values set are those of
// this moment. A socket that lives on past the deadline needs another call, as the pool's WrapIdle
// makes before it lends a connection again.
void DruneHiveCxnFactory::ApplySocketTimeout(TSocket& io_socket, const DruneSettings& in_settings)
{
    int timeout = SocketTimeoutMilliseconds(in_settings);
    if (in_settings.m_isLoginDeadlineSet)
    {
        // The result feeds the thread's bound below, so with both deadlines set the wait is
        // bounded twice. The connect time-out is set only under a deadline; otherwise the socket
        // keeps the one it has.
        timeout =
            DruneSocketDeadline::BoundedWait(timeout, in_settings.m_loginDeadline - std::chrono::steady_clock::now());
        io_socket.setConnTimeout(timeout);
    }
    // A socket opened within a bounded call takes what is left of the bound.
    if (const auto deadline = DruneSocketDeadline::ThreadDeadline())
    {
        timeout = DruneSocketDeadline::BoundedWait(timeout, *deadline - std::chrono::steady_clock::now());
        io_socket.setConnTimeout(timeout);
    }
    // A TETSocket takes the time-out through its own method; other TSocket types get receive and
    // send set one by one.
    if (auto* const socket = dynamic_cast<apache::thrift::transport::TETSocket*>(&io_socket))
    {
        socket->SetTimeouts(timeout);
        return;
    }
    io_socket.setRecvTimeout(timeout);
    io_socket.setSendTimeout(timeout);
}

} // namespace Drune
} // namespace Tavro
