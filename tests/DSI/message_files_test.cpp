// The project's own message files: every key the code raises has a text with
// exactly as many placeholders as the raise gives parameters. The keys are
// listed in ErrorMessages/raised-keys.txt; code that raises a new key adds a
// line there and the text to the message file of its component.
#include "DSI/DSIMessageSource.h"
#include "DriverSupport/DSComponentId.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/SupportError.h"

#include "dsi_message_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

struct RaisedKey
{
    int32_t component;
    std::string key;
    int parameters;
};

std::vector<RaisedKey> ReadRaisedKeys()
{
    std::ifstream in(std::string(FERROW_ERROR_MESSAGES_DIR) + "raised-keys.txt");
    EXPECT_TRUE(in.good());
    std::vector<RaisedKey> keys;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || '#' == line[0])
        {
            continue;
        }
        std::istringstream fields(line);
        RaisedKey key{0, "", -1};
        fields >> key.component >> key.key >> key.parameters;
        // A key may hold blanks (the grammar's own texts are keys): the
        // parameter count is the last field, the key all between.
        const size_t keyStart = line.find(' ') + 1;
        const size_t countStart = line.find_last_of(' ');
        if (fields.fail() && (0 != keyStart) && (countStart > keyStart))
        {
            key.key = line.substr(keyStart, countStart - keyStart);
            key.parameters = std::stoi(line.substr(countStart + 1));
            fields.clear();
        }
        EXPECT_FALSE(fields.fail()) << "bad line: " << line;
        keys.push_back(key);
    }
    return keys;
}

size_t Occurrences(const std::string& in_text, const std::string& in_part)
{
    size_t count = 0;
    for (size_t at = in_text.find(in_part); std::string::npos != at; at = in_text.find(in_part, at + 1))
    {
        ++count;
    }
    return count;
}

class MessageFilesTest : public ::testing::Test
{
protected:
    MessageFilesTest() : m_driver(FERROW_ERROR_MESSAGES_DIR, m_log), m_source(new DSIMessageSource(true))
    {
        // The files of components outside the SDK's are registered by the
        // product at start-up.
        m_source->RegisterMessages("DSMessages", Tavro::DriverSupport::DS_ERROR);
        m_source->RegisterMessages("DSOAuthMessages", Tavro::DriverSupport::DS_OAUTH_ERROR);
        m_source->RegisterMessages("ThriftExtensionMessages", 200); // the transport extension
        m_source->RegisterMessages("FerrowODBCMessages", 100); // the product driver
    }

    CollectingLogger m_log;
    InstalledDriver m_driver;
    SharedPtr<DSIMessageSource> m_source;
};

} // namespace

TEST_F(MessageFilesTest, EveryRaisedKeyHasATextWithOnePlaceholderPerParameter)
{
    const std::vector<RaisedKey> keys = ReadRaisedKeys();
    ASSERT_FALSE(keys.empty());
    for (const RaisedKey& raised : keys)
    {
        SCOPED_TRACE(std::to_string(raised.component) + " " + raised.key);
        tavro_wstring text;
        int32_t code = 0;
        m_source->LoadMessage("en-US", tavro_wstring(raised.key), raised.component, text, code);
        const std::string utf8 = text.GetAsUTF8();
        EXPECT_NE(-1, code) << utf8;
        EXPECT_EQ(0u, utf8.find("[Tavro][")) << utf8;
        for (int i = 1; i <= raised.parameters; ++i)
        {
            EXPECT_EQ(1u, Occurrences(utf8, "%" + std::to_string(i) + "%")) << utf8;
        }
        EXPECT_EQ(0u, Occurrences(utf8, "%" + std::to_string(raised.parameters + 1) + "%")) << utf8;

        m_log.Clear();
        std::vector<tavro_wstring> parameters;
        for (int i = 1; i <= raised.parameters; ++i)
        {
            parameters.push_back(tavro_wstring("p" + std::to_string(i)));
        }
        m_source->LoadMessage("en-US", tavro_wstring(raised.key), raised.component, parameters, text);
        EXPECT_TRUE(m_log.Lines("Warning").empty()) << text.GetAsUTF8();
    }
}

TEST_F(MessageFilesTest, TheListNamesEachKeyOnceAndEverySupportErrorKey)
{
    std::map<std::pair<int32_t, std::string>, int> seen;
    for (const RaisedKey& raised : ReadRaisedKeys())
    {
        EXPECT_EQ(1, ++seen[std::make_pair(raised.component, raised.key)]) << raised.key << " is listed twice";
    }
    for (int type = QI_ERR_MIN; type <= QI_ERR_MAX; ++type)
    {
        const std::string key = SupportError(static_cast<SupportErrorType>(type)).GetMsgKey().GetAsUTF8();
        EXPECT_EQ(1u, seen.count(std::make_pair(SUPPORT_ERROR, key))) << key << " is not listed";
    }
}

TEST_F(MessageFilesTest, EachNativeErrorCodeNamesOneMessage)
{
    // Support staff look a message up by its native code, so no two keys of
    // the project's files may share one.
    const std::regex entry("Key=\"([^\"]+)\" NativeErrorCode=\"([0-9]+)\"");
    std::map<std::string, std::string> keyOfCode;
    size_t files = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::string(FERROW_ERROR_MESSAGES_DIR) + "en-US"))
    {
        if (".xml" != file.path().extension())
        {
            continue;
        }
        ++files;
        std::ifstream in(file.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it)
        {
            const auto inserted = keyOfCode.emplace((*it)[2].str(), (*it)[1].str());
            EXPECT_TRUE(inserted.second) << "native code " << (*it)[2].str() << " of " << (*it)[1].str()
                                         << " is also " << inserted.first->second << "'s";
        }
    }
    EXPECT_LT(0u, files);
    EXPECT_LT(100u, keyOfCode.size());
}

// Every error of the SQL engine's catalogue is listed, so its key is checked
// against the engine's message file.
#include "SQLEngine/SESqlError.h"

TEST_F(MessageFilesTest, TheListNamesEveryEngineErrorKey)
{
    std::set<std::string> engineKeys;
    for (const RaisedKey& raised : ReadRaisedKeys())
    {
        if (SQL_ENGINE_ERROR == raised.component)
        {
            engineKeys.insert(raised.key);
        }
    }
    for (int type = Tavro::SQLEngine::SE_ERR_MIN; type <= Tavro::SQLEngine::SE_ERR_MAX; ++type)
    {
        const std::string key =
            Tavro::SQLEngine::SESqlError(static_cast<Tavro::SQLEngine::SESqlErrorType>(type)).GetMsgKey().GetAsUTF8();
        EXPECT_EQ(1u, engineKeys.count(key)) << key << " is not listed";
    }
}
