#include "SQLEngine/Materializer/ETDmlMaterializer.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLStatements.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETMaterializerSettings.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/IPushDownFilter.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/AttributeData.h"
#include "Support/Tavro.h"

#include <set>
#include <sqlext.h>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

// The cursor sensitivity of a data engine whose cursors never see the
// changes made while they are open.
constexpr uint64_t INSENSITIVE_CURSORS = SQL_INSENSITIVE;
// The array-selects setting under which the modified-rows statements
// coalesce their parameter sets.
constexpr uint32_t COALESCING_ARRAY_SELECTS = SQL_PAS_NO_BATCH;

bool IsTable(const Support::AutoPtr<ETRelationalExpr>& in_relation)
{
    if (in_relation.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    const ETNodeType type = in_relation->GetNodeType();
    return (ET_NT_RX_TABLE == type) || (ET_NT_RX_CACHED_TABLE == type);
}

DSIExtDataEngineContext& DataEngineContextOf(ETMaterializer& in_materializer)
{
    DSIExtExecutorContext* executor = in_materializer.GetExecutorContext();
    TAVRO_ASSERT(executor);
    DSIExtDataEngineContext* context = executor->GetDataEngineContext();
    TAVRO_ASSERT(context);
    return *context;
}

bool HasInsensitiveCursors(ETMaterializer& in_materializer)
{
    const Support::AttributeData* value =
        DataEngineContextOf(in_materializer).GetProperty(DSI::DSI_CONN_CURSOR_SENSITIVITY);
    return (nullptr != value) && (INSENSITIVE_CURSORS == value->GetUIntNativeValue());
}

bool IsCoalescing(ETMaterializer& in_materializer)
{
    const Support::AttributeData* value =
        DataEngineContextOf(in_materializer).GetProperty(DSI::DSI_CONN_PARAM_ARRAY_SELECTS);
    return (nullptr != value) && (COALESCING_ARRAY_SELECTS == value->GetUInt32Value());
}

Support::AutoPtr<ETMemoryManager> BuildMemoryManager(ETMaterializer& in_materializer)
{
    ETMaterializerContext* context = in_materializer.GetMaterializerContext();
    TAVRO_ASSERT(context);
    return context->BuildETreeMemManager();
}

// The target of a statement, opened again by every execution of a prepared
// statement.
Support::AutoPtr<ETRelationalExpr> MaterializeTarget(ETMaterializer& in_materializer, AETable* in_table,
                                                     IPushDownContainer* in_container)
{
    TAVRO_ASSERT(in_table);
    Support::AutoPtr<ETRelationalExpr> target = in_materializer.MaterializeRelationalExpr(in_table, in_container);
    target->SetCanReopenAfterClose();
    return target;
}

Support::AutoPtr<ETTable> TakeAsTable(Support::AutoPtr<ETRelationalExpr>& io_relation)
{
    ETTable* table = io_relation->GetAsTable();
    TAVRO_ASSERT(table);
    io_relation.Detach();
    return Support::AutoPtr<ETTable>(table);
}

Support::AutoPtr<ETUpdatableRelationalExpr> TakeAsUpdatable(Support::AutoPtr<ETRelationalExpr>& io_relation)
{
    ETUpdatableRelationalExpr* updatable = io_relation->GetAsUpdatableRelationalExpr();
    TAVRO_ASSERT(updatable);
    io_relation.Detach();
    return Support::AutoPtr<ETUpdatableRelationalExpr>(updatable);
}

Support::AutoPtr<DSI::IColumns> TargetColumns(AETable& in_table)
{
    return Support::AutoPtr<DSI::IColumns>(in_table.CreateResultSetColumns().Detach());
}

// The WHERE conjuncts of a searched statement, each offered to the target.
class OfferedConditions
{
public:
    explicit OfferedConditions(AEBooleanExpr* in_condition) : m_container(nullptr)
    {
        TAVRO_ASSERT(in_condition);
        ETMaterializerUtils::SplitFilterForPushDown(in_condition, m_filters);
        m_container.AddFilters(m_filters.begin(), m_filters.end());
    }

    ETPushDownContainer& GetContainer() { return m_container; }

private:
    Support::AutoVector<IPushDownFilter> m_filters;
    ETPushDownContainer m_container;
};

// Whether a column anywhere in the value reads the table, directly or
// through a subquery over it.
bool ReadsTable(AEValueExpr& in_value, const AETable& in_table)
{
    for (AETreeWalker walker(&in_value); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if ((AE_NT_VX_COLUMN == node->GetNodeType()) &&
            in_table.IsEqual(node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr()))
        {
            return true;
        }
    }
    return false;
}

// An UPSERT inserts its values when no row matches, where no row of the
// target is there to read.
void CheckUpsertValues(AESetClauseList& in_clauses, const AETable& in_table)
{
    for (size_t index = 0; index < in_clauses.GetChildCount(); ++index)
    {
        AEValueExpr* value = in_clauses.GetChild(index)->GetRightOperand();
        TAVRO_ASSERT(value);
        if (ReadsTable(*value, in_table))
        {
            SETHROW(SE_ERR_UPSERT_VALUE_EXPR_REFERENCES_TABLE);
        }
    }
}

// The types the rows of an INSERT are stored in: the listed columns' in list
// order, else every column of the table in table order.
std::vector<Support::SqlTypeMetadata*> InsertTargetTypes(AEInsert& in_node)
{
    std::vector<Support::SqlTypeMetadata*> types;
    AEValueList* listed = in_node.GetInsertColumns();
    if (0 != listed->GetChildCount())
    {
        for (size_t index = 0; index < listed->GetChildCount(); ++index)
        {
            types.push_back(listed->GetChild(index)->GetMetadata());
        }
        return types;
    }
    AETable* table = in_node.GetLeftOperand();
    for (uint16_t column = 0; column < table->GetColumnCount(); ++column)
    {
        types.push_back(table->GetColumn(column)->GetMetadata());
    }
    return types;
}

} // namespace

