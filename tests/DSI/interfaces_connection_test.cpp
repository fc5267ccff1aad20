// The default bodies of the connection interface: which operations a driver
// must replace, how the request forms reach the map forms, and the built-in
// answers about credentials, accepted values and connection-string keys.
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "Support/AttributeData.h"

#include "dsi_test_doubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using FerrowTest::BareConnection;

namespace {

// The ODBC layer's view of one connect call, reduced to the settings map.
class MapRequest : public ConnectionSettingsRequest
{
public:
    virtual ~MapRequest() = default;

    void AddOrUpdateConnectionSetting(const tavro_wstring& in_name, const Variant& in_value) override
    {
        m_settings[in_name] = in_value;
    }
    const DSIConnSettingRequestMap& GetSettings() const override { return m_settings; }
    const DSIConnSettingRequestMap& GetOdbcSectionSettings() const override { return m_settings; }
    bool HasOdbcSettings() const override { return false; }
    bool IsUserInputSetting(const tavro_wstring&) const override { return true; }
    void RemoveConnectionSetting(const tavro_wstring& in_name) override { m_settings.erase(in_name); }
    bool AreSettingsModifiable() const override { return true; }

    DSIConnSettingRequestMap m_settings;
};

// A connection written against the map forms only.
class MapFormConnection : public BareConnection
{
public:
    using BareConnection::Connect;
    using BareConnection::PromptDialog;
    using BareConnection::UpdateConnectionSettings;

    void Connect(const DSIConnSettingRequestMap& in_settings) override { m_connectedWith = in_settings; }

    void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings, DSIConnSettingResponseMap&) override
    {
        m_updatedWith = in_settings;
    }

    bool PromptDialog(DSIConnSettingResponseMap&, DSIConnSettingRequestMap& io_settings, void*, PromptType) override
    {
        io_settings[L"host"] = Variant(std::string("server-b"));
        io_settings[L"Port"] = Variant(std::string("10001"));
        io_settings.erase(L"UID");
        return m_dialogCompletes;
    }

    bool m_dialogCompletes = true;
    DSIConnSettingRequestMap m_connectedWith;
    DSIConnSettingRequestMap m_updatedWith;
};

std::string SettingText(const DSIConnSettingRequestMap& in_settings, const wchar_t* in_name)
{
    const auto found = in_settings.find(in_name);
    return (in_settings.end() == found) ? std::string("<absent>") : found->second.GetStringValue();
}

MapRequest RequestWithHostAndUser()
{
    MapRequest request;
    request.AddOrUpdateConnectionSetting(L"HOST", Variant(std::string("server-a")));
    request.AddOrUpdateConnectionSetting(L"UID", Variant(std::string("bob")));
    return request;
}

} // namespace

TEST(IConnectionDefaultsTest, AConnectionThatImplementsNeitherFormFailsWithTheSentenceAsText)
{
    BareConnection connection;
    MapRequest request = RequestWithHostAndUser();
    DSIConnSettingResponseMap response;
    const struct
    {
        const char* name;
        std::function<void()> call;
        const char* key;
    } cases[] = {
        {"Connect (request)", [&] { connection.Connect(static_cast<const ConnectionSettingsRequest&>(request)); },
         "Connect(const ConnectionSettingsRequest& in_connSettingsRequest) must be implemented"},
        {"Connect (map)", [&] { connection.Connect(request.GetSettings()); },
         "Connect(const ConnectionSettingsRequest& in_connSettingsRequest) must be implemented"},
        {"UpdateConnectionSettings (request)",
         [&] { connection.UpdateConnectionSettings(static_cast<const ConnectionSettingsRequest&>(request), response); },
         "UpdateConnectionSettings(const ConnectionSettingsRequest& in_connectionSettingsHelper, "
         "DSIConnSettingResponseMap& out_connectionSettings) must be implemented"},
        {"PromptDialog (request)",
         [&] { connection.PromptDialog(response, request, nullptr, static_cast<PromptType>(1)); },
         "Tavro::DSI::IConnection::PromptDialog not implemented"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.call();
            ADD_FAILURE() << "nothing raised";
        }
        catch (const DSIException& e)
        {
            EXPECT_STREQ("HY000", SQLState(e.GetStateKey()).c_str());
            EXPECT_EQ(DSI_ERROR, e.GetComponentId());
            EXPECT_EQ(c.key, e.GetMessageKeyOrText().GetAsUTF8());
            EXPECT_FALSE(e.HasMessageParams());
            EXPECT_EQ(-1, e.GetRowNumber());
            EXPECT_EQ(-1, e.GetColumnNumber());
        }
    }
}

TEST(IConnectionDefaultsTest, RequestFormsReachTheMapFormsWithTheRequestSettings)
{
    MapFormConnection connection;
    MapRequest request = RequestWithHostAndUser();
    DSIConnSettingResponseMap response;

    connection.Connect(static_cast<const ConnectionSettingsRequest&>(request));
    connection.UpdateConnectionSettings(static_cast<const ConnectionSettingsRequest&>(request), response);

    EXPECT_EQ("server-a", SettingText(connection.m_connectedWith, L"host"));
    EXPECT_EQ("bob", SettingText(connection.m_updatedWith, L"uid"));
    EXPECT_TRUE(response.empty());
}

