// A time value. Declared here with what the support layer uses; the typed
// data model defines it.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWTIME_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWTIME_H

#include <cstdint>
#include <string>

namespace Tavro
{
namespace Support
{

class TDWTime
{
public:
    /// "hh:mm:ss", then a point and in_precision fraction digits when the
    /// precision is above 0.
    std::string ToString(uint16_t in_precision, bool in_flag) const;
};

} // namespace Support
} // namespace Tavro

#endif
