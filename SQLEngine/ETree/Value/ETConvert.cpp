/*
 * Converts an operand's value to the type of the caller's request. RetrieveData picks one of four
 * ways: a length-limited conversion for character targets, a replay of a cached literal, a stream
 * that delivers character or binary data in pieces, or one plain conversion. Except for the
 * replay, they read the operand into the shared m_operandRequest. The stream keeps its position in
 * m_streamOffset between calls, so pieces read one after the other continue where the last one
 * ended, while any other offset starts the value over.
 */
#include "SQLEngine/ETree/Value/ETConvert.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/EncodingInfo.h"
#include "Support/ICU/IWStreamConverterFactory.h"
#include "Support/NumberCast.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/tavro_memcpy.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::ConversionResult;
using Support::SqlData;

namespace {

// An expression's value belongs to no one row or column of a result.
const short NO_COLUMN_NUMBER = -1;
const long long NO_ROW_NUMBER = -1;

// Converted text before a restart's offset is dropped in pieces of this size.
const size_t SKIP_PIECE_BYTES = 4096;

// Tests the pointer inside the initializer list, before the member built from it can use it.
Support::SqlTypeMetadata* Required(Support::SqlTypeMetadata* in_metadata)
{
    TAVRO_ASSERT(in_metadata);
    return in_metadata;
}

Support::IWarningListener* RequiredListener(Support::IWarningListener* in_warningListener)
{
    TAVRO_ASSERT(in_warningListener);
    return in_warningListener;
}

// Takes the result over and detaches it for the checker, so it is not freed here as well. A null
// result is passed by without a check.
void CheckResult(Support::IWarningListener* in_warningListener, AutoPtr<ConversionResult> in_result)
{
    if (!in_result.IsNull())
    {
        Support::ConversionUtilities::CheckConversionResult(in_warningListener, in_result.Detach(), NO_COLUMN_NUMBER,
                                                            NO_ROW_NUMBER);
    }
}

Support::EncodingType EncodingOf(const SqlData& in_value)
{
    return in_value.GetMetadata()->GetEncoding();
}

bool IsCharacterOrBinary(const SqlData& in_value)
{
    return in_value.GetMetadata()->IsCharacterOrBinaryType();
}

// The bytes of the first in_limit characters of the text: UTF-8 characters
// are counted by their lead bytes, other encodings by code units.
uint64_t LimitedByteLength(SqlData& in_text, uint64_t in_limit)
{
    const uint64_t length = in_text.GetLength();
    const Support::EncodingType encoding = EncodingOf(in_text);
    if (Support::ENC_UTF_8 != encoding)
    {
        const uint64_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(encoding);
        // The limit is compared with the number of units before it is multiplied, so a huge limit
        // cannot overflow. For 10 bytes of UTF-16, a limit of 3 gives 3 * 2 = 6, and a limit of 5
        // or more gives 10.
        return (in_limit >= length / unit) ? length : in_limit * unit;
    }
    const uint8_t* const bytes = static_cast<const uint8_t*>(in_text.GetBuffer());
    uint64_t characters = 0;
    for (uint64_t offset = 0; offset < length; ++offset)
    {
        // Bytes of the form 10xxxxxx continue a character and every other byte starts one.
        // Stopping at the start of the first character over the limit keeps characters whole: for
        // the bytes 61 C3 A9 62 and a limit of 2, the result is 3.
        if (0x80 != (bytes[offset] & 0xC0))
        {
            if (characters == in_limit)
            {
                return offset;
            }
            ++characters;
        }
    }
    // The text holds no more characters than the limit, so all of it is kept.
    return length;
}

// The number of characters in the text, counted as LimitedByteLength counts
// them.
uint64_t CharacterCount(SqlData& in_text)
{
    const uint64_t length = in_text.GetLength();
    const Support::EncodingType encoding = EncodingOf(in_text);
    if (Support::ENC_UTF_8 != encoding)
    {
        return length / Support::EncodingInfo::GetNumBytesInCodeUnit(encoding);
    }
    const uint8_t* const bytes = static_cast<const uint8_t*>(in_text.GetBuffer());
    return static_cast<uint64_t>(
        std::count_if(bytes, bytes + length, [](uint8_t in_byte) { return 0x80 != (in_byte & 0xC0); }));
}

// A blank in the text's encoding: one code unit holding U+0020.
std::vector<uint8_t> BlankOf(Support::EncodingType in_encoding)
{
    const uint8_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    std::vector<uint8_t> blank(unit, 0);
    const bool isBigEndian = (Support::ENC_UTF_16BE == in_encoding) || (Support::ENC_UTF_32BE == in_encoding);
    // The space goes into the lowest-order byte, which comes last in a big-endian unit: 00 20 for
    // UTF-16BE, but 20 00 for two-byte little-endian text.
    blank[isBigEndian ? unit - 1 : 0] = ' ';
    return blank;
}

// The text filled with blanks up to in_characters characters.
void PadWithBlanks(SqlData& io_text, uint64_t in_characters)
{
    const uint64_t characters = CharacterCount(io_text);
    if (characters >= in_characters)
    {
        return;
    }
    const std::vector<uint8_t> blank = BlankOf(EncodingOf(io_text));
    const uint64_t length = io_text.GetLength();
    // Three ASCII characters padded to 5 grow from 3 to 3 + 2 * 1 = 5 bytes; in UTF-16 the same
    // text grows from 6 to 6 + 2 * 2 = 10.
    const uint64_t padded = length + (in_characters - characters) * blank.size();
    // A holder that grows may move to a new buffer without its old bytes.
    const uint8_t* const old = static_cast<const uint8_t*>(io_text.GetBuffer());
    std::vector<uint8_t> bytes(old, old + length);
    for (uint64_t offset = length; offset < padded; offset += blank.size())
    {
        bytes.insert(bytes.end(), blank.begin(), blank.end());
    }
    // The size goes through the throwing cast because SetLength takes 32 bits; a wrapped value
    // would leave the holder too small for the copy below.
    io_text.SetLength(Support::tavro_number_cast_throw<uint32_t>(padded, __func__, __FILE__, __LINE__));
    std::memcpy(io_text.GetBuffer(), bytes.data(), bytes.size());
}

} // namespace

