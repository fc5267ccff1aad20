// The edition answers of the driver utilities over one driver-ID file (or
// none) and one driver name. The file is read once per process: each
// fixture of the table runs in a process of its own, named in
// FERROW_TEST_DRUNE_EDITION (tests/driver/CMakeLists.txt).
#include "driver/Core/DruneSettings.h"
#include "driver/Utils/DruneUtils.h"

#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"
#include "Support/CriticalSection.h"

#include "TempDirectory.h"
#include "driver_id_writer.h"
#include "ds_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Tavro::Drune;
using Tavro::Support::tavro_wstring;
using namespace FerrowTest;

namespace {

// Results of ConvertStrToServiceDiscoveryMode for "zookeeper" and "QLSD".
struct Edition
{
    // Compared whole with the environment variable, so names in the table must be unique: the
    // search does not stop at a match, and a later duplicate would win.
    const char* name;
    // The driver-ID document, or null for no file.
    const char* document;
    // Passed to SetProductInfo as the second argument. "Ferrow OCI ODBC Driver" is expected to
    // answer as OCI, "FerrowOCI" is not.
    const char* driverName;
    // The expected default. Without a document it is 2, or 0 under the OCI name; a document's 13
    // replaces that 0, while 14, -1 and "abc" leave the plain name at 2.
    uint16_t authMech;
    bool oci;
    // 255 unless the document gives a number: 512 is taken over, the text "wide" is not.
    int32_t stringColumnLength;
    bool zooKeeper;
    bool qlsd;
    // True for the row with supress-service-discovery, spelled with one p as the driver expects
    // it. Both modes are then refused although the same document lists them.
    bool suppressed;
    bool curlDebugLogging;
};

// Each row gives a name, the inputs (document and driver name) and then the expected answers in
// the order of the fields. A new row also needs a process that names it, since one run reads a
// single row.
const Edition EDITIONS[] = {
    // With no list of modes both discovery modes are offered.
    {"no-file", nullptr, "Ferrow ODBC Driver", 2, false, 255, true, true, false, false},
    {"oci-name", nullptr, "Ferrow OCI ODBC Driver", 0, true, 255, true, true, false, false},
    // The edition's name needs its blanks.
    {"oci-no-blanks", nullptr, "FerrowOCI", 2, false, 255, true, true, false, false},
    {"auth-mech-13", "<did><dsn-auth-mech>13</dsn-auth-mech></did>", "Ferrow OCI ODBC Driver", 13, true, 255, true,
     true, false, false},
    {"auth-mech-14", "<did><dsn-auth-mech>14</dsn-auth-mech></did>", "Ferrow", 2, false, 255, true, true, false,
     false},
    {"auth-mech-minus-1", "<did><dsn-auth-mech>-1</dsn-auth-mech></did>", "Ferrow", 2, false, 255, true, true, false,
     false},
    {"auth-mech-abc",
     "<did><dsn-auth-mech>abc</dsn-auth-mech><default-string-column-length>wide</default-string-column-length>"
     "</did>",
     "Ferrow", 2, false, 255, true, true, false, false},
    // Items are not trimmed: " QLSD" names no mode.
    {"modes-with-blank",
     "<did><supported-service-discovery-modes>ZooKeeper, QLSD</supported-service-discovery-modes>"
     "<EnableCurlDebugLogging>true</EnableCurlDebugLogging></did>",
     "Ferrow", 2, false, 255, true, false, false, true},
    {"modes-without-blank",
     "<did><supported-service-discovery-modes>ZooKeeper,QLSD</supported-service-discovery-modes>"
     "<default-string-column-length>512</default-string-column-length></did>",
     "Ferrow", 2, false, 512, true, true, false, false},
    {"suppressed",
     "<did><supported-service-discovery-modes>ZooKeeper,QLSD</supported-service-discovery-modes>"
     "<supress-service-discovery>1</supress-service-discovery></did>",
     "Ferrow", 2, false, 255, false, false, true, false},
    {"qlsd-suppressed", "<did><suppress-qlsd>1</suppress-qlsd></did>", "Ferrow", 2, false, 255, true, false, false,
     false},
    // No list item makes an unknown mode supported.
    {"modes-unknown", "<did><supported-service-discovery-modes>Unknown,QLSD</supported-service-discovery-modes></did>",
     "Ferrow", 2, false, 255, false, true, false, false},
};

class DruneEditionTest : public ::testing::Test
{
protected:
    // Picks the row and puts its inputs in place before any test asks the driver. The order
    // matters because the driver-ID file is read once: an answer asked for earlier could not see
    // this row's document.
    static void SetUpTestSuite()
    {
        const char* chosen = std::getenv("FERROW_TEST_DRUNE_EDITION");
        // ASSERT leaves the function here, so that a null pointer never reaches the std::string
        // constructor in the loop.
        ASSERT_NE(nullptr, chosen) << "FERROW_TEST_DRUNE_EDITION names the edition";
        for (const Edition& edition : EDITIONS)
        {
            if (std::string(chosen) == edition.name)
            {
                // Points into the constant table, which lives as long as the process, so nothing
                // has to be copied or freed.
                s_edition = &edition;
            }
        }
        ASSERT_NE(nullptr, s_edition) << chosen;
        s_directory.reset(new TempDirectory("ferrow-drune-edition-"));
        const std::string path = *s_directory / "drune.did";
        // For a row without a document the path is still handed to the driver below, but no file
        // has been written there.
        if (nullptr != s_edition->document)
        {
            WriteDriverIDFile(path, s_edition->document);
        }
        Tavro::DriverSupport::DriverID::InitializeGlobalDriverID(tavro_wstring(path));
        Tavro::DriverSupport::DSProductHelper::SetProductInfo(
            tavro_wstring("drune.did"), tavro_wstring(s_edition->driverName), tavro_wstring("1.0"), "Ferrow", nullptr,
            nullptr, tavro_wstring("Tavro"));
    }
    static void TearDownTestSuite() { s_directory.reset(); }

