/*
 * Passes bytes through unchanged for encoding pairs whose text needs no conversion. Both entry
 * points go through CopyInto, which bounds the copy by the room given and the source left, moves
 * both positions and sets the state flags; the terminating one first sets a code unit aside.
 */
#include "Support/ICU/WideStreamBlitter.h"

#include "ConverterErrors.h"

#include <algorithm>
#include <cstring>

namespace Tavro
{
namespace Support
{

WideStreamBlitter::WideStreamBlitter(EncodingType in_sourceEncoding, EncodingType in_targetEncoding, bool in_terminate)
    : AbstractWideStreamConverter(in_sourceEncoding, in_targetEncoding, in_terminate)
{
}

void WideStreamBlitter::CopyInto(int64_t in_room)
{
    const int64_t remaining = GetSourceRemaining();
    if (in_room < 0 || remaining < 0)
    {
        ConverterErrors::ThrowKey(L"InvalidBuffPos");
    }
    const int64_t count = std::min(in_room, remaining);
    if (count > 0)
    {
        std::memcpy(m_targetPtr, m_sourcePtr, static_cast<size_t>(count));
    }
    m_sourcePtr += count;
    AdvanceTarget(count);
    if (in_room < remaining)
    {
        m_targetFull = true;
        m_finishedSource = false;
        m_pendingOutput = true;
    }
    else
    {
        m_finishedSource = true;
        // An exact fit both finishes the source and fills the target, so both flags end up true.
        m_targetFull = (in_room == remaining);
        m_pendingOutput = false;
    }
}

void WideStreamBlitter::DoConvert()
{
    CopyInto(GetTargetRoom());
}

void WideStreamBlitter::DoConvertWithNul()
{
    const int64_t room = GetTargetRoom();
    if (room < 0)
    {
        ConverterErrors::ThrowKey(L"InvalidBuffPos");
    }
    if (room < m_targetCodeUnitSize)
    {
        m_targetFull = true;
        m_pendingOutput = true;
        return;
    }
    // Whole code units only, so that the terminator is a whole unit in its
    // place and no unit is cut in two.
    const int64_t textRoom = room - m_targetCodeUnitSize;
    // With 2-byte units and 7 bytes of room, textRoom is 5 and at most 4 bytes are copied, so the
    // terminator starts on a unit boundary.
    CopyInto(textRoom - textRoom % m_targetCodeUnitSize);
    WriteTerminator();
}

} // namespace Support
} // namespace Tavro
