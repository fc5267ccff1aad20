/*
 * Folds equal rows of the operand into one row with a BIGINT repeat count as an extra last column.
 * In the FOLDING phase rows are read into a hash table; when it is full or the operand ends,
 * GIVING hands out the held rows, after which the node folds on, passes the remaining rows through
 * (PASSING) or stops (DONE). Equal rows can therefore come up more than once, and a consumer has
 * to add up their counts. m_isLive tells whether the current row is the one the operand stands on
 * or the record at m_current.
 */
#include "SQLEngine/ETree/Relational/ETRepeatedRowFold.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Tools/tools.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETRepeatedRowFold.cpp";

// Memory is booked in steps of this many bytes as the table grows.
const uint64_t BOOKING_STEP = 64 * 1024;

// A full table that gave more than this share (in eighths) of the rows it
// read folded too little to be worth its hashing: the rest passes.
const uint64_t POOR_FOLD_EIGHTHS = 6;

// The slots of an empty table; a power of two.
const size_t FIRST_SLOTS = 1024;

// Rows read between two looks at the cancel flag.
const uint64_t ROWS_PER_POLL = 4096;

// A held row's record: its count (8 bytes), its key's length (4) and its
// key: per column a mark, and after a value's mark its length (4) and bytes.
const uint64_t RECORD_HEADER = sizeof(uint64_t) + sizeof(uint32_t);

// A slot holds the key's hash above its record's offset + 1 (0: empty).
uint32_t HashOf(uint64_t in_slot)
{
    return static_cast<uint32_t>(in_slot >> 32);
}

// Without the + 1, a record at offset 0 whose hash is 0 would look like an empty slot. The
// constructor caps the table at UINT32_MAX bytes, so offset + 1 fits the low 32 bits.
uint64_t RecordOf(uint64_t in_slot)
{
    return (in_slot & 0xFFFFFFFFu) - 1;
}

// The marks keep NULL apart from an empty value: NULL is the single byte 0, an empty string is a 1
// followed by four zero length bytes.
const unsigned char NULL_MARK = 0;
const unsigned char VALUE_MARK = 1;

// Rows can be taken one at a time and forward. A relative move by 1 is the same step; with NEXT
// the offset is not looked at.
bool IsNextRowRequest(const ETMoveRequest& in_request)
{
    return (DSI::DSI_DIR_NEXT == in_request.m_direction) ||
           ((DSI::DSI_DIR_RELATIVE == in_request.m_direction) && (1 == in_request.m_offset));
}

Support::AutoPtr<DSI::IColumn> NewRepeatColumn()
{
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_BIGINT, false, Support::TDW_BUFFER_OWNED);
    Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
    // DeliverCount gives a number for every row, so the column is declared without NULLs.
    metadata->m_nullable = DSI::DSI_NO_NULLS;
    return Support::AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata)));
}

// A value as the operand gave it, from the offset asked for and at most the
// size asked for; true when more remains.
bool Deliver(const unsigned char* in_bytes, uint32_t in_length, ETDataRequest& io_request)
{
    // With 10 bytes held, offset 4 and a size of 3, bytes 4 to 6 are copied and true is returned,
    // as 7 < 10. An offset past the end, say 12, is cut to 10 and gives an empty value and false;
    // a negative one counts as 0.
    Support::SqlData* target = io_request.GetSqlData();
    target->SetNull(false);
    const uint64_t offset =
        std::min<uint64_t>(static_cast<uint64_t>(std::max<int64_t>(io_request.GetOffset(), 0)), in_length);
    uint64_t count = in_length - offset;
    // A fixed-size value is always delivered whole.
    if (target->GetMetadata()->IsCharacterOrBinaryType() &&
        (ETDataRequest::RETRIEVE_ALL_DATA != io_request.GetMaxSize()))
    {
        TAVRO_ASSERT(io_request.GetMaxSize() >= 0);
        count = std::min<uint64_t>(count, static_cast<uint64_t>(io_request.GetMaxSize()));
    }
    target->SetLength(static_cast<uint32_t>(count));
    if (0 != count)
    {
        std::memcpy(target->GetBuffer(), in_bytes + offset, count);
    }
    return (offset + count) < in_length;
}

void DeliverCount(uint64_t in_count, ETDataRequest& io_request)
{
    // Writes 8 bytes without a look at the target's type, so the count column has to be requested
    // as the BIGINT that NewRepeatColumn describes.
    Support::SqlData* target = io_request.GetSqlData();
    const int64_t count = static_cast<int64_t>(in_count);
    target->SetNull(false);
    std::memcpy(target->GetBuffer(), &count, sizeof(count));
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETRepeatedRowFold, ET_NT_RX_REPEATED_ROW_FOLD, VisitRepeatedRowFold)

