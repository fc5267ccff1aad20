// The settings of one connect attempt as the ODBC layer hands them to the
// data-store connection (its Connect, UpdateConnectionSettings and
// PromptDialog): the merged settings, the driver manager's "ODBC" section and
// which keys the user supplied. The data store (or its dialog) changes the
// settings through it, and the changes land straight in the caller's map.
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <set>

namespace Tavro {
namespace ODBC {

// Keys ordered without case.
typedef std::set<Support::tavro_wstring, Support::tavro_wstring::CaseInsensitiveComparator> ConnectionSettingKeySet;

// Held by value inside one entry call of its connection; the two maps must
// outlive it.
class ODBCConnectionSettingsRequest final : public DSI::ConnectionSettingsRequest
{
public:
    // Keeps references to both maps and copies the user-input keys into a
    // set of its own, which compares with plain case folding whatever the
    // maps use.
    ODBCConnectionSettingsRequest(DSI::DSIConnSettingRequestMap& io_settings,
                                  const DSI::DSIConnSettingRequestMap& in_odbcSectionSettings,
                                  const ConnectionSettingKeySet& in_userInputKeys);

    // Sets the entry (an entry whose key matches without case keeps its key
    // text) and counts the key as user input from then on; an equal value
    // already there changes nothing.
    void AddOrUpdateConnectionSetting(const Support::tavro_wstring& in_key, const Support::Variant& in_value) override;

    const DSI::DSIConnSettingRequestMap& GetSettings() const override { return m_settings; }
    const DSI::DSIConnSettingRequestMap& GetOdbcSectionSettings() const override { return m_odbcSectionSettings; }

    bool HasOdbcSettings() const override { return true; }

    bool IsUserInputSetting(const Support::tavro_wstring& in_key) const override;

    // Erases the key from the settings and from the user-input keys; a key
    // absent from the settings changes nothing, even if it was user input.
    void RemoveConnectionSetting(const Support::tavro_wstring& in_key) override;

    bool AreSettingsModifiable() const override { return true; }

private:
    DSI::DSIConnSettingRequestMap& m_settings;
    const DSI::DSIConnSettingRequestMap& m_odbcSectionSettings;
    ConnectionSettingKeySet m_userInputKeys;
};

} // namespace ODBC
} // namespace Tavro
