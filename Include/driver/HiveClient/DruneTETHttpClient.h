// The HTTP transport of every HiveServer2 connection over HTTP: the base does
// the HTTP work; the hooks here keep the client-credentials token fresh and
// turn expired tokens and Retry-After answers into the exceptions that the
// HTTP retry client acts on.
#pragma once

#include "ThriftExtension/TETHttpClient.h"

#include "Support/AutoPtr.h"

#include <memory>
#include <string>

namespace Tavro {
namespace DriverOAuthSupport {
class OAuthProvider;
class OAuthSettings;
} // namespace DriverOAuthSupport

namespace Drune {

class DruneTETHttpClient : virtual public apache::thrift::transport::TETHttpClient
{
public:
    DruneTETHttpClient(std::shared_ptr<apache::thrift::transport::TTransport> in_transport, const std::string& in_host,
                       const std::string& in_port, ThriftExtension::TESettings& in_settings,
                       DriverOAuthSupport::OAuthSettings& in_oauthSettings,
                       ThriftExtension::ITEKerberosTokenFactory* in_krbTokenFactory, Support::ILogger* in_logger);
    ~DruneTETHttpClient() override;

protected:
    void CheckOAuthAccessToken() override;
    void HandleAccessTokenExpired(const std::string& in_text) override;
    void HandleDisabledRetryAfter(ThriftExtension::TERetryAfterSettings& io_settings) override;
    void HandleMissingRetryAfterValues(ThriftExtension::TERetryAfterSettings& io_settings) override;
    void HandleRetryException(ThriftExtension::TERetryAfterSettings& io_settings) override;
    void HandleTimeout(ThriftExtension::TERetryAfterSettings& io_settings) override;

private:
    bool IsClientCredentialsFlow() const;
    bool IsGivenTokenFlow() const;
    // Creates the provider and fetches its first token when there is none.
    void EnsureProvider();
    void FetchToken();
    // The server's message of the last answer, or in_fallback.
    std::string ServerMessageOr(const std::string& in_fallback) const;

    Support::AutoPtr<DriverOAuthSupport::OAuthProvider> m_oauthProvider;
    DriverOAuthSupport::OAuthSettings& m_oauthSettings;
};

} // namespace Drune
} // namespace Tavro
