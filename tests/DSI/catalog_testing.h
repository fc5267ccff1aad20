// A driver, environment, connection and statement on the DSI bases for tests
// of catalog functions: the connection makes real type metadata, value
// holders and filter factories, and the test sets the environment's ODBC
// version and data-access interface and the driver's catalog filtering.
#pragma once

#include "metadata_test_doubles.h"

#include "DSI/DSIConnection.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/AttributeData.h"
#include "Support/Platform.h"
#include "Support/Variant.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/UtilityFactory.h"

#include <cstring>

namespace FerrowTest {

class CatalogDriver : public PropertyDriver
{
public:
    CatalogDriver()
    {
        SetCatalogFiltering(true);
        // The connection base copies these.
        SetWStringProperty(Tavro::DSI::DSI_DRIVER_DRIVER_NAME, L"Ferrow Catalog Test Driver");
        SetWStringProperty(Tavro::DSI::DSI_DRIVER_DRIVER_VER, L"01.00.0000");
    }

    void SetCatalogFiltering(bool in_isOn)
    {
        SetProperty(Tavro::DSI::DSI_DRIVER_EXACT_CATALOG_RESTRICTIONS,
                    Tavro::Support::AttributeData::MakeNewUInt32AttributeData(in_isOn ? 1 : 0));
    }

    Tavro::Support::AutoPtr<Tavro::Support::UtilityFactory> CreateUtilityFactory() override
    {
        return Tavro::Support::AutoPtr<Tavro::Support::UtilityFactory>(new Tavro::Support::UtilityFactory());
    }
};

class CatalogEnvironment : public Tavro::DSI::DSIEnvironment
{
public:
    explicit CatalogEnvironment(Tavro::DSI::IDriver* in_driver) : DSIEnvironment(in_driver) {}

    using DSIEnvironment::CreateConnection;
    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> CreateConnection() override
    {
        return Tavro::Support::AutoPtr<Tavro::DSI::IConnection>();
    }

    void SetOdbcVersion(int32_t in_version)
    {
        SetProperty(Tavro::DSI::DSI_ENV_ODBC_VERSION, Tavro::Support::AttributeData::MakeNewInt32AttributeData(in_version));
    }

    void SetDataAccessApi(int32_t in_api)
    {
        SetProperty(Tavro::DSI::DSI_ENV_DATA_ACCESS_API, Tavro::Support::AttributeData::MakeNewInt32AttributeData(in_api));
    }
};

class CatalogConnection : public Tavro::DSI::DSIConnection
{
public:
    explicit CatalogConnection(Tavro::DSI::IEnvironment* in_environment) : DSIConnection(in_environment) {}

    Tavro::Support::AutoPtr<Tavro::DSI::IStatement> CreateStatement() override
    {
        return Tavro::Support::AutoPtr<Tavro::DSI::IStatement>();
    }
    void Disconnect() override {}
    void DoReset() override {}

    // The encoding of the wide and narrow character holders it makes.
    void SetCharacterEncodings(Tavro::Support::EncodingType in_wide, Tavro::Support::EncodingType in_narrow)
    {
        GetSqlTypeMetadataFactory()->SetWCharEncoding(in_wide);
        GetSqlTypeMetadataFactory()->SetCharEncoding(in_narrow);
    }
};

// A statement of the connection with a logger the test chooses.
class LoggedStatement : public ChildStatement
{
public:
    explicit LoggedStatement(Tavro::DSI::IConnection& in_connection) : ChildStatement(in_connection) {}

    void SetLog(Tavro::Support::ILogger* in_log) { m_log = in_log; }
    Tavro::Support::ILogger* GetLog() override { return m_log; }

private:
    Tavro::Support::ILogger* m_log = nullptr;
};

// The platform object, whose text converter metadata sources write with.
struct PlatformScope
{
    PlatformScope() { Tavro::Support::Platform::InitializePlatform(false); }
    ~PlatformScope() { Tavro::Support::Platform::UninitializePlatform(); }
};

// The parts every catalog test needs, in dependency order.
struct CatalogSetup
{
    CatalogSetup() : m_environment(&m_driver), m_connection(&m_environment), m_statement(m_connection) {}

    PlatformScope m_platform;
    CatalogDriver m_driver;
    CatalogEnvironment m_environment;
    CatalogConnection m_connection;
    LoggedStatement m_statement;
};

// Catalog-function arguments as the ODBC layer passes them.
inline Tavro::Support::Variant Text(const char* in_text)
{
    return Tavro::Support::Variant(Tavro::Support::tavro_wstring(in_text));
}

inline Tavro::Support::Variant Number(int16_t in_value)
{
    return Tavro::Support::Variant(in_value);
}

// Stores a text cell into a character holder as a metadata source would;
// a null text makes the cell NULL.
inline void StoreText(Tavro::Support::SqlData& io_data, const Tavro::Support::tavro_wstring& in_text)
{
    Tavro::DSI::DSITypeUtilities::OutputWVarCharStringData(in_text, &io_data, 0, -1);
}

inline void StoreSmallInt(Tavro::Support::SqlData& io_data, int16_t in_value, bool in_isNull = false)
{
    io_data.SetNull(in_isNull);
    std::memcpy(io_data.GetBuffer(), &in_value, sizeof(in_value));
}

} // namespace FerrowTest
