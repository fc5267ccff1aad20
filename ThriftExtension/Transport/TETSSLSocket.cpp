/*
 * Runs TLS over the plain Thrift socket. Opening connects the socket alone; the first read or
 * write enters checkHandshake, which creates the SSL object, shakes hands and checks the peer
 * through authorize before application data passes. From then on a non-null m_ssl marks a finished
 * handshake, while a failed one frees it and closes the socket. Failures are read from OpenSSL's
 * error queue and errno, both kept per thread, so reads, writes and the handshake clear them
 * before the OpenSSL call and save errno after it.
 */
#include "ThriftExtension/TETSSLSocket.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSSLException.h"
#include "ThriftExtension/TEUtils.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"
#include "DriverSupport/DSCommonSSLUtils.h"
#include "Support/AutoPtr.h"

#include <thrift/TOutput.h>

#include <openssl/err.h>
#include <openssl/sslerr.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <sys/socket.h>

namespace apache {
namespace thrift {
namespace transport {

using Tavro::ThriftExtension::TELogLines;
using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSSLException;
using Tavro::ThriftExtension::TEUtils;

namespace {

// Switches a socket to non-blocking for one read when asked, and back.
class NonBlockingRead
{
public:
    // m_socket is -1 when there is nothing to undo: not asked, flags that could not be read or
    // set, or a socket already non-blocking. The destructor then leaves the flags alone.
    NonBlockingRead(int in_socket, bool in_isAsked) : m_socket(in_isAsked ? in_socket : -1)
    {
        if (m_socket >= 0)
        {
            m_flags = ::fcntl(m_socket, F_GETFL);
            if (m_flags < 0 || 0 != (m_flags & O_NONBLOCK) || ::fcntl(m_socket, F_SETFL, m_flags | O_NONBLOCK) < 0)
            {
                m_socket = -1;
            }
        }
    }
    ~NonBlockingRead()
    {
        if (m_socket >= 0)
        {
            // ReadWithRetries looks at errno after this object is gone, so restoring the flags
            // must not change it.
            const int error = errno;
            ::fcntl(m_socket, F_SETFL, m_flags);
            errno = error;
        }
    }
    NonBlockingRead(const NonBlockingRead&) = delete;
    NonBlockingRead& operator=(const NonBlockingRead&) = delete;

private:
    int m_socket;
    int m_flags = 0;
};

const char* const CLASS_NAME = "TETSSLSocket";

// The socket's receive and send time-outs lie under the TLS layer: a wait
// they ended comes back as a blocked read or write with EAGAIN. Raised as
// a time-out, so that callers bound it as they bound a plain socket's.
void ThrowIfTimedOut(const char* in_operation, int in_sslError, int in_errno)
{
    const bool blocked = (SSL_ERROR_WANT_READ == in_sslError) || (SSL_ERROR_WANT_WRITE == in_sslError) ||
                         (SSL_ERROR_SYSCALL == in_sslError);
    // An entry in the error queue means a real TLS failure, whatever errno says. The queue must
    // still be undrained here, so callers run this before TEThrowSSLError, which empties it.
    if (blocked && (0 == ERR_peek_error()) && ((EAGAIN == in_errno) || (EWOULDBLOCK == in_errno)))
    {
        throw TETSSLException(TTransportException::TIMED_OUT,
                              std::string(in_operation) + ": " + std::strerror(in_errno));
    }
}
// OpenSSL's reason code of "certificate verify failed".
const int REASON_CERTIFICATE_VERIFY_FAILED = 134;

// Reasons of a peer that refused every protocol version the client offers.
const int PROTOCOL_VERSION_REASONS[] = {SSL_R_TLSV1_ALERT_PROTOCOL_VERSION, SSL_R_UNSUPPORTED_PROTOCOL,
                                        SSL_R_NO_PROTOCOLS_AVAILABLE};
// Reasons of a peer that does not speak TLS at all: it answered with
// something that is no TLS record, or closed the connection.
const int NOT_TLS_REASONS[] = {SSL_R_WRONG_VERSION_NUMBER, SSL_R_UNEXPECTED_EOF_WHILE_READING,
                               SSL_R_PACKET_LENGTH_TOO_LONG, SSL_R_HTTP_REQUEST, SSL_R_RECORD_LENGTH_MISMATCH};

template <size_t N>
bool HasAny(const std::set<int>& in_reasons, const int (&in_wanted)[N])
{
    for (const int reason : in_wanted)
    {
        if (in_reasons.count(reason))
        {
            return true;
        }
    }
    return false;
}

// The handshake's failure carrying the error that names its cause.
[[noreturn]] void ThrowWithCause(const std::string& in_message, const Tavro::Support::ErrorException& in_cause)
{
    throw TETSSLException(TTransportException::INTERNAL_ERROR, in_message, &in_cause);
}

// A write channel that sends with MSG_NOSIGNAL, so a peer that closed makes
// the write fail with EPIPE instead of ending the process, whatever the
// process's SIGPIPE disposition. Reads keep OpenSSL's socket channel.
int NoSignalWrite(BIO* in_bio, const char* in_data, int in_length)
{
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(in_bio)));
    for (;;)
    {
        const ssize_t sent = send(fd, in_data, static_cast<size_t>(in_length), MSG_NOSIGNAL);
        // Interrupted sends are repeated here, as TETSSLSocket::write has no retry of its own. No
        // retry flag is set on the channel, so another failed send, a time-out included, reaches
        // the caller as SSL_ERROR_SYSCALL with errno intact.
        if ((sent < 0) && (EINTR == errno))
        {
            continue;
        }
        return static_cast<int>(sent);
    }
}

long NoSignalControl(BIO*, int in_command, long, void*)
{
    // Nothing is buffered, so a flush succeeds at once. OpenSSL flushes this channel during the
    // handshake and TETSSLSocket::flush expects 1, so answering 0 would fail both.
    return (BIO_CTRL_FLUSH == in_command) ? 1 : 0;
}

int NoSignalCreate(BIO* in_bio)
{
    // OpenSSL refuses to write to a channel not marked as initialised.
    BIO_set_init(in_bio, 1);
    return 1;
}

const BIO_METHOD* NoSignalWriteMethod()
{
    // Built once, even when threads race for it, and kept for the life of the process: the write
    // channels point to it, and each new type uses up an index.
    static BIO_METHOD* method = [] {
        BIO_METHOD* created = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "ferrow no-signal socket");
        BIO_meth_set_write(created, NoSignalWrite);
        BIO_meth_set_ctrl(created, NoSignalControl);
        BIO_meth_set_create(created, NoSignalCreate);
        return created;
    }();
    return method;
}

void BindToSocket(SSL* in_ssl, int in_fd)
{
    BIO* readChannel = BIO_new_socket(in_fd, BIO_NOCLOSE);
    BIO* writeChannel = BIO_new(NoSignalWriteMethod());
    if ((nullptr == readChannel) || (nullptr == writeChannel))
    {
        BIO_free(readChannel);
        BIO_free(writeChannel);
        TEThrowSSLError("SSL_set_bio", 0);
    }
    BIO_set_data(writeChannel, reinterpret_cast<void*>(static_cast<intptr_t>(in_fd)));
    // From here the SSL object owns both channels. Neither closes the descriptor (BIO_NOCLOSE on
    // one, no destroy method on the other), so it stays with the Thrift socket.
    SSL_set_bio(in_ssl, readChannel, writeChannel);
}

std::string ToUtf8(ASN1_STRING* in_text)
{
    unsigned char* utf8 = nullptr;
    // A failed conversion gives an empty name rather than an error. The explicit length below
    // keeps a zero byte inside the name, so that the access manager can see it.
    const int length = ASN1_STRING_to_UTF8(&utf8, in_text);
    if (length < 0)
    {
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
    return text;
}

// Frees the certificate on every way out of authorize, its throws included; a null certificate is
// fine.
struct X509Holder
{
    explicit X509Holder(X509* in_certificate) : m_certificate(in_certificate) {}
    ~X509Holder() { X509_free(m_certificate); }
    X509Holder(const X509Holder&) = delete;
    X509Holder& operator=(const X509Holder&) = delete;
    X509* m_certificate;
};

struct NamesHolder
{
    explicit NamesHolder(GENERAL_NAMES* in_names) : m_names(in_names) {}
    ~NamesHolder() { GENERAL_NAMES_free(m_names); }
    NamesHolder(const NamesHolder&) = delete;
    NamesHolder& operator=(const NamesHolder&) = delete;
    GENERAL_NAMES* m_names;
};

} // namespace

void TEThrowSSLError(const std::string& in_operation, int in_errno)
{
    std::string errors;
    TEbuildErrors(errors, in_errno);
    throw TETSSLException(TTransportException::INTERNAL_ERROR, in_operation + ": " + errors);
}

// Prefers OpenSSL's reasons, then the text of in_errno, then the bare number: an empty queue with
// in_errno 0 gives "error code: 0". The queue is empty afterwards, which is why the reason numbers
// are handed out through out_reasons, for Handshake to sort by cause.
void TEbuildErrors(std::string& out_errors, int in_errno, std::set<int>* out_reasons)
{
    out_errors.clear();
    out_errors.reserve(512);
    unsigned long code = 0;
    while (0 != (code = ERR_get_error()))
    {
        if (nullptr != out_reasons)
        {
            out_reasons->insert(ERR_GET_REASON(code));
        }
        if (!out_errors.empty())
        {
            out_errors += "; ";
        }
        const char* reason = ERR_reason_error_string(code);
        out_errors += (nullptr != reason) ? std::string(reason) : "SSL error # " + std::to_string(code);
    }
    if (out_errors.empty() && (0 != in_errno))
    {
        out_errors = std::strerror(in_errno);
    }
    if (out_errors.empty())
    {
        out_errors = "error code: " + std::to_string(in_errno);
    }
}

// ---- Context ---------------------------------------------------------------

TESSLContext::TESSLContext(const TESettings& in_settings) : m_context(SSL_CTX_new(TLS_method()))
{
    if (nullptr == m_context)
    {
        TEThrowSSLError("SSL_CTX_new", errno);
    }
    SSL_CTX_set_options(m_context, Tavro::DriverSupport::DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(
                                       in_settings.m_minTls) |
                                       SSL_OP_NO_SSLv3);
    // On a blocking socket SSL_read then goes on to the next record after one without data,
    // instead of returning. That wait is why reads that can be cancelled use NonBlockingRead.
    SSL_CTX_set_mode(m_context, SSL_MODE_AUTO_RETRY);
}

TESSLContext::~TESSLContext()
{
    SSL_CTX_free(m_context);
}

SSL* TESSLContext::createSSL()
{
    SSL* ssl = SSL_new(m_context);
    if (nullptr == ssl)
    {
        TEThrowSSLError("SSL_new", errno);
    }
    return ssl;
}

// ---- Socket ----------------------------------------------------------------

TETSSLSocket::TETSSLSocket(std::shared_ptr<TESSLContext> in_context, const std::string& in_host, int in_port,
                           TESettings& in_settings)
    : TETSocket(in_host, in_port, in_settings),
      m_sslSettings(in_settings),
      m_isServer(false),
      m_ssl(nullptr),
      m_context(in_context)
{
    TEUtils::IgnoreSIGPIPE();
}

TETSSLSocket::~TETSSLSocket()
{
    close();
}

bool TETSSLSocket::isOpen() const
{
    if ((nullptr == m_ssl) || !TSocket::isOpen())
    {
        return false;
    }
    // A closing message in one direction alone leaves the connection open; both are needed. Before
    // the handshake m_ssl is null, so a socket that has just connected is not yet open by this
    // test.
    const int shutdown = SSL_get_shutdown(m_ssl);
    const int both = SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN;
    return both != (shutdown & both);
}

bool TETSSLSocket::peek()
{
    if (!isOpen())
    {
        return false;
    }
    checkHandshake();
    uint8_t byte = 0;
    const int result = SSL_peek(m_ssl, &byte, 1);
    if (result < 0)
    {
        TEThrowSSLError("SSL_peek", errno);
    }
    // Zero means that the peer has ended the data. The queue is cleared so that no leftover entry
    // is taken for the failure of a later call on this thread.
    if (0 == result)
    {
        ERR_clear_error();
        return false;
    }
    return true;
}

void TETSSLSocket::open()
{
    if (isOpen() || m_isServer)
    {
        throw TTransportException(TTransportException::BAD_ARGS);
    }
    TETSocket::open();
}

void TETSSLSocket::close()
{
    if (nullptr != m_ssl)
    {
        // The closing message of a peer that froze or a network that drops
        // packets may never come: the shutdown waits at most a second.
        BoundCloseWaits();
        // The TLS closing message needs the socket, so it goes out before TETSocket::close. A
        // result of 0 means ours was sent and the peer's has not come; the second call waits for
        // it, if the settings ask for that.
        int result = SSL_shutdown(m_ssl);
        if ((0 == result) && m_sslSettings.m_isBidirectionalSslShutdown)
        {
            result = SSL_shutdown(m_ssl);
        }
        if (result < 0)
        {
            // A failure is logged, not thrown: the destructor closes too, and the SSL object and
            // the socket still have to be released.
            std::string errors;
            TEbuildErrors(errors, errno);
            GlobalOutput.printf("SSL_shutdown: %s", errors.c_str());
        }
        SSL_free(m_ssl);
        m_ssl = nullptr;
        ERR_clear_error();
    }
    TETSocket::close();
}

uint32_t TETSSLSocket::read(uint8_t* out_buffer, uint32_t in_length)
{
    return ReadWithRetries(out_buffer, in_length, nullptr);
}

uint32_t TETSSLSocket::read(uint8_t* out_buffer, uint32_t in_length, Tavro::Support::ILogger* in_logger)
{
    TELogLines(in_logger, CLASS_NAME, "read").Debug("Entering SSL_read");
    return ReadWithRetries(out_buffer, in_length, in_logger);
}

uint32_t TETSSLSocket::ReadWithRetries(uint8_t* out_buffer, uint32_t in_length, Tavro::Support::ILogger* in_logger)
{
    checkHandshake();
    const int length = static_cast<int>(std::min<uint32_t>(in_length, static_cast<uint32_t>(INT32_MAX)));
    for (int attempt = 1;; ++attempt)
    {
        // Bytes OpenSSL already decrypted are read at once; only a wait on
        // the socket can be ended by a cancel.
        if (0 == SSL_pending(m_ssl))
        {
            WaitReadable();
        }
        // SSL_get_error consults the error queue, and the tests below read errno; a stale entry or
        // an old EINTR would misjudge this read.
        ERR_clear_error();
        errno = 0;
        int result = 0;
        {
            // A cancel's waits never block inside OpenSSL: records that carry
            // no data (a session ticket) leave it wanting more, and the wait
            // for that goes back to the poll the cancel wakes.
            NonBlockingRead nonBlocking(socket_, HasWakeUp());
            result = SSL_read(m_ssl, out_buffer, length);
        }
        const int error = errno;
        if (result > 0)
        {
            NoteReplyBytes(static_cast<uint32_t>(result));
            return static_cast<uint32_t>(result);
        }
        const int sslError = SSL_get_error(m_ssl, result);
        if (HasWakeUp() && (SSL_ERROR_WANT_READ == sslError || SSL_ERROR_WANT_WRITE == sslError) &&
            (EAGAIN == error || EWOULDBLOCK == error))
        {
            // Undoes the loop's increment, so going back to the poll uses up none of the retries
            // allowed for interrupts.
            --attempt;
            continue;
        }
        // The peer closed: Thrift's readAll turns 0 into the end of data.
        if (0 == result)
        {
            TELogLines(in_logger, CLASS_NAME, "read")
                .Debug("SSLSocket read 0 bytes, error is: %d, native errno is: %d", sslError, error);
            ERR_clear_error();
            return 0;
        }
        // OpenSSL's socket channel reports an interrupted receive as "want
        // read", a bare system-call failure as "syscall".
        const bool interrupted = ((SSL_ERROR_SYSCALL == sslError) || (SSL_ERROR_WANT_READ == sslError)) &&
                                 (0 == ERR_peek_error()) && (EINTR == error);
        ThrowIfTimedOut("SSL_read", sslError, error);
        // With maxRecvRetries_ at 5, interrupted attempts 1 to 4 are repeated and the fifth
        // throws; other failures throw at once.
        if (!interrupted || attempt >= maxRecvRetries_)
        {
            TEThrowSSLError("SSL_read", error);
        }
    }
}

void TETSSLSocket::write(const uint8_t* in_buffer, uint32_t in_length)
{
    checkHandshake();
    // The begun note comes after the handshake and the whole note after the last byte, so a write
    // that throws midway leaves the request begun but not whole.
    NoteRequestBegun();
    uint32_t written = 0;
    while (written < in_length)
    {
        ERR_clear_error();
        // SSL_write takes an int, so 3,000,000,000 bytes go as 2,147,483,647 and then 852,516,353.
        const uint32_t chunk = std::min<uint32_t>(in_length - written, static_cast<uint32_t>(INT32_MAX));
        errno = 0;
        const int result = SSL_write(m_ssl, in_buffer + written, static_cast<int>(chunk));
        if (result <= 0)
        {
            const int error = errno;
            ThrowIfTimedOut("SSL_write", SSL_get_error(m_ssl, result), error);
            TEThrowSSLError("SSL_write", error);
        }
        written += static_cast<uint32_t>(result);
    }
    NoteRequestWhole();
}

bool TETSSLSocket::HasBytesWaiting()
{
    // Bytes already decrypted inside OpenSSL no longer show on the socket, so the SSL object is
    // asked first.
    return (nullptr != m_ssl && SSL_pending(m_ssl) > 0) || TETSocket::HasBytesWaiting();
}

void TETSSLSocket::BoundCloseWaits()
{
    constexpr int CLOSE_WAIT_MS = 1000;
    if (THRIFT_INVALID_SOCKET == socket_)
    {
        return;
    }
    // Zero or less counts as no limit. A limit of 30000 ms becomes 1000, while one of 200 ms is
    // kept, since it already ends sooner.
    if (recvTimeout_ <= 0 || recvTimeout_ > CLOSE_WAIT_MS)
    {
        setRecvTimeout(CLOSE_WAIT_MS);
    }
    if (sendTimeout_ <= 0 || sendTimeout_ > CLOSE_WAIT_MS)
    {
        setSendTimeout(CLOSE_WAIT_MS);
    }
}

// Without an SSL object nothing has been written, so there is nothing to flush and no handshake is
// started for it.
void TETSSLSocket::flush()
{
    if (nullptr == m_ssl)
    {
        return;
    }
    checkHandshake();
    BIO* channel = SSL_get_wbio(m_ssl);
    if (nullptr == channel)
    {
        throw TETSSLException(TTransportException::INTERNAL_ERROR, "SSL_get_wbio returns NULL");
    }
    if (1 != BIO_flush(channel))
    {
        TEThrowSSLError("BIO_flush", errno);
    }
}

void TETSSLSocket::checkHandshake()
{
    if (!TSocket::isOpen())
    {
        throw TTransportException(TTransportException::NOT_OPEN);
    }
    if (nullptr != m_ssl)
    {
        return;
    }
    // Set before the handshake because Handshake and authorize work on the member. The catch below
    // must therefore reset it, or the next call would take the failed handshake for a finished
    // one.
    m_ssl = m_context->createSSL();
    try
    {
        Handshake();
    }
    catch (...)
    {
        // A peer that failed the handshake or the peer check gets no byte:
        // later reads and writes find the socket closed.
        SSL_free(m_ssl);
        m_ssl = nullptr;
        TETSocket::close();
        throw;
    }
}

void TETSSLSocket::Handshake()
{
    // The verification callback records the certificate error in this copy,
    // so that a refused certificate is reported with its reason.
    Tavro::DriverSupport::DSSSLSettings verified(m_sslSettings);
    // Cleared so that a certificate error left in the settings is not reported for this handshake.
    verified.m_certVerifyError = 0;
    SSL_set_ex_data(m_ssl, Tavro::DriverSupport::DSCommonSSLUtils::GetSslSettingsUserDataIdx(), &verified);
    BindToSocket(m_ssl, socket_);
    if (m_sslSettings.m_isEnableTlsSni)
    {
        // Has to be set before SSL_connect, which sends the name in its first message. OpenSSL
        // copies it, so the temporary string suffices.
        SSL_set_tlsext_host_name(m_ssl, GetHostForSNI().c_str());
    }
    ERR_clear_error();
    errno = 0;
    const int result = m_isServer ? SSL_accept(m_ssl) : SSL_connect(m_ssl);
    const int error = errno;
    // The SSL object outlives the local copy, so its pointer to that copy must not stay behind.
    SSL_set_ex_data(m_ssl, Tavro::DriverSupport::DSCommonSSLUtils::GetSslSettingsUserDataIdx(), nullptr);
    if (result < 1)
    {
        std::set<int> reasons;
        std::string errors;
        TEbuildErrors(errors, error, &reasons);
        const std::string message = std::string(m_isServer ? "SSL_accept" : "SSL_connect") + ": " + errors;
        if (!m_isServer)
        {
            // Returns if it does not recognise the cause; the general messages below then apply.
            ThrowClientHandshakeCause(message, reasons, error, verified);
        }
        if (m_sslSettings.m_enableErrorMessageStandardization)
        {
            try
            {
                // Called for the exception it builds, which then travels as the cause of the
                // Thrift exception. If it returns, the plain message below is thrown.
                Tavro::DriverSupport::DSCommonSSLUtils::ThrowStandardizedSslConnectError(m_sslSettings);
            }
            catch (const Tavro::Support::ErrorException& standardized)
            {
                throw TETSSLException(TTransportException::INTERNAL_ERROR, message, &standardized);
            }
        }
        throw TETSSLException(TTransportException::INTERNAL_ERROR, message);
    }
    authorize();
}

// Throws a TETSSLException that carries in_message and the cause, or returns when none of the
// cases fits. For example, a handshake that timed out leaves no reasons and errno EAGAIN, which
// matches nothing here.
void TETSSLSocket::ThrowClientHandshakeCause(const std::string& in_message, const std::set<int>& in_reasons,
                                             int in_errno, Tavro::DriverSupport::DSSSLSettings& in_verified)
{
    using Tavro::DriverSupport::DSCommonSSLUtils;
    try
    {
        if (in_reasons.count(REASON_CERTIFICATE_VERIFY_FAILED))
        {
            // OpenSSL's own text when asked for; otherwise ours, which names
            // the reason in the user's terms.
            if (m_sslSettings.m_allowDetailedSSLErrorMessages)
            {
                DSCommonSSLUtils::CheckAndThrowDetailedSSLErrorException(in_verified);
            }
            // Goes from the specific to the general: the standardized text is reached only if the
            // calls before it returned.
            DSCommonSSLUtils::ThrowIfCertificateRefusalKnown(m_sslSettings, in_verified.m_certVerifyError);
            TEUtils::ThrowStandardizedSSLException(in_message, "DSSslNoCaError", m_sslSettings);
        }
        if (HasAny(in_reasons, PROTOCOL_VERSION_REASONS))
        {
            DSCommonSSLUtils::ThrowStandardizedSslConnectError(m_sslSettings);
        }
        // No reason at all: the peer closed the connection or reset it.
        if (HasAny(in_reasons, NOT_TLS_REASONS) || (in_reasons.empty() && (0 == in_errno || ECONNRESET == in_errno)))
        {
            TAVROTHROW(Tavro::Support::ErrorException(
                Tavro::Support::DIAG_CLIENT_UNABLE_TO_CONNECT, Tavro::ThriftExtension::TE_ERROR,
                Tavro::Support::tavro_wstring("TETlsNotAnswered"),
                Tavro::ThriftExtension::WideParameters({getHost() + ":" + std::to_string(getPort()), in_message})));
        }
    }
    catch (const Tavro::Support::ErrorException& cause)
    {
        ThrowWithCause(in_message, cause);
    }
}

void TETSSLSocket::authorize()
{
    X509Holder certificate(SSL_get1_peer_certificate(m_ssl));
    if (nullptr == certificate.m_certificate)
    {
        // No certificate is an error if the verify mode demands one, or for a server that has an
        // access manager; otherwise there is nothing to authorize.
        if (SSL_get_verify_mode(m_ssl) & SSL_VERIFY_FAIL_IF_NO_PEER_CERT)
        {
            throw TETSSLException(TTransportException::INTERNAL_ERROR, "authorize: required certificate not present");
        }
        if (m_isServer && m_accessManager)
        {
            throw TETSSLException(TTransportException::INTERNAL_ERROR,
                                  "authorize: certificate required for authorization");
        }
        return;
    }
    if (!m_accessManager)
    {
        return;
    }
    sockaddr_storage peer;
    std::memset(&peer, 0, sizeof(peer));
    socklen_t peerLength = sizeof(peer);
    if (0 != getpeername(socket_, reinterpret_cast<sockaddr*>(&peer), &peerLength))
    {
        // An unknown peer address does not fail the check by itself: AF_UNSPEC makes the default
        // access manager skip address names, while DNS names can still match.
        peer.ss_family = AF_UNSPEC;
    }
    AccessManager::Decision decision = m_accessManager->verify(peer);
    if (AccessManager::ALLOW == decision)
    {
        return;
    }
    if (AccessManager::DENY == decision)
    {
        throw TETSSLException(TTransportException::INTERNAL_ERROR, "authorize: access denied based on remote IP");
    }
    const std::string host = m_isServer ? getPeerHost() : getHost();
    bool hasDnsName = false;
    NamesHolder alternatives(static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(certificate.m_certificate, NID_subject_alt_name, nullptr, nullptr)));
    const int count = (nullptr == alternatives.m_names) ? 0 : sk_GENERAL_NAME_num(alternatives.m_names);
    // Stops at the first answer other than SKIP. hasDnsName may then be incomplete, which does not
    // matter, as it is consulted only while the decision is still SKIP, that is, after a full
    // pass.
    for (int i = 0; (i < count) && (AccessManager::SKIP == decision); ++i)
    {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(alternatives.m_names, i);
        if (GEN_DNS == name->type)
        {
            hasDnsName = true;
            // The length goes along because the bytes of an ASN1_STRING may hold zeros or lack a
            // terminator.
            decision = m_accessManager->verify(
                host, reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName)),
                ASN1_STRING_length(name->d.dNSName));
        }
        else if (GEN_IPADD == name->type)
        {
            decision = m_accessManager->verify(
                peer, reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.iPAddress)),
                ASN1_STRING_length(name->d.iPAddress));
        }
    }
    if (AccessManager::DENY == decision)
    {
        throw TETSSLException(TTransportException::INTERNAL_ERROR, "authorize: access denied");
    }
    // Common names count only for a certificate without DNS alternative
    // names (RFC 6125 6.4.4).
    X509_NAME* subject = X509_get_subject_name(certificate.m_certificate);
    // X509_NAME_get_index_by_NID searches after position, so -1 starts at the first entry, each
    // turn goes on to the next common name, and a negative result ends the loop. subject belongs
    // to the certificate and is not freed here.
    for (int position = -1; !hasDnsName && (AccessManager::SKIP == decision) && (nullptr != subject);)
    {
        position = X509_NAME_get_index_by_NID(subject, NID_commonName, position);
        if (position < 0)
        {
            break;
        }
        const std::string name = ToUtf8(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, position)));
        decision = m_accessManager->verify(host, name.c_str(), static_cast<int>(name.size()));
    }
    // SKIP to the end is a refusal: once an access manager is set, a peer with a certificate needs
    // an explicit ALLOW.
    if (AccessManager::ALLOW != decision)
    {
        if (!m_isServer)
        {
            try
            {
                Tavro::DriverSupport::DSCommonSSLUtils::ThrowCertificateHostMismatch(host);
            }
            catch (const Tavro::Support::ErrorException& cause)
            {
                ThrowWithCause("authorize: cannot authorize peer", cause);
            }
        }
        TEUtils::ThrowStandardizedSSLException("authorize: cannot authorize peer", "DSServerHostAndCnSubjectMismatch",
                                               m_sslSettings);
    }
}

} // namespace transport
} // namespace thrift
} // namespace apache
