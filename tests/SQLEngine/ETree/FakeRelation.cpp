/*
 * Serves typed rows from a vector to the execution tree through one cursor. m_position counts the
 * rows reached so far: 0 stands before the first row, and n means that m_rows[n - 1] is current.
 * DoMove and GotoBookmark place the cursor, RetrieveData reads the row under it, and DoBulkFetch
 * hands on the rows after it and then advances by as many. Open and Reset put it back to 0. A
 * move, single or bulk, first collects the notice that the watched listener got since the previous
 * one.
 */
#include "FakeRelation.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "DSI/IBulkProcessor.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ETreeTesting {

using namespace Tavro::SQLEngine;

FakeRelation::FakeRelation(const std::vector<int16_t>& in_columnTypes, std::vector<Row> in_rows)
    : m_rows(std::move(in_rows))
{
    for (int16_t type : in_columnTypes)
    {
        // The rows are not checked against these types.
        m_columnTypes.push_back(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                                    ->CreateNewSqlTypeMetadata(type));
    }
}

FakeRelation::~FakeRelation()
{
    // The flag belongs to the test and has to outlive the relation, since it is written during
    // destruction.
    if (m_isDestroyed)
    {
        *m_isDestroyed = true;
    }
}

void FakeRelation::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    in_visitor->DefaultVisit(this);
}

ETNodeType FakeRelation::GetNodeType() const
{
    return ET_NT_RX_TABLE;
}

Tavro::Support::tavro_wstring FakeRelation::GetLogString() const
{
    return Tavro::Support::tavro_wstring("FakeRelation");
}

ETNode* FakeRelation::GetChild(size_t in_index)
{
    if (in_index >= m_children.size())
    {
        SETHROW_INVALID_ARG();
    }
    return m_children[in_index].Get();
}

// Rewinds without touching m_isOpen, so a closed relation stays closed.
void FakeRelation::Reset()
{
    ++m_resetCount;
    m_position = 0;
}

void FakeRelation::Open(const Context& in_context)
{
    m_openedWith = in_context;
    ++m_openCount;
    m_isOpen = true;
    m_position = 0;
}

uint16_t FakeRelation::GetColumnCount()
{
    return Tavro::Support::tavro_number_cast_throw<uint16_t>(m_columnTypes.size(), __func__, __FILE__, __LINE__);
}

bool FakeRelation::GetRowCount(uint64_t& out_rowCount)
{
    // The count is written even when the return value says that it is not known.
    out_rowCount = (UINT64_MAX == m_reportedRowCount) ? m_rows.size() : m_reportedRowCount;
    return m_isRowCountKnown && (m_isOpen || !m_isRowCountKnownOnlyOpen);
}

bool FakeRelation::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    // A retrieval before the first move trips this; a column beyond the row makes at() throw
    // std::out_of_range.
    TAVRO_ASSERT(0 < m_position && m_position <= m_rows.size());
    ++m_retrieveCount;
    return Deliver(m_rows[m_position - 1].at(in_column), io_request);
}

bool FakeRelation::DoMove(const ETMoveRequest& in_request)
{
    ++m_moveCount;
    // Tested before the cursor changes: with a bound of 3 the fourth move throws.
    if (m_moveCount > m_moveBound)
    {
        throw std::logic_error("moved past the bound");
    }
    m_lastMoveOffset = in_request.m_offset;
    m_lastMoveDirection = in_request.m_direction;
    CountNotice();
    // Signed, so that PRIOR from position 0 gives -1, which MoveTo turns into a stand before the
    // first row, instead of wrapping to a huge number.
    const auto position = static_cast<int64_t>(m_position);
    switch (in_request.m_direction)
    {
        case Tavro::DSI::DSI_DIR_FIRST:
            return MoveTo(1);
        case Tavro::DSI::DSI_DIR_LAST:
            return MoveTo(static_cast<int64_t>(m_rows.size()));
        case Tavro::DSI::DSI_DIR_PRIOR:
            return MoveTo(position - 1);
        case Tavro::DSI::DSI_DIR_ABSOLUTE:
            // A negative offset is not counted from the end; it leads before the first row.
            return MoveTo(in_request.m_offset);
        case Tavro::DSI::DSI_DIR_RELATIVE:
            return MoveTo(position + in_request.m_offset);
        default:
            break;
    }
    TAVRO_ASSERT(Tavro::DSI::DSI_DIR_NEXT == in_request.m_direction);
    // Raises without advancing: with m_failAtRow at 2 the third NEXT raises, and so does a NEXT
    // repeated after it. The directions handled above do not look at m_failAtRow.
    if (m_position == m_failAtRow)
    {
        SETHROW(SE_ERR_DIVISION_BY_ZERO);
    }
    if (m_position == m_rows.size())
    {
        return false;
    }
    ++m_position;
    return true;
}