ETRepeatedRowFold::ETRepeatedRowFold(Support::AutoPtr<ETRelationalExpr> in_operand, DSI::IColumns& in_operandColumns,
                                     const DSI::IMemoryContext& in_memoryContext,
                                     const std::atomic<bool>& in_isCanceled, uint64_t in_mostTableBytes)
    : ETUnaryRelationalExpr(std::move(in_operand)),
      m_columns(new DSI::DSIResultSetColumns(false)),
      m_repeatColumnHolder(NewRepeatColumn()),
      m_repeatColumn(in_operandColumns.GetColumnCount()),
      m_memoryContext(in_memoryContext),
      m_isCanceled(in_isCanceled),
      m_token(DSI::MemoryManager::GetInstance()->GetUniqueMemoryToken()),
      m_mostTableBytes(std::min<uint64_t>(in_mostTableBytes, UINT32_MAX))
{
    TAVRO_ASSERT(m_token);
    // A constructor that throws does not run the destructor, so the memory token has to be given
    // back here by hand.
    try
    {
        // The repeat column's number equals the operand's column count: with operand columns 0 to
        // 2, the count is column 3. Both sources of that count must agree, or the slots would not
        // match the operand's columns.
        if (m_operand->GetColumnCount() != m_repeatColumn)
        {
            SETHROW_INVALID_ARG_IN(SOURCE);
        }
        m_slots.reserve(m_repeatColumn);
        for (uint16_t column = 0; column < m_repeatColumn; ++column)
        {
            DSI::IColumn* operandColumn = in_operandColumns.GetColumn(column);
            m_columns->AddColumn(operandColumn);
            m_slots.emplace_back(operandColumn->GetMetadata(), true);
            // The size limits what a key may hold of one value. A longer value makes ReadRowKey
            // return false, and its row is not folded.
            m_slots.back().SetMaxSize(
                DSI::RowProperties::GetMaxColumnWidth(operandColumn, DSI::TemporaryTable::GetMaxCachedLOBSize()));
            m_slots.back().SetOffset(0);
        }
        // Added last, so its index is m_repeatColumn. The holder keeps the ownership and must live
        // as long as the column set is used.
        m_columns->AddColumn(m_repeatColumnHolder.Get());
        ClearState();
    }
    catch (...)
    {
        DSI::MemoryManager::GetInstance()->ReleaseMemoryToken(m_token);
        throw;
    }
}

ETRepeatedRowFold::~ETRepeatedRowFold()
{
    DSI::MemoryManager::GetInstance()->ReleaseMemoryToken(m_token);
}

void ETRepeatedRowFold::ClearState()
{
    // Back to the state before the first move, with no memory held. The constructor, Open, Reset
    // and Close all come through here.
    ForgetRows();
    m_phase = Phase::FOLDING;
    m_isLive = false;
    m_isInputDone = false;
    m_rowsRead = 0;
    m_rowsGiven = 0;
    ReleaseTable();
}

void ETRepeatedRowFold::ReleaseTable()
{
    ForgetRows();
    // Swapping with an empty vector frees the memory, which clear() would not do. The booking is
    // given back after the memory itself, so the manager is not told of free bytes still in use.
    std::vector<unsigned char>().swap(m_bytes);
    std::vector<uint64_t>().swap(m_table);
    DSI::MemoryManager::GetInstance()->ReleaseMemoryResources(m_token);
    m_booked = 0;
}

void ETRepeatedRowFold::ForgetRows()
{
    // The memory stays with the table (and booked) for the rows to come.
    m_bytes.clear();
    m_recordCount = 0;
    // The slots point into the bytes just cleared, so they must be emptied along with them. The
    // table keeps its number of slots, which HasRoomFor goes on counting.
    std::fill(m_table.begin(), m_table.end(), 0);
    m_next = 0;
    m_current = 0;
    m_rowsFolded = 0;
}

void ETRepeatedRowFold::Close()
{
    m_operand->Close();
    ClearState();
}

bool ETRepeatedRowFold::IsOpen()
{
    return m_operand->IsOpen();
}

void ETRepeatedRowFold::Reset()
{
    m_operand->Reset();
    ClearState();
}

void ETRepeatedRowFold::Open(const Context& in_context)
{
    ClearState();
    m_operand->Open(in_context);
}

