#pragma once

#include <cstdint>

namespace Tavro {
namespace ODBC {

/// Told that an attribute of another store was set: the statement stores of
/// a connection follow the connection attributes they share.
class IAttributeChangedListener
{
public:
    virtual ~IAttributeChangedListener() = default;

    /// The attribute, value and length exactly as the application passed them.
    virtual void AttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length) = 0;
};

} // namespace ODBC
} // namespace Tavro
