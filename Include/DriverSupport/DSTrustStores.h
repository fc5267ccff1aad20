// The certificate stores that TLS contexts verify servers against, decoded
// once per process and shared: a TLS connect otherwise decodes the whole
// trust store anew, which costs many times the rest of the connect.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Tavro {
namespace DriverSupport {

// A store and the reference its holder keeps; null when none could be made.
using DSTrustStore = std::shared_ptr<X509_STORE>;

class DSTrustStores
{
public:
    // The store of the certificates of the PEM file. The file is read the
    // first time and again only when its size, modification time or identity
    // changed since: the same version gives the same store. Null, with
    // OpenSSL's errors queued, when the file holds no certificate or cannot
    // be read.
    static DSTrustStore FileStore(const std::string& in_path);

    // The store of OpenSSL's default locations (SSL_CERT_FILE and
    // SSL_CERT_DIR, else the system's bundle and directory). The bundle is
    // read the first time and again only when the locations or the bundle
    // file changed. Null, with OpenSSL's errors queued, when no store can be
    // made.
    static DSTrustStore SystemStore();

    // Makes the context verify against the store, which it keeps a
    // reference of.
    static void Install(SSL_CTX* io_context, const DSTrustStore& in_store);

    // How many times a trust store was read in this process.
    static uint64_t GetReadCount();
};

} // namespace DriverSupport
} // namespace Tavro
