/*
 * Builds the OpenSSL context behind a driver's TLS connections and makes sockets on top of it.
 * With two-way TLS the constructor fills a private context with certificate, key and trust store;
 * otherwise it takes one from TESharedSSLContexts, keyed by the settings that shaped it. Later
 * changes go through OwnContext, which first swaps a shared context for a private one, so
 * configuration has to precede createSocket to reach that socket. Trust stores come from
 * TrustStore on both paths. Static state under mutex_ tracks the OpenSSL start-up.
 */
#include "ThriftExtension/TETSSLSocketFactory.h"

#include "ThriftExtension/TEDefaultClientAccessManager.h"
#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSSLException.h"
#include "ThriftExtension/TEUtils.h"

#include "../Utils/TELogLines.h"
#include "TESharedSSLContexts.h"
#include "DriverSupport/DSCURLSSLUtils.h"
#include "DriverSupport/DSCommonSSLUtils.h"
#include "DriverSupport/DSTrustStores.h"
#include "Support/Exceptions/ErrorException.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace apache {
namespace thrift {
namespace transport {

using Tavro::ThriftExtension::TELogLines;
using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSSLException;
using Tavro::ThriftExtension::TEUtils;

// One lock for the whole process: it guards count_ and initialized, and in setup also the
// m_accessManager of whichever factory is running.
concurrency::Mutex TETSSLSocketFactory::mutex_;
uint64_t TETSSLSocketFactory::count_ = 0;
bool TETSSLSocketFactory::initialized = false;

namespace {

const char* const CLASS_NAME = "TETSSLSocketFactory";

// Whether the system store stands in for an absent default file is worth
// one line per process, not one per connection.
std::atomic<bool> s_loggedSystemStoreFallback(false);

} // namespace

// The first live count triggers the OpenSSL set-up while the lock is held, so a second thread
// cannot go on before it is done. Going 0 to 1 initializes; going 1 to 2 just counts.
TETSSLSocketFactory::LiveCount::LiveCount()
{
    concurrency::Guard guard(mutex_);
    if ((0 == count_) && !initialized)
    {
        initialized = true;
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        RAND_poll();
    }
    ++count_;
}

TETSSLSocketFactory::LiveCount::~LiveCount()
{
    concurrency::Guard guard(mutex_);
    // Tested before the decrement, so 1 means this is the last one. Clearing the flag lets a later
    // count that starts again from 0 repeat the set-up. ERR_clear_error empties the error queue of
    // the calling thread alone.
    if ((1 == count_) && initialized)
    {
        initialized = false;
        ERR_clear_error();
    }
    --count_;
}

uint64_t TETSSLSocketFactory::LiveFactories()
{
    concurrency::Guard guard(mutex_);
    return count_;
}

bool TETSSLSocketFactory::IsOpenSSLInitialized()
{
    concurrency::Guard guard(mutex_);
    return initialized;
}

uint64_t TETSSLSocketFactory::SharedContextsMade()
{
    return TESharedSSLContexts::GetMadeCount();
}

TETSSLSocketFactory::TETSSLSocketFactory(TESettings& in_settings, Tavro::Support::ILogger* in_logger)
    : m_settings(in_settings), m_logger(in_logger), m_isServer(false), m_isContextShared(false)
{
    TELogLines lines(m_logger, CLASS_NAME, "TETSSLSocketFactory");
    lines.Entrance();
    if (m_settings.m_isTwoWaySSL)
    {
        // The client's certificate and its key's password are the
        // connection's own: so is its context.
        m_context = std::make_shared<TESSLContext>(in_settings);
        // The certificate goes in before the key because OpenSSL then checks that the key belongs
        // to it and refuses a mismatch.
        loadCertificate(m_settings.m_clientCert.c_str(), "PEM");
        // An encrypted key file is decrypted inside loadPrivateKey, so the callback and its user
        // data must be in place by then. The context stores this as a raw pointer, which ties the
        // callback to the factory's lifetime.
        SSL_CTX_set_default_passwd_cb(m_context->get(), passwordCallback);
        SSL_CTX_set_default_passwd_cb_userdata(m_context->get(), this);
        loadPrivateKey(m_settings.m_clientPrivateKey.c_str(), "PEM");
        authenticate(true);
        loadTrustedCertificates(m_settings.m_trustedCerts.c_str());
        // Must follow authenticate: SSL_CTX_set_verify replaces both mode and callback, and
        // authenticate passes a null callback. In the other order the self-signed and invalid-CA
        // settings would be lost.
        SetVerification(m_context->get());
    }
    else
    {
        UseSharedContext();
    }
    if (m_settings.m_checkCertRevocation)
    {
        lines.Warning("Certificate revocation is not checked on this platform: CheckCertRevocation has no effect.");
    }
}

TETSSLSocketFactory::~TETSSLSocketFactory() = default;

// The store is obtained first, so a missing or undecodable trust file throws before m_context is
// set.
void TETSSLSocketFactory::UseSharedContext()
{
    const Tavro::DriverSupport::DSTrustStore store = TrustStore(m_settings.m_trustedCerts.c_str());
    const bool isSystemStore = Tavro::DriverSupport::DSCommonSSLUtils::UsesSystemTrustStore(m_settings);
    // Every setting a context is built from, but the store itself.
    const std::string key =
        std::to_string(
            Tavro::DriverSupport::DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(m_settings.m_minTls)) +
        (m_settings.m_allowSelfSignedServerCert ? "|self-signed" : "|") +
        (m_settings.m_allowInvalidCACert ? "|invalid-ca" : "|") +
        (isSystemStore ? std::string("|system") : "|file:" + m_settings.m_trustedCerts);
    // The lambda captures store by reference and this by pointer, so it may run only during this
    // call.
    m_context = TESharedSSLContexts::Get(key, store, [this, &store] { return MakeContext(store); });
    m_isContextShared = true;
}

// Leaves m_context alone and returns a fresh context, so it can serve both the shared cache and
// OwnContext.
std::shared_ptr<TESSLContext> TETSSLSocketFactory::MakeContext(const Tavro::DriverSupport::DSTrustStore& in_store) const
{
    auto context = std::make_shared<TESSLContext>(m_settings);
    Tavro::DriverSupport::DSTrustStores::Install(context->get(), in_store);
    SetVerification(context->get());
    return context;
}

// Every method that alters the context must fetch it here and not from m_context. The first call
// on a shared context rebuilds it from the settings with the same trust store; later calls return
// that private copy, so earlier changes are kept.
SSL_CTX* TETSSLSocketFactory::OwnContext()
{
    if (m_isContextShared)
    {
        // A change to this factory's context must not reach the other
        // connections that share it.
        X509_STORE* store = SSL_CTX_get_cert_store(m_context->get());
        // SSL_CTX_get_cert_store lends its pointer without raising the reference count. The extra
        // reference is what X509_STORE_free gives back when the DSTrustStore lets go; without it
        // the store would be released once too often.
        X509_STORE_up_ref(store);
        m_context = MakeContext(Tavro::DriverSupport::DSTrustStore(store, X509_STORE_free));
        // Cleared after MakeContext has succeeded: if that throws, the factory still holds the
        // shared context and still knows it is shared.
        m_isContextShared = false;
    }
    return m_context->get();
}

void TETSSLSocketFactory::SetVerification(SSL_CTX* io_context) const
{
    int (*callback)(int, X509_STORE_CTX*) = Tavro::DriverSupport::SslDefaultVerifyCertCallback;
    // The combined case has to come first, because either single test below would also match it
    // and apply just one of the two allowances.
    if (m_settings.m_allowSelfSignedServerCert && m_settings.m_allowInvalidCACert)
    {
        callback = Tavro::DriverSupport::SslAllowInvalidCaAndAllowSelfSignedCallback;
    }
    else if (m_settings.m_allowSelfSignedServerCert)
    {
        callback = Tavro::DriverSupport::SslAllowSelfSignedCertVerifyCallback;
    }
    else if (m_settings.m_allowInvalidCACert)
    {
        callback = Tavro::DriverSupport::SslAllowInvalidCaCallback;
    }
    SSL_CTX_set_verify(io_context, SSL_VERIFY_PEER, callback);
}

// The logger passed in, not m_logger, decides the socket type: when it is null a plain socket is
// made whatever the settings say. Error emulation wins over debug logging if both are on.
std::shared_ptr<TETSSLSocket> TETSSLSocketFactory::createSocket(const std::string& in_host, int in_port,
                                                                Tavro::Support::ILogger* in_logger)
{
    TELogLines(m_logger, CLASS_NAME, "createSocket").Entrance();
    std::shared_ptr<TETSSLSocket> socket;
    if ((nullptr != in_logger) && m_settings.m_testClientSettings.m_isEnableSslErrorEmulation)
    {
        socket = std::make_shared<TETSSLErrorEmulationSocket>(m_context, in_host, in_port, m_settings, *in_logger);
    }
    else if ((nullptr != in_logger) && m_settings.m_isEnableDebugLogging)
    {
        socket = std::make_shared<TETSSLDebugSocket>(m_context, in_host, in_port, m_settings, *in_logger);
    }
    else
    {
        socket = std::make_shared<TETSSLSocket>(m_context, in_host, in_port, m_settings);
    }
    setup(socket);
    return socket;
}

void TETSSLSocketFactory::setup(const std::shared_ptr<TETSSLSocket>& io_socket)
{
    io_socket->server(m_isServer);
    std::shared_ptr<AccessManager> manager;
    {
        // Connection factories may make sockets from several threads.
        concurrency::Guard guard(mutex_);
        // Created on first use and then reused for this factory's sockets. A manager that is
        // already set is kept, and in server mode none is created, so the socket may be given a
        // null one.
        if (!m_accessManager && !m_isServer)
        {
            m_accessManager = std::make_shared<TEDefaultClientAccessManager>(m_settings);
        }
        // Copied under the lock so that the socket can be handed its manager after the lock is
        // released.
        manager = m_accessManager;
    }
    io_socket->access(manager);
}

void TETSSLSocketFactory::ciphers(const std::string& in_list)
{
    // The queue is per thread and may hold leftovers from earlier calls; ERR_peek_error below
    // would take those for a failure of this one.
    ERR_clear_error();
    const int result = SSL_CTX_set_cipher_list(OwnContext(), in_list.c_str());
    if (0 != ERR_peek_error())
    {
        TEThrowSSLError("SSL_CTX_set_cipher_list", errno);
    }
    // Reached when the call failed but queued no error. SSL_CTX_set_cipher_list governs TLS 1.2
    // and older; TLS 1.3 suites are set by another call.
    if (0 == result)
    {
        throw TETSSLException(TTransportException::INTERNAL_ERROR, "None of specified ciphers are supported");
    }
}

void TETSSLSocketFactory::authenticate(bool in_required)
{
    const int mode =
        in_required ? (SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT | SSL_VERIFY_CLIENT_ONCE) : SSL_VERIFY_NONE;
    // The null callback leaves the verdict to OpenSSL's own check, so calling this after
    // construction also removes the callback chosen by SetVerification. With SSL_VERIFY_NONE a
    // client handshake continues whatever the check finds.
    SSL_CTX_set_verify(OwnContext(), mode, nullptr);
}

void TETSSLSocketFactory::loadCertificate(const char* in_path, const char* in_format)
{
    if ((nullptr == in_path) || (nullptr == in_format))
    {
        throw TTransportException(TTransportException::BAD_ARGS,
                                  "loadCertificateChain: either <path> or <format> is NULL");
    }
    if (0 != std::strcmp(in_format, "PEM"))
    {
        throw TETSSLException(TTransportException::INTERNAL_ERROR,
                              std::string("Unsupported certificate format: ") + in_format);
    }
    ERR_clear_error();
    // Reads a chain: the file must start with the own certificate, followed by the intermediates
    // towards the root.
    if (1 != SSL_CTX_use_certificate_chain_file(OwnContext(), in_path))
    {
        TEThrowSSLError("SSL_CTX_use_certificate_chain_file", errno);
    }
}

void TETSSLSocketFactory::loadPrivateKey(const char* in_path, const char* in_format)
{
    if ((nullptr == in_path) || (nullptr == in_format))
    {
        throw TTransportException(TTransportException::BAD_ARGS, "loadPrivateKey: either <path> or <format> is NULL");
    }
    if (0 != std::strcmp(in_format, "PEM"))
    {
        return;
    }
    ERR_clear_error();
    if (1 != SSL_CTX_use_PrivateKey_file(OwnContext(), in_path, SSL_FILETYPE_PEM))
    {
        TEThrowSSLError("SSL_CTX_use_PrivateKey_file", errno);
    }
}

void TETSSLSocketFactory::loadTrustedCertificates(const char* in_path)
{
    const Tavro::DriverSupport::DSTrustStore store = TrustStore(in_path);
    Tavro::DriverSupport::DSTrustStores::Install(OwnContext(), store);
}

// Returns a store or throws. The path must be non-null even when the system store is used, since
// that check comes first.
Tavro::DriverSupport::DSTrustStore TETSSLSocketFactory::TrustStore(const char* in_path)
{
    if (nullptr == in_path)
    {
        throw TTransportException(TTransportException::BAD_ARGS, "loadTrustedCertificates: <path> is NULL");
    }
    ERR_clear_error();
    if (Tavro::DriverSupport::DSCommonSSLUtils::UsesSystemTrustStore(m_settings))
    {
        // The order of the tests matters: a system store that was asked for is not a fallback and
        // must not use up the one log line. exchange returns the old value, so of several racing
        // threads just one sees false and logs.
        if (!m_settings.m_useSystemTrustStore && !s_loggedSystemStoreFallback.exchange(true))
        {
            TELogLines(m_logger, CLASS_NAME, "loadTrustedCertificates")
                .Info("No trusted certificates file is configured or found beside the driver: the system trust "
                      "store is used.");
        }
        // Decoded once per process, shared by the contexts.
        Tavro::DriverSupport::DSTrustStore store = Tavro::DriverSupport::DSTrustStores::SystemStore();
        if (!store)
        {
            std::string errors;
            TEbuildErrors(errors, errno);
            TEUtils::ThrowStandardizedSSLException("SSL_CTX_set_default_verify_paths: " + errors,
                                                   "DSCaCertsFileLoadError", m_settings);
        }
        return store;
    }
    // Only a file that cannot be read is reported as such: a certificate
    // refused later is told apart by its own reason.
    if (0 != ::access(in_path, R_OK))
    {
        // Saved at once, because later library calls may overwrite errno.
        const std::string reason = std::strerror(errno);
        try
        {
            // Called to raise the driver's standard error, which is then caught and passed as the
            // cause of the transport exception that callers of this class expect.
            Tavro::DriverSupport::DSCommonSSLUtils::ThrowTrustFileUnreadable(in_path, reason);
        }
        catch (const Tavro::Support::ErrorException& cause)
        {
            throw TETSSLException(TTransportException::INTERNAL_ERROR, "loadTrustedCertificates: " + reason, &cause);
        }
    }
    // Decoded once per process and again when the file changes, shared by
    // the contexts.
    Tavro::DriverSupport::DSTrustStore store = Tavro::DriverSupport::DSTrustStores::FileStore(in_path);
    // The file was readable a moment ago, so an empty store points to its contents or to a change
    // since the check. The queued OpenSSL errors go into the message.
    if (!store)
    {
        std::string errors;
        TEbuildErrors(errors, errno);
        TEUtils::ThrowStandardizedSSLException("SSL_CTX_load_verify_locations: " + errors, "DSCaCertsFileLoadError",
                                               m_settings);
    }
    return store;
}

void TETSSLSocketFactory::randomize()
{
    RAND_poll();
}

void TETSSLSocketFactory::getPassword(std::string& out_password, int)
{
    out_password = m_settings.m_clientPrivateKeyPassword;
}

// OpenSSL calls this while decrypting the private key. The return value is the password's length,
// so no terminator is written: a password of 8 characters with a buffer of 1024 copies 8 bytes and
// returns 8.
int TETSSLSocketFactory::passwordCallback(char* out_buffer, int in_size, int, void* in_userdata)
{
    if ((nullptr == in_userdata) || (nullptr == out_buffer) || (in_size <= 0))
    {
        return 0;
    }
    std::string password;
    static_cast<TETSSLSocketFactory*>(in_userdata)->getPassword(password, in_size);
    const size_t copied = std::min(password.size(), static_cast<size_t>(in_size));
    std::memcpy(out_buffer, password.data(), copied);
    return static_cast<int>(copied);
}

} // namespace transport
} // namespace thrift
} // namespace apache
