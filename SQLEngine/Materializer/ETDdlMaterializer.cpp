#include "SQLEngine/Materializer/ETDdlMaterializer.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Statement/AEDdlStatements.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateIndexStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateTableAsSelectStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateTableStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETDropIndexStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETDropTableStatement.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

using Support::tavro_wstring;

// The name list of CREATE TABLE AS SELECT must name every column the query
// delivers, as the builder demands of a projection.
void CheckNameCount(uint16_t in_columnCount, const std::vector<tavro_wstring>& in_names)
{
    if (!in_names.empty() && (in_names.size() != in_columnCount))
    {
        SETHROW(SE_ERR_AS_CLAUSE_INVALID_NUM_COLUMNS, Support::NumberConverter::ConvertUInt16ToWString(in_columnCount),
                Support::NumberConverter::ConvertUInt16ToWString(
                    Support::tavro_number_cast_throw<uint16_t>(in_names.size(), __func__, __FILE__, __LINE__)));
    }
}

// A column of the new table: the query column's type and metadata under the
// given name, marked unnamed exactly when the name is empty.
Support::AutoPtr<DSI::IColumn> NewTableColumn(DSI::IColumn& in_queryColumn, const tavro_wstring& in_name)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type = in_queryColumn.GetMetadata()->Clone();
    Support::AutoPtr<DSI::DSIColumnMetadata> metadata = in_queryColumn.GetColumnMetadata()->Clone();
    metadata->m_name = in_name;
    metadata->m_unnamed = in_name.IsEmpty();
    return Support::AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata)));
}

Support::AutoPtr<DSI::IColumns> NewTableColumns(ETRelationalExpr& in_query, const std::vector<tavro_wstring>& in_names)
{
    const uint16_t count = in_query.GetColumnCount();
    CheckNameCount(count, in_names);
    Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    columns->Reserve(count);
    for (uint16_t index = 0; index < count; ++index)
    {
        DSI::IColumn* queryColumn = in_query.GetColumn(index);
        tavro_wstring name;
        if (in_names.empty())
        {
            queryColumn->GetName(name);
        }
        else
        {
            name = in_names[index];
        }
        columns->AddColumn(NewTableColumn(*queryColumn, name));
    }
    return Support::AutoPtr<DSI::IColumns>(columns.Detach());
}

} // namespace

ETDdlMaterializer::ETDdlMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG();
    }
}

ETDdlMaterializer::~ETDdlMaterializer() = default;

Support::AutoPtr<ETStatement> ETDdlMaterializer::Materialize(AERowCountStatement* in_statement)
{
    if (nullptr == in_statement)
    {
        SETHROW_INVALID_ARG();
    }
    in_statement->AcceptVisitor(*this);
    TAVRO_ASSERT(!m_etDdlStatement.IsNull());
    return std::move(m_etDdlStatement);
}

void ETDdlMaterializer::VisitCreateIndex(AECreateIndex* in_node)
{
    TAVRO_ASSERT(in_node);
    m_etDdlStatement.Attach(new ETCreateIndexStatement(
        in_node->GetName(), in_node->GetColumns(), in_node->GetType(), in_node->IsUnique(), in_node->GetTable(),
        m_materializer->GetExecutorContext()->GetDataEngineContext()));
}

void ETDdlMaterializer::VisitCreateTable(AECreateTable* in_node)
{
    TAVRO_ASSERT(in_node);
    m_etDdlStatement.Attach(new ETCreateTableStatement(m_materializer->GetExecutorContext()->GetDataEngineContext(),
                                                       in_node->GetTableSpecification()));
}

void ETDdlMaterializer::VisitCreateTableAsSelect(AECreateTableAsSelect* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETRelationalExpr> query = m_materializer->MaterializeRelationalExpr(in_node->GetOperand(), nullptr);
    Support::AutoPtr<ETMemoryManager> memoryManager = m_materializer->GetMaterializerContext()->BuildETreeMemManager();
    Support::AutoPtr<DSI::IColumns> columns = NewTableColumns(*query, in_node->GetColumns());
    Support::AutoVector<TableConstraint> noConstraints;
    Support::SharedPtr<TableSpecification> specification(
        new TableSpecification(in_node->GetCatalogName(), in_node->GetSchemaName(), in_node->GetTableName(),
                               noConstraints, std::move(columns)));
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    m_etDdlStatement.Attach(new ETCreateTableAsSelectStatement(context->GetDataEngineContext(), specification,
                                                               std::move(query), std::move(memoryManager),
                                                               context->IsCanceled()));
}

void ETDdlMaterializer::VisitDropIndex(AEDropIndex* in_node)
{
    TAVRO_ASSERT(in_node);
    m_etDdlStatement.Attach(new ETDropIndexStatement(in_node->GetName(), in_node->GetTable(),
                                                     m_materializer->GetExecutorContext()->GetDataEngineContext()));
}

void ETDdlMaterializer::VisitDropTable(AEDropTable* in_node)
{
    TAVRO_ASSERT(in_node);
    m_etDdlStatement.Attach(new ETDropTableStatement(in_node->GetCatalog(), in_node->GetSchema(), in_node->GetTable(),
                                                     m_materializer->GetExecutorContext()->GetDataEngineContext()));
}

} // namespace SQLEngine
} // namespace Tavro
