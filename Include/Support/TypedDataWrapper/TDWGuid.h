// A GUID value. Declared here with what the support layer uses; the typed
// data model defines it.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWGUID_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWGUID_H

#include <string>

namespace Tavro
{
namespace Support
{

class TDWGuid
{
public:
    /// 36 characters of hexadecimal text in groups 8-4-4-4-12; the first
    /// three groups from their bytes in reverse order.
    std::string ToString() const;
};

} // namespace Support
} // namespace Tavro

#endif
