// A date value. Declared here with what the support layer uses; the typed
// data model defines it.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWDATE_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWDATE_H

#include <string>

namespace Tavro
{
namespace Support
{

class TDWDate
{
public:
    /// "YYYY-MM-DD"; a negative year has a leading minus sign.
    std::string ToString() const;
};

} // namespace Support
} // namespace Tavro

#endif
