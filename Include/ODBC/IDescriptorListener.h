// Told when an application frees a descriptor it allocated, so that a
// statement using it as its ARD or APD can go back to its own.
#pragma once

namespace Tavro {
namespace ODBC {

class Descriptor;

class IDescriptorListener
{
public:
    virtual ~IDescriptorListener() = default;

    /// The descriptor is about to be deleted.
    virtual void DropDescriptor(Descriptor* in_descriptor) = 0;
};

} // namespace ODBC
} // namespace Tavro
