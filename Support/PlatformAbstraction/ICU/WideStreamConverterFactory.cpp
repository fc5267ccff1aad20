/*
 * Chooses a stream converter for a pair of encodings: a plain copy where the bytes stay the same,
 * else a tools-layer byte converter if switched on and available, else ICU.
 */
#include "Support/ICU/WideStreamConverterFactory.h"

#include "Support/ICU/SiconvStreamConverter.h"
#include "Support/ICU/WideStreamBlitter.h"
#include "Support/ICU/WideStreamConverter.h"
#include "Support/ICU/WideStringConverter.h"

namespace Tavro
{
namespace Support
{

WideStreamConverterFactory::WideStreamConverterFactory(bool in_useSiconv) : m_useSiconv(in_useSiconv) {}

void WideStreamConverterFactory::SetUseSiconv(bool in_useSiconv)
{
    // Affects only converters made afterwards. Relaxed order is enough because the flag publishes
    // no other data.
    m_useSiconv.store(in_useSiconv, std::memory_order_relaxed);
}

AutoPtr<IWStreamConverter> WideStreamConverterFactory::MakeNewWStreamConverter(
    EncodingType in_source,
    EncodingType in_target,
    bool in_terminate)
{
    // The ASCII shortcut works in one direction only: 0x41 is the same byte in an ASCII-compatible
    // target, but such an encoding used as source may hold bytes ASCII does not have.
    if (in_source == in_target || (ENC_US_ASCII == in_source && EncodingInfo::IsAsciiCompatible(in_target)))
    {
        return AutoPtr<IWStreamConverter>(new WideStreamBlitter(in_source, in_target, in_terminate));
    }
    if (m_useSiconv.load(std::memory_order_relaxed))
    {
        const siconv_fn converter = siconv_proc(
            WideStringConverter::GetToolsEncoding(in_source), WideStringConverter::GetToolsEncoding(in_target));
        if (converter)
        {
            return AutoPtr<IWStreamConverter>(
                new SiconvStreamConverter(in_source, in_target, in_terminate, converter));
        }
    }
    return AutoPtr<IWStreamConverter>(new WideStreamConverter(in_source, in_target, in_terminate));
}

} // namespace Support
} // namespace Tavro
