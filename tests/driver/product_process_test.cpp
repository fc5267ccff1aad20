// What is fixed once per process: the product identity recorded from the
// driver-ID file (each edition in a process of its own, named in
// FERROW_TEST_DRUNE_IDENTITY), the numbering of connection logs, the
// driver-wide "DriverConfigTakePrecedence" (FERROW_TEST_PRECEDENCE) and the
// Turkish-aware comparison under the process locale
// (FERROW_TEST_EXPECT_TURKISH). Registered in product_driver.cmake.
#include "product_driver_testing.h"

#include "driver/Core/DruneConnection.h"

#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSLogger.h"
#include "DriverSupport/DSODBCSemantics.h"
#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"
#include "Support/AttributeData.h"
#include "Support/TavroSettingReader.h"

#include "driver_id_writer.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace Tavro;
using Support::AutoPtr;
using Support::tavro_wstring;
using namespace FerrowTest;

namespace {

// An unset variable and one set to nothing both come back as the empty string, so callers cannot
// tell them apart.
std::string Variable(const char* in_name)
{
    const char* value = std::getenv(in_name);
    return nullptr == value ? std::string() : std::string(value);
}

// One row of the identity test: the driver-ID document to record, and the configuration file and
// edition the driver must then settle on.
struct Identity
{
    const char* name;
    // The driver-ID document, or null for no file.
    const char* document;
    // Bare file name, without a directory, as the settings reader reports it.
    const char* configFile;
    // Which of the two configuration files the driver reads.
    const char* edition;
};

// The first two rows differ in how OCI stands in the driver name. As a word of its own it selects
// the oci file; run together, as in FerrowOCI, it leaves the plain one, which is also the result
// without a driver-ID file.
const Identity IDENTITIES[] = {
    {"oci-name", "<did><driver-name>Tavro Ferrow OCI ODBC Driver</driver-name></did>", "tavro.ociferrowodbc.ini", "oci"},
    {"oci-no-blanks", "<did><driver-name>Tavro FerrowOCI Driver</driver-name></did>", "tavro.ferrowodbc.ini", "plain"},
    {"no-file", nullptr, "tavro.ferrowodbc.ini", "plain"},
};

// The cast is to a reference, so a connection of another class throws std::bad_cast instead of
// giving a null pointer.
Drune::DruneConnection& AsDrune(DSI::IConnection& in_connection)
{
    return dynamic_cast<Drune::DruneConnection&>(in_connection);
}

} // namespace

// The identity is recorded once per process, so a run checks the single row that the environment
// variable names.
TEST(ProductIdentityTest, TheDriverNameChoosesTheConfigurationFileAndItsVariable)
{
    const std::string chosen = Variable("FERROW_TEST_DRUNE_IDENTITY");
    const Identity* identity = nullptr;
    for (const Identity& candidate : IDENTITIES)
    {
        // Keeps the earlier match when a later row differs. An unset variable gives an empty name,
        // which equals no row, and the assertion below stops the test.
        identity = (chosen == candidate.name) ? &candidate : identity;
    }
    ASSERT_NE(nullptr, identity) << "FERROW_TEST_DRUNE_IDENTITY names the identity: " << chosen;
    TempDirectory directory("ferrow-identity-");
    const std::string didPath = directory / "FerrowODBC.did";
    if (nullptr != identity->document)
    {
        WriteDriverIDFile(didPath, identity->document);
    }
    // Runs for the no-file row too, with a path where nothing was written. It comes before the
    // driver is created, since the recorded name decides which configuration file is read.
    DriverSupport::DriverID::InitializeGlobalDriverID(tavro_wstring(didPath));
    for (const char* edition : {"plain", "oci"})
    {
        // Both editions get a file and a variable whatever the identity, so a wrong choice still
        // finds a readable file and shows up as the wrong Edition value.
        const std::string editionDirectory = directory / edition;
        std::filesystem::create_directory(editionDirectory);
        const bool oci = std::strcmp(edition, "oci") == 0;
        const std::string path = editionDirectory + (oci ? "/tavro.ociferrowodbc.ini" : "/tavro.ferrowodbc.ini");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // anything reads the file.
        std::ofstream(path) << "[Driver]\nEdition=" << edition << "\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR
                            << "\nLogPath=" << directory.Path() << "/\n";
        setenv(oci ? "TAVROOCIFERROWINI" : "TAVROFERROWINI", path.c_str(), 1);
    }

    StartSettingsReader();
    uint64_t instance = 0;
    // The call fills in the instance number, which is expected to be the process id.
    AutoPtr<DSI::DSIDriver> driver = Drune::CreateDruneDriver(instance);
    ASSERT_FALSE(driver.IsNull());
    EXPECT_EQ(static_cast<uint64_t>(getpid()), instance);
    EXPECT_EQ(identity->configFile, Support::TavroSettingReader::GetConfigurationIniFile().GetAsUTF8());
    EXPECT_EQ(identity->edition, Support::TavroSettingReader::ReadSetting("Edition"));
    EXPECT_EQ(identity->edition, DriverSupport::DSProductHelper::GetDriverConfiguration(
                                     tavro_wstring("Edition"), tavro_wstring::CI_BEHAVIOUR_DEFAULT)
                                     .GetAsUTF8());
    // Whatever the product's name, SQL_DRIVER_NAME is the file of the image
    // holding the driver: here this program.
    EXPECT_EQ(program_invocation_short_name,
              driver->GetProperty(DSI::DSI_DRIVER_DRIVER_NAME)->GetWStringValue()->GetAsUTF8());
    // Lets go of the driver while both variables are still set and the temporary directory still
    // exists.
    driver.Attach(nullptr);
    unsetenv("TAVROFERROWINI");
    unsetenv("TAVROOCIFERROWINI");
}

