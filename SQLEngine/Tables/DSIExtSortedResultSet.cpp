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
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// The sorted table's block-size hint and the blocks it asks to keep resident.
const unsigned long SORTED_BLOCK_SIZE_HINT = 1048576;
const unsigned long SORTED_BLOCK_COUNT = 8;

// The source's columns as the sorted table stores them: a character
// column's length counts characters, and its cell must hold that many of
// the widest characters of its encoding (a name of 256 characters is up to
// 1,024 bytes of UTF-8).
Support::AutoPtr<DSI::DSIResultSetColumns> StoredColumnsOf(DSI::IColumns& in_columns)
{
    Support::AutoPtr<DSI::DSIResultSetColumns> stored(new DSI::DSIResultSetColumns(true));
    const uint16_t count = in_columns.GetColumnCount();
    stored->Reserve(count);
    for (uint16_t index = 0; index < count; ++index)
    {
        DSI::IColumn* column = in_columns.GetColumn(index);
        Support::AutoPtr<Support::SqlTypeMetadata> metadata = column->GetMetadata()->Clone();
        Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata(*column->GetColumnMetadata()));
        if (metadata->IsAnyCharacterType() && !metadata->IsLOBType())
        {
            const uint64_t units = static_cast<uint64_t>(columnMetadata->m_charOrBinaryLength) *
                                   Support::EncodingInfo::GetMaxCodeUnitsInCodePoint(metadata->GetEncoding());
            columnMetadata->m_charOrBinaryLength =
                Support::tavro_number_cast_throw<uint32_t>(units, __func__, __FILE__, __LINE__);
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
    m_storedColumns = StoredColumnsOf(*columns);
    Support::AutoPtr<DSI::TemporaryTableInfo> info(
        new ETTemporaryTableInfo(*m_statement, *m_memoryContext, in_compress, *m_storedColumns, *m_source));
    m_sortedTable.Attach(new ETSortedTemporaryTable(*m_memoryContext, in_sortSpecs, std::move(info), nullptr,
                                                    SORTED_BLOCK_SIZE_HINT, SORTED_BLOCK_COUNT, m_isCanceled,
                                                    in_provider, in_nullCollation, in_compress));

    const uint16_t columnCount = columns->GetColumnCount();
    Support::AutoVector<Support::SqlData> holders;
    holders.reserve(columnCount);
    Support::SqlDataFactory* factory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        m_source->SetDataNeeded(column, true);
        holders.TakeOwnership(factory->CreateNewSqlData(columns->GetColumn(column)->GetMetadata()).Detach());
    }
    while (m_source->Move(DSI::DSI_DIR_NEXT, 1))
    {
        m_sortedTable->AppendRow();
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            Support::SqlData* holder = holders[column];
            holder->SetNull(false);
            m_source->RetrieveData(column, holder, 0, -1);
            m_sortedTable->WriteData(column, holder, 0);
        }
    }
    m_source->CloseCursor();
    m_sortedTable->Sort();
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
