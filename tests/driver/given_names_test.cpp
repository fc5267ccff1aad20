// Whether a connect's sources may give a key: never false for a key a read
// would find.
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneGivenNames.h"

#include "DriverSupport/DSConnectionSettingProperties.h"
#include "Support/Variant.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Tavro::DriverSupport::DSAliasKeyMap;
using Tavro::DriverSupport::DSConnectionSettingProperties;
using Tavro::Drune::DruneGivenNames;
using Tavro::Drune::GetConnectionKeyAliasesMap;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;

namespace {

DruneGivenNames::SettingsMap Settings(const std::vector<std::string>& in_names)
{
    DruneGivenNames::SettingsMap settings;
    for (const std::string& name : in_names)
    {
        settings[tavro_wstring(name.c_str(), static_cast<int32_t>(name.size()), Tavro::Support::ENC_UTF_8)] =
            Variant(tavro_wstring("1"));
    }
    return settings;
}

// The product's alias table, read in place as a connect reads it; the
// driver-ID file left out.
DSConnectionSettingProperties ProductProperties()
{
    return DSConnectionSettingProperties::SharingAliases(true, false, GetConnectionKeyAliasesMap(), false, false);
}

} // namespace

TEST(DruneGivenNamesTest, AnswersForTheGivenNamesInAnyCaseAndTheirAliases)
{
    const DSConnectionSettingProperties properties = ProductProperties();
    const struct
    {
        std::vector<std::string> given;
        const char* key;
        bool mayGive;
    } cases[] = {
        {{}, "EnableErrorEmulation", false},
        {{"EnableErrorEmulation"}, "EnableErrorEmulation", true},
        {{"enableerroremulation"}, "EnableErrorEmulation", true},
        {{"ENABLEERROREMULATION"}, "EnableErrorEmulation", true},
        {{"EnableErrorEmulation"}, "FetchErrEmulationInfo", false},
        {{"EnableErrorEmulatio"}, "EnableErrorEmulation", false},
        // An alias given supplies its key.
        {{"user id"}, "UID", true},
        {{"UserName"}, "UID", true},
        // A key given does not supply its aliases.
        {{"UID"}, "User ID", false},
        {{"User ID"}, "PWD", false},
        // A name outside ASCII may equal a key under the locale's rule.
        {{"EnableErrorEmulat\xC4\xB0on"}, "FetchErrEmulationInfo", true},
    };
    for (const auto& c : cases)
    {
        const DruneGivenNames names(Settings(c.given), properties);
        EXPECT_EQ(c.mayGive, names.MayGive(c.key)) << c.key << " given " << ::testing::PrintToString(c.given);
    }
}

TEST(DruneGivenNamesTest, KnowsNothingWithoutTheProductAliasTable)
{
    EXPECT_TRUE(DruneGivenNames().MayGive("EnableErrorEmulation"));
    // Another table's aliases could supply any key.
    const DSAliasKeyMap otherAliases = {{tavro_wstring("EnableErrorEmulation"), {tavro_wstring("EEE")}}};
    const DSConnectionSettingProperties copied(true, false, otherAliases, false, false);
    EXPECT_TRUE(DruneGivenNames(Settings({"EEE"}), copied).MayGive("EnableErrorEmulation"));
    EXPECT_TRUE(DruneGivenNames(Settings({}), copied).MayGive("EnableErrorEmulation"));
}
