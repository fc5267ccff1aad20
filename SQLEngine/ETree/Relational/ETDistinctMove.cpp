#include "SQLEngine/ETree/Relational/ETDistinctMove.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/ETWholeLongValues.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/AttributeData.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETDistinctMove.cpp";

const ETMoveRequest STEP_BACK(DSI::DSI_DIR_PRIOR, 0);

// The bytes of a long value read at a time when it is read whole.
const int64_t WHOLE_VALUE_PIECE = 64 * 1024;

bool IsNextRowRequest(const ETMoveRequest& in_request)
{
    return (DSI::DSI_DIR_NEXT == in_request.m_direction) ||
           ((DSI::DSI_DIR_RELATIVE == in_request.m_direction) && (1 == in_request.m_offset));
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETDistinctMove, ET_NT_RX_DISTINCT_MOVE, VisitDistinctMove)

ETDistinctMove::ETDistinctMove(Support::AutoPtr<ETRelationalExpr> in_input,
                               Support::AutoPtr<DSI::IColumns> in_distinctColumns,
                               const std::vector<uint16_t>& in_distinctColumnNumbers,
                               DSIExtDataEngineContext* in_context, bool in_isGuaranteedNoLOB)
    : ETUnaryRelationalExpr(std::move(in_input)),
      m_rowListener(nullptr),
      m_groupRowCount(0),
      m_distinctCols(std::move(in_distinctColumns)),
      m_distinctColNums(in_distinctColumnNumbers),
      m_isComparatorDataSet(false),
      m_currBuffer(false),
      m_hasMoreRows(true),
      m_token(DSI::MemoryManager::GetInstance()->GetUniqueMemoryToken()),
      m_isGuaranteedNoLOB(in_isGuaranteedNoLOB)
{
    TAVRO_ASSERT(m_token);
    try
    {
        if (m_distinctCols.IsNull() || (0 == m_distinctCols->GetColumnCount()) || (nullptr == in_context))
        {
            SETHROW_INVALID_ARG_IN(SOURCE);
        }
        InitCache(*in_context);
        InitRowComparator(*in_context);
    }
    catch (...)
    {
        DSI::MemoryManager::GetInstance()->ReleaseMemoryToken(m_token);
        throw;
    }
}

ETDistinctMove::~ETDistinctMove()
{
    DSI::MemoryManager::GetInstance()->ReleaseMemoryToken(m_token);
}

void ETDistinctMove::InitCache(const DSI::IMemoryContext& in_memoryContext)
{
    TAVRO_ASSERT(!m_distinctCols.IsNull());
    TAVRO_ASSERT(m_distinctCols->GetColumnCount() == m_distinctColNums.size());
    const uint16_t count = m_distinctCols->GetColumnCount();
    uint64_t width = 0;
    for (RowBuffer& buffer : m_buffers)
    {
        buffer.m_rowNumber.reset();
        buffer.m_slots.clear();
        buffer.m_values.clear();
        buffer.m_slots.reserve(count);
        buffer.m_values.reserve(count);
    }
    for (uint16_t column = 0; column < count; ++column)
    {
        DSI::IColumn* distinctColumn = m_distinctCols->GetColumn(column);
        const uint32_t columnWidth =
            DSI::RowProperties::GetMaxColumnWidth(distinctColumn, DSI::TemporaryTable::GetMaxCachedLOBSize());
        for (RowBuffer& buffer : m_buffers)
        {
            buffer.m_slots.emplace_back(distinctColumn->GetMetadata());
            Slot& slot = buffer.m_slots.back();
            slot.m_request.SetMaxSize(columnWidth);
            slot.m_request.SetOffset(0);
        }
        width += columnWidth;
    }
    // The value vectors point into the slots once these stopped moving.
    for (RowBuffer& buffer : m_buffers)
    {
        for (Slot& slot : buffer.m_slots)
        {
            buffer.m_values.push_back(slot.m_request.GetSqlData());
        }
    }
    // Columns of no width (an empty literal, a NULL) still make rows: the
    // memory manager takes no empty blocks.
    width = std::max<uint64_t>(width, 1);
    DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
    manager->ReserveBlocks(in_memoryContext, m_token, 2, width);
    if (2 != manager->AllocateBlocks(in_memoryContext, m_token, 2, width, true))
    {
        TAVROTHROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"DSIMemAllocErr")));
    }
}

