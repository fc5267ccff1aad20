#include "SQLEngine/DSIExtSortedResultSet.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIException.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "SQLEngine/ETSortedTemporaryTable.h"
#include "SQLEngine/ETTemporaryTableInfo.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/EncodingInfo.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

// The sorted table's block-size hint and the blocks it asks to keep resident.
const unsigned long SORTED_BLOCK_SIZE_HINT = 1048576;
const unsigned long SORTED_BLOCK_COUNT = 8;

// The rows of the source as read, each cell a null mark or its bytes, in
// one buffer, with the longest value of each column. The sorted table's
// cells are sized from them: a declared length counts characters, and
// reserving the widest characters of the encoding for every one of them (a
// name of 256 characters is up to 1,024 bytes of UTF-8) makes the rows of a
// catalog result of a few thousand rows outgrow the blocks the table keeps
// in memory, while the values themselves are short but for a rare long
// non-ASCII name.
class StagedRows
{
public:
    explicit StagedRows(uint16_t in_columnCount) : m_longest(in_columnCount, 0) {}

    void Add(uint16_t in_column, Support::SqlData& in_value)
    {
        if (in_value.IsNull())
        {
            m_lengths.push_back(NULL_CELL);
            return;
        }
        const uint32_t length = in_value.GetLength();
        const auto* bytes = static_cast<const unsigned char*>(in_value.GetBuffer());
        m_bytes.insert(m_bytes.end(), bytes, bytes + length);
        m_lengths.push_back(length);
        m_longest[in_column] = std::max(m_longest[in_column], length);
    }

    // The longest value of the column in bytes; 0 when all were empty or
    // NULL.
    uint32_t GetLongest(uint16_t in_column) const { return m_longest[in_column]; }

    // Every row again, in order: in_startRow() before each, then
    // in_writeCell(column, value) for each cell.
    template <class StartRow, class WriteCell>
    void Replay(Support::AutoVector<Support::SqlData>& io_holders, StartRow in_startRow, WriteCell in_writeCell) const
    {
        const uint16_t columnCount = static_cast<uint16_t>(m_longest.size());
        size_t offset = 0;
        for (size_t cell = 0; cell < m_lengths.size(); ++cell)
        {
            const auto column = static_cast<uint16_t>(cell % columnCount);
            if (0 == column)
            {
                in_startRow();
            }
            Support::SqlData* holder = io_holders[column];
            const uint32_t length = m_lengths[cell];
            holder->SetNull(NULL_CELL == length);
            if (NULL_CELL != length)
            {
                // Fixed-length holders keep their size, which is the length
                // read into them.
                holder->SetLength(length);
                if (0 != length)
                {
                    std::memcpy(holder->GetBuffer(), m_bytes.data() + offset, length);
                }
                offset += length;
            }
            in_writeCell(column, holder);
        }
    }

private:
    static constexpr uint32_t NULL_CELL = std::numeric_limits<uint32_t>::max();

    std::vector<unsigned char> m_bytes;
    std::vector<uint32_t> m_lengths;
    std::vector<uint32_t> m_longest;
};

// Whether the source has a column of long data, which the sorted table
// reads from the source's current row as the row is written.
bool HasLongData(DSI::IColumns& in_columns)
{
    for (uint16_t index = 0; index < in_columns.GetColumnCount(); ++index)
    {
        if (in_columns.GetColumn(index)->GetMetadata()->IsLOBType())
        {
            return true;
        }
    }
    return false;
}

