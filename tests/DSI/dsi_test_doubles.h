// Small implementations of the DSI interfaces for tests of the interfaces'
// own default bodies: every operation a test does not look at does nothing.
#pragma once

#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Support/UtilityFactory.h"
#include "Support/AttributeData.h"
#include "Support/IMessageSource.h"

#include <map>
#include <stdexcept>
#include <string>

namespace FerrowTest {

// A connection that implements only what the interface leaves pure.
class BareConnection : public Tavro::DSI::IConnection
{
public:
    using AttributeData = Tavro::Support::AttributeData;
    using tavro_wstring = Tavro::Support::tavro_wstring;

    // The services of this connection are null pointers, so code under test that uses one without
    // checking fails at once instead of working against a hidden default.
    Tavro::Support::SharedPtr<Tavro::Support::IMessageSource> GetMessageSource() override { return nullptr; }
    Tavro::Support::IWarningListener* GetWarningListener() override { return nullptr; }
    void RegisterWarningListener(Tavro::Support::IWarningListener*) override {}
    void BeginTransaction() override {}
    void ClonePropertyMap(Tavro::DSI::DSIConnPropertyMap&) override {}
    void Commit() override {}
    // An empty AutoPtr means that no statement was made. A test that needs one has to override
    // this method.
    Tavro::Support::AutoPtr<Tavro::DSI::IStatement> CreateStatement() override
    {
        return Tavro::Support::AutoPtr<Tavro::DSI::IStatement>();
    }
    void Disconnect() override {}
    AttributeData* GetCustomProperty(int32_t) override { return nullptr; }
    // Some enumerator has to be returned. It describes no real property, since IsCustomProperty
    // answers false for every key.
    Tavro::Support::AttributeType GetCustomPropertyType(int32_t) override { return Tavro::Support::ATTR_INT32; }
    tavro_wstring GetDataSourceName() override { return tavro_wstring(); }
    std::string GetLocale() override { return "en-US"; }
    Tavro::Support::ILogger* GetLog() override { return nullptr; }
    Tavro::DSI::IMetadataFilterFactory* GetMetadataFilterFactory() override { return nullptr; }
    Tavro::DSI::IEnvironment* GetParentEnvironment() override { return nullptr; }
    AttributeData* GetProperty(Tavro::DSI::DSIConnPropertyKey) override { return nullptr; }
    Tavro::DSI::ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() override { return nullptr; }
    Tavro::Support::SqlConverterFactory* GetSqlConverterFactory() override { return nullptr; }
    Tavro::Support::SqlDataFactory* GetSqlDataFactory() override { return nullptr; }
    Tavro::Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities() override { return nullptr; }
    Tavro::Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() override { return nullptr; }
    Tavro::Support::SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() override { return nullptr; }
    Tavro::Support::SqlCTypeMetadataFactory* GetSqlCTypeMetadataFactory() override { return nullptr; }
    Tavro::Support::TypeConversionInfo* GetTypeConversionInfo() override { return nullptr; }
    Tavro::Support::SqlCDataPool* GetSqlCDataPool() override { return nullptr; }
    bool IsCustomProperty(int32_t) override { return false; }
    bool IsSensitiveAttribute(const tavro_wstring&) override { return false; }
    void RegisterTransactionStateListener(Tavro::DSI::ITransactionStateListener*) override {}
    void Reset() override {}
    void Rollback() override {}
    // The value arrives by AutoPtr, so ownership passes to the call and nothing is stored.
    // GetCustomProperty goes on returning null after a set; SetProperty and GetProperty behave
    // alike.
    void SetCustomProperty(int32_t, Tavro::Support::AutoPtr<AttributeData>) override {}
    void SetProperty(Tavro::DSI::DSIConnPropertyKey, Tavro::Support::AutoPtr<AttributeData>) override {}
    // The text is copied unchanged, so a caller gets usable SQL back and not an output string left
    // as it was.
    void ToNativeSQL(const tavro_wstring& in_sql, tavro_wstring& out_nativeSql) override { out_nativeSql = in_sql; }
    void OnCancel() override {}
    void ClearCancel() override {}
    // The setting descriptions are not built yet; no test of the interfaces asks.
    const std::map<uint32_t, Tavro::DSI::ConnectionSettingInfo>& GetConnectionSettingInfo() override
    {
        // The method returns a reference, so there is no null to give back as the other getters
        // do. Throwing makes an unexpected call show up as a test failure.
        throw std::logic_error("no connection setting descriptions in this test");
    }
    void SetAppDialogInfo(bool, void*) override {}
    // The filter factories are not built yet; no test of the interfaces asks.
    Tavro::Support::AutoPtr<Tavro::DSI::IMetadataFilterFactory> CreateMetadataFilterFactory() override
    {
        // This throws where CreateStatement returns an empty pointer, so a default body that
        // starts to need the factory is noticed at the call.
        throw std::logic_error("no metadata filter factory in this test");
    }
    void DoReset() override {}
    // Every catalog name is accepted, so a test of rejected catalogs needs its own override.
    bool IsValidCatalog(const tavro_wstring&) override { return true; }
    // This agrees with the null window handle below: no dialog is allowed and there is no parent
    // to show one on.
    bool IsDialogAllowed() override { return false; }
    void* GetParentWindowHandle() override { return nullptr; }
};

// A driver whose properties are a plain map the test fills; it records the
// instance id it was given.
class PropertyDriver : public Tavro::DSI::IDriver
{
public:
    using AttributeData = Tavro::Support::AttributeData;

