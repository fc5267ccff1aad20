// Driver-wide settings of the transports, read once per process from a
// temporary configuration file, so a process of its own: "SaslPlugDir" is
// the SASL library's plug-in path (an empty folder there leaves PLAIN
// without its plug-in), and "MaxThriftMessageSize" the transports' limit.
#include "FakeLogger.h"
#include "TempDirectory.h"
#include "te_sasl_testing.h"

#include "Support/TavroSettingReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using Tavro::Support::tavro_wstring;
using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSaslClientTransport;

class TransportDriverSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_directory.reset(new FerrowTest::TempDirectory("ferrow-te-plugins-"));
        std::filesystem::create_directory(*s_directory / "plugins");
        const std::string ini = *s_directory / "tavro.ferrowodbc.ini";
        std::ofstream(ini) << "[Driver]\nSaslPlugDir=" << (*s_directory / "plugins") << "\nMaxThriftMessageSize=5000\n";
        setenv("FERROW_TE_TEST_INI", ini.c_str(), 1);
        Tavro::Support::TavroSettingReader::InitializeInstance(tavro_wstring("tavro.ferrowodbc.ini"),
                                                               tavro_wstring("FERROW_TE_TEST_INI"),
                                                               tavro_wstring("Driver"));
    }

    static void TearDownTestSuite()
    {
        unsetenv("FERROW_TE_TEST_INI");
        s_directory.reset();
    }

    static std::unique_ptr<FerrowTest::TempDirectory> s_directory;
};

std::unique_ptr<FerrowTest::TempDirectory> TransportDriverSettings::s_directory;

TEST_F(TransportDriverSettings, SaslPlugDirIsTheLibrarysPluginPath)
{
    TESettings settings;
    settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_PLAIN;
    settings.m_uid = "ferrow";
    settings.m_pwd = "pw";
    TETSaslClientTransport::UseCustomPlugins(true);
    int port = 0;
    const int listener = FerrowTest::ListenOnLoopback(port);
    // Should PLAIN be found after all, nobody answers: the wait ends.
    const auto socket = std::make_shared<apache::thrift::transport::TETSocket>("127.0.0.1", port, settings);
    socket->setRecvTimeout(5000);
    const auto client = std::make_shared<TETSaslClientTransport>(socket, settings, "localhost", nullptr);
    EXPECT_EQ(*s_directory / "plugins", TETSaslClientTransport::GetPluginDirectory());
    // The folder holds no plug-in: PLAIN is unknown to the library.
    EXPECT_THROW(client->open(), sasl::SaslClientImplException);
    client->close();
    close(listener);
}

TEST_F(TransportDriverSettings, MaxThriftMessageSizeLimitsTheTransports)
{
    EXPECT_EQ(5000, apache::thrift::transport::TEGetTransportConfiguration()->getMaxMessageSize());
}

} // namespace
