// Helpers of the socket tests: certificates made with the openssl command, and
// a TLS peer on 127.0.0.1 (port 0) that the test drives from a thread of its
// own: one accepted connection, the server name it was sent, the handshake's
// outcome, then a handler (echo by default).
#pragma once

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace FerrowTest {

inline std::string FileText(const std::string& in_path)
{
    std::ifstream in(in_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "ca.pem" (its key "ca.key") issues the named server certificates; each has
// its key beside it. Made once per directory.
class CertificateMaker
{
public:
    explicit CertificateMaker(const TempDirectory& in_directory) : m_directory(in_directory)
    {
        m_ok = Run("openssl req -x509" + Key() + " -days 2 -subj '/CN=Ferrow Socket Test CA' -keyout " + At("ca.key") +
                   " -out " + At("ca.pem"));
        EXPECT_TRUE(m_ok) << FileText(At("openssl.log"));
    }

    // Signed by the CA; in_extensions such as "subjectAltName=DNS:localhost".
    // in_days below 0 makes a certificate that has expired.
    bool Issue(const std::string& in_name, const std::string& in_subject, const std::string& in_extensions,
               int in_days = 2, const std::string& in_issuer = "ca")
    {
        std::ofstream(At(in_name + ".ext")) << in_extensions << "\nextendedKeyUsage=serverAuth\n";
        return m_ok &&
               Run("openssl req -new" + Key() + " -subj '" + in_subject + "' -keyout " + At(in_name + ".key") +
                   " -out " + At(in_name + ".csr")) &&
               Run("openssl x509 -req -days " + std::to_string(in_days) + " -in " + At(in_name + ".csr") + " -CA " +
                   At(in_issuer + ".pem") + " -CAkey " + At(in_issuer + ".key") + " -CAcreateserial -extfile " + At(in_name + ".ext") +
                   " -out " + At(in_name + ".pem"));
    }

    bool SelfSigned(const std::string& in_name, const std::string& in_subject, const std::string& in_extensions)
    {
        return Run("openssl req -x509" + Key() + " -days 2 -subj '" + in_subject + "' -addext '" + in_extensions +
                   "' -keyout " + At(in_name + ".key") + " -out " + At(in_name + ".pem"));
    }

    std::string At(const std::string& in_name) const { return m_directory / in_name; }

private:
    static std::string Key() { return " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"; }
    bool Run(const std::string& in_command) const
    {
        return 0 == std::system((in_command + " 2>>" + At("openssl.log") + " >/dev/null").c_str());
    }

    const TempDirectory& m_directory;
    bool m_ok = false;
};

// A listening socket on 127.0.0.1 at a port the system chose.
inline int ListenOnLoopback(int& out_port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if ((0 != bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address))) || (0 != listen(fd, 8)) ||
        (0 != getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length)))
    {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
    out_port = ntohs(address.sin_port);
    return fd;
}

class TlsPeer
{
public:
    using Handler = std::function<void(SSL*)>;

    // in_maxVersion 0: no cap (else TLS1_1_VERSION and the like).
    TlsPeer(const std::string& in_chain, const std::string& in_key, int in_maxVersion = 0)
        : m_context(SSL_CTX_new(TLS_server_method())), m_listener(ListenOnLoopback(m_port))
    {
        SSL_CTX_set_security_level(m_context, 0);
        if (0 != in_maxVersion)
        {
            SSL_CTX_set_min_proto_version(m_context, TLS1_VERSION);
            SSL_CTX_set_max_proto_version(m_context, in_maxVersion);
        }
        EXPECT_EQ(1, SSL_CTX_use_certificate_chain_file(m_context, in_chain.c_str()));
        EXPECT_EQ(1, SSL_CTX_use_PrivateKey_file(m_context, in_key.c_str(), SSL_FILETYPE_PEM));
    }

    ~TlsPeer()
    {
        Join();
        close(m_listener);
        SSL_CTX_free(m_context);
    }

    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;

    int Port() const { return m_port; }

    // How long Serve waits for its one client.
    static constexpr int ACCEPT_WAIT_MS = 120000;

    // Accepts one connection on a thread; before the handshake, a peek at
    // what had arrived (nothing when the client sent no byte yet) is made
    // once the first byte comes.
    void Serve(Handler in_handler = Echo)
    {
        m_thread = std::thread([this, in_handler] {
            // The peer's own writes to a client that left must not end the
            // test: the driver's side is what the tests judge.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            // A client that never comes (its own listener's port taken, say)
            // fails the test instead of leaving Join waiting without end.
            pollfd listener{m_listener, POLLIN, 0};
            if (1 != poll(&listener, 1, ACCEPT_WAIT_MS))
            {
                ADD_FAILURE() << "no client connected within " << ACCEPT_WAIT_MS << " ms";
                return;
            }
            const int fd = accept(m_listener, nullptr, nullptr);
            SSL* ssl = SSL_new(m_context);
            SSL_set_fd(ssl, fd);
            m_handshakeOk = 1 == SSL_accept(ssl);
            const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
            m_serverName = (nullptr != name) ? name : "";
            m_hadServerName = nullptr != name;
            if (m_handshakeOk)
            {
                in_handler(ssl);
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            close(fd);
            ERR_clear_error();
        });
    }

    void Join()
    {
        if (m_thread.joinable())
        {
            m_thread.join();
        }
    }

    // After Join().
    bool HandshakeOk() const { return m_handshakeOk; }
    bool HadServerName() const { return m_hadServerName; }
    const std::string& ServerName() const { return m_serverName; }

    static void Echo(SSL* in_ssl)
    {
        char buffer[4096];
        int count = 0;
        while ((count = SSL_read(in_ssl, buffer, sizeof(buffer))) > 0)
        {
            if (SSL_write(in_ssl, buffer, count) <= 0)
            {
                return;
            }
        }
    }

    int Listener() const { return m_listener; }

private:
    SSL_CTX* m_context;
    int m_port = 0;
    int m_listener;
    std::thread m_thread;
    bool m_handshakeOk = false;
    bool m_hadServerName = false;
    std::string m_serverName;
};

} // namespace FerrowTest