ETConvertCacheInfo::ETConvertCacheInfo(Support::IWarningListener* in_warningListener)
    : m_length(0),
      m_warningListener(in_warningListener),
      m_isNull(true),
      m_hasBeenEvaluated(false),
      m_moreData(false)
{
    TAVRO_ASSERT(m_warningListener);
}

ETConvertCacheInfo::~ETConvertCacheInfo() = default;

void ETConvertCacheInfo::Set(bool in_moreData, AutoPtr<ConversionResult> in_result, SqlData* in_value)
{
    // Set before the check below, which may raise an error. A failed conversion thus counts as
    // evaluated too, and later reads repeat its error instead of converting again.
    m_hasBeenEvaluated = true;
    if (!in_result.IsNull())
    {
        // Kept, so that every later read posts the warning or raises the
        // error again.
        m_result = std::move(in_result);
        Support::ConversionUtilities::CheckConversionResultUnsafe(m_warningListener, m_result.Get(),
                                                                  NO_COLUMN_NUMBER, NO_ROW_NUMBER);
    }
    m_moreData = in_moreData;
    m_isNull = in_value->IsNull();
    if (!m_isNull)
    {
        // The bytes are copied because the target belongs to the caller, who may overwrite it
        // before the next read.
        m_length = in_value->GetLength();
        m_bytes.Resize(m_length);
        Support::tavro_memcpy(m_bytes.Get(), m_length, in_value->GetBuffer(), m_length);
    }
}

bool ETConvertCacheInfo::Retrieve(ETDataRequest& io_request) const
{
    TAVRO_ASSERT(m_hasBeenEvaluated);
    if (!m_result.IsNull())
    {
        Support::ConversionUtilities::CheckConversionResultUnsafe(m_warningListener, m_result.Get(),
                                                                  NO_COLUMN_NUMBER, NO_ROW_NUMBER);
    }
    SqlData* value = io_request.GetSqlData();
    if (m_isNull)
    {
        value->SetNull(true);
        return false;
    }
    value->SetNull(false);
    // The length has to be set before the buffer is fetched, since growing the holder can replace
    // its buffer.
    value->SetLength(m_length);
    Support::tavro_memcpy(value->GetBuffer(), m_length, m_bytes.Get(), m_length);
    return m_moreData;
}

