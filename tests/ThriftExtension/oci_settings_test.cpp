// The OCI settings: keys, the profile of the OCI configuration file in a
// temporary home directory (HOME and OCI_CLI_CONFIG_FILE are changed: the
// program runs in a process of its own), the token file and key files made
// with openssl, with and without a pass phrase.
#include "ThriftExtension/TEConnectionUtils.h"
#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TEUtils.h"

#include "TempDirectory.h"
#include "ds_testing.h"
#include "signin_testing.h"
#include "ssl_testing.h"
#include "te_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;
using Tavro::DriverSupport::DSEncryptionProperties;
using Tavro::Support::LOG_TRACE;

namespace {

// The connection keys of one case in the order given; an empty list means that none is set.
typedef std::vector<std::pair<std::string, std::string>> Keys;

// Fills all 32 bytes and has no terminating zero, so it must not be handled as a C string.
const unsigned char PASSPHRASE[32] = {'o', 'c', 'i', '-', 'k', 'e', 'y', '-', 'f', 'i', 'l', 'e', '-', 'p', 'a', 's',
                                      's', '-', 'p', 'h', 'r', 'a', 's', 'e', '-', 't', 'e', 's', 't', '-', '0', '1'};
const unsigned char SALT[8] = {0x21, 0x43, 0x65, 0x87, 0xa9, 0xcb, 0xed, 0x0f};
// Uses the same pass phrase and salt as the EncryptToHex calls further down. If they differed, the
// encrypted password rows could not be decrypted.
const DSEncryptionProperties ENCRYPTION("DPAPI_", "_", "_", PASSPHRASE, SALT, 1, false);
// The region is the label between "dataflowclusters." and ".oci", here us-test-1, which several
// tests expect without setting a region.
const std::string HOST = "c1.dataflowclusters.us-test-1.oci.example.com";

// Replaces a file that already exists, which lets a test rewrite its configuration for every case.
void Write(const std::string& in_path, const std::string& in_text)
{
    // A fresh home has no .oci directory yet. Directories that already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(in_path).parent_path());
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the settings are read. Binary mode keeps "\r\n" as written.
    std::ofstream(in_path, std::ios::binary) << in_text;
}


// Its exp value is the expiry that the token file test looks for in the settings.
const std::string SESSION_TOKEN = Jwt("{\"exp\":1800000000}");

// A home directory with the key files, made once; every test starts with
// HOME pointing at a fresh one and OCI_CLI_CONFIG_FILE unset.
class OciSettingsTest : public ::testing::Test
{
protected:
    // Making keys with openssl is slow, so the suite shares one set, which the tests only read.
    static void SetUpTestSuite()
    {
        s_keys = new TempDirectory("ferrow-oci-keys-");
        const std::string at = s_keys->Path();
        ASSERT_TRUE(Run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + at +
                        "/plain.pem 2>/dev/null"));
        // Encrypts the key made just before, so plain.pem has to exist first.
        ASSERT_TRUE(Run("openssl pkey -in " + at + "/plain.pem -aes-256-cbc -passout pass:s3cret -out " + at +
                        "/secret.pem 2>/dev/null"));
        // A well-formed key of the wrong kind, used to show that a key other than RSA is not
        // loaded.
        ASSERT_TRUE(Run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + at +
                        "/ec.pem 2>/dev/null"));
    }
    static void TearDownTestSuite()
    {
        delete s_keys;
        s_keys = nullptr;
    }

    // The environment belongs to the whole process and one test sets OCI_CLI_CONFIG_FILE, so both
    // variables are put into a known state before each test.
    void SetUp() override
    {
        setenv("HOME", m_home.Path().c_str(), 1);
        unsetenv("OCI_CLI_CONFIG_FILE");
    }

    // The command runs through the shell, which the redirections need. Only exit status 0 counts
    // as success.
    static bool Run(const std::string& in_command) { return 0 == std::system(in_command.c_str()); }
    static std::string Key(const std::string& in_name) { return *s_keys / in_name; }

    // Gives a section with user, fingerprint, tenancy and key file. The extra text is appended as
    // it stands, so it has to consist of whole "name=value" lines.
    std::string Profile(const std::string& in_name, const std::string& in_keyFile, const std::string& in_extra = "")
    {
        return "[" + in_name + "]\nuser=ocid1.user\nfingerprint=aa:bb\ntenancy=ocid1.tenancy\nkey_file=" + in_keyFile +
               "\n" + in_extra;
    }

    // Starts from new settings on every call, so no value carries over from an earlier one. Errors
    // pass through to the caller, which the region test relies on.
    TESettings Read(const Keys& in_keys, const std::string& in_host = HOST)
    {
        TESettings settings;
        TEConnectionUtils::ReadOCISettings(in_host, Settings(in_keys), settings, ConnectionStringOnly(), ENCRYPTION,
                                           m_log);
        return settings;
    }

    static inline TempDirectory* s_keys = nullptr;
    // GoogleTest creates a new fixture object for each test, and with it a new home directory.
    TempDirectory m_home{"ferrow-oci-home-"};
    FakeLogger m_log{LOG_TRACE};
};