ETDmlMaterializer::ETDmlMaterializer(ETMaterializer* in_materializer)
    : m_materializer(in_materializer), m_returnedColumns(nullptr)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG();
    }
}

ETDmlMaterializer::~ETDmlMaterializer() = default;

Support::AutoPtr<ETStatement> ETDmlMaterializer::Materialize(AERowCountStatement* in_statement)
{
    if (nullptr == in_statement)
    {
        SETHROW_INVALID_ARG();
    }
    m_returnedColumns = nullptr;
    in_statement->AcceptVisitor(*this);
    TAVRO_ASSERT(!m_etDmlStatement.IsNull());
    TAVRO_ASSERT(m_etDmlStatement->GetAsRowCountStatement());
    return std::move(m_etDmlStatement);
}

Support::AutoPtr<ETStatement> ETDmlMaterializer::Materialize(AEModifiedRows* in_statement)
{
    if (nullptr == in_statement)
    {
        SETHROW_INVALID_ARG();
    }
    m_returnedColumns = in_statement->GetLeftOperand();
    TAVRO_ASSERT(m_returnedColumns);
    try
    {
        in_statement->GetRightOperand()->AcceptVisitor(*this);
    }
    catch (...)
    {
        m_returnedColumns = nullptr;
        throw;
    }
    m_returnedColumns = nullptr;
    TAVRO_ASSERT(!m_etDmlStatement.IsNull());
    TAVRO_ASSERT(m_etDmlStatement->GetAsModifiedRowsStatement());
    return std::move(m_etDmlStatement);
}

