#include "TlsServerContext.h"

#include <openssl/ssl.h>

#include <pthread.h>
#include <signal.h>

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

int HookIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// A TLS connection writes after its handshake too (TLS 1.3's session
// tickets) and as it closes: to a client that already left, such a write
// must fail alone, not end the process the server runs in, as the program's
// ignored SIGPIPE has it. A connection has a thread of its own, which keeps
// the block.
void BlockPipeSignalOnThisThread()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

void OnInfo(const SSL* ssl, int where, int)
{
    if (0 == (where & SSL_CB_HANDSHAKE_START))
    {
        return;
    }
    BlockPipeSignalOnThisThread();
    const auto* hook = static_cast<const HandshakeHook*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), HookIndex()));
    if (nullptr != hook && *hook)
    {
        (*hook)();
    }
}

// Thrift keeps its OpenSSL context to the factory's subclasses.
class ServerSocketFactory : public TSSLSocketFactory
{
public:
    ServerSocketFactory(const TlsOptions& options, HandshakeHook onHandshake) : m_onHandshake(std::move(onHandshake))
    {
        CallAtHandshakes(ctx_->get(), &m_onHandshake);
        // A wrong cap is told before any file is read.
        const int cap = options.maxVersion.empty() ? 0 : VersionNamed(options.maxVersion);
        server(true);
        authenticate(false);                              // clients present no certificate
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

    HandshakeHook m_onHandshake;
};

} // namespace

void CallAtHandshakes(SSL_CTX* context, const HandshakeHook* hook)
{
    SSL_CTX_set_ex_data(context, HookIndex(), const_cast<HandshakeHook*>(hook));
    SSL_CTX_set_info_callback(context, &OnInfo);
}

std::shared_ptr<TSSLSocketFactory> MakeTlsSocketFactory(const TlsOptions& options, HandshakeHook onHandshake)
{
    return std::make_shared<ServerSocketFactory>(options, std::move(onHandshake));
}

} // namespace FerrowTestServer
