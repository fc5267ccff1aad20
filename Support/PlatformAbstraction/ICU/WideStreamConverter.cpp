/*
 * Converts a stream piece by piece through ICU in two stages: source bytes are decoded into an
 * intermediate UTF-16 buffer, which is then encoded into the target. The positions and both ICU
 * converters keep their state between calls, so a call may stop at a full target and the next one
 * resumes there. Without a terminator, output may break off inside a code point and ICU keeps the
 * rest. With one, the start of a cut code point is taken back out of the target and waits in
 * m_targetPartialBuffer. ReInitialize must run before an unrelated text is converted.
 */
#include "Support/ICU/WideStreamConverter.h"

#include "ConverterErrors.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/ICUUtils.h"
#include "Support/Tavro.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <string>
#include <vector>

namespace Tavro
{
namespace Support
{

namespace
{

/// Upper-case hexadecimal text of the bytes.
std::string HexText(const uint8_t* in_bytes, size_t in_count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < in_count; ++i)
    {
        text += digits[in_bytes[i] >> 4];
        text += digits[in_bytes[i] & 0x0F];
    }
    return text;
}

} // namespace

void WideStreamConverter::ConverterCloser::operator()(UConverter* in_converter) const
{
    ucnv_close(in_converter);
}

WideStreamConverter::WideStreamConverter(
    EncodingType in_sourceEncoding,
    EncodingType in_targetEncoding,
    bool in_terminate)
    : AbstractWideStreamConverter(in_sourceEncoding, in_targetEncoding, in_terminate),
      m_sourceConverter(ConverterErrors::OpenConverter(in_sourceEncoding)),
      m_targetConverter(ConverterErrors::OpenConverter(in_targetEncoding)),
      m_intermediate(),
      m_intermediateRead(0),
      m_intermediateEnd(0),
      m_targetPartialBuffer(),
      m_targetPartialCount(0)
{
    TAVRO_ASSERT(sizeof(m_targetPartialBuffer) >= m_maxBytesInTargetCodePoint);
}

WideStreamConverter::~WideStreamConverter() = default;

void WideStreamConverter::ReInitialize()
{
    AbstractWideStreamConverter::ReInitialize();
    m_targetPartialCount = 0;
    m_intermediateRead = m_intermediateEnd = 0;
    // Either side may hold state of the text just dropped: a partly decoded
    // sequence, a lead surrogate, cut output or a shift state.
    ucnv_reset(m_sourceConverter.get());
    ucnv_reset(m_targetConverter.get());
}

// ICU may have consumed bytes or units without producing output for them. The source pointers have
// already moved past these, so only the converters themselves can tell.
bool WideStreamConverter::HoldsIncompleteInput() const
{
    UErrorCode status = U_ZERO_ERROR;
    const bool decoderHolds = ucnv_toUCountPending(m_sourceConverter.get(), &status) > 0;
    status = U_ZERO_ERROR;
    const bool encoderHolds = ucnv_fromUCountPending(m_targetConverter.get(), &status) > 0;
    return decoderHolds || encoderHolds;
}

void WideStreamConverter::CheckError(int in_status) const
{
    const UErrorCode status = static_cast<UErrorCode>(in_status);
    // A full output buffer is the normal way for a step to stop, so overflow passes here and the
    // callers act on it.
    if (U_ZERO_ERROR == status || U_BUFFER_OVERFLOW_ERROR == status || U_SUCCESS(status))
    {
        return;
    }
    if (U_INVALID_CHAR_FOUND == status || U_TRUNCATED_CHAR_FOUND == status || U_ILLEGAL_CHAR_FOUND == status)
    {
        // The message shows at most the first two bytes of the source range, not the bytes at the
        // failing position: 0x41 0x0A gives "410A".
        const size_t shown = (m_sourceEnd - m_sourceStart >= 2) ? 2 : static_cast<size_t>(m_sourceEnd - m_sourceStart);
        TAVROTHROW(ErrorException(
            DIAG_GENERAL_ERROR,
            SUPPORT_ERROR,
            L"ICUEncodingError",
            std::vector<tavro_wstring>{
                tavro_wstring(std::to_string(static_cast<int>(status))),
                tavro_wstring(u_errorName(status)),
                tavro_wstring(ICUUtils::GetEncoding(m_sourceEnc)),
                tavro_wstring(ICUUtils::GetEncoding(m_targetEnc)),
                tavro_wstring(HexText(m_sourceStart, shown))}));
    }
    ConverterErrors::ThrowConversionError(status);
}

// Refills the buffer from its start, so all earlier units must have been encoded already; both
// callers check this first.
void WideStreamConverter::FillIntermediate()
{
    UChar* target = m_intermediate;
    const char* source = reinterpret_cast<const char*>(m_sourcePtr);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(
        m_sourceConverter.get(),
        &target,
        m_intermediate + INTERMEDIATE_UNITS,
        &source,
        reinterpret_cast<const char*>(m_sourceEnd),
        nullptr,
        m_flush,
        &status);
    // Positions are stored before CheckError can throw, so they agree with what ICU has consumed.
    m_sourcePtr = reinterpret_cast<const uint8_t*>(source);
    m_intermediateRead = 0;
    m_intermediateEnd = static_cast<size_t>(target - m_intermediate);
    m_pendingOutput = true;
    CheckError(status);
    // Overflow means that decoded text is still to come, even if m_sourcePtr has reached the end,
    // because ICU keeps units that did not fit.
    m_finishedSource = (U_BUFFER_OVERFLOW_ERROR != status);
}

// Encodes units from the read position up to in_sourceLimit. Output that does not fit below
// in_limit stays inside the ICU converter and comes out first on the next call, even one with an
// empty source range.
int WideStreamConverter::EncodeStep(uint8_t* in_limit, const UChar* in_sourceLimit, bool in_flush)
{
    char* target = reinterpret_cast<char*>(m_targetPtr);
    const UChar* source = m_intermediate + m_intermediateRead;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(
        m_targetConverter.get(),
        &target,
        reinterpret_cast<const char*>(in_limit),
        &source,
        in_sourceLimit,
        nullptr,
        in_flush,
        &status);
    AdvanceTarget(reinterpret_cast<uint8_t*>(target) - m_targetPtr);
    m_intermediateRead = static_cast<size_t>(source - m_intermediate);
    CheckError(status);
    return status;
}

// Returns true when it stopped for lack of room and false when the source is used up, alternating
// between encoding and refilling until then.
bool WideStreamConverter::RegularConvert(uint8_t* in_limit)
{
    for (;;)
    {
        // Flushing is only right at the true end of the text: earlier, a lead
        // surrogate at the end of the intermediate buffer would be taken as
        // unpaired.
        if (U_BUFFER_OVERFLOW_ERROR == EncodeStep(in_limit, m_intermediate + m_intermediateEnd, AtEndOfText()))
        {
            return true;
        }
        if (m_intermediateRead < m_intermediateEnd)
        {
            return true;
        }
        if (m_finishedSource)
        {
            return false;
        }
        FillIntermediate();
    }
}

void WideStreamConverter::ResumeHeldInput()
{
    // A flushing call after the source ran out: the decoder may still hold
    // the start of a character, which must come out (substituted) now.
    UErrorCode status = U_ZERO_ERROR;
    if (m_flush && m_finishedSource && m_intermediateRead == m_intermediateEnd &&
        ucnv_toUCountPending(m_sourceConverter.get(), &status) > 0)
    {
        // Clearing the flag makes the conversion loops call FillIntermediate once more, now with
        // flushing on.
        m_finishedSource = false;
    }
}

void WideStreamConverter::DoConvert()
{
    ResumeHeldInput();
    if (RegularConvert(m_targetEnd))
    {
        m_targetFull = true;
        m_pendingOutput = true;
        return;
    }
    m_pendingOutput = false;
    m_targetFull = (m_targetPtr == m_targetEnd);
}

// Undoes a step that cut a code point. If 2 bytes of a 4-byte code point fitted, they move to the
// partial buffer, the target steps back by 2, and ICU still holds the other 2. The next
// DoConvertWithNul writes the saved bytes and then lets ICU add its own.
void WideStreamConverter::HoldBack(uint8_t* in_callStart)
{
    const int64_t count = m_targetPtr - in_callStart;
    // The step may have written no more than one code point, and its bytes must fit behind those
    // already saved.
    if (count > m_maxBytesInTargetCodePoint || count + m_targetPartialCount > static_cast<int64_t>(sizeof(m_targetPartialBuffer)))
    {
        ConverterErrors::ThrowKey(L"InvalidNumCodePtInBuffer");
    }
    std::memmove(m_targetPartialBuffer + m_targetPartialCount, in_callStart, static_cast<size_t>(count));
    m_targetPartialCount = static_cast<uint8_t>(m_targetPartialCount + count);
    std::memset(in_callStart, 0, static_cast<size_t>(count));
    m_targetPtr = in_callStart;
    m_bytesWritten -= count;
    m_targetFull = true;
    m_pendingOutput = true;
}

void WideStreamConverter::ConvertByUnits(uint8_t* in_limit)
{
    // ICU may still hold the rest of a code point cut by the bulk step.
    uint8_t* callStart = m_targetPtr;
    // The source range is empty, so this step writes only bytes ICU already holds and reads no new
    // unit.
    if (U_BUFFER_OVERFLOW_ERROR == EncodeStep(in_limit, m_intermediate + m_intermediateRead, false))
    {
        HoldBack(callStart);
        return;
    }
    for (;;)
    {
        callStart = m_targetPtr;
        if (m_intermediateRead == m_intermediateEnd)
        {
            if (!m_finishedSource)
            {
                FillIntermediate();
                continue;
            }
            // End of the text, or of this piece of it.
            if (AtEndOfText() && U_BUFFER_OVERFLOW_ERROR == EncodeStep(in_limit, m_intermediate + m_intermediateRead, true))
            {
                HoldBack(callStart);
                return;
            }
            m_pendingOutput = false;
            m_targetFull = (m_targetPtr == in_limit);
            return;
        }
        const bool lastUnit = AtEndOfText() && m_intermediateRead + 1 == m_intermediateEnd;
        // Feeding one unit at a time ties an overflow to a single code point, which HoldBack can
        // take back whole. A lead surrogate gives no output until its trail unit arrives, except
        // as the last unit, where flushing resolves it at once.
        if (U_BUFFER_OVERFLOW_ERROR == EncodeStep(in_limit, m_intermediate + m_intermediateRead + 1, lastUnit))
        {
            HoldBack(callStart);
            return;
        }
    }
}

void WideStreamConverter::DoConvertWithNul()
{
    ResumeHeldInput();
    if (GetTargetRoom() < m_targetCodeUnitSize)
    {
        m_targetFull = true;
        m_pendingOutput = true;
        return;
    }
    // Text must end here so that WriteTerminator has a whole unit of room.
    uint8_t* const limit = m_targetEnd - m_targetCodeUnitSize;

    // Bytes held back from the previous target complete their code point first.
    if (m_targetPartialCount > 0)
    {
        // Taken before the saved bytes are copied, so a second overflow takes these back together
        // with any new ones.
        uint8_t* const stepStart = m_targetPtr;
        if (m_targetPartialCount > limit - m_targetPtr)
        {
            m_targetFull = true;
            m_pendingOutput = true;
            WriteTerminator();
            return;
        }
        std::memcpy(m_targetPtr, m_targetPartialBuffer, m_targetPartialCount);
        AdvanceTarget(m_targetPartialCount);
        // Must be zero before the step, since HoldBack appends at this count and would otherwise
        // store the same bytes twice.
        m_targetPartialCount = 0;
        if (U_BUFFER_OVERFLOW_ERROR == EncodeStep(limit, m_intermediate + m_intermediateRead, false))
        {
            HoldBack(stepStart);
            WriteTerminator();
            return;
        }
    }

    // In bulk while a whole code point is sure to fit after the output.
    const int64_t reserve = (limit - m_targetPtr) - m_maxBytesInTargetCodePoint;
    // With 20 bytes before the limit and a 4-byte maximum, bulk output stops after 16. A code
    // point cut there still has room to finish in the last 4 bytes, and ConvertByUnits fills what
    // is left.
    if (reserve > 0 && !RegularConvert(m_targetPtr + reserve))
    {
        m_pendingOutput = false;
        m_targetFull = false;
    }
    else
    {
        ConvertByUnits(limit);
    }
    WriteTerminator();
}

} // namespace Support
} // namespace Tavro
