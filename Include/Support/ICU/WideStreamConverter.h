// The stream converter through ICU, by way of a fixed UTF-16 buffer.
#pragma once

#include "Support/ICU/IWStreamConverter.h"

#include <unicode/umachine.h>

#include <cstddef>
#include <memory>

struct UConverter;

namespace Tavro
{
namespace Support
{

class WideStreamConverter : public AbstractWideStreamConverter
{
public:
    /// Opens an ICU converter for each side; raises "ICUCreateUConverterErr"
    /// naming the one that fails.
    WideStreamConverter(EncodingType in_sourceEncoding, EncodingType in_targetEncoding, bool in_terminate);
    ~WideStreamConverter() override;

    void ReInitialize() override;

    static constexpr size_t INTERMEDIATE_UNITS = 7168;

protected:
    void DoConvert() override;
    void DoConvertWithNul() override;
    bool HoldsIncompleteInput() const override;

private:
    struct ConverterCloser
    {
        void operator()(UConverter* in_converter) const;
    };
    using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

    /// Lets a flushing call decode input the decoder still holds.
    void ResumeHeldInput();

    /// Decodes as much source as the intermediate buffer takes.
    void FillIntermediate();

    /// Encodes into the target up to in_limit; true when it stopped there.
    bool RegularConvert(uint8_t* in_limit);

    /// One ICU encoding call into [write position, in_limit); returns its status.
    int EncodeStep(uint8_t* in_limit, const UChar* in_sourceLimit, bool in_flush);

    /// Finishes a terminated target one UTF-16 unit at a time.
    void ConvertByUnits(uint8_t* in_limit);

    /// Moves the bytes written since in_callStart back into the partial
    /// buffer; the target is then full.
    void HoldBack(uint8_t* in_callStart);

    /// Whether the encoder may flush: the current source is the last and is
    /// decoded completely.
    bool AtEndOfText() const { return m_flush && m_finishedSource; }

    void CheckError(int in_status) const;

    ConverterPtr m_sourceConverter;
    ConverterPtr m_targetConverter;

    UChar m_intermediate[INTERMEDIATE_UNITS];
    size_t m_intermediateRead;
    size_t m_intermediateEnd;

    uint8_t m_targetPartialBuffer[16];
    uint8_t m_targetPartialCount;
};

} // namespace Support
} // namespace Tavro
