// The factory of a connection factory's TLS sockets: one TLS context with the
// driver's trust, client-certificate and verification settings, read once,
// and one access manager shared by the sockets it makes. Without a client
// certificate the context is the process's for those settings, shared with
// the other factories of the same; a change made through the factory's own
// calls gives it a context of its own first. OpenSSL is set up once per
// process under the class's mutex, which also counts live factories.
#pragma once

#include "DriverSupport/DSTrustStores.h"
#include "ThriftExtension/TETSSLSocket.h"

#include <thrift/concurrency/Mutex.h>

#include <cstdint>
#include <memory>
#include <string>

namespace apache {
namespace thrift {
namespace transport {

class TETSSLSocketFactory
{
public:
    // The logger may be null.
    TETSSLSocketFactory(Tavro::ThriftExtension::TESettings& in_settings, Tavro::Support::ILogger* in_logger);
    virtual ~TETSSLSocketFactory();
    TETSSLSocketFactory(const TETSSLSocketFactory&) = delete;
    TETSSLSocketFactory& operator=(const TETSSLSocketFactory&) = delete;

    virtual std::shared_ptr<TETSSLSocket> createSocket(const std::string& in_host, int in_port,
                                                       Tavro::Support::ILogger* in_logger);
    virtual void ciphers(const std::string& in_list);
    virtual void authenticate(bool in_required);
    virtual void loadCertificate(const char* in_path, const char* in_format);
    virtual void loadPrivateKey(const char* in_path, const char* in_format);
    // The system store when "UseSystemTrustStore" is on or no file was
    // configured and none lies beside the driver; else the file.
    virtual void loadTrustedCertificates(const char* in_path);
    virtual void randomize();
    virtual void server(bool in_isServer) { m_isServer = in_isServer; }
    virtual bool server() const { return m_isServer; }
    virtual void access(std::shared_ptr<AccessManager> in_manager) { m_accessManager = in_manager; }
    virtual void getPassword(std::string& out_password, int in_size);

    static int passwordCallback(char* out_buffer, int in_size, int in_rwflag, void* in_userdata);

    // Live factories; for tests of the once-per-process set-up.
    static uint64_t LiveFactories();
    static bool IsOpenSSLInitialized();
    // How many contexts were made to be shared in this process.
    static uint64_t SharedContextsMade();

protected:
    void setup(const std::shared_ptr<TETSSLSocket>& io_socket);

    Tavro::ThriftExtension::TESettings& m_settings;
    Tavro::Support::ILogger* m_logger;
    std::shared_ptr<TESSLContext> m_context;

private:
    // Counts this factory among the live ones while it exists, so that a
    // constructor that throws leaves the count as it was.
    struct LiveCount
    {
        LiveCount();
        ~LiveCount();
        LiveCount(const LiveCount&) = delete;
        LiveCount& operator=(const LiveCount&) = delete;
    };

    void UseSharedContext();
    std::shared_ptr<TESSLContext> MakeContext(const Tavro::DriverSupport::DSTrustStore& in_store) const;
    // The context, made the factory's own first when it is shared.
    SSL_CTX* OwnContext();
    void SetVerification(SSL_CTX* io_context) const;
    // The store of the settings: the system's or the file's.
    Tavro::DriverSupport::DSTrustStore TrustStore(const char* in_path);

    static concurrency::Mutex mutex_;
    static uint64_t count_;
    static bool initialized;

    LiveCount m_liveCount;
    bool m_isServer;
    bool m_isContextShared;
    std::shared_ptr<AccessManager> m_accessManager;
};

} // namespace transport
} // namespace thrift
} // namespace apache