DSI::IColumn* ETRepeatedRowFold::GetColumn(uint16_t in_column)
{
    // Equal is allowed: m_repeatColumn is the number of the count column.
    if (in_column > m_repeatColumn)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return m_columns->GetColumn(in_column);
}

DSI::IColumns* ETRepeatedRowFold::GetColumns()
{
    return m_columns.Get();
}

uint16_t ETRepeatedRowFold::GetColumnCount()
{
    // The sum is computed as int. An operand with 65535 columns gives 65536, and the cast throws
    // instead of wrapping to 0.
    return Support::tavro_number_cast_throw<uint16_t>(m_repeatColumn + 1, __func__, __FILE__, __LINE__);
}

bool ETRepeatedRowFold::GetDataNeeded(uint16_t)
{
    // Every column is part of the key.
    return true;
}

void ETRepeatedRowFold::GetBookmark(unsigned char*)
{
    // A folded row stands for several operand rows, so there is no single position to return to.
    SETHROW_INVALID_OPR_IN("ETRepeatedRowFold::GetBookmark", SOURCE);
}

bool ETRepeatedRowFold::GotoBookmark(const unsigned char*)
{
    SETHROW_INVALID_OPR_IN("ETRepeatedRowFold::GotoBookmark", SOURCE);
}

bool ETRepeatedRowFold::ReadRowKey()
{
    // Writes the current operand row into m_key, column after column. With 4-byte lengths stored
    // low byte first, (NULL, "ab") in single-byte characters becomes 0, 1, 2 0 0 0, a, b. The
    // lengths keep ("a", "bc") and ("ab", "c") apart. On false the key is incomplete and must not
    // be used.
    m_key.clear();
    for (uint16_t column = 0; column < m_repeatColumn; ++column)
    {
        ETDataRequest& slot = m_slots[column];
        Support::SqlData* value = slot.GetSqlData();
        // The slot is used for every row, so the NULL of an earlier row has to be cleared first.
        value->SetNull(false);
        if (m_operand->RetrieveData(column, slot))
        {
            return false;
        }
        if (value->IsNull())
        {
            m_key.push_back(NULL_MARK);
            continue;
        }
        const uint32_t length = value->GetLength();
        const unsigned char* bytes = static_cast<const unsigned char*>(value->GetBuffer());
        m_key.push_back(VALUE_MARK);
        const unsigned char* lengthBytes = reinterpret_cast<const unsigned char*>(&length);
        m_key.insert(m_key.end(), lengthBytes, lengthBytes + sizeof(length));
        m_key.insert(m_key.end(), bytes, bytes + length);
    }
    return true;
}

bool ETRepeatedRowFold::HasRoomFor(uint64_t in_bytes)
{
    // Covers the records, the new bytes and the slots already there; the caller adds the bytes of
    // any new slots to in_bytes.
    const uint64_t needed = m_bytes.size() + in_bytes + m_table.size() * sizeof(uint64_t);
    if (needed > m_mostTableBytes)
    {
        return false;
    }
    while (needed > m_booked)
    {
        // The booking rises in whole steps: a first need of 8222 bytes books 65536, and later
        // records use that up before the manager is asked again. Steps booked before a refusal
        // stay in m_booked until ReleaseTable returns them.
        if (!DSI::MemoryManager::GetInstance()->AllocateUnreservedBlock(m_memoryContext, m_token, BOOKING_STEP))
        {
            return false;
        }
        m_booked += BOOKING_STEP;
    }
    return true;
}

void ETRepeatedRowFold::Grow()
{
    // Doubling from FIRST_SLOTS keeps the size a power of two, so hash & mask gives a valid slot.
    std::vector<uint64_t> table(std::max(FIRST_SLOTS, m_table.size() * 2), 0);
    const size_t mask = table.size() - 1;
    for (const uint64_t held : m_table)
    {
        if (0 == held)
        {
            continue;
        }
        // The hash kept in the slot is enough to place the entry anew; no record is read. The
        // search ends because the new table has far more slots than entries.
        size_t slot = HashOf(held) & mask;
        while (0 != table[slot])
        {
            slot = (slot + 1) & mask;
        }
        table[slot] = held;
    }
    m_table.swap(table);
}

