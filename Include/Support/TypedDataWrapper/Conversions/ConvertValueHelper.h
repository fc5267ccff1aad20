// The body shared by the helpers of the text families whose functors keep
// their conversion in a member ConvertValue: a family's helper
// specialisation derives from it and names itself as the HelperType the
// callers go through.
#pragma once

#include "Support/TypedDataWrapper/IConversionListener.h"

#include <cstdint>

namespace Tavro {
namespace Support {

/// Convert runs F's ConvertValue. F derives from it through the family's
/// helper specialisation and is final (no virtual destructor here).
template <class F>
class ConvertValueHelper
{
public:
    virtual void Convert(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                         IConversionListener& in_listener)
    {
        static_cast<F&>(*this).ConvertValue(in_source, in_sourceLength, in_target, io_length, in_listener);
    }

protected:
    ConvertValueHelper() = default;
    ConvertValueHelper(const ConvertValueHelper&) = default;
    ConvertValueHelper& operator=(const ConvertValueHelper&) = default;
    ~ConvertValueHelper() = default;
};

} // namespace Support
} // namespace Tavro
