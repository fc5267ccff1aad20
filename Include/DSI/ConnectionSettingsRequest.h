#pragma once

#include "Support/ConnectionSettingParser.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace DSI {

// The settings of one connect call (name to value) and the settings a driver
// answers with (name to a ConnectionSetting owned by the map). Names are
// compared without case.
typedef Support::ConnectionSettingMap DSIConnSettingRequestMap;
typedef Support::ConnectionSettingPtrMap DSIConnSettingResponseMap;

// The connection settings of one connect call as the ODBC layer hands them to
// the driver; the ODBC layer implements it. Never deleted through this
// interface.
class ConnectionSettingsRequest
{
public:
    virtual void AddOrUpdateConnectionSetting(const Support::tavro_wstring& in_name,
                                              const Support::Variant& in_value) = 0;
    virtual const DSIConnSettingRequestMap& GetSettings() const = 0;
    virtual const DSIConnSettingRequestMap& GetOdbcSectionSettings() const = 0;
    virtual bool HasOdbcSettings() const = 0;
    virtual bool IsUserInputSetting(const Support::tavro_wstring& in_name) const = 0;
    virtual void RemoveConnectionSetting(const Support::tavro_wstring& in_name) = 0;
    virtual bool AreSettingsModifiable() const = 0;

protected:
    ~ConnectionSettingsRequest() = default;
};

} // namespace DSI
} // namespace Tavro
