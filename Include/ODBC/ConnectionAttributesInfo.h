// The fixed table of the connection attributes the ODBC layer knows: each
// one's value kind, which of them the layer holds itself instead of the DSI
// connection, and which the application may only read.
#pragma once

#include "Support/AttributeData.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class ConnectionAttributesInfo
{
public:
    /// The one instance; it never changes.
    static const ConnectionAttributesInfo s_instance;

    bool IsConnectionAttribute(int32_t in_attribute) const;

    /// Application-settable only through reads.
    bool IsReadOnlyAttribute(int32_t in_attribute) const;

    /// Held by the ODBC layer rather than the DSI connection.
    bool IsNonDSIAttribute(int32_t in_attribute) const;

    /// The kind; an unknown id raises "UnknownAttribute".
    Support::AttributeType GetAttributeType(int32_t in_attribute) const;

private:
    ConnectionAttributesInfo() = default;
};

} // namespace ODBC
} // namespace Tavro