void ETDistinctMove::InitRowComparator(DSIExtDataEngineContext& in_context)
{
    TAVRO_ASSERT(!m_distinctCols.IsNull());
    TAVRO_ASSERT(m_distinctCols->GetColumnCount() == m_distinctColNums.size());
    std::vector<ETColumnKeyInfo> keys;
    const uint16_t count = m_distinctCols->GetColumnCount();
    keys.reserve(count);
    for (uint16_t column = 0; column < count; ++column)
    {
        DSI::IColumn* distinctColumn = m_distinctCols->GetColumn(column);
        keys.push_back(ETColumnKeyInfo{column, distinctColumn->GetMetadata(), distinctColumn->GetCollation(), true});
    }
    const Support::AttributeData* nullCollation = in_context.GetProperty(DSI::DSI_CONN_NULL_COLLATION);
    TAVRO_ASSERT(nullCollation);
    m_keySet.Attach(new ETKeySet(keys, in_context.GetCustomBehaviorProvider(), nullCollation->GetUInt32Value()));
    m_rowComparator.SetKeySet(*m_keySet);
}

void ETDistinctMove::SetRowListener(ETRowListener* in_rowListener)
{
    TAVRO_ASSERT(in_rowListener);
    m_rowListener = in_rowListener;
}

void ETDistinctMove::SetRepeatColumn(uint16_t in_column)
{
    m_repeatRequest.Attach(new ETDataRequest(SQL_BIGINT, false));
    m_repeatColumn = in_column;
}

uint64_t ETDistinctMove::FetchRepeats()
{
    if (!m_repeatColumn.has_value())
    {
        return 1;
    }
    Support::SqlData* value = m_repeatRequest->GetSqlData();
    value->SetNull(false);
    m_operand->RetrieveData(*m_repeatColumn, *m_repeatRequest);
    int64_t repeats = 0;
    std::memcpy(&repeats, value->GetBuffer(), sizeof(repeats));
    TAVRO_ASSERT(!value->IsNull() && (0 < repeats));
    return static_cast<uint64_t>(repeats);
}

void ETDistinctMove::ClearState()
{
    m_currRow.reset();
    m_rowListenerCounter.reset();
    m_buffers[0].m_rowNumber.reset();
    m_buffers[1].m_rowNumber.reset();
    m_groupRowCount = 0;
    m_isComparatorDataSet = false;
    m_currBuffer = false;
    m_hasMoreRows = true;
}

void ETDistinctMove::Close()
{
    m_operand->Close();
    ClearState();
}

bool ETDistinctMove::IsOpen()
{
    return m_operand->IsOpen();
}

void ETDistinctMove::Reset()
{
    m_operand->Reset();
    ClearState();
}

void ETDistinctMove::Open(const Context& in_context)
{
    m_operand->Open(Context(in_context.m_cursorType, 0, false));
}

DSI::IColumn* ETDistinctMove::GetColumn(uint16_t in_column)
{
    return m_operand->GetColumn(in_column);
}

DSI::IColumns* ETDistinctMove::GetColumns()
{
    return m_operand->GetColumns();
}

uint16_t ETDistinctMove::GetColumnCount()
{
    return m_operand->GetColumnCount();
}

bool ETDistinctMove::GotoBookmark(const unsigned char*)
{
    SETHROW_INVALID_OPR_IN("ETDistinctMove::GotoBookmark", SOURCE);
}

