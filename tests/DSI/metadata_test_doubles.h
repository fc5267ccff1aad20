// A connection with settable properties and its own type-metadata factory,
// and a statement under it: enough of the DSI for column, catalog-column and
// semantics tests.
#pragma once

#include "dsi_test_doubles.h"

#include "DSI/IDataEngine.h"
#include "DSI/IStatement.h"
#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace FerrowTest {

// Values sit in a map owned by the connection, and a key that was not set reads as null instead of
// raising. The getters hand out pointers into the connection, so these are valid only while it
// lives.
class PropertyConnection : public BareConnection
{
public:
    PropertyConnection()
    {
        // The utilities and both encodings are set here, before GetSqlTypeMetadataFactory can hand
        // the factory out, so a test gets one that is ready for use.
        m_typeFactory.SetSqlDataTypeUtilities(&m_typeUtilities);
        m_typeFactory.SetCharEncoding(Tavro::Support::ENC_UTF_8);
        m_typeFactory.SetWCharEncoding(Tavro::Support::ENC_UTF_16LE);
    }

    void SetUInt16Property(Tavro::DSI::DSIConnPropertyKey in_key, uint16_t in_value)
    {
        // Detach gives up the AutoPtr's hold so that the map becomes the sole owner; with the
        // pointer still held on both sides, the value would be deleted twice.
        m_properties.TakeOwnership(in_key, AttributeData::MakeNewUInt16AttributeData(in_value).Detach());
    }

    void SetWStringProperty(Tavro::DSI::DSIConnPropertyKey in_key, const tavro_wstring& in_value)
    {
        m_properties.TakeOwnership(in_key, AttributeData::MakeNewWStringAttributeData(in_value).Detach());
    }

    AttributeData* GetProperty(Tavro::DSI::DSIConnPropertyKey in_key) override
    {
        auto found = m_properties.find(in_key);
        // The map keeps ownership of the value returned, so the caller must not delete it.
        return (m_properties.end() == found) ? nullptr : found->second;
    }

    Tavro::Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() override { return &m_typeFactory; }

private:
    Tavro::Support::AutoValueMap<Tavro::DSI::DSIConnPropertyKey, AttributeData> m_properties;
    // Declared before the factory, which is given its address: members are destroyed in reverse
    // order, so the utilities outlast the factory.
    Tavro::Support::SqlDataTypeUtilities m_typeUtilities;
    Tavro::Support::SqlTypeMetadataFactory m_typeFactory;
};

// A statement of the given connection; everything else does nothing.
class ChildStatement : public Tavro::DSI::IStatement
{
public:
    using AttributeData = Tavro::Support::AttributeData;
    using tavro_wstring = Tavro::Support::tavro_wstring;

    // The connection is held by reference and not owned, so it must outlive the statement.
    explicit ChildStatement(Tavro::DSI::IConnection& in_connection) : m_connection(in_connection) {}

    Tavro::Support::SharedPtr<Tavro::Support::IMessageSource> GetMessageSource() override { return nullptr; }
    Tavro::Support::IWarningListener* GetWarningListener() override { return nullptr; }
    void RegisterWarningListener(Tavro::Support::IWarningListener*) override {}
    void ClonePropertyMap(Tavro::DSI::DSIStmtPropertyMap&) override {}
    Tavro::Support::AutoPtr<Tavro::DSI::IDataEngine> CreateDataEngine() override
    {
        // An empty pointer: code that asks this statement for an engine gets none.
        return Tavro::Support::AutoPtr<Tavro::DSI::IDataEngine>();
    }
    AttributeData* GetCustomProperty(int32_t) override { return nullptr; }
    Tavro::Support::AttributeType GetCustomPropertyType(int32_t) override { return Tavro::Support::ATTR_INT32; }
    Tavro::Support::ILogger* GetLog() override { return nullptr; }
    Tavro::Support::AutoPtr<AttributeData> GetNewSimilarValue(Tavro::DSI::DSIStmtPropertyKey, AttributeData*) override
    {
        return Tavro::Support::AutoPtr<AttributeData>();
    }
    Tavro::DSI::IConnection* GetParentConnection() override { return &m_connection; }
    AttributeData* GetProperty(Tavro::DSI::DSIStmtPropertyKey) override { return nullptr; }
    bool IsCustomProperty(int32_t) override { return false; }
    // Accepting each value fits GetNewSimilarValue, which has no substitute to offer and returns
    // an empty pointer.
    bool IsValueSupported(Tavro::DSI::DSIStmtPropertyKey, AttributeData*) override { return true; }
    void NotifyCursorNameChange(const tavro_wstring&) override {}
    void SetCustomProperty(int32_t, Tavro::Support::AutoPtr<AttributeData>) override {}
    // The value arrives by AutoPtr and is freed with the parameter, so a later GetProperty still
    // returns null.
    void SetProperty(Tavro::DSI::DSIStmtPropertyKey, Tavro::Support::AutoPtr<AttributeData>) override {}
    void OnCancel() override {}
    void ClearCancel() override {}

private:
    Tavro::DSI::IConnection& m_connection;
};

} // namespace FerrowTest