Support::SharedPtr<ETSetClause> ETDmlMaterializer::Materialize(AESetClause* in_clause)
{
    if (nullptr == in_clause)
    {
        SETHROW_INVALID_ARG();
    }
    AEColumn* column = in_clause->GetLeftOperand();
    AEValueExpr* value = in_clause->GetRightOperand();
    TAVRO_ASSERT(column && value);
    Support::SharedPtr<ETValueExpr> node = m_materializer->MaterializeValueExpr(value);
    ETMaterializerUtils::AddConversionNode(value, column->GetMetadata(), node,
                                           m_materializer->GetExecutorContext()->GetWarningListener(), true);
    return Support::SharedPtr<ETSetClause>(new ETSetClause(column->GetColumnNum(), std::move(node)));
}

Support::AutoPtr<ETBooleanExpr> ETDmlMaterializer::MaterializeCondition(AEBooleanExpr& in_condition,
                                                                        ETPushDownContainer& in_container)
{
    std::set<AEBooleanExpr*> untaken;
    for (IPushDownFilter* filter : in_container.GetFilters())
    {
        if (!filter->WasPushedDown())
        {
            untaken.insert(filter->GetFilter());
        }
    }
    return m_materializer->MaterializeBooleanExpr(&in_condition, untaken);
}

Support::AutoPtr<ETRelationalExpr> ETDmlMaterializer::MaterializeInsertValues(AEInsert* in_node)
{
    TAVRO_ASSERT(in_node);
    AERelationalExpr* source = in_node->GetRightOperand();
    Support::AutoPtr<ETRelationalExpr> rows = m_materializer->MaterializeRelationalExpr(source, nullptr);
    DSIExtExecutorContext& context = *m_materializer->GetExecutorContext();
    if (in_node->IsRecursive() && !HasInsensitiveCursors(*m_materializer))
    {
        // Otherwise the scan of the target could read the rows being
        // inserted into it.
        rows.Attach(new ETRelationalCache(std::move(rows),
                                          Support::AutoPtr<DSI::IColumns>(source->CreateResultSetColumns().Detach()),
                                          context, ETMaterializerSettings::ShouldCompress(context)));
    }
    ETMaterializerUtils::AddConversionNode(InsertTargetTypes(*in_node), source, rows, context.GetWarningListener(),
                                           true);
    return rows;
}

void ETDmlMaterializer::VisitInsert(AEInsert* in_node)
{
    TAVRO_ASSERT(in_node);
    AETable* table = in_node->GetLeftOperand();
    Support::AutoPtr<ETRelationalExpr> target = MaterializeTarget(*m_materializer, table, nullptr);
    TAVRO_ASSERT(IsTable(target));
    // The statement takes no list for all columns in table order.
    Support::AutoPtr<ETValueList> insertColumns;
    if (0 != in_node->GetInsertColumns()->GetChildCount())
    {
        insertColumns = m_materializer->MaterializeValueList(in_node->GetInsertColumns());
    }
    Support::AutoPtr<ETRelationalExpr> rows = MaterializeInsertValues(in_node);
    Support::AutoPtr<ETMemoryManager> memoryManager = BuildMemoryManager(*m_materializer);
    const std::atomic<bool>& isCanceled = m_materializer->GetExecutorContext()->IsCanceled();
    if (nullptr == m_returnedColumns)
    {
        m_etDmlStatement.Attach(new ETInsert(TakeAsTable(target), TargetColumns(*table), std::move(insertColumns),
                                             std::move(rows), std::move(memoryManager), isCanceled));
        return;
    }
    m_etDmlStatement.Attach(new ETInsertModifiedRows(TakeAsTable(target), TargetColumns(*table),
                                                     std::move(insertColumns), std::move(rows),
                                                     std::move(memoryManager), isCanceled, *m_returnedColumns,
                                                     IsCoalescing(*m_materializer)));
}

void ETDmlMaterializer::VisitInsertDefaults(AEInsertDefaults* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETRelationalExpr> target = MaterializeTarget(*m_materializer, in_node->GetOperand(), nullptr);
    TAVRO_ASSERT(IsTable(target));
    if (nullptr == m_returnedColumns)
    {
        m_etDmlStatement.Attach(new ETInsertDefaults(TakeAsTable(target)));
        return;
    }
    m_etDmlStatement.Attach(
        new ETInsertDefaultsModifiedRows(TakeAsTable(target), *m_returnedColumns, IsCoalescing(*m_materializer)));
}