bool ETRepeatedRowFold::Remember()
{
    // Counts the row in m_key: raises the count of an equal record or adds a new record with count
    // 1. False means there was no room, and the held records are then unchanged.
    const uint32_t hash = CityHash32(reinterpret_cast<const char*>(m_key.data()), m_key.size());
    const uint32_t length = static_cast<uint32_t>(m_key.size());
    if (!m_table.empty())
    {
        const size_t mask = m_table.size() - 1;
        // Linear probing: a key lies somewhere between its home slot and the next empty one. As
        // entries are not removed singly and some slots stay empty, reaching an empty slot proves
        // that the key is not held.
        for (size_t slot = hash & mask; 0 != m_table[slot]; slot = (slot + 1) & mask)
        {
            if (HashOf(m_table[slot]) != hash)
            {
                continue;
            }
            unsigned char* record = m_bytes.data() + RecordOf(m_table[slot]);
            uint32_t heldLength = 0;
            std::memcpy(&heldLength, record + sizeof(uint64_t), sizeof(heldLength));
            // Equal hashes do not prove equal rows, so the length and all bytes are compared. Rows
            // fold when their values match byte for byte; values that a collation merely treats as
            // equal stay separate.
            if ((heldLength == length) && (0 == std::memcmp(record + RECORD_HEADER, m_key.data(), length)))
            {
                uint64_t count = 0;
                // Records are packed without padding, so the count may be unaligned and is read
                // and written with memcpy.
                std::memcpy(&count, record, sizeof(count));
                ++count;
                std::memcpy(record, &count, sizeof(count));
                return true;
            }
        }
    }
    // Half the slots stay empty; growing doubles them.
    const bool isGrowing = 2 * (m_recordCount + 1) > m_table.size();
    // With 1024 slots, the 512th record still fits (1024 > 1024 is false) and the 513th makes the
    // table grow (1026 > 1024). The bytes asked for are those of the added slots: 8192 for the
    // first 1024 slots, and 8192 again when 1024 become 2048.
    const uint64_t growth = isGrowing ? std::max(FIRST_SLOTS, m_table.size()) * sizeof(uint64_t) : 0;
    if (!HasRoomFor(RECORD_HEADER + length + growth))
    {
        return false;
    }
    // Taken before the record is appended, so it is the offset at which the record begins.
    const uint64_t record = m_bytes.size();
    const uint64_t one = 1;
    const unsigned char* countBytes = reinterpret_cast<const unsigned char*>(&one);
    const unsigned char* lengthBytes = reinterpret_cast<const unsigned char*>(&length);
    m_bytes.insert(m_bytes.end(), countBytes, countBytes + sizeof(one));
    m_bytes.insert(m_bytes.end(), lengthBytes, lengthBytes + sizeof(length));
    m_bytes.insert(m_bytes.end(), m_key.begin(), m_key.end());
    ++m_recordCount;
    if (isGrowing)
    {
        Grow();
    }
    // The slot is looked for again from the start, as Grow may have changed the mask and moved
    // every entry.
    const size_t mask = m_table.size() - 1;
    size_t slot = hash & mask;
    while (0 != m_table[slot])
    {
        slot = (slot + 1) & mask;
    }
    // For hash 5 and a record at offset 12 the slot holds 5 in its high half and 13 in its low
    // half.
    m_table[slot] = (static_cast<uint64_t>(hash) << 32) | (record + 1);
    return true;
}

void ETRepeatedRowFold::StartGiving()
{
    m_phase = Phase::GIVING;
    // Records are given from the front of m_bytes, in the order in which their rows first came.
    m_next = 0;
}

bool ETRepeatedRowFold::GiveNextHeld()
{
    if (m_next < m_bytes.size())
    {
        // m_next is a byte offset. The record's key length leads to the following one: a record at
        // 0 with a 7-byte key ends at 12 + 7 = 19, where the next begins.
        m_current = m_next;
        uint32_t length = 0;
        std::memcpy(&length, m_bytes.data() + m_current + sizeof(uint64_t), sizeof(length));
        m_next = m_current + RECORD_HEADER + length;
        m_isLive = false;
        return true;
    }
    // The table gave every row it held: fold on, pass the rest as it comes
    // when folding did not pay, or stop at the operand's end.
    const bool isPoor = (8 * m_recordCount) > (POOR_FOLD_EIGHTHS * m_rowsFolded);
    // The table is not needed again once the operand ended or rows pass.
    if (m_isInputDone || isPoor)
    {
        // isPoor had to be worked out before this, since both branches set the counters it is
        // taken from back to 0.
        ReleaseTable();
    }
    else
    {
        ForgetRows();
    }
    // The operand's end goes before the ratio. With 1000 rows folded, 750 records let folding go
    // on (6000 > 6000 is false), while 751 make the rest pass.
    m_phase = m_isInputDone ? Phase::DONE : (isPoor ? Phase::PASSING : Phase::FOLDING);
    return false;
}

