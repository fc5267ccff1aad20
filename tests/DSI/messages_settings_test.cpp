// Where message files are looked for when the configuration names a message
// directory, and what happens when that setting changes. The settings reader
// is process-wide, so these run in a process of their own.
#include "DSI/DSIMessageSource.h"
#include "DSI/DSIXmlMessageReader.h"
#include "Support/TavroSettingReader.h"

#include "dsi_message_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

class MessageSettingsTest : public ::testing::Test
{
protected:
    MessageSettingsTest() : m_driver(m_dir.Path() + "drv/", m_log) {}

    void SetUp() override
    {
        setenv("FERROW_DSI_TEST_INI", (m_dir.Path() + "ferrow.ini").c_str(), 1);
        TavroSettingReader::InitializeInstance(L"ferrow.ini", L"FERROW_DSI_TEST_INI", L"Driver");
    }

    void TearDown() override
    {
        TavroSettingReader::Finalize();
        unsetenv("FERROW_DSI_TEST_INI");
    }

    void Configure(const std::string& in_messagesPath)
    {
        m_dir.Write("ferrow.ini", "[Driver]\nERRORMESSAGESPATH=" + in_messagesPath + "\n");
    }

    std::string Load(DSIMessageSource& in_source)
    {
        tavro_wstring text;
        in_source.LoadMessage("en-US", L"K", 100, text);
        return text.GetAsUTF8();
    }

    TempDirectory m_dir;
    CollectingLogger m_log;
    InstalledDriver m_driver;
};

} // namespace

TEST_F(MessageSettingsTest, ARelativeDirectoryIsUnderTheDriversDirectory)
{
    Configure("ErrorMessages");
    const std::vector<tavro_wstring> paths = DSIXmlMessageReader(L"ODBCMessages", "fr-FR").GetCandidatePaths(false);
    EXPECT_EQ(m_dir.Path() + "drv/ErrorMessages/fr-FR/ODBCMessages.xml", paths.at(0).GetAsUTF8());
    EXPECT_EQ(m_dir.Path() + "drv/ErrorMessages/ODBCMessages_fr-FR.xml", paths.at(1).GetAsUTF8());
}

TEST_F(MessageSettingsTest, AnAbsoluteDirectoryIsUsedAsWritten)
{
    Configure(m_dir.Path() + "shared/messages");
    const std::vector<tavro_wstring> paths = DSIXmlMessageReader(L"ODBCMessages", "fr-FR").GetCandidatePaths(false);
    EXPECT_EQ(m_dir.Path() + "shared/messages/fr-FR/ODBCMessages.xml", paths.at(0).GetAsUTF8());
    EXPECT_EQ(m_dir.Path() + "shared/messages/ODBCMessages_fr-FR.xml", paths.at(1).GetAsUTF8());
}

TEST_F(MessageSettingsTest, ChangingTheDirectoryMakesLaterLookupsReadTheNewFiles)
{
    m_dir.Write("first/en-US/CustomMessages.xml", XmlMessages(XmlPackage(100, "C", {{"K", 1, "first"}})));
    m_dir.Write("second/en-US/CustomMessages.xml", XmlMessages(XmlPackage(100, "C", {{"K", 1, "second"}})));
    Configure(m_dir.Path() + "first");
    DSIMessageSource source(true);
    source.RegisterMessages("CustomMessages", 100);
    const std::string handedOut = Load(source);
    EXPECT_EQ("[Tavro][C] (1) first", handedOut);

    // A reload of the configuration tells the listeners of every value that
    // changed; reloading starts from an empty reader, so the source listens
    // again as it did at its creation.
    Configure(m_dir.Path() + "second");
    TavroSettingReader::Finalize();
    TavroSettingReader::InitializeInstance(L"ferrow.ini", L"FERROW_DSI_TEST_INI", L"Driver");
    TavroSettingReader::RegisterListener(source, SETTING_ERRORMESSAGESPATH);
    EXPECT_EQ(m_dir.Path() + "second", TavroSettingReader::ReadSetting(SETTING_ERRORMESSAGESPATH));

    EXPECT_EQ("[Tavro][C] (1) second", Load(source));
    EXPECT_EQ("[Tavro][C] (1) first", handedOut);
}

TEST_F(MessageSettingsTest, AnUnreadableConfigurationGivesAFailureTextInsteadOfEndlessRetries)
{
    // Every read of a setting fails, and so does the lookup of the failure's
    // own text through the driver's message source: the inner failure is
    // described by the exception itself.
    m_dir.Write("ferrow.ini", "[Driver\nERRORMESSAGESPATH=x\n");
    SharedPtr<DSIMessageSource> source(new DSIMessageSource(true));
    m_driver.SetMessageSource(source.Get());
    source->RegisterMessages("CustomMessages", 100);

    const std::string text = Load(*source);
    m_driver.SetMessageSource(nullptr);

    EXPECT_EQ(0u, text.find("[Tavro][DSI] An error occurred while attempting to retrieve the error message for key "
                            "'K' and component ID 100: "))
        << text;
    EXPECT_NE(std::string::npos, text.find("IniParseError")) << text;
}