bool ETDistinctMove::MoveAndFetchData(const ETMoveRequest& in_request)
{
    m_currBuffer = !m_currBuffer;
    RowBuffer& target = CurrentBuffer();
    // The row that ended the previous run was left in this buffer: with every
    // value whole there, the input need not be read again.
    if (m_isGuaranteedNoLOB && m_currRow.has_value() && (target.m_rowNumber == m_currRow))
    {
        return true;
    }
    if (!m_operand->Move(in_request))
    {
        return false;
    }
    m_currRow = m_currRow.has_value() ? (*m_currRow + 1) : 0;
    FetchCurrentRowIntoCache(target);
    return true;
}

void ETDistinctMove::FetchCurrentRowIntoCache(RowBuffer& io_buffer)
{
    for (size_t index = 0; index < io_buffer.m_slots.size(); ++index)
    {
        Slot& slot = io_buffer.m_slots[index];
        slot.m_request.GetSqlData()->SetNull(false);
        slot.m_isTruncated = m_operand->RetrieveData(m_distinctColNums[index], slot.m_request);
        if (slot.m_isTruncated)
        {
            ReadWholeValue(m_distinctColNums[index], slot);
        }
    }
    io_buffer.m_repeats = FetchRepeats();
    TAVRO_ASSERT(m_currRow.has_value());
    io_buffer.m_rowNumber = m_currRow;
}

bool ETDistinctMove::IsSameRun()
{
    if (!m_isComparatorDataSet)
    {
        m_rowComparator.SetData(&m_buffers[0].m_values, &m_buffers[1].m_values);
        m_isComparatorDataSet = true;
    }
    return m_rowComparator.AreEqual(0, 1) && AreCutValuesEqual();
}

void ETDistinctMove::ReadWholeValue(uint16_t in_column, Slot& io_slot)
{
    ETDataRequest piece(io_slot.m_request.GetMetadata(), true);
    piece.SetMaxSize(WHOLE_VALUE_PIECE);
    SQLEngine::ReadWholeValue(
        *piece.GetSqlData(),
        [this, in_column, &piece](int64_t in_offset) {
            piece.SetOffset(in_offset);
            return m_operand->RetrieveData(in_column, piece);
        },
        io_slot.m_whole);
}

const unsigned char* ETDistinctMove::Slot::GetComparedBytes(uint32_t& out_length) const
{
    if (m_isTruncated)
    {
        out_length = Support::tavro_number_cast_throw<uint32_t>(m_whole.size(), __func__, __FILE__, __LINE__);
        return m_whole.data();
    }
    Support::SqlData* value = m_request.GetSqlData();
    out_length = value->GetLength();
    return static_cast<const unsigned char*>(value->GetBuffer());
}

bool ETDistinctMove::AreCutValuesEqual() const
{
    // The slots' first bytes are equal; a value cut short in either decides
    // by its whole (a collation may equate values of different lengths).
    const std::vector<ETColumnKey>& keys = m_keySet->GetKeySet();
    for (size_t index = 0; index < keys.size(); ++index)
    {
        const Slot& left = m_buffers[0].m_slots[keys[index].m_column];
        const Slot& right = m_buffers[1].m_slots[keys[index].m_column];
        if (!left.m_isTruncated && !right.m_isTruncated)
        {
            continue;
        }
        uint32_t leftLength = 0;
        uint32_t rightLength = 0;
        const unsigned char* leftBytes = left.GetComparedBytes(leftLength);
        const unsigned char* rightBytes = right.GetComparedBytes(rightLength);
        if (0 != keys[index].m_cellComparator->Compare(leftBytes, leftLength, rightBytes, rightLength))
        {
            return false;
        }
    }
    return true;
}

void ETDistinctMove::StepBackOntoRunEnd()
{
    TAVRO_ASSERT(m_currRow.has_value() && (0 < *m_currRow));
    --*m_currRow;
    m_operand->Move(STEP_BACK);
}

