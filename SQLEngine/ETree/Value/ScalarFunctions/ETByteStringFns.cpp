// CONCAT and REPEAT, which copy only the requested part of their result
// straight from the arguments' bytes, and CHAR and SPACE, which make text
// from a number.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETByteStringFns.h"

#include "ETNumericFnSupport.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// The part of a result of in_total bytes that a request asks for: from its
// offset, at most its maximum size. An offset at or past the end gets an
// empty part.
struct BytePart
{
    uint64_t m_offset;
    uint32_t m_length;
    bool m_hasMore;
};

BytePart RequestedPart(const ETDataRequest& in_request, uint64_t in_total)
{
    TAVRO_ASSERT(0 <= in_request.GetOffset());
    const uint64_t offset = static_cast<uint64_t>(in_request.GetOffset());
    if (offset >= in_total)
    {
        return BytePart{offset, 0, false};
    }
    uint64_t length = in_total - offset;
    bool hasMore = false;
    const int64_t maxSize = in_request.GetMaxSize();
    if ((ETDataRequest::RETRIEVE_ALL_DATA != maxSize) && (static_cast<uint64_t>(maxSize) < length))
    {
        length = static_cast<uint64_t>(maxSize);
        hasMore = true;
    }
    // The cap keeps every total below 2^31.
    TAVRO_ASSERT(length <= INT32_MAX);
    return BytePart{offset, static_cast<uint32_t>(length), hasMore};
}

// The result holder sized for the part; its bytes are written by the caller.
unsigned char* PreparePart(ETDataRequest& io_request, const BytePart& in_part)
{
    Support::SqlData* const data = io_request.GetSqlData();
    data->SetNull(false);
    data->SetLength(in_part.m_length);
    return static_cast<unsigned char*>(data->GetBuffer());
}

const unsigned char* BytesOf(const ETDataRequest& in_argument)
{
    return static_cast<const unsigned char*>(in_argument.GetSqlData()->GetBuffer());
}

// Writes in_length bytes of the endless repetition of the period's bytes,
// starting in_phase bytes into a period: one period is laid down, then the
// part is doubled from itself, so a long part costs a few large copies.
void FillRepeated(unsigned char* out_bytes, uint64_t in_length, const unsigned char* in_period,
                  uint64_t in_periodLength, uint64_t in_phase)
{
    const uint64_t head = std::min(in_length, in_periodLength - in_phase);
    std::memcpy(out_bytes, in_period + in_phase, head);
    const uint64_t first = std::min(in_length, in_periodLength);
    std::memcpy(out_bytes + head, in_period, first - head);
    for (uint64_t filled = first; filled < in_length;)
    {
        const uint64_t copied = std::min(filled, in_length - filled);
        std::memcpy(out_bytes + filled, out_bytes, copied);
        filled += copied;
    }
}

} // namespace

ETResultByteCap::ETResultByteCap(uint64_t in_declaredLength, Support::EncodingType in_encoding) : m_bytes(INT32_MAX)
{
    const uint64_t characterBytes = Support::EncodingInfo::GetMaxBytesInCodePoint(in_encoding);
    if (in_declaredLength <= m_bytes / characterBytes)
    {
        m_bytes = in_declaredLength * characterBytes;
    }
}

void ETResultByteCap::Check(uint64_t in_total) const
{
    if (in_total > m_bytes)
    {
        SETHROW(SE_ERR_RIGHT_DATA_TRUNCATION);
    }
}

ETConcatFn::ETConcatFn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments,
                       uint64_t in_resultLength, Support::EncodingType in_resultEncoding)
    : ETBinaryFnT<unsigned char, unsigned char>(in_metadata, std::move(in_arguments)),
      m_cap(in_resultLength, in_resultEncoding)
{
    // The bytes are joined as they are, which needs one encoding for both.
    TAVRO_ASSERT(m_firstData.GetMetadata()->GetEncoding() == m_secondData.GetMetadata()->GetEncoding());
}

Support::tavro_wstring ETConcatFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETConcatFn");
}

bool ETConcatFn::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const uint64_t firstLength = m_firstData.GetSqlData()->GetLength();
    const uint64_t total = firstLength + m_secondData.GetSqlData()->GetLength();
    m_cap.Check(total);
    const BytePart part = RequestedPart(io_request, total);
    unsigned char* const out = PreparePart(io_request, part);
    if (0 == part.m_length)
    {
        return part.m_hasMore;
    }
    // From the first argument while the part lies in it, then on into the
    // second.
    const uint64_t fromFirst =
        (part.m_offset < firstLength) ? std::min<uint64_t>(firstLength - part.m_offset, part.m_length) : 0;
    if (0 != fromFirst)
    {
        std::memcpy(out, BytesOf(m_firstData) + part.m_offset, fromFirst);
    }
    if (part.m_length > fromFirst)
    {
        const uint64_t secondOffset = part.m_offset + fromFirst - firstLength;
        std::memcpy(out + fromFirst, BytesOf(m_secondData) + secondOffset, part.m_length - fromFirst);
    }
    return part.m_hasMore;
}

ETRepeatFn::ETRepeatFn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments,
                       uint64_t in_resultLength, Support::EncodingType in_resultEncoding)
    : ETBinaryFnT<unsigned char, int>(in_metadata, std::move(in_arguments)), m_cap(in_resultLength, in_resultEncoding)
{
}

Support::tavro_wstring ETRepeatFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETRepeatFn");
}

bool ETRepeatFn::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments() || (*m_secondValue < 0))
    {
        return SetNullResult(io_request);
    }
    const uint64_t textLength = m_firstData.GetSqlData()->GetLength();
    // At most 2^32 times 2^31: no wrap in 64 bits.
    const uint64_t total = textLength * static_cast<uint64_t>(*m_secondValue);
    m_cap.Check(total);
    const BytePart part = RequestedPart(io_request, total);
    unsigned char* const out = PreparePart(io_request, part);
    if (0 != part.m_length)
    {
        FillRepeated(out, part.m_length, BytesOf(m_firstData), textLength, part.m_offset % textLength);
    }
    return part.m_hasMore;
}

ETCharFn::ETCharFn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments)
    : ETUnaryFnT<int>(in_metadata, std::move(in_arguments))
{
}

Support::tavro_wstring ETCharFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETCharFn");
}

bool ETCharFn::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments() || (*m_value < 0) || (*m_value > 255))
    {
        return SetNullResult(io_request);
    }
    // The code unit of a Latin-1 code is the code itself; CHAR(0) is a NUL.
    return io_request.SatisfyWith(Support::tavro_wstring(static_cast<char>(*m_value), 1));
}

ETSpaceFn::ETSpaceFn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments,
                     Support::EncodingType in_resultEncoding)
    : ETUnaryFnT<int>(in_metadata, std::move(in_arguments)),
      m_encoding(in_resultEncoding),
      m_blanks(Support::tavro_wstring(' ', MAX_BLANKS).GetAsEncodedBytes(in_resultEncoding)),
      m_blankLength(static_cast<uint32_t>(m_blanks.size() / MAX_BLANKS))
{
    TAVRO_ASSERT((0 != m_blankLength) && (m_blanks.size() == m_blankLength * size_t(MAX_BLANKS)));
}

Support::tavro_wstring ETSpaceFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETSpaceFn");
}

bool ETSpaceFn::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const int count = std::min(std::max(*m_value, 0), MAX_BLANKS);
    return io_request.SatisfyWith(m_blanks.data(), static_cast<uint32_t>(count) * m_blankLength);
}

} // namespace SQLEngine
} // namespace Tavro