void FakeRelation::CountNotice()
{
    // Clearing the flag here ties a notice to the move before it. With a notice after each of
    // three moves, the second and third move count one each and GetNoticeCount adds the one still
    // in the flag, which gives 3.
    if (m_watched)
    {
        m_noticesBeforeMoves += m_watched->IsInvalidated() ? 1 : 0;
        m_watched->SetInvalidated(false);
    }
}

bool FakeRelation::IsBulkFetchSupported(std::set<uint32_t>& io_columns)
{
    // The set is ordered, so its last element is the largest index and testing it covers the rest.
    return (0 != m_bulkSegmentRows) && (io_columns.empty() || *io_columns.rbegin() < m_columnTypes.size());
}

uint64_t FakeRelation::DoBulkFetch(uint64_t in_rowCount, const std::vector<Tavro::DSI::IBulkProcessor*>& in_processors)
{
    using Tavro::Support::AbstractColumnSegment;
    TAVRO_ASSERT(0 != m_bulkSegmentRows);
    ++m_bulkFetchCount;
    ++m_moveCount;
    CountNotice();
    std::vector<Tavro::DSI::IBulkProcessor*> processors(in_processors);
    if (m_isBulkOrderReversed)
    {
        std::reverse(processors.begin(), processors.end());
    }
    // From the start of 5 rows, with segments of 2, a request for 10 delivers segments of 2, 2 and
    // 1 rows and returns 5; the next request returns 0.
    const uint64_t rows = std::min<uint64_t>(in_rowCount, m_rows.size() - m_position);
    std::vector<AbstractColumnSegment::ValuePair> pairs;
    for (uint64_t first = m_position; first < m_position + rows; first += m_bulkSegmentRows)
    {
        const uint64_t count = std::min(m_bulkSegmentRows, m_position + rows - first);
        for (Tavro::DSI::IBulkProcessor* processor : processors)
        {
            pairs.clear();
            for (uint64_t row = first; row < first + count; ++row)
            {
                const TestCell& cell = m_rows[row].at(processor->GetColumnIndex());
                if (TestCell::FAILURE == cell.m_kind)
                {
                    // m_position has not moved yet, so the cursor stays where the fetch began,
                    // although processors may already have received earlier segments.
                    SETHROW(SE_ERR_DIVISION_BY_ZERO);
                }
                pairs.push_back({cell.m_bytes.data(), TestCell::NULL_VALUE == cell.m_kind
                                                          ? AbstractColumnSegment::NULL_LENGTH
                                                          : static_cast<int64_t>(cell.m_bytes.size())});
            }
            AbstractColumnSegment segment{};
            segment.m_kind = AbstractColumnSegment::PAIR;
            segment.m_rowCount = count;
            // The segment borrows pairs, which is refilled for the next processor, so a processor
            // must not keep this pointer after Process returns.
            segment.m_pairs = pairs.data();
            processor->Process(segment);
        }
    }
    m_position += rows;
    return rows;
}

bool FakeRelation::MoveTo(int64_t in_row)
{
    // The sign is tested first, so the cast never sees a negative number.
    if ((in_row < 1) || (static_cast<uint64_t>(in_row) > m_rows.size()))
    {
        m_position = (in_row < 1) ? 0 : m_rows.size();
        return false;
    }
    m_position = static_cast<uint64_t>(in_row);
    return true;
}

void FakeRelation::GetBookmark(unsigned char* out_bookmark)
{
    TAVRO_ASSERT(sizeof(m_position) <= m_bookmarkSize);
    // Without this the bytes past the row number would be left as they were, and two bookmarks of
    // one row could differ.
    std::memset(out_bookmark, 0, m_bookmarkSize);
    std::memcpy(out_bookmark, &m_position, sizeof(m_position));
}

bool FakeRelation::GotoBookmark(const unsigned char* in_bookmark)
{
    std::memcpy(&m_position, in_bookmark, sizeof(m_position));
    // A bookmark taken before the first move holds 0 and is answered with false.
    return 0 < m_position && m_position <= m_rows.size();
}

void FakeRelation::AddChild(Tavro::Support::AutoPtr<ETNode> in_child)
{
    m_children.push_back(std::move(in_child));
}

void FakeRelation::WatchNotices(ETCacheInvalidationListener& io_listener)
{
    RegisterCacheInvalidationListener(&io_listener);
    // Drops a notice from before the watch, which the next move would otherwise count.
    io_listener.SetInvalidated(false);
    m_watched = &io_listener;
    m_noticesBeforeMoves = 0;
}

size_t FakeRelation::GetNoticeCount() const
{
    // Each move counted the notice of the one before it; the last one's
    // shows in the flag.
    return m_noticesBeforeMoves + ((m_watched && m_watched->IsInvalidated()) ? 1 : 0);
}

Tavro::Support::SqlTypeMetadata* FakeRelation::GetColumnType(uint16_t in_column) const
{
    return m_columnTypes.at(in_column).Get();
}

} // namespace ETreeTesting
