// The lookup order of the setting readers over every source: the connection
// string, the driver-wide configuration of a temporary configuration file,
// the driver-ID file and alias keys. Both files are process-wide and read
// once: the suite runs in a process of its own (connection_utils.cmake).
// With FERROW_TEST_DID_DRIVER_WIDE=1 the driver-ID file turns the
// driver-wide configuration on for every reader.
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"
#include "DSI/DSIException.h"
#include "Support/DiagState.h"
#include "Support/TavroSettingReader.h"

#include "TempDirectory.h"
#include "driver_id_writer.h"
#include "ds_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Tavro::DriverSupport::DSAliasKeyMap;
using Tavro::DriverSupport::DSConnectionSettingProperties;
using Tavro::DriverSupport::DSConnectionUtils;
using Tavro::DriverSupport::DSProductHelper;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;
using namespace FerrowTest;

namespace {

// Only the exact value "1" counts. Set-up and the tests both ask here, so the content written to
// the driver-ID file and the expected results agree.
bool DriverIDTurnsDriverWideOn()
{
    const char* value = std::getenv("FERROW_TEST_DID_DRIVER_WIDE");
    return nullptr != value && std::string("1") == value;
}

class SourcesTest : public ::testing::Test
{
protected:
    // Runs once for SourcesTest and once more for the instantiated LookupOrderTest. Both runs
    // write the same contents, so the expectations hold whichever copy the process has read. The
    // files have to exist and the variable has to be set before SetProductInfo and the first
    // lookup, because the sources are read a single time.
    static void SetUpTestSuite()
    {
        s_directory.reset(new TempDirectory("ferrow-sources-"));
        WriteDriverIDFile(*s_directory / "sources.did",
                          std::string("<did><DidOnly>did</DidOnly><Both>did-both</Both>") +
                              (DriverIDTurnsDriverWideOn()
                                   ? "<UseDriverWideConfigurations>1</UseDriverWideConfigurations>"
                                   : "") +
                              "</did>");
        Tavro::DriverSupport::DriverID::InitializeGlobalDriverID(tavro_wstring(*s_directory / "sources.did"));
        // Each key serves one question: WideOnly has a single source, Key competes with the
        // connection string, Both is in the driver-ID file as well, and AliasOfWide is reached
        // through ALIASES. The precedence of 0 is the value that a connection string has to
        // override.
        WriteFile(*s_directory / "tavro.ferrowodbc.ini",
                  "[Driver]\nKey=wide\nWideOnly=wide-only\nAliasOfWide=wide-alias\nBoth=wide-both\n"
                  "DriverConfigTakePrecedence=0\n");
        // The name is put together like the arguments of SetProductInfo below, Tavro in capitals
        // and then FERROWINI, so the two have to be changed together.
        setenv("TAVROFERROWINI", (*s_directory / "tavro.ferrowodbc.ini").c_str(), 1);
        DSProductHelper::SetProductInfo(tavro_wstring("sources.did"), tavro_wstring("Ferrow"), tavro_wstring("1.0"),
                                        "Ferrow", L"FERROWINI", L".ferrowodbc.ini", tavro_wstring("Tavro"));
    }

    static void TearDownTestSuite()
    {
        unsetenv("TAVROFERROWINI");
        s_directory.reset();
    }

    static std::unique_ptr<TempDirectory> s_directory;
};

std::unique_ptr<TempDirectory> SourcesTest::s_directory;


struct LookupCase
{
    const char* name;
    // These three switches go into DSConnectionSettingProperties: whether the driver-wide file is
    // read, whether it is asked before the connection string, and whether driver-ID values count.
    bool driverWide;
    bool precedence;
    bool driverID;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string key;
    // Passed to ReadSetting itself, unlike the aliases in ALIASES, and tried after the other
    // sources have failed.
    std::string aliasArgument;
    bool found;
    std::string value;
    // The debug lines, in order; none checked when empty.
    std::vector<std::string> lines;
};

class LookupOrderTest : public SourcesTest, public ::testing::WithParamInterface<LookupCase>
{
};

// Aliases are tried in the order of the vector: for Host first HostAlias, then Server, as the log
// lines of AliasInConnectionString show. Aliases count for the source being read, before the next
// source is asked.
const DSAliasKeyMap ALIASES{{tavro_wstring("Host"), {tavro_wstring("HostAlias"), tavro_wstring("Server")}},
                            {tavro_wstring("WideAliased"), {tavro_wstring("AliasOfWide")}}};

} // namespace