    // A failed suite setup need not keep the tests from running. This fatal check does: the body
    // of a test is skipped when SetUp fails, so the tests may dereference s_edition unchecked.
    void SetUp() override { ASSERT_NE(nullptr, s_edition); }

    // Static because gtest makes a new fixture object for each test, while the directory and the
    // chosen row are set up once for the suite.
    static std::unique_ptr<TempDirectory> s_directory;
    static const Edition* s_edition;
};

std::unique_ptr<TempDirectory> DruneEditionTest::s_directory;
const Edition* DruneEditionTest::s_edition = nullptr;

} // namespace

TEST_F(DruneEditionTest, Defaults)
{
    EXPECT_EQ(s_edition->authMech, DruneUtils::GetBrandingSpecificDefaultAuthMech());
    EXPECT_EQ(s_edition->oci, DruneUtils::IsOciDriver());
    EXPECT_EQ(s_edition->stringColumnLength, DruneUtils::GetDefaultStringColumnLengthDefault());
    // Asked a second time on purpose: a repeated question must give the same answer as the first.
    EXPECT_EQ(s_edition->stringColumnLength, DruneUtils::GetDefaultStringColumnLengthDefault());
    EXPECT_FALSE(DruneUtils::IsAllowDriverSimulatedTempTable());
    EXPECT_FALSE(DruneUtils::IsSupportMaprSASL());

    // One lock serves for all three pointers the settings take. It is declared first so that it is
    // destroyed after the settings that point to it.
    Tavro::Support::CriticalSection lock;
    DruneSettings settings(&lock, &lock, &lock);
    EXPECT_EQ(s_edition->curlDebugLogging, settings.m_isEnableCurlDebugLogging);
}

