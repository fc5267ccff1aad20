// The fixed table of the statement attributes the ODBC layer knows: each
// one's value kind and the sets it belongs to (read-only, held by the ODBC
// layer, held only by the DSI statement, mapped onto a descriptor header
// field or naming a descriptor, or one whose value the DSI statement may
// replace by a similar one). Ids outside the table are driver-defined.
#pragma once

#include "Support/AttributeData.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace ODBC {

class StatementAttributesInfo
{
public:
    /// The one instance; it never changes.
    static const StatementAttributesInfo s_instance;

    bool IsStatementAttribute(int32_t in_attribute) const;

    /// The kind; an unknown id raises "UnknownAttribute".
    Support::AttributeType GetAttributeType(int32_t in_attribute) const;

    bool IsReadOnlyAttribute(int32_t in_attribute) const;
    bool IsNonDSIAttribute(int32_t in_attribute) const;
    bool IsDSIOnlyAttribute(int32_t in_attribute) const;
    bool IsDescHeaderAttribute(int32_t in_attribute) const;
    bool IsDescHandleAttribute(int32_t in_attribute) const;
    bool IsModifiableAttribute(int32_t in_attribute) const;

    /// The ODBC-held and the DSI-only ids, in ascending order.
    const std::vector<int32_t>& GetODBCOnlyAttributes() const { return m_odbcOnly; }
    const std::vector<int32_t>& GetDSIOnlyAttributes() const { return m_dsiOnly; }

private:
    StatementAttributesInfo();

    std::vector<int32_t> m_odbcOnly;
    std::vector<int32_t> m_dsiOnly;
};

} // namespace ODBC
} // namespace Tavro