TEST_P(LookupOrderTest, TheFirstSourceInOrderWins)
{
    const LookupCase& lookup = GetParam();
    // The driver-ID file may turn the driver-wide configuration on whatever
    // the properties say.
    if (DriverIDTurnsDriverWideOn() && !lookup.driverWide)
    {
        GTEST_SKIP() << "the driver-wide configuration is on for every reader";
    }
    const DSConnectionSettingProperties properties(lookup.driverWide, lookup.precedence, ALIASES, false,
                                                   lookup.driverID);
    RecordingLogger log;
    // A start value that no source holds, to prove that a failed lookup leaves the output alone.
    tavro_wstring value("untouched");
    EXPECT_EQ(lookup.found, DSConnectionUtils::ReadSetting(tavro_wstring(lookup.key), Settings(lookup.settings), value,
                                                           &log, false, properties, tavro_wstring(lookup.aliasArgument)));
    EXPECT_EQ(lookup.found ? lookup.value : "untouched", value.GetAsUTF8());
    if (!lookup.lines.empty())
    {
        std::vector<std::string> expected;
        for (const std::string& line : lookup.lines)
        {
            expected.push_back("DEBUG|DSConnectionUtils|" + line);
        }
        std::vector<std::string> records;
        for (const std::string& record : log.Records())
        {
            // Cuts the third field, the function name, out of a record:
            // "DEBUG|DSConnectionUtils|name|text" becomes "DEBUG|DSConnectionUtils|text". The
            // first part runs through the second bar, the other begins after the third. A text
            // with bars of its own stays whole, but a record with fewer than three bars would come
            // out garbled.
            records.push_back(record.substr(0, record.find('|', record.find('|') + 1) + 1) +
                              record.substr(record.find('|', record.find('|', record.find('|') + 1) + 1) + 1));
        }
        // Whole lists are compared, so an extra line or another order fails as well; the log shows
        // the path taken and not just the result.
        EXPECT_EQ(expected, records);
    }
}

// The value names the winning source. With all three switches on, Both is cs, wide-both and
// did-both at once and wide-both wins; with precedence and the driver-wide file off, cs beats
// did-both. Without precedence Key gives cs and wideonly falls through to the file, found in spite
// of its case, while the driver-ID key didonly is not. In AliasArgumentAfterTheKey the alias Port
// has the value 1, yet Key wins with cs.
INSTANTIATE_TEST_SUITE_P(
    Sources, LookupOrderTest,
    ::testing::Values(
        LookupCase{"KeyInConnectionString", false, false, false, {{"port", "1"}}, "Port", "", true, "1",
                   {"Reading Port from connection string/DSN.", "Successfully read Port from connection string/DSN."}},
        LookupCase{"AliasInConnectionString", false, false, false, {{"server", "h"}}, "Host", "", true, "h",
                   {"Reading Host from connection string/DSN.",
                    "Host not available from connection string/DSN. Trying the aliases if any.",
                    "Attempting to read alias HostAlias of Host from connection string/DSN.",
                    "Attempting to read alias Server of Host from connection string/DSN.",
                    "Successfully read alias Server of Host from connection string/DSN."}},
        LookupCase{"KeyBeforeAlias", false, false, false, {{"Server", "alias"}, {"Host", "key"}}, "Host", "", true,
                   "key", {}},
        LookupCase{"NoAliasEntry", false, false, false, {}, "Port", "", false, "",
                   {"Reading Port from connection string/DSN.",
                    "Port not available from connection string/DSN. Trying the aliases if any.",
                    "No alias available for Port."}},
        LookupCase{"DriverWideUnused", false, false, false, {}, "WideOnly", "", false, "", {}},
        LookupCase{"ConnectionStringBeforeDriverWide", true, false, false, {{"Key", "cs"}}, "Key", "", true, "cs",
                   {}},
        LookupCase{"DriverWideWithPrecedence", true, true, false, {{"Key", "cs"}}, "Key", "", true, "wide",
                   {"Reading Key from driver-wide configurations.",
                    "Successfully read Key from driver-wide configurations."}},
        LookupCase{"DriverWideAfterConnectionString", true, false, false, {}, "wideonly", "", true, "wide-only",
                   {"Reading wideonly from connection string/DSN.",
                    "wideonly not available from connection string/DSN. Trying the aliases if any.",
                    "No alias available for wideonly.",
                    "wideonly not available from connection string/DSN. Reading it from driver wide configurations.",
                    "Successfully read wideonly from driver-wide configurations."}},
        LookupCase{"ConnectionStringAfterDriverWide", true, true, false, {{"Port", "7"}}, "Port", "", true, "7",
                   {"Reading Port from driver-wide configurations.",
                    "Port not available from driver-wide configurations. Trying the aliases if any.",
                    "No alias available for Port.",
                    "Port not available from driver-wide configurations. Reading it from connection string/DSN.",
                    "Successfully read Port from connection string/DSN."}},
        LookupCase{"DriverWideAlias", true, true, false, {}, "WideAliased", "", true, "wide-alias",
                   {"Reading WideAliased from driver-wide configurations.",
                    "WideAliased not available from driver-wide configurations. Trying the aliases if any.",
                    "Attempting to read alias AliasOfWide of WideAliased from driver-wide configurations.",
                    "Successfully read alias AliasOfWide of WideAliased from driver-wide configurations."}},
        LookupCase{"DriverIDOnly", false, false, true, {}, "DidOnly", "", true, "did", {}},
        LookupCase{"DriverIDKeysAreCaseSensitive", false, false, true, {}, "didonly", "", false, "", {}},
        LookupCase{"DriverIDValuesIgnoredWhenOff", false, false, false, {}, "DidOnly", "", false, "", {}},
        LookupCase{"ConnectionStringReplacesDriverID", false, false, true, {{"Both", "cs"}}, "Both", "", true, "cs",
                   {}},
        LookupCase{"DriverWideReplacesDriverID", true, true, true, {{"Both", "cs"}}, "Both", "", true, "wide-both",
                   {}},
        LookupCase{"AliasArgumentAfterEverySource", true, false, false, {{"Port", "1"}}, "Missing", "Port", true,
                   "1", {}},
        LookupCase{"AliasArgumentAfterTheKey", true, false, false, {{"Port", "1"}, {"Key", "cs"}}, "Key", "Port",
                   true, "cs", {}}),
    [](const ::testing::TestParamInfo<LookupCase>& in_info) { return std::string(in_info.param.name); });

