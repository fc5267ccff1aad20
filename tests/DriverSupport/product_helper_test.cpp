// The product's identity, process-wide: each suite runs in a process of its
// own (product.cmake), since the driver-ID file is read once per process and
// the product registration and driver-wide settings stay for its life. The
// driver-ID file is made process-wide from a temporary file before anything
// looks a value up.
#include "DriverSupport/DSDirectoryUtils.h"
#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"
#include "Support/Platform.h"
#include "Support/TavroSettingReader.h"

#include "TempDirectory.h"
#include "driver_id_writer.h"
#include "ds_testing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using Tavro::DriverSupport::DSProductHelper;
using Tavro::DriverSupport::DriverID;
using Tavro::Support::tavro_wstring;
using namespace FerrowTest;

namespace {

// Registers product names, points the process at a driver-ID file or at a path where none exists,
// and checks what DSProductHelper derives from them: the configuration file and its variable, log
// file names, the user agent and the logged product details. Values from a driver-ID file win over
// registered ones. The configuration tests go on to the settings file that the environment
// variable leads to. That variable belongs to the whole process, so the tests that set it also
// unset it, and the names test insists on finding it unset.
const char* const CONFIG_VARIABLE = "TAVROFERROWINI";

void RegisterProduct(const std::string& in_vendor, const std::string& in_driver, const std::string& in_version)
{
    // Vendor, driver and version vary between tests, while the file name and the two branding
    // endings stay fixed. The vendor goes last in this call, unlike in the helper's own
    // parameters.
    DSProductHelper::SetProductInfo(tavro_wstring("FerrowODBC.did"), tavro_wstring(in_driver),
                                    tavro_wstring(in_version), "Ferrow ODBC", L"FERROWINI", L".ferrowodbc.ini",
                                    tavro_wstring(in_vendor));
}

std::string UTF8(const tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

// The first three fields are registered; the others are the names that must follow from them.
struct NamesCase
{
    std::string vendor;
    std::string driver;
    std::string version;
    std::string configFile;
    std::string variable;
    std::string driverLog;
    std::string connection3Log;
    std::string userAgent;
};

} // namespace

// No driver-ID file: the registered names decide.
TEST(ProductNamesTest, RegisteredNamesGiveTheFileVariableLogAndAgentNames)
{
    TempDirectory directory("ferrow-product-");
    DriverID::InitializeGlobalDriverID(tavro_wstring(directory / "absent.did"));
    ASSERT_FALSE(DriverID::HasDIDFile(tavro_wstring("")));
    // A value inherited from the calling shell would give the product a configuration directory
    // and break the last checks of this test.
    ASSERT_EQ(nullptr, std::getenv(CONFIG_VARIABLE));

    // The configuration file takes the vendor in lower case with its space kept, the variable in
    // upper case without it: "Acme Data" gives "acme data" and "ACMEDATA". Log names take the
    // driver in lower case without spaces, control characters and most punctuation, though
    // parentheses stay.
    const NamesCase cases[] = {
        {"Tavro", "Tavro Ferrow ODBC Driver", "1.4.7.123", "tavro.ferrowodbc.ini", "TAVROFERROWINI",
         "tavroferrowodbcdriver.log", "tavroferrowodbcdriver_connection_3.log",
         "TavroFerrowODBCDriver/1.4 (GPN:Tavro;)"},
        {"Acme Data", "My:Driver (x64)", "3.1", "acme data.ferrowodbc.ini", "ACMEDATAFERROWINI", "mydriver(x64).log",
         "mydriver(x64)_connection_3.log", "My:Driver(x64)/ (GPN:Tavro;)"},
        {"Tavro", "A#%&{}\\<>*?/$!'\":@+`|=B\t\r\f\vC", "10.20", "tavro.ferrowodbc.ini", "TAVROFERROWINI", "abc.log",
         "abc_connection_3.log", "A#%&{}\\<>*?/$!'\":@+`|=B\t\r\f\vC/ (GPN:Tavro;)"},
    };
    for (const NamesCase& names : cases)
    {
        SCOPED_TRACE(names.driver);
        // Registering again replaces the names of the case before, so one process can run through
        // the whole table.
        RegisterProduct(names.vendor, names.driver, names.version);
        EXPECT_EQ(names.vendor, UTF8(DSProductHelper::GetVendorName()));
        EXPECT_EQ(names.configFile, UTF8(DSProductHelper::GetConfigBranding(tavro_wstring(".ferrowodbc.ini"))));
        EXPECT_EQ(names.configFile, UTF8(Tavro::Support::TavroSettingReader::GetConfigurationIniFile()));
        EXPECT_EQ(names.variable, UTF8(DSProductHelper::GetUnixEnvBranding(tavro_wstring("FERROWINI"))));
        EXPECT_EQ(names.driverLog, UTF8(DSProductHelper::GetStandardizedDriverLogFileName()));
        EXPECT_EQ(names.connection3Log, UTF8(DSProductHelper::GetStandardizedConnectionLogFileName(3)));
        EXPECT_EQ(names.userAgent, UTF8(DSProductHelper::GetUserAgentString(tavro_wstring(""), tavro_wstring(""))));
    }
    RegisterProduct("Tavro", "Tavro Ferrow ODBC Driver", "1.4.7");
    // The first argument goes inside the parentheses after the GPN entry; the second is appended
    // as it is, so it has to bring its own leading space.
    EXPECT_EQ("TavroFerrowODBCDriver/1.4 (GPN:Tavro;build 7) trailer",
              UTF8(DSProductHelper::GetUserAgentString(tavro_wstring("build 7"), tavro_wstring(" trailer"))));
    // Nothing beside the driver and no variable: the environment stays as it
    // was and no configuration directory is known.
    EXPECT_EQ(nullptr, std::getenv(CONFIG_VARIABLE));
    EXPECT_EQ("", UTF8(DSProductHelper::GetDriverConfigPath()));
}

TEST(ProductNamesTest, ProductInformationIsLoggedAtDebugLevelOnly)
{
    TempDirectory directory("ferrow-product-");
    DriverID::InitializeGlobalDriverID(tavro_wstring(directory / "absent.did"));
    RegisterProduct("Tavro", "Tavro Ferrow ODBC Driver", "1.4.7.123");

    // At this level the debug records must not reach the logger at all, so the list stays empty.
    RecordingLogger info(Tavro::Support::LOG_INFO);
    DSProductHelper::LogProductInfo(info);
    EXPECT_TRUE(info.Records().empty());

    RecordingLogger debug(Tavro::Support::LOG_DEBUG);
    DSProductHelper::LogProductInfo(debug);
    const std::string prefix = "DEBUG|DSProductHelper|LogProductInfo|";
    // Without a driver-ID file the driver counts as read-only. The records are compared as a whole
    // list, so their order is part of the check.
    EXPECT_EQ((std::vector<std::string>{prefix + "Vendor name: Tavro", prefix + "Driver name: Tavro Ferrow ODBC Driver",
                                        prefix + "Driver version: 1.4.7.123", prefix + "Driver is read-only",
                                        prefix + UTF8(Tavro::Support::Platform::GetApplicationName()) +
                                            " loaded this 64-bit driver"}),
              debug.Records());
}

// A driver-ID file overrides the registered names.
TEST(ProductDriverIDTest, DriverIDValuesOverrideTheRegisteredNames)
{
    TempDirectory directory("ferrow-product-");
    const std::string path = directory / "FerrowODBC.did";
    // Sets values that differ from the registered ones, so each getter shows which source it used.
    // The last three entries try out how booleans are read.
    WriteDriverIDFile(path, "<did>\n<vendor-name>Acme Data</vendor-name>\n<driver-name>Acme Spark</driver-name>\n"
                            "<version-number>2.5.1</version-number>\n<access-mode>rw</access-mode>\n"
                            "<driver-log-file-name-prefix>drv</driver-log-file-name-prefix>\n"
                            "<connection-log-file-name-prefix>conn-</connection-log-file-name-prefix>\n"
                            "<get-tbls-with-query>TRUE</get-tbls-with-query><flag-off>False</flag-off>"
                            "<yes-flag>yes</yes-flag></did>");
    DriverID::InitializeGlobalDriverID(tavro_wstring(path));
    // Later paths are ignored: the first names the file for the process.
    DriverID::InitializeGlobalDriverID(tavro_wstring(directory / "absent.did"));
    RegisterProduct("Tavro", "Tavro Ferrow ODBC Driver", "1.4.7.123");

    EXPECT_TRUE(DriverID::HasDIDFile(tavro_wstring("")));
    EXPECT_EQ("Acme Data", UTF8(DSProductHelper::GetVendorName()));
    EXPECT_EQ("Acme Spark", UTF8(DSProductHelper::GetDriverName()));
    EXPECT_EQ("2.5.1", UTF8(DSProductHelper::GetVersionNumber()));
    EXPECT_EQ("acme data.ferrowodbc.ini", UTF8(Tavro::Support::TavroSettingReader::GetConfigurationIniFile()));
    EXPECT_EQ("ACMEDATAFERROWINI", UTF8(DSProductHelper::GetUnixEnvBranding(tavro_wstring("FERROWINI"))));
    // A prefix from the file replaces the whole stem of the name and not just the driver's part:
    // "drv" gives "drv.log", and "conn-" with connection 12 gives "conn-12.log" without
    // "_connection_".
    EXPECT_EQ("drv.log", UTF8(DSProductHelper::GetStandardizedDriverLogFileName()));
    EXPECT_EQ("conn-12.log", UTF8(DSProductHelper::GetStandardizedConnectionLogFileName(12)));
    EXPECT_EQ("AcmeSpark/2.5 (GPN:Tavro;)",
              UTF8(DSProductHelper::GetUserAgentString(tavro_wstring(""), tavro_wstring(""))));
    // Tag names are matched with their case, so this spelling finds nothing and yields an empty
    // string.
    EXPECT_EQ("", UTF8(DSProductHelper::GetDriverIDValue(tavro_wstring("Vendor-Name"))));

    bool value = false;
    // The return value tells whether a boolean was found, and the second argument receives it;
    // "TRUE" and "False" are both accepted despite their different case.
    EXPECT_TRUE(DSProductHelper::GetDriverIDBooleanValue(tavro_wstring("get-tbls-with-query"), value));
    EXPECT_TRUE(value);
    EXPECT_TRUE(DSProductHelper::GetDriverIDBooleanValue(tavro_wstring("flag-off"), value));
    EXPECT_FALSE(value);
    // Preset to true, so the last check can show that neither the unusable "yes" nor the absent
    // tag changed the variable.
    value = true;
    EXPECT_FALSE(DSProductHelper::GetDriverIDBooleanValue(tavro_wstring("yes-flag"), value));
    EXPECT_FALSE(DSProductHelper::GetDriverIDBooleanValue(tavro_wstring("absent"), value));
    EXPECT_TRUE(value);

    RecordingLogger debug(Tavro::Support::LOG_TRACE);
    DSProductHelper::LogProductInfo(debug);
    // Must hold before the fourth record is indexed below, so it ends the test on failure.
    ASSERT_EQ(5u, debug.Texts().size());
    EXPECT_EQ("DEBUG|Driver is read-write", debug.Texts()[3]);
}

// The variable names the file, whatever its name; a variable that names a
// directory takes the product's file name there.
TEST(ProductConfigurationTest, DriverWideSettingsComeFromTheFileTheVariableNames)
{
    TempDirectory directory("ferrow-product-");
    DriverID::InitializeGlobalDriverID(tavro_wstring(directory / "absent.did"));
    // Has the product's own file name and another value for the same key, so reading it instead of
    // the named file would be noticed.
    WriteFile(directory / "tavro.ferrowodbc.ini", "[Driver]\nDriverKey = from product file\n");
    WriteFile(directory / "my.ini", "[Driver]\nUseDriverWide=1\nDriverKey=from the variable's file\n");
    // Set before the product is registered and before the first lookup, as the settings are read
    // from the file only once.
    setenv(CONFIG_VARIABLE, (directory / "my.ini").c_str(), 1);
    RegisterProduct("Tavro", "Tavro Ferrow ODBC Driver", "1.4.7.123");

    // The path is the directory alone, without the file name or a slash at its end.
    EXPECT_EQ(directory.Path(), UTF8(DSProductHelper::GetDriverConfigPath()));
    for (const auto behaviour : {tavro_wstring::CI_BEHAVIOUR_DEFAULT, tavro_wstring::CI_BEHAVIOUR_TURKISH_I})
    {
        EXPECT_EQ("from the variable's file",
                  UTF8(DSProductHelper::GetDriverConfiguration(tavro_wstring("driverkey"), behaviour)));
        // Counts both keys of the section, UseDriverWide and DriverKey.
        EXPECT_EQ(2u, DSProductHelper::GetDriverConfigurations(behaviour).size());
        EXPECT_EQ("", UTF8(DSProductHelper::GetDriverConfiguration(tavro_wstring("absent"), behaviour)));
    }
    // Read once: a changed file is not read again.
    WriteFile(directory / "my.ini", "[Driver]\nDriverKey=changed\n");
    // This spelling has a capital I, so it is looked up with the default rules only.
    EXPECT_EQ("from the variable's file", UTF8(DSProductHelper::GetDriverConfiguration(
                                              tavro_wstring("DRIVERKEY"), tavro_wstring::CI_BEHAVIOUR_DEFAULT)));
    unsetenv(CONFIG_VARIABLE);
}

TEST(ProductConfigurationTest, AVariableThatNamesADirectoryTakesTheProductsFileThere)
{
    TempDirectory directory("ferrow-product-");
    const std::string settings = directory / "settings";
    std::filesystem::create_directory(settings);
    WriteFile(settings + "/tavro.ferrowodbc.ini", "[Driver]\nDriverKey=from the directory\n");
    // A slash at the end must make no difference: both forms give the same directory and file
    // name.
    for (const std::string& value : {settings, settings + "/"})
    {
        SCOPED_TRACE(value);
        setenv(CONFIG_VARIABLE, value.c_str(), 1);
        tavro_wstring located;
        tavro_wstring name;
        ASSERT_TRUE(Tavro::Support::TavroSettingReader::LocateFromVariable(
            value.c_str(), tavro_wstring("tavro.ferrowodbc.ini"), located, name));
        EXPECT_EQ(settings, UTF8(located));
        EXPECT_EQ("tavro.ferrowodbc.ini", UTF8(name));
    }
    tavro_wstring located;
    tavro_wstring name;
    // An empty or null value names no place, and the call reports that by returning false.
    EXPECT_FALSE(Tavro::Support::TavroSettingReader::LocateFromVariable("", tavro_wstring("f.ini"), located, name));
    EXPECT_FALSE(Tavro::Support::TavroSettingReader::LocateFromVariable(nullptr, tavro_wstring("f.ini"), located, name));
    // A plain file name is kept as the name with an empty directory; the product's "f.ini" is used
    // only when the value is a directory.
    ASSERT_TRUE(Tavro::Support::TavroSettingReader::LocateFromVariable("plain.ini", tavro_wstring("f.ini"), located, name));
    EXPECT_EQ("", UTF8(located));
    EXPECT_EQ("plain.ini", UTF8(name));
    // The driver-wide settings are read once per process (the test above
    // read them), so the directory case is checked through the location.
    setenv(CONFIG_VARIABLE, settings.c_str(), 1);
    RegisterProduct("Tavro", "Tavro Ferrow ODBC Driver", "1.4.7.123");
    // The variable names a directory here, so the path is that directory itself and not its
    // parent.
    EXPECT_EQ(settings, UTF8(DSProductHelper::GetDriverConfigPath()));
    unsetenv(CONFIG_VARIABLE);
}
