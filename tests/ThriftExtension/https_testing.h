// The HTTPS tests' fixture: certificates for "localhost" and "wronghost"
// made by openssl once per suite, client settings that trust their CA and
// send the server name, and the use of a tinyproxy.
#pragma once

#include "http_client_testing.h"
#include "oauth_testing.h"
#include "te_tls_testing.h"

#include <gtest/gtest.h>

namespace FerrowTest {

class HttpsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_directory = new TempDirectory("ferrow-https-");
        CertificateMaker maker(*s_directory);
        EXPECT_TRUE(maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost"));
        EXPECT_TRUE(maker.Issue("wronghost", "/CN=wronghost", "subjectAltName=DNS:wronghost"));
    }
    static void TearDownTestSuite()
    {
        delete s_directory;
        s_directory = nullptr;
    }

    void SetUp() override
    {
        m_settings = PlainSettings();
        m_settings.m_isSSL = true;
        m_settings.m_isEnableTlsSni = true;
        m_settings.m_trustedCerts = At("ca.pem");
    }

    static std::string At(const std::string& in_name) { return *s_directory / in_name; }

    void UseProxy(const TinyProxy& in_proxy, const std::string& in_user, const std::string& in_password)
    {
        auto& proxy = m_settings.m_httpProxySettings;
        proxy.m_useProxy = true;
        proxy.m_host = "127.0.0.1";
        proxy.m_port = static_cast<uint16_t>(in_proxy.Port());
        proxy.m_proxyAuthType = in_user.empty() ? 0 : 1;
        proxy.m_user = in_user;
        proxy.m_password = in_password;
    }

    static inline TempDirectory* s_directory = nullptr;
    TESettings m_settings;
};

} // namespace FerrowTest