// The source's columns as the sorted table stores them: a character or
// binary column's cell holds the longest of the staged values (at least one
// character or byte); without staged rows, a column keeps its declared
// length, which the row layout gives the widest characters of its encoding.
Support::AutoPtr<DSI::DSIResultSetColumns> StoredColumnsOf(DSI::IColumns& in_columns, const StagedRows* in_rows)
{
    Support::AutoPtr<DSI::DSIResultSetColumns> stored(new DSI::DSIResultSetColumns(true));
    const uint16_t count = in_columns.GetColumnCount();
    stored->Reserve(count);
    for (uint16_t index = 0; index < count; ++index)
    {
        DSI::IColumn* column = in_columns.GetColumn(index);
        Support::AutoPtr<Support::SqlTypeMetadata> metadata = column->GetMetadata()->Clone();
        Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata(*column->GetColumnMetadata()));
        uint32_t& length = columnMetadata->m_charOrBinaryLength;
        if (!metadata->IsLOBType() && (nullptr != in_rows) && metadata->IsCharacterOrBinaryType())
        {
            // The staged values bound the column, whatever its type allows.
            metadata->SetIsLengthUnbounded(false);
            // The layout reserves the widest characters of the encoding for
            // each character of the length: the fewest that cover the
            // longest value's bytes.
            const uint32_t character = metadata->IsAnyCharacterType()
                                           ? Support::EncodingInfo::GetMaxBytesInCodePoint(metadata->GetEncoding())
                                           : 1;
            length = std::max<uint32_t>(1, (in_rows->GetLongest(index) + character - 1) / character);
        }
        stored->AddColumn(Support::AutoPtr<DSI::IColumn>(
            new DSI::DSIResultSetColumn(std::move(metadata), std::move(columnMetadata))));
    }
    return stored;
}

} // namespace

DSIExtSortedResultSet::DSIExtSortedResultSet(DSI::IStatement& in_statement, const DSI::IMemoryContext& in_memoryContext,
                                             Support::AutoPtr<DSI::IResult> in_source,
                                             const std::vector<SESortSpec>& in_sortSpecs,
                                             DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation,
                                             bool in_compress)
    : m_statement(&in_statement),
      m_memoryContext(&in_memoryContext),
      m_source(std::move(in_source)),
      m_isMoved(false),
      m_isCanceled(false)
{
    if (m_source.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    InitializeData(in_sortSpecs, in_provider, in_nullCollation, in_compress);
}

DSIExtSortedResultSet::DSIExtSortedResultSet(DSI::IStatement& in_statement,
                                             Support::SharedPtr<DSI::IMemoryContext> in_memoryContext,
                                             Support::AutoPtr<DSI::IResult> in_source,
                                             const std::vector<SESortSpec>& in_sortSpecs,
                                             DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation,
                                             bool in_compress)
    : DSIExtSortedResultSet(in_statement, *in_memoryContext, std::move(in_source), in_sortSpecs, in_provider,
                            in_nullCollation, in_compress)
{
    m_ownedContext = in_memoryContext;
}

DSIExtSortedResultSet::~DSIExtSortedResultSet()
{
    m_source.Attach(nullptr);
    m_sortedTable.Attach(nullptr);
}

void DSIExtSortedResultSet::InitializeData(const std::vector<SESortSpec>& in_sortSpecs,
                                           DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation,
                                           bool in_compress)
{
    m_sortedTable.Attach(nullptr);
    DSI::IColumns* columns = m_source->GetSelectColumns();
    const uint16_t columnCount = columns->GetColumnCount();
    Support::AutoVector<Support::SqlData> holders;
    holders.reserve(columnCount);
    Support::SqlDataFactory* factory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        m_source->SetDataNeeded(column, true);
        holders.TakeOwnership(factory->CreateNewSqlData(columns->GetColumn(column)->GetMetadata()).Detach());
    }
    const auto readCell = [&](uint16_t in_column) {
        Support::SqlData* holder = holders[in_column];
        holder->SetNull(false);
        m_source->RetrieveData(in_column, holder, 0, -1);
        return holder;
    };
    const auto appendRow = [this] { m_sortedTable->AppendRow(); };
    const auto writeCell = [this](uint16_t in_column, Support::SqlData* in_value) {
        m_sortedTable->WriteData(in_column, in_value, 0);
    };
    if (HasLongData(*columns))
    {
        // Written as read: the table takes long data from the source's row.
        CreateSortedTable(StoredColumnsOf(*columns, nullptr), in_sortSpecs, in_provider, in_nullCollation,
                          in_compress);
        while (m_source->Move(DSI::DSI_DIR_NEXT, 1))
        {
            appendRow();
            for (uint16_t column = 0; column < columnCount; ++column)
            {
                writeCell(column, readCell(column));
            }
        }
        m_source->CloseCursor();
    }
    else
    {
        StagedRows rows(columnCount);
        while (m_source->Move(DSI::DSI_DIR_NEXT, 1))
        {
            for (uint16_t column = 0; column < columnCount; ++column)
            {
                rows.Add(column, *readCell(column));
            }
        }
        m_source->CloseCursor();
        CreateSortedTable(StoredColumnsOf(*columns, &rows), in_sortSpecs, in_provider, in_nullCollation, in_compress);
        rows.Replay(holders, appendRow, writeCell);
    }
    m_sortedTable->Sort();
}

