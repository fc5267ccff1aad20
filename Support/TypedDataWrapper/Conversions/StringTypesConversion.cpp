#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/ICU/WideStreamConverterFactory.h"
#include "Support/Platform.h"

namespace Tavro {
namespace Support {
namespace {

// Room of the counting passes that measure what did not fit. It lives on the
// stack, so reporting the length of a long value allocates nothing.
constexpr int64_t SCRATCH_BYTES = 1024;

IWStreamConverterFactory& StreamConverterFactory()
{
    if (Platform* platform = Platform::s_platform)
    {
        return *platform->GetWStreamConverterFactory();
    }
    // Conversions outside the driver (tools, tests) before the platform is
    // set up still pick the same converters.
    static WideStreamConverterFactory fallback;
    return fallback;
}


// The bytes of the rest of the value, converted into a scratch area pass
// after pass. Each pass adds what the converter reports it wrote: a
// converter that writes whole code points can leave up to a code point's
// bytes of a pass unused.
int64_t CountRemainingBytes(IWStreamConverter& io_converter)
{
    unsigned char scratch[SCRATCH_BYTES];
    int64_t total = 0;
    for (;;)
    {
        io_converter.SetTarget(scratch, SCRATCH_BYTES);
        const int32_t written = io_converter.Convert(false);
        if (written < 0)
        {
            // The source ran out before the scratch area filled: the final
            // pass also flushes what the converter still holds.
            return total + io_converter.Convert(true);
        }
        if (0 == written)
        {
            return total;
        }
        total += written;
    }
}

} // namespace

IWStreamConverterFactory& StringTypesConversion::GetStreamConverterFactory()
{
    return StreamConverterFactory();
}

void StringTypesConversion::PrepareStreamConverter(EncodingType in_source, EncodingType in_target, bool in_terminate,
                                                   AutoPtr<IWStreamConverter>& io_converter)
{
    if (!io_converter.IsNull() && io_converter->CanConvert(in_source, in_target))
    {
        io_converter->ReInitialize();
        return;
    }
    io_converter = StreamConverterFactory().MakeNewWStreamConverter(in_source, in_target, in_terminate);
}

void StringTypesConversion::ConvertCharHelper(const void* in_source, int64_t in_sourceLength,
                                              EncodingType in_sourceEncoding, void* in_target, int64_t in_targetSize,
                                              EncodingType in_targetEncoding, int64_t* out_written, int64_t* out_total,
                                              bool in_terminate, bool in_truncationIsError,
                                              AutoPtr<IWStreamConverter>& io_converter,
                                              IConversionListener& in_listener)
{
    if (in_sourceLength < 0)
    {
        ThrowNegativeSourceLength();
    }
    PrepareStreamConverter(in_sourceEncoding, in_targetEncoding, in_terminate, io_converter);
    IWStreamConverter& converter = *io_converter;
    converter.SetSource(static_cast<const uint8_t*>(in_source), in_sourceLength);

    int64_t written = 0;
    bool dataLeft = true;
    if (in_target || in_truncationIsError)
    {
        // A parameter's target without a buffer has no room at all.
        unsigned char noRoom = 0;
        uint8_t* target = in_target ? static_cast<uint8_t*>(in_target) : &noRoom;
        converter.SetTarget(target, in_target ? in_targetSize : 0);
        written = converter.Convert(true);
        dataLeft = converter.HasTargetDataLeft();
        if (dataLeft)
        {
            if (in_truncationIsError)
            {
                in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
                *out_written = 0;
                return;
            }
            in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
        }
    }
    *out_written = written;
    if (out_total)
    {
        *out_total = dataLeft ? written + CountRemainingBytes(converter) : written;
    }
}

void StringTypesConversion::ThrowNegativeSourceLength()
{
    TAVROTHROW_INVALID_ARG_PARAM(L"in_sourceLength");
}

} // namespace Support
} // namespace Tavro
