// Makes stream converters between two encodings.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/ICU/IWStreamConverter.h"

namespace Tavro
{
namespace Support
{

class IWStreamConverterFactory
{
public:
    virtual ~IWStreamConverterFactory() = default;

    /// Switches the tools layer's byte converters on or off for converters
    /// made afterwards.
    virtual void SetUseSiconv(bool in_useSiconv) = 0;

    /// A new converter, owned by the caller.
    virtual AutoPtr<IWStreamConverter> MakeNewWStreamConverter(
        EncodingType in_source,
        EncodingType in_target,
        bool in_terminate) = 0;
};

} // namespace Support
} // namespace Tavro