bool ETDistinctMove::DoMove(const ETMoveRequest& in_request)
{
    if (!IsNextRowRequest(in_request))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    if (!m_hasMoreRows)
    {
        return false;
    }
    m_groupRowCount = 0;
    bool isNextRunStarted = false;
    m_hasMoreRows = MoveAndFetchData(in_request);
    while (m_hasMoreRows)
    {
        if ((0 != m_groupRowCount) && !IsSameRun())
        {
            isNextRunStarted = true;
            break;
        }
        const uint64_t repeats = CurrentBuffer().m_repeats;
        m_groupRowCount += repeats;
        m_rowListenerCounter = m_rowListenerCounter.has_value() ? (*m_rowListenerCounter + 1) : 0;
        for (uint64_t repeat = 0; (nullptr != m_rowListener) && (repeat < repeats); ++repeat)
        {
            m_rowListener->OnNewRow();
        }
        m_hasMoreRows = MoveAndFetchData(in_request);
    }
    // A value cut short in its slot is read whole from the input, which must
    // then stand on the run's last row.
    if (isNextRunStarted && !m_isGuaranteedNoLOB)
    {
        StepBackOntoRunEnd();
    }
    m_currBuffer = !m_currBuffer;
    return 0 != m_groupRowCount;
}

bool ETDistinctMove::RetrieveCached(const Slot& in_slot, ETDataRequest& io_request) const
{
    Support::SqlData* cached = in_slot.m_request.GetSqlData();
    Support::SqlData* target = io_request.GetSqlData();
    if (cached->IsNull())
    {
        target->SetLength(0);
        target->SetNull(true);
        return false;
    }
    target->SetNull(false);
    const uint64_t length = cached->GetLength();
    const uint64_t offset =
        std::min<uint64_t>(static_cast<uint64_t>(std::max<int64_t>(io_request.GetOffset(), 0)), length);
    uint64_t count = length - offset;
    // A fixed-size value is always delivered whole.
    const bool isPartial = cached->GetMetadata()->IsCharacterOrBinaryType();
    if (isPartial && (ETDataRequest::RETRIEVE_ALL_DATA != io_request.GetMaxSize()))
    {
        TAVRO_ASSERT(io_request.GetMaxSize() >= 0);
        count = std::min<uint64_t>(count, static_cast<uint64_t>(io_request.GetMaxSize()));
    }
    target->SetLength(static_cast<uint32_t>(count));
    if (0 != count)
    {
        std::memcpy(target->GetBuffer(), static_cast<const unsigned char*>(cached->GetBuffer()) + offset, count);
    }
    return (offset + count) < length;
}

bool ETDistinctMove::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    const std::vector<uint16_t>::const_iterator found =
        std::find(m_distinctColNums.begin(), m_distinctColNums.end(), in_column);
    if (found != m_distinctColNums.end())
    {
        const Slot& slot = CurrentBuffer().m_slots[static_cast<size_t>(found - m_distinctColNums.begin())];
        if (!slot.m_isTruncated)
        {
            return RetrieveCached(slot, io_request);
        }
        // Without long data every value fits its slot as declared; a driver
        // delivering a longer one breaks that promise, which is an error of
        // the statement, not of the engine.
        if (m_isGuaranteedNoLOB)
        {
            SETHROW(SE_ERR_RIGHT_DATA_TRUNCATION);
        }
    }
    const bool isListenedRow =
        m_rowListenerCounter.has_value() && m_currRow.has_value() && (m_rowListenerCounter == m_currRow);
    if ((in_column < m_distinctColNums.size()) || isListenedRow)
    {
        return m_operand->RetrieveData(in_column, io_request);
    }
    TAVRO_ASSERT(m_rowListenerCounter.has_value() && m_currRow.has_value() && (m_rowListenerCounter == m_currRow));
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
