// Picks the cheapest stream converter for a pair of encodings: a plain copy
// when no conversion is needed, the tools layer's byte converters where they
// exist (and are switched on), ICU otherwise.
#pragma once

#include "Support/ICU/IWStreamConverterFactory.h"

#include <atomic>

namespace Tavro
{
namespace Support
{

class WideStreamConverterFactory : public IWStreamConverterFactory
{
public:
    explicit WideStreamConverterFactory(bool in_useSiconv = true);

    /// Called by the settings reader when "DisableOptimizedEncodingConverter"
    /// changes, while other threads make converters.
    void SetUseSiconv(bool in_useSiconv) override;

    AutoPtr<IWStreamConverter> MakeNewWStreamConverter(
        EncodingType in_source,
        EncodingType in_target,
        bool in_terminate) override;

private:
    std::atomic<bool> m_useSiconv;
};

} // namespace Support
} // namespace Tavro
