// The stream converter over the tools layer's byte converters.
#pragma once

#include "Support/ICU/IWStreamConverter.h"
#include "Tools/siconv.h"

namespace Tavro
{
namespace Support
{

class SiconvStreamConverter : public AbstractWideStreamConverter
{
public:
    /// in_converter is the byte converter for the pair (not null).
    SiconvStreamConverter(
        EncodingType in_sourceEncoding,
        EncodingType in_targetEncoding,
        bool in_terminate,
        siconv_fn in_converter);

    void ReInitialize() override;

protected:
    void DoConvert() override;
    void DoConvertWithNul() override;
    bool HoldsIncompleteInput() const override;

private:
    /// One conversion step into in_target; true when the target ran out of
    /// room before the source did.
    bool DoSiconvConvert(BUF* in_target);

    /// Step part for bytes carried over from the previous source piece;
    /// true when it stopped for want of room.
    bool ConvertCarriedBytes(BUF* in_target, int in_flags);

    void MapTarget(BUF* out_target, int64_t in_room);

    const siconv_fn m_siconvConv;

    // An incomplete source sequence carried from one source piece to the next.
    char m_unconvertedStorage[7];
    BUF m_unconvertedBuff;

    // Converted bytes that did not fit into the previous target: the rest of
    // a code point split at its end and what was converted after it.
    char m_convertedStorage[16];
    BUF m_convertedBuff;
};

} // namespace Support
} // namespace Tavro
