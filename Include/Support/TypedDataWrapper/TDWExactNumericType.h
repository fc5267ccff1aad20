// An exact numeric value. Declared here with what the support layer uses;
// the typed data model defines it.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWEXACTNUMERICTYPE_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWEXACTNUMERICTYPE_H

#include <string>

namespace Tavro
{
namespace Support
{

class TDWExactNumericType
{
public:
    /// The value as plain decimal text.
    std::string ToString(bool in_flag) const;
};

} // namespace Support
} // namespace Tavro

#endif