// The key wins over the profile, and the profile wins over the host name. The host is taken apart
// only when neither of the others gives a region.
TEST_F(OciSettingsTest, TheRegionComesFromTheKeyTheProfileOrTheHost)
{
    struct Case
    {
        std::string host;
        Keys keys;
        std::string profileRegion;
        std::string region;
        std::string error;
    };
    // An empty label, as in "dataflowclusters..oci", is accepted and gives an empty region. A host
    // with ".oci" ahead of "dataflowclusters." is refused, even though "r1.oci" follows later.
    const Case cases[] = {
        {HOST, {}, "", "us-test-1", ""},
        {"dataflowclusters..oci", {}, "", "", ""},
        {"a.oci.dataflowclusters.r1.oci", {}, "", "", "TECouldNotExtractOCIRegion"},
        {"plain.example.com", {}, "", "", "TECouldNotExtractOCIRegion"},
        {"plain.example.com", {{"OCIRegion", "from-key"}}, "from-profile", "from-key", ""},
        {"plain.example.com", {}, "from-profile", "from-profile", ""},
    };
    for (const Case& c : cases)
    {
        // Without a region the section still gets a user entry, because an empty default profile
        // would count as missing.
        Write(m_home / ".oci/config",
              "[DEFAULT]\n" + (c.profileRegion.empty() ? std::string("user=u\n") : "region=" + c.profileRegion + "\n"));
        TESettings settings;
        const CaughtError error = Caught([&] { settings = Read(c.keys, c.host); });
        EXPECT_EQ(c.error, error.key) << c.host;
        if (!c.error.empty())
        {
            // The error names the host that was tried and the key that the user can set instead.
            EXPECT_EQ((std::vector<std::string>{c.host, "OCIRegion"}), error.params);
            // Read threw before the assignment, so the settings hold only defaults and there is no
            // region to compare.
            continue;
        }
        EXPECT_EQ(c.region, settings.m_ociSettings.m_region) << c.host;
    }
}

// The three reads go from nothing given, through the host alone, to the complete URL.
TEST_F(OciSettingsTest, TheEndpointsAreBuiltFromTheRegionUnlessGiven)
{
    TESettings settings = Read({});
    EXPECT_EQ("https://login.us-test-1.oraclecloud.com/v1/oauth2/authorize", settings.m_ociSettings.m_authUrl);
    EXPECT_EQ("https://auth.us-test-1.oraclecloud.com/v1/authentication/refresh",
              settings.m_ociSettings.m_tokenRefreshUrl);
    // The placeholder {region} is replaced by the region found, while a host without it is used
    // unchanged. In both cases the scheme and the path are still added.
    settings = Read({{"OCISignInHost", "id.{region}.example.net"}, {"OCIAuthenticationHost", "a.example.net"}});
    EXPECT_EQ("https://id.us-test-1.example.net/v1/oauth2/authorize", settings.m_ociSettings.m_authUrl);
    EXPECT_EQ("https://a.example.net/v1/authentication/refresh", settings.m_ociSettings.m_tokenRefreshUrl);
    // A complete URL is taken as it is, with no region or path worked into it.
    settings = Read({{"OCIAuthURL", "https://x/authorize"}, {"OCITokenRefreshURL", "https://y/refresh"}});
    EXPECT_EQ("https://x/authorize", settings.m_ociSettings.m_authUrl);
    EXPECT_EQ("https://y/refresh", settings.m_ociSettings.m_tokenRefreshUrl);
}

