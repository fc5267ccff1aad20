// What a statement hears from an explicit descriptor it uses: the descriptor
// is going away, so the statement falls back to its own implicit one.
#pragma once

namespace Tavro {
namespace ODBC {

class Descriptor;

class IDescriptorListener
{
public:
    virtual ~IDescriptorListener() = default;

    /// Called while the descriptor is being freed, without its lock held.
    virtual void DropDescriptor(Descriptor* in_descriptor) = 0;
};

} // namespace ODBC
} // namespace Tavro
