// What the driver-ID file and the process-wide state change in the TLS
// settings: the "min-tls" default, the permission for SSL 2 and 3, and the
// one log line that says the system trust store replaces an absent default
// file. The driver-ID file is read once per process: each suite runs in a
// process of its own (ssl_settings.cmake).
#include "DriverSupport/DSCommonSSLUtils.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"

#include "ExceptionTesting.h"
#include "TempDirectory.h"
#include "driver_id_writer.h"
#include "ds_testing.h"
#include "ssl_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using Tavro::DriverSupport::DSCommonSSLUtils;
using Tavro::DriverSupport::DSConnectionUtils;
using Tavro::DriverSupport::DSSSLProperties;
using Tavro::DriverSupport::DSSSLSettings;
using Tavro::Support::tavro_wstring;
using namespace FerrowTest;

namespace {

const DSSSLProperties SERVER_SSL(nullptr, tavro_wstring(""), nullptr, false, false, false, false);

DSSSLSettings ReadSsl(const std::vector<std::pair<std::string, std::string>>& in_entries, RecordingLogger* in_log)
{
    DSSSLSettings ssl;
    DSConnectionUtils::ReadSslConnectionSettings(Settings(in_entries), ssl, in_log, SERVER_SSL, false,
                                                 ConnectionStringOnly());
    return ssl;
}

class DriverIDTlsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_directory.reset(new TempDirectory("ferrow-ssl-did-"));
        WriteDriverIDFile(*s_directory / "ssl.did",
                          "<did><min-tls>1.0</min-tls><allow-ssl2-and-ssl3>1</allow-ssl2-and-ssl3></did>");
        Tavro::DriverSupport::DriverID::InitializeGlobalDriverID(tavro_wstring(*s_directory / "ssl.did"));
        Tavro::DriverSupport::DSProductHelper::SetProductInfo(tavro_wstring("ssl.did"), tavro_wstring("Ferrow"),
                                                              tavro_wstring("1.0"), "Ferrow", L"FERROWINI",
                                                              L".ferrowodbc.ini", tavro_wstring("Tavro"));
    }
    static void TearDownTestSuite() { s_directory.reset(); }

    static std::unique_ptr<TempDirectory> s_directory;
};

std::unique_ptr<TempDirectory> DriverIDTlsTest::s_directory;

} // namespace

TEST_F(DriverIDTlsTest, MinimumTlsAndOlderProtocols)
{
    EXPECT_EQ(Tavro::DriverSupport::DS_MIN_TLS_1_0, ReadSsl({{"SSL", "1"}}, nullptr).m_minTls);
    EXPECT_EQ(Tavro::DriverSupport::DS_MIN_TLS_1_2, ReadSsl({{"SSL", "1"}, {"Min_TLS", "1.2"}}, nullptr).m_minTls);
    EXPECT_TRUE(DSCommonSSLUtils::IsAllowSsl2AndSsl3());
    EXPECT_EQ(0u, DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(Tavro::DriverSupport::DS_MIN_TLS_UNRESTRICTED));
    EXPECT_EQ("110|DSSslConnectionToNonSslServerError", RaisedErrorText([] {
                  DSCommonSSLUtils::ThrowStandardizedSslConnectError(Tavro::DriverSupport::DS_MIN_TLS_UNRESTRICTED, 110);
              }));
}

// Run alone in its process: the line is written once per process.
TEST(SystemTrustStoreFallbackTest, SaidOncePerProcess)
{
    RecordingLogger log(Tavro::Support::LOG_WARNING);
    const auto said = [&]() {
        const std::vector<std::string> texts = log.Texts();
        return std::count_if(texts.begin(), texts.end(), [](const std::string& in_text) {
            return std::string::npos != in_text.find("the system trust store is used");
        });
    };
    EXPECT_EQ("", ReadSsl({{"SSL", "1"}}, &log).m_trustedCerts);
    EXPECT_EQ(1, said());
    EXPECT_EQ("", ReadSsl({{"SSL", "1"}}, &log).m_trustedCerts);
    EXPECT_EQ(1, said());
    // A configured file is used as it stands, and says nothing.
    EXPECT_EQ("/configured.pem", ReadSsl({{"SSL", "1"}, {"TrustedCerts", "/configured.pem"}}, &log).m_trustedCerts);
    EXPECT_EQ(1, said());
}
