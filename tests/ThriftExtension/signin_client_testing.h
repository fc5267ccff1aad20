// The stack of the browser sign-in decorator tests: the decorator over a
// transport that counts its opens over the driver's HTTP client, a fake
// clock, the sign-in settings and the test's HTTPS sign-in page.
#pragma once

#include "http_client_testing.h"
#include "signin_browser_testing.h"

#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"
#include "ThriftExtension/TETHttpClient.h"

#include <TestServer/HS2Server.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TVirtualTransport.h>

namespace FerrowTest {

using namespace Tavro::ThriftExtension;
using FerrowTestServer::HS2Server;
using FerrowTestServer::HttpAuthKind;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;
using apache::thrift::transport::TTransport;

class FakeClock : public ITESignInClock
{
public:
    int64_t NowSeconds() override { return now; }
    void SleepSeconds(int64_t in_seconds) override { sleeps.push_back(in_seconds); }

    int64_t now = 1000;
    std::vector<int64_t> sleeps;
};

// Passes everything to the HTTP client and counts the opens: a reset is a
// close and an open.
class CountingTransport : public apache::thrift::transport::TVirtualTransport<CountingTransport>
{
public:
    explicit CountingTransport(std::shared_ptr<TTransport> in_inner) : m_inner(std::move(in_inner)) {}

    bool isOpen() const override { return m_inner->isOpen(); }
    void open() override
    {
        ++opens;
        m_inner->open();
    }
    void close() override { m_inner->close(); }
    uint32_t read(uint8_t* out_buffer, uint32_t in_length) { return m_inner->read(out_buffer, in_length); }
    uint32_t readEnd() override { return m_inner->readEnd(); }
    void write(const uint8_t* in_buffer, uint32_t in_length) { m_inner->write(in_buffer, in_length); }
    uint32_t writeEnd() override { return m_inner->writeEnd(); }
    void flush() override { m_inner->flush(); }

    int opens = 0;

private:
    std::shared_ptr<TTransport> m_inner;
};

inline TESettings HttpSettings()
{
    TESettings settings = PlainSettings();
    settings.m_transportMode = TE_TRANSPORT_HTTP;
    return settings;
}

inline TESettings SignInSettings()
{
    TESettings settings = HttpSettings();
    settings.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
    settings.m_tokenAuthMode = 1;
    settings.m_tokenAuthFlow = 0;
    settings.m_samlSettings.m_webServerTimeout = 20;
    return settings;
}

// The decorator over a counting transport over the HTTP client.
struct SignInStack
{
    SignInStack(const HS2Server& in_server, TESettings& io_settings)
        : log(Tavro::Support::LOG_TRACE),
          http(std::make_shared<TETHttpClient>(LoopbackSocket(in_server.Port()), "127.0.0.1",
                                               std::to_string(in_server.Port()), io_settings, nullptr, &log)),
          counting(std::make_shared<CountingTransport>(http)),
          client(std::make_shared<apache::thrift::protocol::TBinaryProtocol>(counting), io_settings, log)
    {
        counting->open();
        client.SetClock(clock);
    }

    FakeLogger log;
    FakeClock clock;
    std::shared_ptr<TETHttpClient> http;
    std::shared_ptr<CountingTransport> counting;
    TETCLIServiceWebBasedAuthClient client;
};

// The sign-in page: a form that posts the token the server issued to the
// port the server was told.
inline std::string SignInPage(const std::string& in_target)
{
    const std::string body = "<html><body onload=\"document.forms[0].submit()\"><form method=\"post\" "
                             "action=\"http://localhost:" +
                             QueryValue(in_target, "port") +
                             "/\"><input type=\"hidden\" name=\"token\" value=\"" + QueryValue(in_target, "token") +
                             "\"/><input type=\"hidden\" name=\"status\" value=\"true\"/><input type=\"hidden\" "
                             "name=\"message\" value=\"\"/></form></body></html>";
    return HttpAnswer("200 OK", "Content-Type: text/html\r\n", body);
}

// A test server that sends clients without credentials to the sign-in
// page (or to the given Location).
inline ServerOptions SignInServer(const std::string& in_location, int in_tokenUses = 0)
{
    ServerOptions options;
    options.transport = TransportKind::Http;
    options.http.auth = HttpAuthKind::SignIn;
    options.http.signInPage = in_location;
    options.http.signInTokenUses = in_tokenUses;
    return options;
}

} // namespace FerrowTest
