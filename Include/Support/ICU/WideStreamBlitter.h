// The stream converter for text that needs no conversion: a plain copy.
#pragma once

#include "Support/ICU/IWStreamConverter.h"

namespace Tavro
{
namespace Support
{

/// Copies bytes. Without a terminator the copy may cut a code point (the
/// pieces still join up); with one, each target holds whole target code
/// units, so the terminator is a whole unit after them.
class WideStreamBlitter : public AbstractWideStreamConverter
{
public:
    WideStreamBlitter(EncodingType in_sourceEncoding, EncodingType in_targetEncoding, bool in_terminate);

protected:
    void DoConvert() override;
    void DoConvertWithNul() override;

private:
    /// Copies what fits into in_room bytes of the target.
    void CopyInto(int64_t in_room);
};

} // namespace Support
} // namespace Tavro
