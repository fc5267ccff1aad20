// Whether a connect's sources may give a key: never false for a key a read
// would find.
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneGivenNames.h"

#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "Support/Variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using Tavro::DriverSupport::DSAliasKeyMap;
using Tavro::DriverSupport::DSConnectionSettingProperties;
using Tavro::DriverSupport::DSConnectionUtils;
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
        const DruneGivenNames::SettingsMap settings = Settings(c.given);
        const DruneGivenNames names(settings, properties);
        EXPECT_EQ(c.mayGive, names.MayGive(c.key)) << c.key << " given " << ::testing::PrintToString(c.given);
        // The same answer for the wide key read from the same map.
        EXPECT_EQ(c.mayGive, names.MayGive(settings, tavro_wstring(c.key)))
            << c.key << " given " << ::testing::PrintToString(c.given);
    }
}

TEST(DruneGivenNamesTest, AWideKeyMayBeGivenByAnotherMapOrOutsideAscii)
{
    const DruneGivenNames::SettingsMap settings = Settings({"UID"});
    const DruneGivenNames names(settings, ProductProperties());
    EXPECT_FALSE(names.MayGive(settings, tavro_wstring("PWD")));
    // A map the names were not taken from, even one of the same names.
    const DruneGivenNames::SettingsMap other = Settings({"UID"});
    EXPECT_TRUE(names.MayGive(other, tavro_wstring("PWD")));
    // Folded by the locale's rule, a key outside ASCII could equal a name.
    EXPECT_TRUE(names.MayGive(settings, tavro_wstring("\xC4\xB0"
                                                      "D",
                                                      3, Tavro::Support::ENC_UTF_8)));
    // A long name as much as a short one.
    const DruneGivenNames::SettingsMap longNamed = Settings({std::string(300, 'p')});
    const DruneGivenNames longNames(longNamed, ProductProperties());
    EXPECT_TRUE(longNames.MayGive(longNamed, tavro_wstring(std::string(300, 'P'))));
    EXPECT_FALSE(longNames.MayGive(longNamed, tavro_wstring(std::string(299, 'P'))));
}

TEST(DruneGivenNamesTest, EveryAsciiCharacterEqualsOnlyItselfAndItsOtherCase)
{
    const auto lower = [](int in_c) { return ('A' <= in_c && in_c <= 'Z') ? in_c + ('a' - 'A') : in_c; };
    // The character last in a whole second word, alone in a third one, and
    // in a name shorter than a word.
    for (const std::string& start : {std::string("abcdefg"), std::string("abcdefgh"), std::string("ab")})
    {
        std::string upper = start;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(c - 0x20); });
        for (int given = 1; given < 0x80; ++given)
        {
            const DruneGivenNames::SettingsMap settings = Settings({start + static_cast<char>(given)});
            const DruneGivenNames names(settings, ProductProperties());
            for (int key = 1; key < 0x80; ++key)
            {
                const std::string read = upper + static_cast<char>(key);
                EXPECT_EQ(lower(given) == lower(key), names.MayGive(settings, tavro_wstring(read)))
                    << given << " given, " << key << " read after " << start;
                EXPECT_EQ(lower(given) == lower(key), names.MayGive(read.c_str()))
                    << given << " given, " << key << " read after " << start;
            }
        }
    }
}

TEST(DruneGivenNamesTest, ReadsThroughTheNamesFindWhatTheSourcesGiveAndRaiseForARequiredKey)
{
    DSConnectionSettingProperties properties = ProductProperties();
    DruneGivenNames::SettingsMap settings = Settings({"user id", "Host"});
    settings[tavro_wstring("user id")] = Variant(tavro_wstring("alice"));
    const DruneGivenNames names(settings, properties);
    properties.m_givenNames = &names;
    tavro_wstring value;
    // By an alias, and in another case.
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(tavro_wstring("UID"), settings, value, nullptr, false, properties));
    EXPECT_EQ(std::string("alice"), value.GetAsUTF8());
    EXPECT_TRUE(DSConnectionUtils::ReadSetting(tavro_wstring("HOST"), settings, value, nullptr, false, properties));
    EXPECT_EQ(std::string("1"), value.GetAsUTF8());
    value = tavro_wstring("kept");
    EXPECT_FALSE(DSConnectionUtils::ReadSetting(tavro_wstring("PWD"), settings, value, nullptr, false, properties));
    EXPECT_EQ(std::string("kept"), value.GetAsUTF8());
    EXPECT_ANY_THROW(DSConnectionUtils::ReadSetting(tavro_wstring("PWD"), settings, value, nullptr, true, properties));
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
