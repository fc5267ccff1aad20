// The scripted HTTP(S) responders of the discovery tests (python3's
// http.server, see token_server.py) with certificates made by openssl: two
// over plain HTTP, one over HTTPS for 127.0.0.1 and one whose certificate
// names another host. Made once per test suite, stopped with it.
#pragma once

#include "oauth_testing.h"

#include <memory>

namespace FerrowTest {

struct Responders
{
    Responders()
        : directory("ferrow-responders-"),
          certificates(directory),
          https(certificates.At("ip.pem"), certificates.At("ip.key")),
          otherName(certificates.At("other.pem"), certificates.At("other.key")),
          plain("-", "-"),
          secondPlain("-", "-")
    {
    }

    static std::string Endpoint(const TokenServer& in_server) { return "127.0.0.1:" + std::to_string(in_server.Port()); }

    TempDirectory directory;
    TestCertificates certificates;
    TokenServer https;
    TokenServer otherName;
    TokenServer plain;
    TokenServer secondPlain;
};

} // namespace FerrowTest
