// What a driver-support connection needs around it in a test: a driver with
// the properties a connection reads, an environment over it and a connection
// request of text settings.
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "DSI/IEnvironment.h"
#include "Support/AttributeData.h"
#include "Support/UtilityFactory.h"

#include "dsi_test_doubles.h"

namespace FerrowTest {

// Builds the surroundings of a driver-support connection in memory, so a test can construct one
// without a driver manager or ini files. Driver supplies the properties, Environment refers to a
// driver and passes on its message source, and Request holds a settings map that can be read and
// altered. The driver has to be created before the environment and outlive it, because only a
// reference is kept. Calls with nothing to offer answer with null or an empty pointer, or do
// nothing.
class Request : public Tavro::DSI::ConnectionSettingsRequest
{
public:
    explicit Request(const Tavro::DSI::DSIConnSettingRequestMap& in_settings) : m_settings(in_settings) {}
    virtual ~Request() = default;

    void AddOrUpdateConnectionSetting(const Tavro::Support::tavro_wstring& in_name,
                                      const Tavro::Support::Variant& in_value) override
    {
        // Adds the setting, or replaces its value when the name is already there.
        m_settings[in_name] = in_value;
    }
    const Tavro::DSI::DSIConnSettingRequestMap& GetSettings() const override { return m_settings; }
    // The same map as GetSettings, since a reference has to be returned; HasOdbcSettings reports
    // that there are no ODBC settings.
    const Tavro::DSI::DSIConnSettingRequestMap& GetOdbcSectionSettings() const override { return m_settings; }
    bool HasOdbcSettings() const override { return false; }
    // Every name counts as typed by the user, including those added later through
    // AddOrUpdateConnectionSetting.
    bool IsUserInputSetting(const Tavro::Support::tavro_wstring&) const override { return true; }
    void RemoveConnectionSetting(const Tavro::Support::tavro_wstring& in_name) override { m_settings.erase(in_name); }
    bool AreSettingsModifiable() const override { return true; }

private:
    Tavro::DSI::DSIConnSettingRequestMap m_settings;
};

class Environment : public Tavro::DSI::IEnvironment
{
public:
    explicit Environment(Tavro::DSI::IDriver& in_driver) : m_driver(in_driver) {}

    Tavro::Support::SharedPtr<Tavro::Support::IMessageSource> GetMessageSource() override
    {
        // Messages come from the driver's own source, so both give the same texts.
        return m_driver.GetMessageSource();
    }
    Tavro::Support::IWarningListener* GetWarningListener() override { return nullptr; }
    void RegisterWarningListener(Tavro::Support::IWarningListener*) override {}
    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> CreateConnection() override
    {
        // Empty: a test constructs its connection itself and hands it this environment.
        return Tavro::Support::AutoPtr<Tavro::DSI::IConnection>();
    }
    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> CreateConnection(Tavro::Support::ICredentials*) override
    {
        return Tavro::Support::AutoPtr<Tavro::DSI::IConnection>();
    }
    Tavro::Support::ILogger* GetLog() override { return nullptr; }
    Tavro::DSI::IDriver* GetParentDriver() override { return &m_driver; }
    Tavro::Support::AttributeData* GetProperty(Tavro::DSI::DSIEnvPropertyKey) override { return nullptr; }
    void SetProperty(Tavro::DSI::DSIEnvPropertyKey, Tavro::Support::AutoPtr<Tavro::Support::AttributeData>) override {}

private:
    Tavro::DSI::IDriver& m_driver;
};

// The properties are set in the constructor, so the driver is ready as soon as it exists.
class Driver : public PropertyDriver
{
public:
    Driver()
    {
        // What installing a driver as the process's reads.
        SetInt32Property(Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, 65532);
        SetInt32Property(Tavro::DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, 65532);
        SetInt32Property(Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, 65532);
        // What a connection copies.
        SetWStringProperty(Tavro::DSI::DSI_DRIVER_DRIVER_NAME, Tavro::Support::tavro_wstring("Ferrow"));
        SetWStringProperty(Tavro::DSI::DSI_DRIVER_DRIVER_VER, Tavro::Support::tavro_wstring("01.00.0000"));
    }

    Tavro::Support::AutoPtr<Tavro::Support::UtilityFactory> CreateUtilityFactory() override
    {
        // Every call makes a new factory, which the returned pointer owns.
        return Tavro::Support::AutoPtr<Tavro::Support::UtilityFactory>(new Tavro::Support::UtilityFactory());
    }
};

} // namespace FerrowTest