    // Both counters start at zero, so a test can tell a driver that was never given an id from one
    // that was.
    PropertyDriver() : m_instanceID(0), m_setInstanceCalls(0) {}

    // The value is wrapped in a new attribute, and Detach gives up the AutoPtr's claim as the map
    // takes the pointer over. Without Detach both would delete the same object.
    void SetInt32Property(Tavro::DSI::DSIDriverPropertyKey in_key, int32_t in_value)
    {
        m_properties.TakeOwnership(in_key, AttributeData::MakeNewInt32AttributeData(in_value).Detach());
    }

    // The general form, for attributes of any type a test builds itself. The caller's AutoPtr has
    // to be moved in, and the map owns the attribute from then on.
    void SetProperty(Tavro::DSI::DSIDriverPropertyKey in_key, Tavro::Support::AutoPtr<AttributeData> in_value)
    {
        m_properties.TakeOwnership(in_key, in_value.Detach());
    }

    void SetWStringProperty(Tavro::DSI::DSIDriverPropertyKey in_key, const Tavro::Support::tavro_wstring& in_value)
    {
        m_properties.TakeOwnership(in_key, AttributeData::MakeNewWStringAttributeData(in_value).Detach());
    }

    // The location is copied into the member that GetDriverLocation returns by reference, so a
    // reference obtained earlier shows the new text after this call.
    void SetLocation(const Tavro::Support::tavro_wstring& in_location) { m_location = in_location; }
    // Only the address is kept, so the logger must outlive its use through GetDriverLog.
    void SetLog(Tavro::Support::ILogger* in_log) { m_log = in_log; }
    void SetMessageSource(Tavro::Support::IMessageSource* in_source) { m_messageSource = in_source; }

    // Counts the SetInstanceID calls, so a test can tell a repeated id from one that was set once.
    int GetSetInstanceCalls() const { return m_setInstanceCalls; }

    // An empty AutoPtr is returned, so this driver cannot be used to reach an environment or a
    // connection. The two other Create methods below do the same.
    Tavro::Support::AutoPtr<Tavro::DSI::IEnvironment> CreateEnvironment() override
    {
        return Tavro::Support::AutoPtr<Tavro::DSI::IEnvironment>();
    }
    // Null until SetLog has been called, so code that logs through this driver in a test without a
    // logger has to cope with null.
    Tavro::Support::ILogger* GetDriverLog() override { return m_log; }
    Tavro::Support::ThreadEventHandler GetEventHandler() override { return nullptr; }
    uint64_t GetInstanceID() override { return m_instanceID; }
    // A SharedPtr is built from the plain pointer at each call, and it is null when no source was
    // set.
    Tavro::Support::SharedPtr<Tavro::Support::IMessageSource> GetMessageSource() override { return m_messageSource; }
    AttributeData* GetProperty(Tavro::DSI::DSIDriverPropertyKey in_key) override
    {
        // find is used so that a lookup does not add an entry. A key the test did not fill gives
        // null and no exception, and a found attribute stays the map's property, so the caller
        // must not delete it.
        auto found = m_properties.find(in_key);
        return (m_properties.end() == found) ? nullptr : found->second;
    }
    bool IsDriverUnloading() override { return false; }
    void SetDriverUnloadingFlag() override {}
    void SetInstanceID(uint64_t in_instanceID) override
    {
        // The last id replaces earlier ones while the count keeps growing: ids 5 and then 0 leave
        // id 0 and a count of 2.
        m_instanceID = in_instanceID;
        ++m_setInstanceCalls;
    }
    Tavro::Support::AutoPtr<Tavro::Support::UtilityFactory> CreateUtilityFactory() override
    {
        return Tavro::Support::AutoPtr<Tavro::Support::UtilityFactory>();
    }
    Tavro::Support::AutoPtr<Tavro::Support::ICredentialFactory> CreateCredentialFactory() override
    {
        return Tavro::Support::AutoPtr<Tavro::Support::ICredentialFactory>();
    }
    const Tavro::Support::tavro_wstring& GetDriverLocation() const override { return m_location; }

private:
    // The map owns its attributes, which is why the setters pass it detached pointers and the
    // class has no destructor of its own.
    Tavro::Support::AutoValueMap<Tavro::DSI::DSIDriverPropertyKey, AttributeData> m_properties;
    Tavro::Support::tavro_wstring m_location{L""};
    // Not owned either; the logger belongs to the test.
    Tavro::Support::ILogger* m_log = nullptr;
    // Not shared: the test owns the source and clears it before it goes.
    Tavro::Support::IMessageSource* m_messageSource = nullptr;
    uint64_t m_instanceID;
    int m_setInstanceCalls;
};

} // namespace FerrowTest
