// Receives the outcomes a conversion routine posts for a value: truncation
// warnings and conversion errors. Posting never stops the routine; each
// routine decides whether to go on writing. Routines post the shared MAKE_
// outcomes of ConversionResult, which outlive every listener.
#pragma once

namespace Tavro {
namespace Support {

class ConversionResult;

class IConversionListener
{
public:
    virtual ~IConversionListener() = default;

    virtual void Post(const ConversionResult& in_result) = 0;
};

} // namespace Support
} // namespace Tavro
