#include "Support/ICU/SiconvStreamConverter.h"

#include "Support/Tavro.h"

#include <algorithm>
#include <cstring>

namespace Tavro
{
namespace Support
{

namespace
{

size_t ToSize(int64_t in_value)
{
    return static_cast<size_t>(in_value);
}

/// Bytes held in a tools buffer, signed for comparison with a target's room.
int64_t buf_len(const BUF* in_buffer)
{
    return static_cast<int64_t>(buf_leng(in_buffer));
}

} // namespace

SiconvStreamConverter::SiconvStreamConverter(
    EncodingType in_sourceEncoding,
    EncodingType in_targetEncoding,
    bool in_terminate,
    siconv_fn in_converter)
    : AbstractWideStreamConverter(in_sourceEncoding, in_targetEncoding, in_terminate),
      m_siconvConv(in_converter),
      m_unconvertedStorage(),
      m_unconvertedBuff(),
      m_convertedStorage(),
      m_convertedBuff()
{
    TAVRO_ASSERT(NULL != m_siconvConv);
    buf_init_mapped(&m_unconvertedBuff, m_unconvertedStorage, sizeof(m_unconvertedStorage));
    buf_init_mapped(&m_convertedBuff, m_convertedStorage, sizeof(m_convertedStorage));
}

void SiconvStreamConverter::ReInitialize()
{
    AbstractWideStreamConverter::ReInitialize();
    m_unconvertedBuff.get = m_unconvertedBuff.put = 0;
    m_convertedBuff.get = m_convertedBuff.put = 0;
}

bool SiconvStreamConverter::HoldsIncompleteInput() const
{
    return buf_leng(&m_unconvertedBuff) > 0;
}

void SiconvStreamConverter::MapTarget(BUF* out_target, int64_t in_room)
{
    buf_init_mapped(out_target, reinterpret_cast<char*>(m_targetPtr), ToSize(std::max<int64_t>(in_room, 0)));
}

bool SiconvStreamConverter::ConvertCarriedBytes(BUF* in_target, int in_flags)
{
    while (buf_leng(&m_unconvertedBuff) > 0)
    {
        // Complete the carried sequence with the next source bytes.
        buf_pack(&m_unconvertedBuff);
        const size_t held = buf_leng(&m_unconvertedBuff);
        const size_t taken = std::min(buf_left(&m_unconvertedBuff), ToSize(GetSourceRemaining()));
        if (taken > 0)
        {
            std::memcpy(m_unconvertedStorage + m_unconvertedBuff.put, m_sourcePtr, taken);
        }
        buf_gain(&m_unconvertedBuff, taken);

        // The buffer is a window on the source: its end is the end of the
        // input only when the rest of the source fitted into it.
        const int flags = (taken == ToSize(GetSourceRemaining())) ? in_flags : 0;
        const int result = m_siconvConv(&m_unconvertedBuff, in_target, flags);
        const size_t consumed = m_unconvertedBuff.get;
        if (SICONV_PARTIAL == result && 0 == consumed)
        {
            // Still incomplete: every source byte now waits in the buffer.
            m_sourcePtr += taken;
            // No character is longer than the buffer, so the piece is used up.
            TAVRO_ASSERT(0 == GetSourceRemaining());
            m_finishedSource = true;
            return false;
        }
        // Bytes beyond those consumed that came from the source go back to
        // it, so that source order is kept; held bytes not consumed stay.
        const size_t fromSource = (consumed > held) ? consumed - held : 0;
        m_sourcePtr += fromSource;
        m_unconvertedBuff.put = std::max(consumed, held);
        if (SICONV_FULL == result)
        {
            m_finishedSource = (0 == GetSourceRemaining() && 0 == buf_leng(&m_unconvertedBuff));
            return true;
        }
    }
    m_unconvertedBuff.get = m_unconvertedBuff.put = 0;
    return false;
}

bool SiconvStreamConverter::DoSiconvConvert(BUF* in_target)
{
    const int flags = m_flush ? SICONV_FINAL : 0;
    if (ConvertCarriedBytes(in_target, flags))
    {
        return true;
    }
    if (0 == GetSourceRemaining())
    {
        m_finishedSource = true;
        return false;
    }
    BUF source;
    buf_init_mapped(&source, reinterpret_cast<char*>(const_cast<uint8_t*>(m_sourcePtr)), ToSize(GetSourceRemaining()));
    source.put = source.size;
    const int result = m_siconvConv(&source, in_target, flags);
    m_sourcePtr += source.get;
    if (SICONV_PARTIAL == result)
    {
        // The source ends inside a character: carry its bytes to the next piece.
        const size_t srcLeft = buf_leng(&source);
        TAVRO_ASSERT(srcLeft < buf_left(&m_unconvertedBuff));
        std::memcpy(m_unconvertedStorage + m_unconvertedBuff.put, m_sourcePtr, srcLeft);
        buf_gain(&m_unconvertedBuff, srcLeft);
        m_sourcePtr += srcLeft;
    }
    m_finishedSource = (0 == GetSourceRemaining());
    return !m_finishedSource;
}

void SiconvStreamConverter::DoConvert()
{
    // Bytes of a code point cut at the end of the previous target come first.
    if (const size_t held = buf_leng(&m_convertedBuff))
    {
        const size_t count = std::min(held, ToSize(GetTargetRoom()));
        std::memcpy(m_targetPtr, m_convertedStorage + m_convertedBuff.get, count);
        buf_lose(&m_convertedBuff, count);
        AdvanceTarget(static_cast<int64_t>(count));
        if (0 == GetTargetRoom())
        {
            m_targetFull = true;
            m_pendingOutput = buf_leng(&m_convertedBuff) > 0;
            return;
        }
    }
    m_convertedBuff.get = m_convertedBuff.put = 0;

    BUF target;
    MapTarget(&target, GetTargetRoom());
    const bool stopped = DoSiconvConvert(&target);
    AdvanceTarget(static_cast<int64_t>(target.put));
    const int64_t targetRemaining = GetTargetRoom();
    if (!stopped)
    {
        m_targetFull = (0 == targetRemaining);
        m_pendingOutput = false;
        return;
    }
    m_targetFull = true;
    m_pendingOutput = true;
    if (0 == targetRemaining)
    {
        return;
    }
    // The next code point does not fit whole: convert on into the spill
    // buffer and fill the target's last bytes from it.
    TAVRO_ASSERT(targetRemaining < m_maxBytesInTargetCodePoint);
    DoSiconvConvert(&m_convertedBuff);
    TAVRO_ASSERT(buf_len(&m_convertedBuff) > targetRemaining);
    std::memcpy(m_targetPtr, m_convertedStorage, ToSize(targetRemaining));
    buf_lose(&m_convertedBuff, ToSize(targetRemaining));
    AdvanceTarget(targetRemaining);
}

void SiconvStreamConverter::DoConvertWithNul()
{
    const int64_t room = GetTargetRoom();
    if (room < m_targetCodeUnitSize)
    {
        m_targetFull = true;
        m_pendingOutput = true;
        return;
    }
    // The byte converters write whole code points only, so the text before
    // the terminator never ends inside one.
    BUF target;
    MapTarget(&target, room - m_targetCodeUnitSize);
    const bool stopped = DoSiconvConvert(&target);
    AdvanceTarget(static_cast<int64_t>(target.put));
    if (stopped)
    {
        m_targetFull = true;
        m_pendingOutput = true;
    }
    else
    {
        m_targetFull = (target.put == target.size);
        m_pendingOutput = false;
    }
    WriteTerminator();
}

} // namespace Support
} // namespace Tavro