class ProductProcessTest : public ProductDriverTest
{
protected:
    static void SetUpTestSuite()
    {
        // With the variable at 1 the extra configuration text is "DriverConfigTakePrecedence=1"
        // and a line end; with it unset or empty the key is left out altogether, which tests the
        // default.
        s_configuration = new ProductConfiguration(Variable("FERROW_TEST_PRECEDENCE").empty()
                                                       ? std::string()
                                                       : "DriverConfigTakePrecedence=" +
                                                             Variable("FERROW_TEST_PRECEDENCE") + "\n");
        s_configuration->SetUp();
    }
    static void TearDownTestSuite()
    {
        s_configuration->TearDown();
        delete s_configuration;
    }

    // Shared by the tests of the suite: made before the first of them and deleted after the last.
    static ProductConfiguration* s_configuration;
};

ProductConfiguration* ProductProcessTest::s_configuration = nullptr;

// The count belongs to the process, so this test must make its first connections. It stands first
// in the suite for that; an earlier test that makes a connection would shift the numbers.
TEST_F(ProductProcessTest, ConnectionLogsAreNumberedFromZeroInTheOrderTheyAreMade)
{
    for (const char* number : {"0", "1", "2"})
    {
        // Each connection is released at the end of its round, yet the next one still gets a new
        // number.
        AutoPtr<DSI::IConnection> connection = m_environment->CreateConnection();
        const std::string path = AsDrune(*connection).GetDSLogger()->GetLogFilePath().GetAsUTF8();
        const std::string ending = std::string(number) + ".log";
        // Without this check a path shorter than the ending would wrap the unsigned subtraction
        // below, and substr would throw.
        ASSERT_GE(path.size(), ending.size()) << path;
        EXPECT_EQ(ending, path.substr(path.size() - ending.size())) << path;
    }
}

TEST_F(ProductProcessTest, DriverConfigurationTakesPrecedenceOnlyWhenItSaysOne)
{
    AutoPtr<DSI::IConnection> connection = m_environment->CreateConnection();
    AutoPtr<DriverSupport::DSConnectionSettingProperties> properties =
        AsDrune(*connection).GetConnectionSettingProperties(nullptr);
    // Only the exact text 1 turns precedence on; an unset variable or any other value expects
    // false.
    EXPECT_EQ(Variable("FERROW_TEST_PRECEDENCE") == "1", properties->m_driverConfigTakePrecedence);
    EXPECT_TRUE(properties->m_useDriverWideConfigurations);
    EXPECT_FALSE(properties->m_throwOnInvalidValue);
    EXPECT_TRUE(properties->m_useDriverIDValues);
}

TEST_F(ProductProcessTest, ConnectionSettingsCompareByTheLocaleRule)
{
    AutoPtr<DSI::IConnection> connection = m_environment->CreateConnection();
    AutoPtr<DSI::ODBCSemantics> semantics = m_driver.CreateODBCSemantics();
    // The process locale is set from outside, so the run that uses a Turkish one must also set
    // this variable to 1.
    const bool turkish = Variable("FERROW_TEST_EXPECT_TURKISH") == "1";
    EXPECT_EQ(turkish ? tavro_wstring::CI_BEHAVIOUR_TURKISH_I : tavro_wstring::CI_BEHAVIOUR_DEFAULT,
              semantics->GetCaseInsensitiveBehaviourForConnSettings(*connection));
}