TEST_F(DruneEditionTest, DiscoveryModes)
{
    // Having no discovery stays supported in each edition, even the one that suppresses discovery,
    // which leaves the fallback of the conversions below a valid mode.
    EXPECT_TRUE(DruneUtils::IsSupportServiceDiscoveryMode(DRUNE_NO_SERVICE_DISCOVERY));
    EXPECT_EQ(s_edition->zooKeeper, DruneUtils::IsSupportServiceDiscoveryMode(DRUNE_ZOOKEEPER_SERVICE_DISCOVERY));
    EXPECT_EQ(s_edition->qlsd, DruneUtils::IsSupportServiceDiscoveryMode(DRUNE_QLSD_SERVICE_DISCOVERY));
    EXPECT_EQ(s_edition->suppressed, DruneUtils::IsSuppressServiceDiscoveryMode());
    EXPECT_FALSE(DruneUtils::IsSupportServiceDiscoveryMode(DRUNE_UNKNOWN_SERVICE_DISCOVERY));
    EXPECT_FALSE(DruneUtils::IsSupportServiceDiscoveryMode(-1));

    // The call rewrites its argument in place. Only suppression turns it into no discovery: in the
    // row "qlsd-suppressed" QLSD is unsupported, yet the mode is expected to stay QLSD.
    int32_t mode = DRUNE_QLSD_SERVICE_DISCOVERY;
    DruneUtils::RectifyServiceDiscoveryModeBasedOnDriverBranding(mode);
    EXPECT_EQ(s_edition->suppressed ? DRUNE_NO_SERVICE_DISCOVERY : DRUNE_QLSD_SERVICE_DISCOVERY, mode);

    // Names are matched without regard to case, and the answers must be the same under the default
    // and the Turkish rules for the letter i.
    for (const auto behaviour : {tavro_wstring::CI_BEHAVIOUR_DEFAULT, tavro_wstring::CI_BEHAVIOUR_TURKISH_I})
    {
        // A new logger for each behaviour, so that the records compared at the end belong to this
        // pass alone.
        RecordingLogger log(Tavro::Support::LOG_WARNING);
        EXPECT_EQ(DRUNE_NO_SERVICE_DISCOVERY,
                  DruneUtils::ConvertStrToServiceDiscoveryMode(tavro_wstring("0"), log, behaviour));
        EXPECT_EQ(DRUNE_NO_SERVICE_DISCOVERY,
                  DruneUtils::ConvertStrToServiceDiscoveryMode(tavro_wstring("no service discovery"), log, behaviour));
        // Asking for no discovery is a valid choice and not a fallback, so neither spelling may
        // warn.
        EXPECT_TRUE(log.Texts().empty());

        EXPECT_EQ(s_edition->zooKeeper ? DRUNE_ZOOKEEPER_SERVICE_DISCOVERY : DRUNE_NO_SERVICE_DISCOVERY,
                  DruneUtils::ConvertStrToServiceDiscoveryMode(tavro_wstring("zookeeper"), log, behaviour));
        EXPECT_EQ(s_edition->qlsd ? DRUNE_QLSD_SERVICE_DISCOVERY : DRUNE_NO_SERVICE_DISCOVERY,
                  DruneUtils::ConvertStrToServiceDiscoveryMode(tavro_wstring("QLSD"), log, behaviour));
        // The numbers of the key reference name the same modes; others none.
        EXPECT_EQ(s_edition->zooKeeper ? DRUNE_ZOOKEEPER_SERVICE_DISCOVERY : DRUNE_NO_SERVICE_DISCOVERY,
                  DruneUtils::ConvertStrToServiceDiscoveryMode(tavro_wstring("1"), log, behaviour));
        EXPECT_EQ(s_edition->qlsd ? DRUNE_QLSD_SERVICE_DISCOVERY : DRUNE_NO_SERVICE_DISCOVERY,
                  DruneUtils::ConvertStrToServiceDiscoveryMode(tavro_wstring("2"), log, behaviour));
        // The result equals that of a refused mode; only the warning tells an unknown value from
        // an unsupported one.
        EXPECT_EQ(DRUNE_NO_SERVICE_DISCOVERY,
                  DruneUtils::ConvertStrToServiceDiscoveryMode(tavro_wstring("3"), log, behaviour));

        // The warning spells the mode in the driver's own way, whether the caller wrote
        // "zookeeper" or "1".
        const std::string zooKeeperRefused = "WARNING|FOUtils|ConvertStrToServiceDiscoveryMode|Service discovery "
                                             "mode \"ZooKeeper\" not supported. Using \"No Service Discovery\" instead.";
        const std::string qlsdRefused = "WARNING|FOUtils|ConvertStrToServiceDiscoveryMode|Service discovery mode "
                                        "\"QLSD\" not supported. Using \"No Service Discovery\" instead.";
        std::vector<std::string> expected;
        // Once by name, once by number.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Within a pass ZooKeeper comes before QLSD, as in the calls above. The row
            // "suppressed" thus expects five records, two refusals twice and the one for "3"; the
            // row "no-file" expects just the last.
            if (!s_edition->zooKeeper)
            {
                expected.push_back(zooKeeperRefused);
            }
            if (!s_edition->qlsd)
            {
                expected.push_back(qlsdRefused);
            }
        }
        expected.push_back("WARNING|FOUtils|ConvertStrToServiceDiscoveryMode|Unable to derive Service Discovery "
                           "Mode from value \"3\". Using default Service Discovery Mode \"No Service Discovery\".");
        // Comparing the whole list also catches a warning too many, such as one for a mode that
        // the edition supports.
        EXPECT_EQ(expected, log.Records());
    }
}