TEST_F(OciSettingsTest, ACompleteProfileInTheHomeDirectoryNeedsNoBrowser)
{
    // The extra lines hold a region that the key below overrides and an unknown entry that must
    // cause no error.
    Write(m_home / ".oci/config", Profile("DEFAULT", Key("plain.pem"), "region=from-profile\nother=ignored\n"));
    const TESettings settings = Read({{"OCIRegion", "r"}});
    const TEOCISettings& oci = settings.m_ociSettings;
    EXPECT_EQ("ocid1.user", oci.m_user);
    EXPECT_EQ("ocid1.tenancy", oci.m_tenancy);
    EXPECT_EQ("aa:bb", oci.m_fingerprint);
    EXPECT_EQ("r", oci.m_region);
    // Stops the test if the key was not loaded, since the remaining checks describe a sign-in with
    // that key.
    ASSERT_NE(nullptr, oci.m_keyPair.Get());
    EXPECT_FALSE(oci.m_isBrowserAuthNeeded);
    EXPECT_TRUE(settings.m_isEnableWebServerSocketBindRetry);
    // The retry is on unless the key turns it off with "0".
    EXPECT_FALSE(Read({{"EnableWebServerSocketBindRetry", "0"}}).m_isEnableWebServerSocketBindRetry);
}

TEST_F(OciSettingsTest, WithoutAKeyFileTheBrowserIsNeeded)
{
    // Everything except the key file is in place, so the missing key alone must bring on the
    // browser sign-in.
    Write(m_home / ".oci/config", Profile("DEFAULT", m_home / "missing.pem"));
    const TESettings settings = Read({});
    EXPECT_EQ(nullptr, settings.m_ociSettings.m_keyPair.Get());
    EXPECT_TRUE(settings.m_ociSettings.m_isBrowserAuthNeeded);
    // The missing file raises no error to the caller. The log is the only place that tells why the
    // browser is used.
    EXPECT_TRUE(AnyLineHolds(m_log, "Could not get credentials from the config file. Enabling the browser-based "
                                    "authentication flow to get the token."));
    EXPECT_TRUE(AnyLineHolds(m_log, "Failed to BIO_read_filename for " + (m_home / "missing.pem")));
}

TEST_F(OciSettingsTest, ProfilesMatchWithoutCaseAndOtherFilesAreFoundWhereTheyMayBe)
{
    Write(m_home / ".oci/config", "[DEFAULT]\nuser=default-user\n[Work]\nuser=work-user\n");
    // The section is written [Work] and the key says "work".
    EXPECT_EQ("work-user", Read({{"OCIProfile", "work"}}).m_ociSettings.m_user);
    // A named file, relative: as given, then under the home directory's "/.".
    Write(m_home / ".named/config", "[DEFAULT]\nuser=named-user\n");
    // Nothing is found at the relative path itself, so "named/config" leads to ".named/config" in
    // the home directory. The program's working directory must not contain such a file.
    EXPECT_EQ("named-user", Read({{"OCIConfigFile", "named/config"}}).m_ociSettings.m_user);
    // The default file still exists at this point, yet its user is not taken: a named file that is
    // absent does not fall back to it.
    EXPECT_EQ("", Read({{"OCIConfigFile", "absent/config"}}).m_ociSettings.m_user);
    // No default file: the one the variable names.
    std::filesystem::remove(m_home / ".oci/config");
    Write(m_home / "elsewhere.ini", "[DEFAULT]\nuser=variable-user\n");
    setenv("OCI_CLI_CONFIG_FILE", (m_home / "elsewhere.ini").c_str(), 1);
    EXPECT_EQ("variable-user", Read({}).m_ociSettings.m_user);
    // An empty default profile counts as missing.
    Write(m_home / ".oci/config", "[OTHER]\nuser=other\n");
    // The variable is still set from above. The default file exists again but has no [DEFAULT]
    // section, so the file named by the variable is used.
    EXPECT_EQ("variable-user", Read({}).m_ociSettings.m_user);
}