// The literal test reads m_operand, because in_operand has already been moved into the base by
// then. Its answer is kept for later reads and decides whether m_cache is used.
ETConvert::ETConvert(Support::SqlTypeMetadata* in_operandType, Support::SharedPtr<ETValueExpr> in_operand,
                     Support::IWarningListener* in_warningListener)
    : ETUnaryValueExpr(std::move(in_operand)),
      m_operandRequest(Required(in_operandType), true),
      m_warningListener(RequiredListener(in_warningListener)),
      m_cache(in_warningListener),
      m_hasDirectLiteralChild(ETMaterializerUtils::HasDirectLiteralChild(m_operand.Get())),
      m_streamOffset(0)
{
    // The operand is asked for all its data, since a caller's size limit counts converted bytes
    // and says nothing about how many source bytes are needed.
    m_operandRequest.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
}

ETConvert::~ETConvert() = default;

ET_DEFINE_NODE_OPERATIONS(ETConvert, ET_NT_VX_CONVERT, VisitConvert)

bool ETConvert::CheckConvertBetweenCharBinary(const SqlData* in_sourceSqlData, const SqlData* in_targetSqlData)
{
    // True only when one side is binary and the other is character data; two types of the same
    // kind give false.
    const Support::SqlTypeMetadata* source = in_sourceSqlData->GetMetadata();
    const Support::SqlTypeMetadata* target = in_targetSqlData->GetMetadata();
    return (source->IsBinaryType() && target->IsAnyCharacterType()) ||
           (source->IsAnyCharacterType() && target->IsBinaryType());
}

// The limit counts characters as LimitedByteLength does and takes effect for character targets
// only. With padding, shorter text is filled with blanks up to the same count.
void ETConvert::SetLengthLimit(uint64_t in_length, bool in_isPadded)
{
    m_lengthLimit = in_length;
    m_isPadded = in_isPadded;
}

bool ETConvert::RetrieveData(ETDataRequest& io_request)
{
    // The limit is tested first, so that a limited literal passes by the cache, whose bytes are
    // stored uncut and without padding.
    if (m_lengthLimit && io_request.GetSqlData()->GetMetadata()->IsAnyCharacterType())
    {
        return RetrieveLimited(io_request);
    }
    // A literal's first unlimited read falls through to RetrievePlain, which fills the cache; the
    // reads after it end here.
    if (m_hasDirectLiteralChild && m_cache.HasBeenEvaluated())
    {
        return m_cache.Retrieve(io_request);
    }
    if (IsStreamed(io_request))
    {
        return RetrievePiece(io_request);
    }
    return RetrievePlain(io_request);
}

bool ETConvert::IsStreamed(const ETDataRequest& in_request) const
{
    // Streaming needs a bounded piece size and character or binary data on both sides. Literals
    // are kept out, because a streamed read would not fill their cache.
    return !m_hasDirectLiteralChild && (ETDataRequest::RETRIEVE_ALL_DATA != in_request.GetMaxSize()) &&
           IsCharacterOrBinary(*m_operandRequest.GetSqlData()) && IsCharacterOrBinary(*in_request.GetSqlData());
}

Support::ISqlToSqlConverter& ETConvert::ConverterFor(SqlData& in_source, SqlData& in_target)
{
    // The converter is chosen by the types of the first call and reused without looking at them
    // again, so a node has to keep serving the same pair of types.
    if (m_converter.IsNull())
    {
        m_converter = Support::SingletonWrapperT<Support::SqlConverterFactory>::GetInstance()
                          ->CreateNewSqlToSqlConverter(in_source, in_target, m_warningListener);
    }
    return *m_converter;
}

bool ETConvert::RetrievePlain(ETDataRequest& io_request)
{
    SqlData* source = m_operandRequest.GetSqlData();
    SqlData* target = io_request.GetSqlData();
    // The operand's holder is reused from read to read, so a null or a length left by the last
    // value is cleared first.
    source->SetNull(false);
    source->SetLength(0);
    m_operandRequest.SetOffset(io_request.GetOffset());
    const bool hasMore = m_operand->RetrieveData(m_operandRequest);
    AutoPtr<ConversionResult> result = ConverterFor(*source, *target).Convert(*source, *target);
    // On a literal's first read the cache takes the result over and checks it; otherwise
    // CheckResult does. Either way the outcome of this conversion is checked once.
    if (m_hasDirectLiteralChild && !m_cache.HasBeenEvaluated())
    {
        m_cache.Set(hasMore, std::move(result), target);
    }
    else
    {
        CheckResult(m_warningListener, std::move(result));
    }
    m_streamOffset += target->GetLength();
    return hasMore;
}