bool ETRepeatedRowFold::DoMove(const ETMoveRequest& in_request)
{
    if (!IsNextRowRequest(in_request))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    // A change of phase does not show to the caller: the loop runs again in the new phase until
    // there is a row to give or the operand has ended.
    for (;;)
    {
        switch (m_phase)
        {
        case Phase::DONE:
            return false;
        case Phase::GIVING:
            if (GiveNextHeld())
            {
                ++m_rowsGiven;
                return true;
            }
            // The held rows are used up and GiveNextHeld has set the next phase, which the outer
            // loop now enters.
            break;
        case Phase::PASSING:
            if (!m_operand->Move(in_request))
            {
                // Remembered, so that further moves return false without moving the operand beyond
                // its end.
                m_phase = Phase::DONE;
                return false;
            }
            ++m_rowsRead;
            ++m_rowsGiven;
            m_isLive = true;
            return true;
        case Phase::FOLDING:
            for (;;)
            {
                // m_rowsRead starts at 0, so the flag is also looked at before the first row is
                // read.
                if (0 == (m_rowsRead % ROWS_PER_POLL))
                {
                    CheckAndThrowIfCanceled(m_isCanceled);
                }
                if (!m_operand->Move(in_request))
                {
                    m_isInputDone = true;
                    // An empty operand comes this way too: GIVING finds no record and goes on to
                    // DONE.
                    StartGiving();
                    break;
                }
                ++m_rowsRead;
                ++m_rowsFolded;
                // A value longer than its slot is not compared here: its row
                // goes up as the operand has it.
                if (!ReadRowKey())
                {
                    // The row did not enter the table, so it must not count when the gain of
                    // folding is judged. The phase stays FOLDING, and this row goes up ahead of
                    // the rows already held.
                    --m_rowsFolded;
                    ++m_rowsGiven;
                    m_isLive = true;
                    return true;
                }
                if (!Remember())
                {
                    // The full table gives its rows, this one first; with
                    // no room for a single row, every row passes.
                    --m_rowsFolded;
                    // The operand still stands on the row that found no room. It has to be given
                    // now, with a count of 1, because the next move of the operand would lose it;
                    // the held rows follow from the next call on.
                    if (0 == m_recordCount)
                    {
                        ReleaseTable();
                        m_phase = Phase::PASSING;
                    }
                    else
                    {
                        StartGiving();
                    }
                    ++m_rowsGiven;
                    m_isLive = true;
                    return true;
                }
            }
            // Leaves the switch after the inner loop saw the operand's end; the outer loop
            // continues with GIVING.
            break;
        }
    }
}

bool ETRepeatedRowFold::RetrieveHeld(uint16_t in_column, ETDataRequest& io_request) const
{
    // A record has no index of its columns, so the key is walked from the first one: a NULL takes
    // 1 byte, a value 5 bytes and its length. The loop has no end of its own, so in_column must be
    // below m_repeatColumn, which RetrieveData sees to.
    const unsigned char* at = m_bytes.data() + m_current + RECORD_HEADER;
    for (uint16_t column = 0;; ++column)
    {
        if (NULL_MARK == *at++)
        {
            if (column == in_column)
            {
                io_request.GetSqlData()->SetNull(true);
                return false;
            }
            continue;
        }
        uint32_t length = 0;
        std::memcpy(&length, at, sizeof(length));
        at += sizeof(length);
        if (column == in_column)
        {
            return Deliver(at, length, io_request);
        }
        at += length;
    }
}

bool ETRepeatedRowFold::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    if (in_column > m_repeatColumn)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    if (in_column == m_repeatColumn)
    {
        // A row given straight from the operand stands for itself alone; a held one has its count
        // in the first 8 bytes of its record.
        uint64_t count = 1;
        if (!m_isLive)
        {
            std::memcpy(&count, m_bytes.data() + m_current, sizeof(count));
        }
        DeliverCount(count, io_request);
        return false;
    }
    if (m_isLive)
    {
        // This relies on the operand not having moved since the row was given. DoMove returns at
        // once after setting m_isLive, so the operand is still on that row.
        return m_operand->RetrieveData(in_column, io_request);
    }
    return RetrieveHeld(in_column, io_request);
}

} // namespace SQLEngine
} // namespace Tavro
