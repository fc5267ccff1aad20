#pragma once

#include "DSI/IEnvironment.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

namespace Tavro {
namespace DSI {

// The base of a driver's environment: the environment properties behind a
// lock, the warning listener, and the driver's message source and log. The
// driver creates one per ODBC environment handle.
class DSIEnvironment : public IEnvironment
{
public:
    // Installs the defaults: output NTS 1, maximum driver connections 0, ODBC
    // version 3, attributes 203 and 204 empty.
    explicit DSIEnvironment(IDriver* in_parentDriver);

    ~DSIEnvironment() override;

    DSIEnvironment(const DSIEnvironment&) = delete;
    DSIEnvironment& operator=(const DSIEnvironment&) = delete;

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override;
    void RegisterWarningListener(Support::IWarningListener* in_listener) override;

    // Connections with credentials are not supported by the base: raises
    // DSIException "FuncNotSupported".
    Support::AutoPtr<IConnection> CreateConnection(Support::ICredentials* in_credentials) override;
    using IEnvironment::CreateConnection;

    Support::ILogger* GetLog() override;
    IDriver* GetParentDriver() override;

    // A key without a value raises DSIException "DSIEnvPropNotFound".
    Support::AttributeData* GetProperty(DSIEnvPropertyKey in_key) override;

    // Replaces the value, except that output NTS stays on: setting it to 0
    // raises HYC00 "EnvAttrOutputNtsNotSupported", any other value is dropped.
    void SetProperty(DSIEnvPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value) override;

private:
    Support::CriticalSection m_envCriticalSection;
    Support::AutoValueMap<DSIEnvPropertyKey, Support::AttributeData> m_envProperties;
    Support::IWarningListener* m_warningListener;
    IDriver* m_parentDriver;
};

} // namespace DSI
} // namespace Tavro
