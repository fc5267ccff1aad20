/*
 * Collects the values of one column in a sorted temporary table and hands back the distinct ones.
 * Values go in through AppendCell followed by WriteData; the first MoveNext sorts the table, and
 * RetrieveValue reads the value reached. m_state refuses writes and reads made out of turn, while
 * m_isSorted keeps later moves from sorting again. Rewind prepares another walk over the same
 * values, and Reset closes the cursor and returns the store to idle.
 */
#include "SQLEngine/ETree/Value/ETDistinctValueStore.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETMoveMode.h"
#include "SQLEngine/ETSortedTemporaryTable.h"
#include "SQLEngine/ETTemporaryTableInfo.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const Support::AttributeData& ConnectionProperty(DSIExtDataEngineContext& in_context, DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeData* value = in_context.GetProperty(in_key);
    // Every connection of the DSI bases holds a default for both keys.
    TAVRO_ASSERT(value);
    return *value;
}

} // namespace

ETDistinctValueStore::ETDistinctValueStore(Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                           unsigned long in_blockSizeHint, unsigned int in_blockCount,
                                           const std::atomic<bool>& in_isCanceled, DSIExtExecutorContext* in_context)
    : m_state(STATE_IDLE), m_isSorted(false), m_isCanceled(in_isCanceled)
{
    TAVRO_ASSERT(in_metadata);
    TAVRO_ASSERT(in_context);
    DSIExtDataEngineContext& engineContext = *in_context->GetDataEngineContext();
    // This comes first, because the whole-value test and the table's description below both use
    // m_columns.
    PrepareColumn(in_metadata, in_columnSize);
    TAVRO_ASSERT(!m_columns.IsNull());
    // Column 0 is the only column and so the only sort key. Sorting brings equal values next to
    // each other, so repeats can be recognized by comparing neighbours.
    m_sortSpecs.push_back(SESortSpec(0, true));

    const bool compress = 0 != ConnectionProperty(engineContext, DSI::DSI_CONN_SHOULD_COMPRESS).GetUInt16Value();
    const unsigned int nullCollation =
        ConnectionProperty(engineContext, DSI::DSI_CONN_NULL_COLLATION).GetUInt32Value();
    const DSI::IMemoryContext& memoryContext = *in_context->GetMemoryContext();
    // Text of any length is handed over whole and kept whole, so that
    // values alike in their first bytes stay apart.
    const bool keepsValuesWhole = KeepsValuesWhole(*m_columns->GetColumn(0)->GetMetadata());
    Support::AutoPtr<DSI::TemporaryTableInfo> info(
        new ETTemporaryTableInfo(memoryContext, compress, m_columns.Get(), nullptr, keepsValuesWhole));
    m_valuesTable.Attach(new ETSortedTemporaryTable(memoryContext, m_sortSpecs, std::move(info), nullptr, in_blockSizeHint,
                                                    in_blockCount, m_isCanceled,
                                                    engineContext.GetCustomBehaviorProvider(), nullCollation,
                                                    compress));
    m_valuesTable->SetMoveMode(ET_MOVE_DISTINCT);
}

bool ETDistinctValueStore::KeepsValuesWhole(const Support::SqlTypeMetadata& in_metadata)
{
    // A bounded character type or an integer gives false; a character or binary type that is
    // unbounded or a LOB gives true.
    return in_metadata.IsCharacterOrBinaryType() && (in_metadata.IsLengthUnbounded() || in_metadata.IsLOBType());
}

ETDistinctValueStore::~ETDistinctValueStore()
{
    // The table refers to the columns.
    m_sortSpecs.clear();
    m_valuesTable.Attach(nullptr);
    m_columns.Attach(nullptr);
}

void ETDistinctValueStore::PrepareColumn(Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize)
{
    // Only the type code and whether its length bounds it: the values are
    // the operand's own bytes, and an unsigned operand merely sorts as
    // signed.
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_metadata->GetSqlType(), false, Support::TDW_BUFFER_OWNED);
    // The flag is copied separately because the factory is given only the type code. Without it,
    // KeepsValuesWhole could answer false for the column of an unbounded operand.
    type->SetIsLengthUnbounded(in_metadata->IsLengthUnbounded());
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
    columnMetadata->m_charOrBinaryLength = in_columnSize;
    Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    // The type and its metadata move into the column and the column into the set, so m_columns
    // ends up holding all of them.
    columns->AddColumn(Support::AutoPtr<DSI::IColumn>(
        new DSI::DSIResultSetColumn(std::move(type), std::move(columnMetadata))));
    m_columns = std::move(columns);
}

void ETDistinctValueStore::AppendCell()
{
    TAVRO_ASSERT(!m_valuesTable.IsNull());
    // A new row makes an earlier sort out of date, so the next MoveNext has to sort again.
    m_isSorted = false;
    m_valuesTable->AppendRow();
    m_state = STATE_APPENDING;
}

bool ETDistinctValueStore::WriteData(Support::SqlData* in_data, uint64_t in_offset)
{
    TAVRO_ASSERT(!m_valuesTable.IsNull());
    // A write needs an appended row to go to, so after MoveNext or Reset another AppendCell has to
    // come first.
    if (STATE_APPENDING != m_state)
    {
        SETHROW_INVALID_OPR("WriteData");
    }
    return m_valuesTable->WriteData(0, in_data, in_offset);
}

bool ETDistinctValueStore::MoveNext()
{
    // Tested on every step, so that a long walk also ends after a cancellation and not just the
    // sort.
    CheckAndThrowIfCanceled(m_isCanceled);
    if (!m_isSorted)
    {
        m_valuesTable->Sort();
        m_isSorted = true;
    }
    // The state stays at reading even when the move finds no further value, so the returned flag
    // is what tells whether there is one to retrieve.
    m_state = STATE_READING;
    return m_valuesTable->Move(DSI::DSI_DIR_NEXT, 0);
}

bool ETDistinctValueStore::RetrieveValue(ETDataRequest& io_request)
{
    if (STATE_READING != m_state)
    {
        SETHROW_INVALID_OPR("RetrieveValue");
    }
    // The request's offset and size are passed on, so a long value can be read in pieces by
    // repeated calls with no move between them.
    return m_valuesTable->RetrieveData(0, io_request.GetSqlData(), io_request.GetOffset(), io_request.GetMaxSize());
}

void ETDistinctValueStore::Rewind()
{
    // Setting the move mode again starts the walk over. m_isSorted is left alone, so the next
    // MoveNext does not sort a second time.
    m_valuesTable->SetMoveMode(ET_MOVE_DISTINCT);
}

void ETDistinctValueStore::Reset()
{
    // In the idle state both WriteData and RetrieveValue throw; AppendCell or MoveNext leads out
    // of it.
    m_state = STATE_IDLE;
    m_valuesTable->CloseCursor();
    m_isSorted = false;
}

} // namespace SQLEngine
} // namespace Tavro