void ETDmlMaterializer::VisitSearchedDelete(AESearchedDelete* in_node)
{
    TAVRO_ASSERT(in_node);
    AEBooleanExpr* condition = in_node->GetRightOperand();
    OfferedConditions offered(condition);
    Support::AutoPtr<ETRelationalExpr> target =
        MaterializeTarget(*m_materializer, in_node->GetLeftOperand(), &offered.GetContainer());
    TAVRO_ASSERT(target->IsUpdatableRelationalExpr());
    // The condition first: its subqueries open memory scopes and register
    // consumers, which the manager must hold.
    Support::AutoPtr<ETBooleanExpr> remaining = MaterializeCondition(*condition, offered.GetContainer());
    Support::AutoPtr<ETMemoryManager> memoryManager = BuildMemoryManager(*m_materializer);
    if (nullptr == m_returnedColumns)
    {
        m_etDmlStatement.Attach(
            new ETSearchedDelete(TakeAsUpdatable(target), std::move(remaining), std::move(memoryManager)));
        return;
    }
    m_etDmlStatement.Attach(new ETSearchedDeleteModifiedRows(TakeAsUpdatable(target), std::move(remaining),
                                                             std::move(memoryManager), *m_returnedColumns,
                                                             IsCoalescing(*m_materializer)));
}

void ETDmlMaterializer::VisitSearchedUpdate(AESearchedUpdate* in_node)
{
    MaterializeETSearchedUpdate(in_node);
}

void ETDmlMaterializer::VisitSearchedUpsert(AESearchedUpsert* in_node)
{
    MaterializeETSearchedUpdate(in_node);
}

void ETDmlMaterializer::MaterializeETSearchedUpdate(AERowCountStatement* in_node)
{
    TAVRO_ASSERT(in_node);
    const bool isUpsert = (AE_NT_STMT_SEARCHEDUPSERT == in_node->GetNodeType());
    TAVRO_ASSERT(isUpsert || (AE_NT_STMT_SEARCHEDUPDATE == in_node->GetNodeType()));
    // Both are made of the same three parts.
    AESearchedUpdateBase* parts = static_cast<AESearchedUpdateBase*>(in_node);
    AETable* table = parts->GetFirstOperand();
    AESetClauseList* clauses = parts->GetSecondOperand();
    AEBooleanExpr* condition = parts->GetThirdOperand();
    OfferedConditions offered(condition);
    Support::AutoPtr<ETRelationalExpr> target = MaterializeTarget(*m_materializer, table, &offered.GetContainer());
    TAVRO_ASSERT(target->IsUpdatableRelationalExpr());
    if (isUpsert)
    {
        CheckUpsertValues(*clauses, *table);
    }
    Support::AutoPtr<ETSetClauseList> setClauses = m_materializer->MaterializeSetClauseList(clauses);
    Support::AutoPtr<DSI::IColumns> columns = TargetColumns(*table);
    // After the condition, as for DELETE.
    Support::AutoPtr<ETBooleanExpr> remaining = MaterializeCondition(*condition, offered.GetContainer());
    Support::AutoPtr<ETMemoryManager> memoryManager = BuildMemoryManager(*m_materializer);
    if (nullptr == m_returnedColumns)
    {
        m_etDmlStatement.Attach(new ETSearchedUpdate(TakeAsUpdatable(target), std::move(columns),
                                                     std::move(setClauses), std::move(remaining),
                                                     std::move(memoryManager), isUpsert));
        return;
    }
    m_etDmlStatement.Attach(new ETSearchedUpdateModifiedRows(
        TakeAsUpdatable(target), std::move(columns), std::move(setClauses), std::move(remaining),
        std::move(memoryManager), *m_returnedColumns, IsCoalescing(*m_materializer), isUpsert));
}

} // namespace SQLEngine
} // namespace Tavro
