// One setting of a browse connect: whether it is still required, optional or
// already processed, the label shown after its key, and the values it may take
// (or, once processed, the value chosen).
#pragma once

#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro
{
namespace Support
{
enum ConnectionSettingStatus : int32_t
{
    CONN_SETTING_OPTIONAL = 0,
    CONN_SETTING_REQUIRED = 1,
    CONN_SETTING_PROCESSED = 2
};

class ConnectionSetting
{
public:
    // Optional, null label, no values, empty values allowed.
    ConnectionSetting();
    explicit ConnectionSetting(ConnectionSettingStatus in_status);

    bool IsOptional() const { return CONN_SETTING_OPTIONAL == m_status; }
    bool IsRequired() const { return CONN_SETTING_REQUIRED == m_status; }
    bool IsProcessed() const { return CONN_SETTING_PROCESSED == m_status; }

    void SetAllowEmpty(bool in_allowEmpty) { m_allowEmpty = in_allowEmpty; }
    bool AllowsEmpty() const { return m_allowEmpty; }

    void GetLabel(tavro_wstring& out_label) const { out_label = m_label; }
    void SetLabel(const tavro_wstring& in_label) { m_label = in_label; }

    const std::vector<Variant>& GetValues() const { return m_values; }

    // A null variant is ignored, and so is any value after the first of a
    // processed setting (it holds the one value chosen).
    void InsertValue(const Variant& in_value);

private:
    tavro_wstring m_label;
    std::vector<Variant> m_values;
    ConnectionSettingStatus m_status;
    bool m_allowEmpty;
};
} // namespace Support
} // namespace Tavro