TEST(IConnectionDefaultsTest, ACompletedDialogWritesItsSettingsBackButRemovesNothing)
{
    MapFormConnection connection;
    MapRequest request = RequestWithHostAndUser();
    DSIConnSettingResponseMap response;

    EXPECT_TRUE(connection.PromptDialog(response, request, nullptr, static_cast<PromptType>(2)));

    EXPECT_EQ("server-b", SettingText(request.m_settings, L"HOST"));
    EXPECT_EQ("10001", SettingText(request.m_settings, L"PORT"));
    EXPECT_EQ("bob", SettingText(request.m_settings, L"UID"));
}

TEST(IConnectionDefaultsTest, ACancelledDialogLeavesTheRequestAsItWas)
{
    MapFormConnection connection;
    connection.m_dialogCompletes = false;
    MapRequest request = RequestWithHostAndUser();
    DSIConnSettingResponseMap response;

    EXPECT_FALSE(connection.PromptDialog(response, request, nullptr, static_cast<PromptType>(2)));

    EXPECT_EQ("server-a", SettingText(request.m_settings, L"HOST"));
    EXPECT_EQ("<absent>", SettingText(request.m_settings, L"PORT"));
    EXPECT_EQ(2u, request.m_settings.size());
}

TEST(IConnectionDefaultsTest, CredentialAttributesAreExactlyUidAndPwdInAnyCase)
{
    const BareConnection connection;
    for (const wchar_t* name : {L"UID", L"uid", L"Uid", L"PWD", L"pwd", L"pWd"})
    {
        EXPECT_TRUE(connection.IsCredentialAttribute(name)) << tavro_wstring(name).GetAsUTF8();
    }
    for (const wchar_t* name : {L"UIDX", L"PWD2", L"US", L"PASSWORD", L"", L"U ID"})
    {
        EXPECT_FALSE(connection.IsCredentialAttribute(name)) << tavro_wstring(name).GetAsUTF8();
    }
}

TEST(IConnectionDefaultsTest, AccessModeAndAutocommitAcceptOnlyZeroAndOne)
{
    BareConnection connection;
    const struct
    {
        DSIConnPropertyKey key;
        uint64_t value;
        bool supported;
    } cases[] = {
        {DSI_CONN_AUTOCOMMIT, 0, true},           {DSI_CONN_AUTOCOMMIT, 1, true},   {DSI_CONN_AUTOCOMMIT, 2, false},
        {DSI_CONN_ACCESS_MODE, 1, true},          {DSI_CONN_ACCESS_MODE, 7, false}, {DSI_CONN_LOGIN_TIMEOUT, 2, true},
        {DSI_CONN_PACKET_SIZE, UINT64_MAX, true},
    };
    for (const auto& c : cases)
    {
        const AutoPtr<AttributeData> value = AttributeData::MakeNewUIntNativeAttributeData(c.value);
        EXPECT_EQ(c.supported, connection.IsValueSupported(c.key, *value)) << c.key << " = " << c.value;
    }
    const AutoPtr<AttributeData> narrow = AttributeData::MakeNewUInt32AttributeData(2);
    EXPECT_FALSE(connection.IsValueSupported(DSI_CONN_AUTOCOMMIT, *narrow));
}

TEST(IConnectionDefaultsTest, OnlyTheLocaleKeyIsBuiltIn)
{
    BareConnection first;
    BareConnection second;
    const DSIConnStrBehaviourMap& behaviour = first.GetDefaultConnStrBehaviour();
    ASSERT_EQ(1u, behaviour.size());
    EXPECT_EQ("LOCALE", behaviour.at(CONN_STR_BEHAVIOUR_LOCALE).GetAsUTF8());
    EXPECT_EQ(0u, behaviour.count(CONN_STR_BEHAVIOUR_QUERY_TIMEOUT));
    EXPECT_EQ(&behaviour, &second.GetDefaultConnStrBehaviour());
}

TEST(IConnectionDefaultsTest, NoSimilarValueIsOfferedAndTheResultStringIsLeftAlone)
{
    BareConnection connection;
    AutoPtr<AttributeData> value = AttributeData::MakeNewUInt32AttributeData(5);
    EXPECT_FALSE(connection.GetNewSimilarValue(DSI_CONN_AUTOCOMMIT, *value));
    EXPECT_EQ(5u, value->GetUInt32Value());

    MapRequest request = RequestWithHostAndUser();
    DSIConnSettingRequestMap settings = request.GetSettings();
    connection.UpdateResultConnectionString(settings);
    EXPECT_EQ(2u, settings.size());
    EXPECT_TRUE(connection.CanPrompt(request));
}
