#include "SQLEngine/ETree/Relational/ETTable.h"

#include "DSI/IColumns.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETTable.cpp";

} // namespace

ETUpdatableRelationalExpr::~ETUpdatableRelationalExpr() = default;

bool ETUpdatableRelationalExpr::IsUpdatableRelationalExpr() const
{
    return true;
}

void ETTable::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitTable(this);
}

ETNodeType ETTable::GetNodeType() const
{
    return ET_NT_RX_TABLE;
}

// "ETTable: catalog.schema.table", each empty part left out but its dot kept.
Support::tavro_wstring ETTable::GetLogString() const
{
    Support::tavro_wstring catalog;
    Support::tavro_wstring schema;
    Support::tavro_wstring table;
    Table().GetCatalogName(catalog);
    Table().GetSchemaName(schema);
    Table().GetTableName(table);
    Support::tavro_wstring log("ETTable: ");
    log += catalog;
    log += Support::tavro_wstring(".");
    log += schema;
    log += Support::tavro_wstring(".");
    log += table;
    return log;
}

ETTable::ETTable(Support::SharedPtr<DSIExtResultSet> in_table, bool in_isOuterJoinExpr)
    : m_deiTable(std::move(in_table)), m_isOuterJoinExpr(in_isOuterJoinExpr), m_hasRow(false), m_isOpen(false)
{
    if (m_deiTable.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETTable::~ETTable() = default;

ETNode* ETTable::GetChild(size_t)
{
    SETHROW_INVALID_OPR_IN("GetChild", SOURCE);
}

DSIExtResultSet& ETTable::Table() const
{
    TAVRO_ASSERT(!m_deiTable.IsNull());
    return *m_deiTable;
}

void ETTable::Open(const Context& in_context)
{
    Table().SetCursorType(in_context.m_cursorType);
    m_isOpen = true;
}

void ETTable::Close()
{
    Table().CloseCursor();
    m_isOpen = false;
}

void ETTable::Reset()
{
    Table().Reset();
    m_hasRow = false;
}

bool ETTable::DoMove(const ETMoveRequest& in_request)
{
    m_hasRow = Table().Move(in_request.m_direction, in_request.m_offset);
    return m_hasRow;
}

bool ETTable::IsBulkFetchSupported(std::set<uint32_t>& io_columns)
{
    return Table().IsBulkFetchSupported(io_columns);
}

uint64_t ETTable::DoBulkFetch(uint64_t in_rowCount, const std::vector<DSI::IBulkProcessor*>& in_processors)
{
    if (0 == in_rowCount)
    {
        // Nothing asked: the table stays where it stands.
        return 0;
    }
    const uint64_t delivered = Table().BulkFetch(in_rowCount, in_processors);
    // Stands on the last row delivered, or past the end.
    m_hasRow = 0 < delivered;
    return delivered;
}

DSI::IColumn* ETTable::GetColumn(uint16_t in_column)
{
    return GetColumns()->GetColumn(in_column);
}

DSI::IColumns* ETTable::GetColumns()
{
    return Table().GetSelectColumns();
}

uint16_t ETTable::GetColumnCount()
{
    return GetColumns()->GetColumnCount();
}

bool ETTable::GetDataNeeded(uint16_t in_column)
{
    return Table().GetDataNeeded(in_column);
}

bool ETTable::GetRowCount(uint64_t& out_rowCount)
{
    return Table().GetRowCount(out_rowCount);
}

bool ETTable::IsOffsetSupported()
{
    return Table().IsOffsetSupported();
}

bool ETTable::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    if (!m_isOuterJoinExpr || m_hasRow)
    {
        return Table().RetrieveData(in_column, io_request.GetSqlData(), io_request.GetOffset(),
                                    io_request.GetMaxSize());
    }
    // The null extension of an outer join: the table is not asked.
    if (in_column >= GetColumnCount())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    io_request.GetSqlData()->SetNull(true);
    return false;
}

bool ETTable::MarkCell(uint16_t in_column)
{
    if (m_isOuterJoinExpr && !m_hasRow)
    {
        return false;
    }
    Table().MarkCell(in_column);
    return true;
}

uint32_t ETTable::GetBookmarkSize()
{
    return Table().GetBookmarkSize();
}

void ETTable::GetBookmark(unsigned char* out_bookmark)
{
    Table().GetBookmark(out_bookmark);
}

bool ETTable::GotoBookmark(const unsigned char* in_bookmark)
{
    m_hasRow = Table().GotoBookmark(in_bookmark);
    return m_hasRow;
}

void ETTable::AppendRow()
{
    Table().AppendRow();
}

void ETTable::DeleteRow()
{
    Table().DeleteRow();
}

Support::AutoPtr<DSI::IResult> ETTable::OnFinishDMLBatch()
{
    Support::AutoPtr<DSI::IResult> result;
    Table().OnFinishDMLBatch(result);
    return result;
}

void ETTable::OnAbandonDMLBatch()
{
    Table().OnAbandonDMLBatch();
}

bool ETTable::IsColumnLengthDeclared(uint16_t in_column) const
{
    return Table().IsColumnLengthDeclared(in_column);
}

void ETTable::OnFinishRowUpdate()
{
    Table().OnFinishRowUpdate();
}

void ETTable::OnStartDMLBatch(DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                              const std::vector<uint16_t>& in_requestedColumns)
{
    Table().OnStartDMLBatch(in_type, in_rowCount, in_requestedColumns);
}

void ETTable::OnStartRowUpdate()
{
    Table().OnStartRowUpdate();
}

bool ETTable::WriteData(uint16_t in_column, Support::SqlData* in_sqlData, int64_t in_offset, bool in_isDefault)
{
    TAVRO_ASSERT(in_isDefault ? (nullptr == in_sqlData) : (nullptr != in_sqlData));
    return Table().WriteData(in_column, in_sqlData, in_offset, in_isDefault);
}

} // namespace SQLEngine
} // namespace Tavro