TEST_F(OciSettingsTest, TheTokenFileUpToTheLimitWithItsLineEndStripped)
{
    Write(m_home / "token", SESSION_TOKEN + "\r\n");
    Write(m_home / ".oci/config", Profile("DEFAULT", Key("plain.pem"), "security_token_file=" + (m_home / "token")));
    // The two extra bytes are the line end. The limit applies to the file as stored, before
    // stripping.
    const std::string limit = std::to_string(SESSION_TOKEN.size() + 2);
    TESettings settings = Read({{"OCIMaxTokenSize", limit}});
    EXPECT_EQ(SESSION_TOKEN, settings.m_ociSettings.GetToken());
    EXPECT_EQ(1800000000, settings.m_ociSettings.m_tokenExpiry);
    // One byte less is refused, although the token without its line end would fit.
    settings = Read({{"OCIMaxTokenSize", std::to_string(SESSION_TOKEN.size() + 1)}});
    // A file that is too long leaves the token empty and raises no error.
    EXPECT_EQ("", settings.m_ociSettings.GetToken());
    EXPECT_TRUE(AnyLineHolds(m_log, "exceeds the max token size " + std::to_string(SESSION_TOKEN.size() + 1) + "."));
}

// Covers where the pass phrase may come from and which source wins when there are several.
TEST_F(OciSettingsTest, KeyFilesWithAndWithoutPassPhrase)
{
    struct Case
    {
        Keys keys;
        std::string profileExtra;
        std::string keyFile;
        bool loaded;
    };
    // The password key wins over the profile's pass phrase, so a wrong one fails even beside a
    // right one. It also wins over the encrypted key, whose wrong value then does no harm. An
    // encrypted file without any pass phrase is simply not loaded.
    const Case cases[] = {
        {{}, "", "plain.pem", true},
        {{{"keyFilePassword", "s3cret"}}, "", "secret.pem", true},
        {{}, "pass_phrase=s3cret\n", "secret.pem", true},
        {{{"keyFilePassword", "wrong"}}, "pass_phrase=s3cret\n", "secret.pem", false},
        {{{"EncryptedKeyFilePassword", EncryptToHex("s3cret", PASSPHRASE, SALT)}}, "", "secret.pem", true},
        {{{"keyFilePassword", "s3cret"}, {"EncryptedKeyFilePassword", EncryptToHex("wrong", PASSPHRASE, SALT)}},
         "",
         "secret.pem",
         true},
        {{}, "", "secret.pem", false},
        {{}, "", "ec.pem", false},
    };
    for (const Case& c : cases)
    {
        Write(m_home / ".oci/config", Profile("DEFAULT", Key(c.keyFile), c.profileExtra));
        const TESettings settings = Read(c.keys);
        EXPECT_EQ(c.loaded, nullptr != settings.m_ociSettings.m_keyPair.Get()) << c.keyFile << " " << c.profileExtra;
        // The rest of the profile is complete in every row, so the browser is needed exactly when
        // the key was not loaded.
        EXPECT_EQ(!c.loaded, settings.m_ociSettings.m_isBrowserAuthNeeded) << c.keyFile;
    }
}

} // namespace