void ETConvert::ApplyLengthLimit(SqlData& io_target) const
{
    const uint64_t kept = LimitedByteLength(io_target, *m_lengthLimit);
    // An equal length means nothing was cut, so the text has at most the permitted number of
    // characters and may need padding. With a limit of 5, a text of three characters gets two
    // blanks if padded and is otherwise left alone.
    if (kept == io_target.GetLength())
    {
        if (m_isPadded)
        {
            PadWithBlanks(io_target, *m_lengthLimit);
        }
        return;
    }
    // A CAST's cut posts no warning: the value is read while the row is
    // fetched, where 01004 tells the application that its own buffer was too
    // small, and applications then drop the last character they hold.
    io_target.SetLength(static_cast<uint32_t>(kept));
}

bool ETConvert::RetrieveLimited(ETDataRequest& io_request)
{
    // The limit is counted from the start of the value: each piece converts
    // the whole value again, and only the first posts the conversion's
    // warnings.
    SqlData* source = m_operandRequest.GetSqlData();
    SqlData* target = io_request.GetSqlData();
    source->SetNull(false);
    source->SetLength(0);
    m_operandRequest.SetOffset(0);
    m_operand->RetrieveData(m_operandRequest);
    AutoPtr<ConversionResult> result = ConverterFor(*source, *target).Convert(*source, *target);
    if (target->IsNull())
    {
        return false;
    }
    ApplyLengthLimit(*target);
    // A negative offset counts as 0. One past the end is brought back to the end below, which
    // yields an empty piece and no more data.
    const uint64_t offset = static_cast<uint64_t>(std::max<int64_t>(io_request.GetOffset(), 0));
    if (0 == offset)
    {
        CheckResult(m_warningListener, std::move(result));
    }
    const uint64_t whole = target->GetLength();
    // With 10 bytes of limited text, an offset of 4 and a size of 5, start is 4 and count is
    // min(10 - 4, 5) = 5. Bytes 4 to 8 move to the front, and 4 + 5 < 10 reports more data.
    const uint64_t start = std::min(offset, whole);
    uint64_t count = whole - start;
    if (ETDataRequest::RETRIEVE_ALL_DATA != io_request.GetMaxSize())
    {
        count = std::min<uint64_t>(count, static_cast<uint64_t>(std::max<int64_t>(io_request.GetMaxSize(), 0)));
    }
    if (0 != start)
    {
        uint8_t* const bytes = static_cast<uint8_t*>(target->GetBuffer());
        // The piece moves down within one buffer, so source and destination can overlap and memcpy
        // would not do.
        std::memmove(bytes, bytes + start, count);
    }
    target->SetLength(static_cast<uint32_t>(count));
    target->SetConvertedLength(count);
    return (start + count) < whole;
}

bool ETConvert::RetrievePiece(ETDataRequest& io_request)
{
    SqlData* target = io_request.GetSqlData();
    const int64_t offset = io_request.GetOffset();
    // A piece at another offset than the one that follows, or after the
    // value was used up, starts from the beginning of the operand's value:
    // where the converted text changes width, a target offset is no source
    // offset.
    if ((offset != m_streamOffset) || m_streamConverter.IsNull() || !m_streamConverter->HasTargetDataLeft())
    {
        if (!LoadStreamSource(*target))
        {
            target->SetNull(true);
            return false;
        }
        // Brings m_streamOffset up to the wanted offset unless the converted text ends first; the
        // test below tells the two cases apart.
        SkipConvertedTo(offset);
    }
    target->SetNull(false);
    if (m_streamOffset < offset)
    {
        // The converted value ends before the offset asked for.
        target->SetLength(0);
        target->SetConvertedLength(0);
        return false;
    }
    const uint32_t room =
        Support::tavro_number_cast_throw<uint32_t>(io_request.GetMaxSize(), __func__, __FILE__, __LINE__);
    // The holder is widened to the full room before its buffer goes to the converter, and cut back
    // afterwards to the bytes written.
    target->SetLength(room);
    int32_t written = 0;
    // With no room or no data left the converter is not called, and the piece is empty.
    if ((0 < room) && m_streamConverter->HasTargetDataLeft())
    {
        m_streamConverter->SetTarget(static_cast<uint8_t*>(target->GetBuffer()), room);
        written = m_streamConverter->Convert(true);
    }
    target->SetLength(static_cast<uint32_t>(written));
    target->SetConvertedLength(static_cast<uint64_t>(written));
    // The position now stands just behind this piece: after 100 bytes from offset 0, a request at
    // 100 matches it and continues without loading the operand again.
    m_streamOffset += written;
    return m_streamConverter->HasTargetDataLeft();
}

