// A timestamp value. Declared here with what the support layer uses; the
// typed data model defines it.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWTIMESTAMP_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWTIMESTAMP_H

#include <cstdint>
#include <string>

namespace Tavro
{
namespace Support
{

class TDWTimestamp
{
public:
    /// The date, a blank and the time with in_precision fraction digits.
    std::string ToString(uint16_t in_precision, bool in_flag) const;
};

} // namespace Support
} // namespace Tavro

#endif
