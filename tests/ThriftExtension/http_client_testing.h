// The HTTP client as the product will use it, with its hooks recording what
// ran and a clock the test sets, over a socket to a raw responder.
#pragma once

#include "http_testing.h"
#include "te_testing.h"

#include "ThriftExtension/ITEKerberosTokenFactory.h"
#include "ThriftExtension/TETHttpClient.h"

#include <thrift/transport/TTransportException.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FerrowTest {

using apache::thrift::transport::TETHttpClient;
using apache::thrift::transport::TTransportException;
using Tavro::ThriftExtension::TERetryAfterSettings;
using Tavro::ThriftExtension::TESettings;

class RecordingHttpClient : public TETHttpClient
{
public:
    using TETHttpClient::TETHttpClient;

    std::vector<std::string> hooks;
    // 0: the real clock. Each reading adds m_clockStep.
    mutable int64_t m_clock = 0;
    int64_t m_clockStep = 0;

    bool HoldsLineBuffer() const { return !m_lineBuffer.IsNull(); }
    size_t LineCapacity() const { return m_capacity; }

protected:
    int64_t GetCurrentTimeSeconds() const override
    {
        if (0 == m_clock)
        {
            return TETHttpClient::GetCurrentTimeSeconds();
        }
        const int64_t now = m_clock;
        m_clock += m_clockStep;
        return now;
    }
    void CheckOAuthAccessToken() override
    {
        hooks.push_back("CheckOAuthAccessToken");
        m_settings.m_accessToken = "refreshed-token";
    }
    void HandleAccessTokenExpired(const std::string& in_text) override
    {
        hooks.push_back("HandleAccessTokenExpired:" + in_text);
    }
    void HandleDisabledRetryAfter(TERetryAfterSettings& io_group) override { Record("Disabled", io_group); }
    void HandleMissingRetryAfterValues(TERetryAfterSettings& io_group) override { Record("Missing", io_group); }
    void HandleRetryException(TERetryAfterSettings& io_group) override { Record("Retry", io_group); }
    void HandleTimeout(TERetryAfterSettings& io_group) override { Record("Timeout", io_group); }

private:
    void Record(const char* in_hook, const TERetryAfterSettings& in_group)
    {
        hooks.push_back(std::string(in_hook) + ":" + std::to_string(static_cast<int>(in_group.m_retryType)) + ":" +
                        std::to_string(in_group.m_retryAfterValue));
    }
};

// A fixed token, as a GSSAPI client would hand one out.
class FixedTokenFactory : public Tavro::ThriftExtension::ITEKerberosTokenFactory
{
public:
    unsigned char* GetToken(size_t& out_length) override
    {
        static const char TOKEN[] = "krb-token";
        out_length = sizeof(TOKEN) - 1;
        unsigned char* token = new unsigned char[out_length];
        std::memcpy(token, TOKEN, out_length);
        return token;
    }
};

inline TESettings PlainSettings()
{
    TESettings settings;
    settings.m_httpPath = "/cliservice";
    settings.m_httpUserAgent = "FerrowTest/1.0";
    return settings;
}

// The responder, the settings and a client over a socket to it.
struct HttpSession
{
    HttpSession(std::vector<Exchange> in_script, TESettings in_settings = PlainSettings(),
                Tavro::ThriftExtension::ITEKerberosTokenFactory* in_factory = nullptr)
        : responder(std::move(in_script)), settings(std::move(in_settings))
    {
        client.reset(new RecordingHttpClient(LoopbackSocket(responder.Port()), "127.0.0.1",
                                             std::to_string(responder.Port()), settings, in_factory, nullptr));
        client->open();
    }

    std::string HostLine() const { return "Host: 127.0.0.1:" + std::to_string(responder.Port()) + "\r\n"; }

    RawResponder responder;
    TESettings settings;
    std::unique_ptr<RecordingHttpClient> client;
};

// What a read of the reply ended in: the body, or the error's text
// ("transport: what" or "KEY(parameter)").
struct Outcome
{
    std::string body;
    std::string error;
};

inline std::string Describe(const std::function<void()>& in_action)
{
    try
    {
        const CaughtError raised = Caught(in_action);
        if (raised.raised)
        {
            return raised.key + "(" + (raised.params.empty() ? std::string() : raised.params[0]) + ")";
        }
    }
    catch (const TTransportException& e)
    {
        return std::string("transport: ") + e.what();
    }
    return std::string();
}

// Sends one call and reads n body bytes, or up to the end of a chunked body
// when n is negative.
inline Outcome CallAndRead(TETHttpClient& io_client, int64_t in_count, const std::string& in_body = "req")
{
    Outcome outcome;
    outcome.error = Describe([&] {
        Send(io_client, in_body);
        if (in_count >= 0)
        {
            outcome.body = ReadExactly(io_client, static_cast<uint32_t>(in_count));
            return;
        }
        uint8_t buffer[3];
        for (uint32_t got = io_client.read(buffer, sizeof(buffer)); 0 != got;
             got = io_client.read(buffer, sizeof(buffer)))
        {
            outcome.body.append(reinterpret_cast<const char*>(buffer), got);
        }
    });
    return outcome;
}

} // namespace FerrowTest
