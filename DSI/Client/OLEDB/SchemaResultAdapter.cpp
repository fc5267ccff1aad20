// The common part of the OLE DB schema-rowset adapters: forwarding to the
// wrapped catalog result, the column list with replaced columns, and the
// choice of adapter per catalog function.
#include "DSI/SchemaResultAdapter.h"

#include "DSI/IColumn.h"
#include "DSI/ProviderTypesResultAdapter.h"
#include "DSI/SchemaResultAdapters.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

namespace Tavro {
namespace DSI {

namespace {

// An argument the call did not pass counts as null.
const Support::Variant* ArgumentAt(const std::vector<Support::Variant>& in_arguments, size_t in_index)
{
    // The size check comes first, so an index past the end is never read. With one argument, index
    // 1 gives nullptr just as a null second argument would. The pointer returned refers into the
    // caller's vector and must not outlive it.
    if (in_index >= in_arguments.size() || Support::Variant::TYPE_NULL == in_arguments[in_index].GetValueType())
    {
        return nullptr;
    }
    return &in_arguments[in_index];
}

// Returns a new adapter that the caller owns, or nullptr when the catalog function's result is to
// be passed on as it is. The arguments matter only in the type-info case.
SchemaResultAdapter* NewAdapter(DSIMetadataTableID in_tableId, const std::vector<Support::Variant>& in_arguments)
{
    switch (in_tableId)
    {
        case DSI_TABLE_PRIVILEGES_METADATA:
            return new TablePrivilegesResultAdapter();
        case DSI_COLUMNS_METADATA:
            return new ColumnsSchemaResultAdapter();
        case DSI_COLUMN_PRIVILEGES_METADATA:
            return new ColumnPrivilegesResultAdapter();
        case DSI_FOREIGN_KEYS_METADATA:
            return new ForeignKeysResultAdapter();
        case DSI_PRIMARY_KEYS_METADATA:
            return new PrimaryKeysResultAdapter();
        case DSI_PROCEDURES_METADATA:
            return new ProceduresResultAdapter();
        case DSI_PROCEDURE_COLUMNS_METADATA:
            return new ProcedureColumnsResultAdapter();
        case DSI_TYPE_INFO_METADATA:
        {
            const Support::Variant* dataType = ArgumentAt(in_arguments, 0);
            const Support::Variant* bestMatch = ArgumentAt(in_arguments, 1);
            // Presence travels beside each value because 0 and false are also what a missing
            // argument yields. No arguments give (false, 0, false, false); the arguments 4 and
            // true give (true, 4, true, true).
            return new ProviderTypesResultAdapter(nullptr != dataType,
                                                  nullptr != dataType ? dataType->GetUInt16Value() : 0,
                                                  nullptr != bestMatch,
                                                  nullptr != bestMatch && bestMatch->GetBoolValue());
        }
        default:
            return nullptr;
    }
}

} // namespace

// Column list -------------------------------------------------------------------------------------------

ColumnsMetadataAdapter::ColumnsMetadataAdapter(IColumns* in_wrappedColumns) : m_wrappedColumns(in_wrappedColumns)
{
    TAVRO_ASSERT(nullptr != m_wrappedColumns);
}

ColumnsMetadataAdapter::~ColumnsMetadataAdapter() = default;

IColumn* ColumnsMetadataAdapter::GetColumn(uint16_t in_index)
{
    // A replacement hides the wrapped column at the same position; other positions reach the
    // wrapped list. A replacement returned here stays owned by the map, so the caller must not
    // delete it.
    auto found = m_replacements.find(in_index);
    return m_replacements.end() != found ? found->second : m_wrappedColumns->GetColumn(in_index);
}

uint16_t ColumnsMetadataAdapter::GetColumnCount()
{
    // Replacements stand in for existing positions and add none, so the wrapped count still holds.
    return m_wrappedColumns->GetColumnCount();
}

void ColumnsMetadataAdapter::LogColumns(Support::ILogger* in_log)
{
    TAVRO_ASSERT(nullptr != in_log);
    TAVRO_TRACE(4, "Entering function");
    if (in_log->GetLogLevel() >= Support::LOG_TRACE)
    {
        in_log->LogFunctionEntrance("Tavro::DSI", "ColumnsMetadataAdapter", "LogColumns");
    }
    // Just the replacement columns are logged; the wrapped list is not visited.
    for (auto& replacement : m_replacements)
    {
        replacement.second->LogColumn(in_log);
    }
}

void ColumnsMetadataAdapter::AddMappedColumn(uint16_t in_position, Support::AutoPtr<IColumn> in_column)
{
    // Detach gives up the smart pointer's hold, so that the map alone deletes the column.
    m_replacements.TakeOwnership(in_position, in_column.Detach());
}

// Forwarding --------------------------------------------------------------------------------------------

SchemaResultAdapter::SchemaResultAdapter() = default;

SchemaResultAdapter::~SchemaResultAdapter() = default;

void SchemaResultAdapter::TakeWrappedResult(Support::AutoPtr<IResult> in_result)
{
    // The forwarding methods below go through Wrapped(), so a null result is refused here rather
    // than at the first forwarded call.
    TAVRO_ASSERT(!in_result.IsNull());
    m_result = std::move(in_result);
}

IResult& SchemaResultAdapter::Wrapped() const
{
    // Needs an earlier TakeWrappedResult, and the reference is good only until the result is
    // replaced.
    TAVRO_ASSERT(!m_result.IsNull());
    return *m_result;
}

uint64_t SchemaResultAdapter::BulkFetch(uint64_t, const std::vector<IBulkProcessor*>&)
{
    // Agrees with IsBulkFetchSupported, which reports false: values are to be read cell by cell
    // through RetrieveData, where adapters convert them.
    TAVROTHROW_INVALID_OPR(L"FuncNotSupported");
}

bool SchemaResultAdapter::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

void SchemaResultAdapter::CloseCursor()
{
    Wrapped().CloseCursor();
}

bool SchemaResultAdapter::GetDataNeeded(uint16_t in_column)
{
    return Wrapped().GetDataNeeded(in_column);
}

void SchemaResultAdapter::MarkCell(uint16_t in_column)
{
    Wrapped().MarkCell(in_column);
}

DSIResultType SchemaResultAdapter::GetResultType()
{
    return Wrapped().GetResultType();
}

bool SchemaResultAdapter::HasRowCount()
{
    return Wrapped().HasRowCount();
}

bool SchemaResultAdapter::GetRowCount(uint64_t& out_rowCount)
{
    return Wrapped().GetRowCount(out_rowCount);
}

void SchemaResultAdapter::SetCursorType(DSICursorType in_cursorType)
{
    Wrapped().SetCursorType(in_cursorType);
}

void SchemaResultAdapter::SetFetchRowsetSize(uint64_t in_rowsetSize)
{
    Wrapped().SetFetchRowsetSize(in_rowsetSize);
}

bool SchemaResultAdapter::Move(DSIDirection in_direction, int64_t in_offset)
{
    // The cursor moves in step with the wrapped one, as no row is added or dropped here.
    return Wrapped().Move(in_direction, in_offset);
}

// Choice ------------------------------------------------------------------------------------------------

Support::AutoPtr<IResult> AdaptSchemaResult(DSIMetadataTableID in_tableId,
                                            const std::vector<Support::Variant>& in_arguments,
                                            Support::AutoPtr<IResult> in_result)
{
    Support::AutoPtr<SchemaResultAdapter> adapter(NewAdapter(in_tableId, in_arguments));
    if (adapter.IsNull())
    {
        return in_result;
    }
    // The result goes in before the adapter is handed out, since the forwarding calls need it.
    // Until Detach below, the smart pointer still deletes the adapter if TakeResult throws.
    adapter->TakeResult(std::move(in_result));
    return Support::AutoPtr<IResult>(adapter.Detach());
}

} // namespace DSI
} // namespace Tavro
