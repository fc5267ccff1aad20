#include "SQLEngine/ETree/Statement/DDL/ETCreateTableAsSelectStatement.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/ITableTemplate.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/ETChunkedValueCopy.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/AttributeData.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/DDL/ETCreateTableAsSelectStatement";

// The specification goes first, so that a missing one is the caller's error
// before the tree's invariants are checked.
Support::SharedPtr<TableSpecification> RequireSpecification(Support::SharedPtr<TableSpecification> in_specification)
{
    if (in_specification.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return in_specification;
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETCreateTableAsSelectStatement, ET_NT_STMT_CREATE_TABLE, VisitCreateTableAsSelectStatement)

ETCreateTableAsSelectStatement::ETCreateTableAsSelectStatement(DSIExtDataEngineContext* in_context,
                                                               Support::SharedPtr<TableSpecification> in_specification,
                                                               Support::AutoPtr<ETRelationalExpr> in_query,
                                                               Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                                               const std::atomic<bool>& in_isCanceled)
    : ETDDLStatement(in_context),
      m_specification(RequireSpecification(std::move(in_specification))),
      m_query(std::move(in_query)),
      m_rowCount(0),
      m_isCanceled(in_isCanceled),
      m_memoryManager(std::move(in_memoryManager))
{
    TAVRO_ASSERT(!m_query.IsNull());
    TAVRO_ASSERT(!m_memoryManager.IsNull());
    DSI::IColumns* const tableColumns = m_specification->GetColumns();
    TAVRO_ASSERT(tableColumns);
    const uint16_t columnCount = m_query->GetColumnCount();
    TAVRO_ASSERT(columnCount == tableColumns->GetColumnCount());
    m_dataRequests.reserve(columnCount);
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        Support::SqlTypeMetadata* const type = m_query->GetColumn(column)->GetMetadata();
        TAVRO_ASSERT(
            ETMaterializerUtils::IsMetadataEqual(*type, *tableColumns->GetColumn(column)->GetMetadata(), true));
        m_dataRequests.emplace_back(type, false);
        m_dataRequests.back().SetMaxSize(GetPieceSizeForWriting(*type));
    }
}

ETCreateTableAsSelectStatement::~ETCreateTableAsSelectStatement() = default;

bool ETCreateTableAsSelectStatement::GetRowCount(uint64_t& out_rowCount)
{
    out_rowCount = m_rowCount;
    return true;
}

void ETCreateTableAsSelectStatement::DoExecuteCurrentParamSet()
{
    CheckTableDoesNotExist(*m_specification);
    Support::AutoPtr<DSI::ITableTemplate> table = GetDataEngine().BeginCreateTable(m_specification);
    if (table.IsNull())
    {
        ThrowCannotCreateTable();
    }
    FillTable(*table);
}

void ETCreateTableAsSelectStatement::ThrowCannotCreateTable() const
{
    const Support::tavro_wstring& catalog = m_specification->GetCatalog();
    const Support::tavro_wstring& schema = m_specification->GetSchema();
    Support::tavro_wstring separator;
    if (const Support::AttributeData* value = GetContext().GetProperty(DSI::DSI_CONN_CATALOG_NAME_SEPARATOR))
    {
        separator = *value->GetWStringValue();
    }
    SETHROW(SE_ERR_CANNOT_CREATE_TABLE,
            GetSchemaQualifiedNameForEntity(!catalog.IsEmpty() || !schema.IsEmpty(), catalog, schema,
                                            m_specification->GetName(), separator));
}

void ETCreateTableAsSelectStatement::FillTable(DSI::ITableTemplate& io_table)
{
    try
    {
        m_memoryManager->Allocate();
        m_query->Open(ETRelationalExpr::Context());
        Insert(io_table);
        io_table.Finish();
        m_query->Close();
    }
    catch (...)
    {
        // The first failure is the one to report; closing after it may fail
        // too.
        try
        {
            if (m_query->IsOpen())
            {
                m_query->Close();
            }
        }
        catch (...)
        {
        }
        m_memoryManager->Free();
        throw;
    }
    m_memoryManager->Free();
}

void ETCreateTableAsSelectStatement::Insert(DSI::ITableTemplate& io_table)
{
    ETRelationalExpr& query = *m_query;
    TAVRO_ASSERT(query.IsOpen());
    const uint16_t columnCount = query.GetColumnCount();
    TAVRO_ASSERT(m_dataRequests.size() == columnCount);
    const ETMoveRequest next(DSI::DSI_DIR_NEXT, 1);
    m_rowCount = 0;
    for (;;)
    {
        // The cancel flag and the query time-out of the call.
        CheckAndThrowIfCanceled(m_isCanceled);
        if (!query.Move(next))
        {
            return;
        }
        io_table.AppendRow();
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            CopyValueInPieces(
                m_dataRequests[column],
                [&](ETDataRequest& io_request) { return query.RetrieveData(column, io_request); },
                [&](Support::SqlData* in_data, int64_t in_offset, bool in_isDefault) {
                    return io_table.WriteData(column, in_data, in_offset, in_isDefault);
                },
                -1, column + 1);
        }
        ++m_rowCount;
    }
}

} // namespace SQLEngine
} // namespace Tavro