bool ETConvert::LoadStreamSource(SqlData& io_target)
{
    if (!m_streamConverter.IsNull())
    {
        // An existing converter is reinitialized before it is given the new source, so that this
        // value starts afresh.
        m_streamConverter->ReInitialize();
    }
    // The position counts converted bytes from the start of the value, so it returns to 0 together
    // with the operand's offset.
    m_streamOffset = 0;
    SqlData* source = m_operandRequest.GetSqlData();
    source->SetNull(false);
    source->SetLength(0);
    m_operandRequest.SetOffset(0);
    m_operand->RetrieveData(m_operandRequest);
    if (source->IsNull())
    {
        return false;
    }
    SqlData* streamed = source;
    // Between character and binary data the converted copy replaces the operand's bytes as the
    // stream's source, so its encoding is the one used to choose the stream converter.
    if (CheckConvertBetweenCharBinary(source, &io_target))
    {
        ConvertBetweenCharBinary(*source, io_target);
        streamed = m_charBinaryData->GetSqlData();
    }
    PrepareStreamConverter(EncodingOf(*streamed), EncodingOf(io_target));
    // Both possible sources are held by members, so they stay in existence between calls while
    // later pieces are converted.
    m_streamConverter->SetSource(static_cast<const uint8_t*>(streamed->GetBuffer()),
                                 streamed->GetLength());
    return true;
}

void ETConvert::PrepareStreamConverter(Support::EncodingType in_source, Support::EncodingType in_target)
{
    // The converter is kept as long as it can handle the pair of encodings. Unlike in
    // ConverterFor, a change of encodings between reads brings a new one.
    if (m_streamConverter.IsNull() || !m_streamConverter->CanConvert(in_source, in_target))
    {
        Support::Platform* platform = Support::Platform::s_platform;
        TAVRO_ASSERT(platform);
        m_streamConverter = platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(in_source, in_target, false);
    }
}

void ETConvert::SkipConvertedTo(int64_t in_offset)
{
    // The buffer is allocated once something has to be skipped, and then kept for later restarts.
    if (m_skipBuffer.empty() && (m_streamOffset < in_offset))
    {
        m_skipBuffer.resize(SKIP_PIECE_BYTES);
    }
    while ((m_streamOffset < in_offset) && m_streamConverter->HasTargetDataLeft())
    {
        // The last piece is shortened to end at the offset: if the converter fills each piece,
        // skipping to 10000 takes 4096, 4096 and 1808 bytes.
        const int64_t room = std::min<int64_t>(static_cast<int64_t>(m_skipBuffer.size()), in_offset - m_streamOffset);
        m_streamConverter->SetTarget(m_skipBuffer.data(), room);
        const int32_t written = m_streamConverter->Convert(true);
        // A converter that writes nothing while it still reports data left would otherwise keep
        // this loop running forever.
        if (written <= 0)
        {
            break;
        }
        m_streamOffset += written;
    }
}

void ETConvert::ConvertBetweenCharBinary(SqlData& in_sourceSqlData, SqlData& in_targetSqlData)
{
    TAVRO_ASSERT(CheckConvertBetweenCharBinary(&in_sourceSqlData, &in_targetSqlData));
    Support::SqlTypeMetadata* type = in_targetSqlData.GetMetadata();
    // The holder is kept while SQL type and encoding are equal by value, so a different metadata
    // object alone does not replace it.
    if (m_charBinaryData.IsNull() || (m_charBinaryData->GetMetadata()->GetSqlType() != type->GetSqlType()) ||
        (m_charBinaryData->GetMetadata()->GetEncoding() != type->GetEncoding()))
    {
        m_charBinaryData = AutoPtr<ETDataRequest>(new ETDataRequest(type, true));
    }
    // The whole value is converted once, so that its outcome is checked once
    // and no piece-sized target cuts it; the stream then copies its bytes.
    SqlData* converted = m_charBinaryData->GetSqlData();
    converted->SetNull(false);
    converted->SetLength(0);
    CheckResult(m_warningListener, ConverterFor(in_sourceSqlData, *converted).Convert(in_sourceSqlData, *converted));
}

} // namespace SQLEngine
} // namespace Tavro
