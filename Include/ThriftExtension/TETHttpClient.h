// Thrift calls over HTTP(S): every message the protocol writes is the body
// of one POST to the server's HTTP path and the reply's body is the Thrift
// reply. Around it: the authentication headers, the cookie cache, custom
// headers, the proxy forms and the reading of the reply's status line and
// headers (throttling handed to the Retry-After hooks, expired tokens, server
// error headers, sign-in redirects and identifiers). Per-response state goes
// into the connection's settings, which the client shares and does not own.
#pragma once

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETHttpTransport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support
namespace ThriftExtension {
class ITEKerberosTokenFactory;
} // namespace ThriftExtension
} // namespace Tavro

namespace apache {
namespace thrift {
namespace transport {

class TETHttpClient : public TETHttpTransport
{
public:
    TETHttpClient(std::shared_ptr<TTransport> in_transport, const std::string& in_host, const std::string& in_port,
                  Tavro::ThriftExtension::TESettings& in_settings,
                  Tavro::ThriftExtension::ITEKerberosTokenFactory* in_krbTokenFactory,
                  Tavro::Support::ILogger* in_logger);
    TETHttpClient(TTransport* in_transport, const std::string& in_host, const std::string& in_port,
                  Tavro::ThriftExtension::TESettings& in_settings,
                  Tavro::ThriftExtension::ITEKerberosTokenFactory* in_krbTokenFactory,
                  Tavro::Support::ILogger* in_logger);
    ~TETHttpClient() override = default;

    // Sends CONNECT host:port over the open transport and reads the proxy's
    // answer; anything but 200 fails as a reply would.
    static void OpenTunnelThroughProxy(TTransport& in_transport, const std::string& in_host,
                                       const std::string& in_port,
                                       const Tavro::ThriftExtension::TESettings& in_settings);

    // Empties the cookie cache and fills it again from m_httpAuthCookies.
    static void ReinitializeCookiesCache(Tavro::ThriftExtension::TESettings& io_settings);
    // The same for the cookies of one connection's record, in_names
    // comma-separated.
    static void ReinitializeCookiesCache(Tavro::ThriftExtension::TEHTTPSettings& io_record,
                                         const std::string& in_names);

    void open() override;
    void flush() override;

    // The record of what the last answer said (its status, flags, server
    // message and Retry-After groups) and of the connection's cookies. The
    // connection's settings hold one, used by default; an HTTP connection
    // that shares its settings with others gives its own, which must outlive
    // the client.
    void SetAnswerRecord(Tavro::ThriftExtension::TEHTTPSettings& io_record);
    Tavro::ThriftExtension::TEHTTPSettings& GetAnswerRecord() { return *m_answer; }

protected:
    void parseHeader(char* in_header) override;
    bool parseStatusLine(char* in_status) override;
    void CheckResponseHeaderIntegrity() override;

    // Hooks: called before a bearer header is written, and with the header
    // value or status line that reported an expired token.
    virtual void CheckOAuthAccessToken();
    virtual void HandleAccessTokenExpired(const std::string& in_text);
    virtual void HandleThriftServerError(const std::string& in_value);

    // Retry-After: recognition, value reading, dispatch and its hooks.
    virtual void CheckAndHandleRetryAfterValues();
    virtual void ExtractRetryAfterHeaderValue(const std::string& in_value);
    virtual void HandleDisabledRetryAfter(Tavro::ThriftExtension::TERetryAfterSettings& io_settings);
    virtual void HandleMissingRetryAfterValues(Tavro::ThriftExtension::TERetryAfterSettings& io_settings);
    virtual void HandleRetryAfterValues(Tavro::ThriftExtension::TERetryAfterSettings& io_settings);
    virtual void HandleRetryException(Tavro::ThriftExtension::TERetryAfterSettings& io_settings);
    virtual void HandleTimeout(Tavro::ThriftExtension::TERetryAfterSettings& io_settings);
    virtual bool IsHandleResponseAsRetry(const std::string& in_statusCode);

    // Marks the connection for a reset (the rest of the reply stays unread)
    // and raises TTransportException UNKNOWN.
    [[noreturn]] virtual void ThrowTransportExceptionMidBuffer(const std::string& in_message);

    // Seconds since the epoch; cookie expiry and Retry-After dates read it.
    virtual int64_t GetCurrentTimeSeconds() const;

    // The date line and the authorization line of an OCI request signature.
    virtual void CreateSignature(const std::string& in_contentSha, uint32_t in_contentLength,
                                 std::string& out_dateLine, std::string& out_authorizationLine);

    std::string m_host;
    std::string m_port;
    std::string m_path;
    Tavro::ThriftExtension::TESettings& m_settings;
    Tavro::ThriftExtension::TEHTTPSettings* m_answer;
    Tavro::Support::ILogger* m_logger;
    std::string m_userAgent;
    Tavro::ThriftExtension::ITEKerberosTokenFactory* m_krbTokenFactory;
    std::string m_proxyAuthCredentials;

private:
    void Init(const std::string& in_port);
    void OpenTunnelThroughProxyInternal();
    bool IsBrowserSignInMode() const;
    // The cookie table of the answer record.
    std::map<std::string, Tavro::ThriftExtension::TEHTTPCookieAttr>& Cookies();
    void AppendCookies(std::string& io_request);
    void AppendAuthorization(std::string& io_request, bool in_cookieSent);
    void UpdateCookie(const char* in_line, const char* in_value);
    void SendRequestText(const std::string& in_request, const uint8_t* in_body, uint32_t in_bodyLength);
    Tavro::ThriftExtension::TERetryAfterSettings* FindReceivedRetryGroup();

    // The text of a 431: the last request's header block and the parts of
    // it that grow, against the servers' limit.
    std::string HeaderBlockTooLargeText() const;

    bool m_areCookiesListed = false;
    // The sizes of the last request's header block and of the parts a user
    // can shorten, named when the server refuses the block as too large.
    struct RequestHeaderSizes
    {
        size_t m_total = 0;
        size_t m_authorization = 0;
        size_t m_cookies = 0;
        size_t m_customHeaders = 0;
    };
    RequestHeaderSizes m_lastRequestHeaders;
    // The last request sent a cookie in place of the credentials.
    bool m_wasLastRequestByCookieAlone = false;
};

} // namespace transport
} // namespace thrift
} // namespace apache