TEST_F(SourcesTest, ARequiredKeyFoundNowhereIsNamedInTheError)
{
    const DSConnectionSettingProperties properties(true, false, ALIASES, false, true);
    tavro_wstring value;
    try
    {
        // Every source is on and the alias argument is given, so the lookup fails only after all
        // of them. The error names the key asked for, not the alias.
        DSConnectionUtils::ReadSetting(tavro_wstring("Missing"), Settings({}), value, nullptr, true, properties,
                                       tavro_wstring("AlsoMissing"));
        FAIL() << "no error";
    }
    catch (const Tavro::DSI::DSIException& e)
    {
        EXPECT_EQ("DSIReqSettingNotFound", e.GetMessageKeyOrText().GetAsUTF8());
        // ASSERT, since the next line would index an empty vector.
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("Missing", e.GetMessageParams()[0].GetAsUTF8());
        EXPECT_EQ(Tavro::Support::DIAG_INVALID_AUTH_SPEC, e.GetStateKey());
    }
    // Found in any source it is no error.
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(tavro_wstring("WideOnly"), Settings({}), value, nullptr, true,
                                               properties));
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(tavro_wstring("DidOnly"), Settings({}), value, nullptr, true,
                                               properties));
}

TEST_F(SourcesTest, OnlyAConnectionStringOfExactlyOneGivesTheDriverWideConfigurationPrecedence)
{
    const DSAliasKeyMap none;
    // The driver-wide file says 0.
    EXPECT_FALSE(DSConnectionUtils::IsDriverConfigTakePrecedence(Settings({}), nullptr, none));
    EXPECT_TRUE(DSConnectionUtils::IsDriverConfigTakePrecedence(Settings({{"DriverConfigTakePrecedence", "1"}}),
                                                                nullptr, none));
    // Only the digit counts; a word that reads as true leaves the connection string first.
    EXPECT_FALSE(DSConnectionUtils::IsDriverConfigTakePrecedence(Settings({{"DriverConfigTakePrecedence", "true"}}),
                                                                 nullptr, none));
}

