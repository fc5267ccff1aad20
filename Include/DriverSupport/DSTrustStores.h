// The certificate stores that TLS contexts verify servers against, decoded
// once per process and shared: a TLS connect otherwise decodes the whole
// trust store anew, which costs many times the rest of the connect.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <string>

namespace Tavro {
namespace DriverSupport {

class DSTrustStores
{
public:
    // Makes the context verify against the certificates of the PEM file.
    // The file is read the first time and again only when its size,
    // modification time or identity changed since. False, with OpenSSL's
    // errors queued, when the file holds no certificate or cannot be read.
    static bool UseFileStore(SSL_CTX* io_context, const std::string& in_path);

    // Makes the context verify against OpenSSL's default locations
    // (SSL_CERT_FILE and SSL_CERT_DIR, else the system's bundle and
    // directory). The bundle is read the first time and again only when the
    // locations or the bundle file changed. False, with OpenSSL's errors
    // queued, when no store can be made.
    static bool UseSystemStore(SSL_CTX* io_context);

    // How many times a trust store was read in this process.
    static uint64_t GetReadCount();
};

} // namespace DriverSupport
} // namespace Tavro
