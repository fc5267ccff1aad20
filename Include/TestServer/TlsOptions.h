// TLS on the test server's listening socket: the certificate and key files
// the test made, and a cap on the protocol version it offers.
#pragma once

#include <string>

namespace FerrowTestServer {

struct TlsOptions
{
    // PEM files; TLS is off while certificateFile is empty. The certificate
    // file may hold the chain after the server's own certificate.
    std::string certificateFile;
    std::string keyFile;
    // The highest version served: "" (the library's highest), "1.0", "1.1",
    // "1.2" or "1.3". Below 1.2 the server drops its security level so that
    // the old versions are really offered.
    std::string maxVersion;

    bool Enabled() const { return !certificateFile.empty(); }
};

} // namespace FerrowTestServer
