#include "TlsServerContext.h"

#include <openssl/ssl.h>

#include <stdexcept>
#include <utility>

namespace FerrowTestServer {

using apache::thrift::transport::TSSLSocketFactory;

namespace {

int VersionNamed(const std::string& name)
{
    static const std::pair<const char*, int> versions[] = {
        {"1.0", TLS1_VERSION}, {"1.1", TLS1_1_VERSION}, {"1.2", TLS1_2_VERSION}, {"1.3", TLS1_3_VERSION}};
    for (const auto& version : versions)
    {
        if (name == version.first)
        {
            return version.second;
        }
    }
    throw std::invalid_argument("unknown TLS version '" + name + "' (1.0, 1.1, 1.2 or 1.3)");
}

// Thrift keeps its OpenSSL context to the factory's subclasses.
class ServerSocketFactory : public TSSLSocketFactory
{
public:
    explicit ServerSocketFactory(const TlsOptions& options)
    {
        // A wrong cap is told before any file is read.
        const int cap = options.maxVersion.empty() ? 0 : VersionNamed(options.maxVersion);
        server(true);
        authenticate(false); // clients present no certificate
        loadCertificate(options.certificateFile.c_str()); // PEM: the whole chain
        loadPrivateKey(options.keyFile.c_str());
        if (0 != cap)
        {
            CapVersion(cap);
        }
    }

private:
    void CapVersion(int version)
    {
        SSL_CTX* context = ctx_->get();
        if (version < TLS1_2_VERSION)
        {
            // The default security level refuses TLS 1.0 and 1.1 outright.
            SSL_CTX_set_security_level(context, 0);
            SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
        }
        SSL_CTX_set_max_proto_version(context, version);
    }
};

} // namespace

std::shared_ptr<TSSLSocketFactory> MakeTlsSocketFactory(const TlsOptions& options)
{
    return std::make_shared<ServerSocketFactory>(options);
}

} // namespace FerrowTestServer