void DSIExtSortedResultSet::CreateSortedTable(Support::AutoPtr<DSI::DSIResultSetColumns> in_storedColumns,
                                              const std::vector<SESortSpec>& in_sortSpecs,
                                              DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation,
                                              bool in_compress)
{
    m_storedColumns = std::move(in_storedColumns);
    Support::AutoPtr<DSI::TemporaryTableInfo> info(
        new ETTemporaryTableInfo(*m_statement, *m_memoryContext, in_compress, *m_storedColumns, *m_source));
    m_sortedTable.Attach(new ETSortedTemporaryTable(*m_memoryContext, in_sortSpecs, std::move(info), nullptr,
                                                    SORTED_BLOCK_SIZE_HINT, SORTED_BLOCK_COUNT, m_isCanceled,
                                                    in_provider, in_nullCollation, in_compress));
}

uint64_t DSIExtSortedResultSet::BulkFetch(uint64_t, const std::vector<DSI::IBulkProcessor*>&)
{
    TAVROTHROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"FuncNotSupported")));
}

void DSIExtSortedResultSet::CloseCursor()
{
    m_sortedTable->CloseCursor();
}

void DSIExtSortedResultSet::SetDataNeeded(uint16_t in_column, bool in_dataNeeded)
{
    m_sortedTable->SetDataNeeded(in_column, in_dataNeeded);
}

bool DSIExtSortedResultSet::GetDataNeeded(uint16_t in_column)
{
    return m_sortedTable->GetDataNeeded(in_column);
}

bool DSIExtSortedResultSet::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                         int64_t in_maxSize)
{
    return m_sortedTable->RetrieveData(in_column, io_data, in_offset, in_maxSize);
}

void DSIExtSortedResultSet::MarkCell(uint16_t) {}

DSI::DSIResultType DSIExtSortedResultSet::GetResultType()
{
    return DSI::RESULT_SET;
}

bool DSIExtSortedResultSet::HasRowCount()
{
    return m_sortedTable->HasRowCount();
}

bool DSIExtSortedResultSet::GetRowCount(uint64_t& out_rowCount)
{
    return m_sortedTable->GetRowCount(out_rowCount);
}

DSI::IColumns* DSIExtSortedResultSet::GetSelectColumns()
{
    return m_source->GetSelectColumns();
}

bool DSIExtSortedResultSet::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

void DSIExtSortedResultSet::SetCursorType(DSI::DSICursorType in_cursorType)
{
    Impl::CheckForwardOnly(in_cursorType);
}

void DSIExtSortedResultSet::SetFetchRowsetSize(uint64_t) {}

bool DSIExtSortedResultSet::Move(DSI::DSIDirection in_direction, int64_t in_offset)
{
    if (!m_isMoved)
    {
        m_isMoved = true;
        return m_sortedTable->Move(DSI::DSI_DIR_FIRST, 0);
    }
    return m_sortedTable->Move(in_direction, in_offset);
}

} // namespace SQLEngine
} // namespace Tavro
