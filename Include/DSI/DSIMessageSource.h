#pragma once

#include "Support/AutoPtr.h"
#include "Support/IMessageSource.h"
#include "Support/TavroSettingReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {

class DSIMessageManager;

// The driver's message source: resolves message keys through the message
// manager, puts the vendor name in front, replaces the placeholders "%1%",
// "%2%", ... by the parameters, and reads the files afresh when the setting
// "ERRORMESSAGESPATH" changes. Shared by every thread; the manager locks.
class DSIMessageSource : public Support::IMessageSource, public Support::TavroSettingReader::Listener
{
public:
    explicit DSIMessageSource(bool in_useVendorName);
    ~DSIMessageSource() override;

    DSIMessageSource(const DSIMessageSource&) = delete;
    DSIMessageSource& operator=(const DSIMessageSource&) = delete;

    // -1 when the key has no text in the default locale.
    int32_t GetNativeErrorCode(const Support::tavro_wstring& in_key, int32_t in_componentId) override;

    void LoadMessage(const std::string& in_locale, const Support::tavro_wstring& in_key, int32_t in_componentId,
                     Support::tavro_wstring& out_message) override;

    void LoadMessage(const std::string& in_locale, const Support::tavro_wstring& in_key, int32_t in_componentId,
                     Support::tavro_wstring& out_message, int32_t& out_nativeErrorCode) override;

    void LoadMessage(const std::string& in_locale, const Support::tavro_wstring& in_key, int32_t in_componentId,
                     const std::vector<Support::tavro_wstring>& in_parameters,
                     Support::tavro_wstring& out_message) override;

    void LoadMessage(const std::string& in_locale, const Support::tavro_wstring& in_key, int32_t in_componentId,
                     const std::vector<Support::tavro_wstring>& in_parameters, Support::tavro_wstring& out_message,
                     int32_t& out_nativeErrorCode) override;

    // Told by the settings reader when "ERRORMESSAGESPATH" changes.
    void OnSettingChanged(const std::string& in_name, const std::string& in_oldValue,
                          const std::string& in_newValue) override;

    // A duplicate component id raises "DuplicateComponentErr".
    void RegisterMessages(const std::string& in_fileName, int32_t in_componentId);

    void SetVendorName(const Support::tavro_wstring& in_vendorName);

    // The message with its placeholders replaced. Each parameter is meant to be
    // used once: a repeated one is substituted every time, an unused one
    // dropped and a placeholder naming no parameter kept as written, each with
    // a warning in the driver log. Never fails: on any error the message comes
    // back as given.
    static Support::tavro_wstring GetParameterizedMessage(const Support::tavro_wstring& in_message,
                                                          const std::vector<Support::tavro_wstring>& in_parameters);

private:
    Support::AutoPtr<DSIMessageManager> m_messageManager;
};

// The setting that names the message directory.
extern const std::string SETTING_ERRORMESSAGESPATH; // "ERRORMESSAGESPATH"

} // namespace DSI
} // namespace Tavro