TEST_F(SourcesTest, BrowseConnectReportsARequiredKeyOnlyWhenNoOtherSourceHasIt)
{
    const DSConnectionSettingProperties driverWide(true, false, ALIASES, false, false);
    NeededSettings owned;
    Tavro::DSI::DSIConnSettingResponseMap& needed = owned.m_map;
    // Found nowhere, Port is asked for as required. The next three are added as optional, each for
    // another source: Key is in the driver-wide file, Host has its alias Server in the connection
    // string, and Database is covered by the alias argument Schema.
    DSConnectionUtils::VerifyRequiredSetting(tavro_wstring("Port"), Settings({}), needed, nullptr, driverWide);
    DSConnectionUtils::VerifyRequiredSetting(tavro_wstring("Key"), Settings({}), needed, nullptr, driverWide);
    DSConnectionUtils::VerifyRequiredSetting(tavro_wstring("Host"), Settings({{"Server", "h"}}), needed, nullptr,
                                             driverWide);
    DSConnectionUtils::VerifyRequiredSetting(tavro_wstring("Database"), Settings({{"Schema", "s"}}), needed, nullptr,
                                             driverWide, tavro_wstring("Schema"));
    // Present is in the connection string under its own name, if only with an empty value, and is
    // left out altogether. Five calls thus give four entries.
    DSConnectionUtils::VerifyRequiredSetting(tavro_wstring("Present"), Settings({{"Present", ""}}), needed, nullptr,
                                             driverWide);
    ASSERT_EQ(4u, needed.size());
    EXPECT_TRUE(needed.at(tavro_wstring("Port"))->IsRequired());
    EXPECT_FALSE(needed.at(tavro_wstring("Key"))->IsRequired());
    EXPECT_FALSE(needed.at(tavro_wstring("Host"))->IsRequired());
    EXPECT_FALSE(needed.at(tavro_wstring("Database"))->IsRequired());
}

TEST_F(SourcesTest, CustomPropertiesComeFromBothSourcesTheSecondWinning)
{
    std::map<std::string, std::string> properties;
    // The driver-wide file has no SSP_ key: add one through the connection
    // string in both orders.
    DSConnectionUtils::ExtractCustProps(
        Settings({{"ssp_spark.sql.shuffle.partitions", "8"}, {"SSP_", "alone"}, {"  SSP_Mixed.Case", "m"},
                  {"other", "x"}}),
        tavro_wstring("SSP_"), properties, false, false, false);
    // The prefix matches in any case and is cut off, with blanks before it: "  SSP_Mixed.Case"
    // gives Mixed.Case. SSP_ alone would leave an empty name and is dropped, as is other, which
    // lacks the prefix.
    EXPECT_EQ((std::map<std::string, std::string>{{"spark.sql.shuffle.partitions", "8"}, {"Mixed.Case", "m"}}),
              properties);
    properties.clear();
    DSConnectionUtils::ExtractCustProps(Settings({{"ssp_Mixed.Case", "m"}}), tavro_wstring("SSP_"), properties, true,
                                        true, false);
    // Here the names come out in lower case: Mixed.Case becomes mixed.case.
    EXPECT_EQ((std::map<std::string, std::string>{{"mixed.case", "m"}}), properties);
    properties.clear();
    // A driver-wide key of the prefix: the one wins that is read second.
    DSConnectionUtils::ExtractCustProps(Settings({{"Both", "cs"}}), tavro_wstring("Bo"), properties, true, false,
                                        false);
    // Bo is cut from Both, leaving th. The connection string's cs was stored first and then
    // overwritten by the driver-wide value.
    EXPECT_EQ("wide-both", properties["th"]);
    // The map is not cleared here: the call starts with wide-both under th, reads the driver-wide
    // file first and ends with cs, so entries already there are overwritten.
    DSConnectionUtils::ExtractCustProps(Settings({{"Both", "cs"}}), tavro_wstring("Bo"), properties, false, false,
                                        false);
    EXPECT_EQ("cs", properties["th"]);
}

TEST_F(SourcesTest, TheDriverIDFileCanTurnTheDriverWideConfigurationOn)
{
    const DSConnectionSettingProperties connectionStringOnly(false, false, ALIASES, false, false);
    tavro_wstring value("untouched");
    // Every switch in the properties is off, so a value can be found only if the driver-ID file
    // turned the driver-wide file on. The expected result follows the variable, and one test
    // covers both runs of the program.
    EXPECT_EQ(DriverIDTurnsDriverWideOn(),
              DSConnectionUtils::ReadSetting(tavro_wstring("WideOnly"), Settings({}), value, nullptr, false,
                                             connectionStringOnly));
    EXPECT_EQ(DriverIDTurnsDriverWideOn(), DSConnectionUtils::IsUseDriverWideConfigurations(false));
    // A true argument is enough by itself, with or without the entry in the driver-ID file.
    EXPECT_TRUE(DSConnectionUtils::IsUseDriverWideConfigurations(true));
}
