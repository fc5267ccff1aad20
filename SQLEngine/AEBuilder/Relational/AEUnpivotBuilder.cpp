/*
 * Builds the AEUnpivot node for an UNPIVOT clause. The operand is built first, in a child scope,
 * and the columns of the groups are then resolved in that scope and checked to belong to the
 * operand. The finished node is registered in the enclosing scope, so the rest of the query is
 * offered the unpivoted relation while the operand's own names stay in the child scope. The
 * Process methods gather their results in members, which the visit passes to the node at the end.
 */
#include "SQLEngine/AEBuilder/Relational/AEUnpivotBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEColumnBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AEUnpivotBuilder";

// The identifiers of a name list of the kind, as written.
void ReadNames(PSParseNode* in_node, PSNonTerminalType in_kind, std::vector<tavro_wstring>& out_names)
{
    // Both the list's kind and the type of each entry are checked, so an entry that is not a plain
    // identifier is refused as an invalid parse tree.
    if (!IsOfKind(in_node, in_kind))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        PSParseNode* name = in_node->GetChild(index);
        if (PS_DT_IDENTIFIER != name->GetDataType())
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        // Names are appended without clearing the vector first, so one builder serves one clause;
        // AETableRefBuilder creates a new one for each node.
        out_names.push_back(name->ToString());
    }
}

} // namespace

AEUnpivotBuilder::AEUnpivotBuilder(SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope)), m_includeNulls(false)
{
    if (m_queryScope.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

AEUnpivotBuilder::~AEUnpivotBuilder() = default;

void AEUnpivotBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    m_newQueryScope = AEQueryScope::CreateQueryScope(m_queryScope);
    TAVRO_ASSERT(m_newQueryScope.Get());
    // Set before the operand is built, because AETableRefBuilder reads the current clause from
    // this scope when it wraps a derived table.
    m_newQueryScope->SetCurrentClause(AE_QS_UNPIVOT);

    TAVRO_ASSERT(!IsNull(in_node->GetChild(5)));
    // The operand is the last child but has to be built first: this enters its tables in the new
    // scope, where the group columns are looked up afterwards.
    AutoPtr<AERelationalExpr> tableRef = AETableRefBuilder(m_newQueryScope).Build(in_node->GetChild(5));
    TAVRO_ASSERT(!tableRef.IsNull());

    ProcessNullsOpt(in_node->GetChild(0));
    ProcessMeasureColumnList(in_node->GetChild(1));
    ProcessUnpivotColumnList(in_node->GetChild(2));
    ProcessUnpivotGroupDefinitionList(in_node->GetChild(3), *tableRef);

    PSParseNode* correlation = in_node->GetChild(4);
    // The result is a named relation even when the clause gives no name, so that it can be
    // registered in the scope.
    const tavro_wstring corName =
        IsNull(correlation) ? DSIExtDataEngineContext::CreateUniqueIdentifier() : correlation->ToString();
    DSIExtDataEngineContext* context = m_queryScope->GetDataEngine().GetContext();
    TAVRO_ASSERT(context);
    ICoercionHandler* handler = context->GetCustomBehaviorProvider()->GetCoercionHandler();
    TAVRO_ASSERT(handler);

    // Takes over the operand and the group list, leaving tableRef and m_groupDefinitionList empty.
    // The operand must therefore not be used after this point.
    AutoPtr<AEUnpivot> unpivot(new AEUnpivot(std::move(tableRef), m_measureColumnNames, m_unpivotColumnNames,
                                             std::move(m_groupDefinitionList), *handler, m_includeNulls, corName));
    // Goes to the enclosing scope, not the child scope. The pointer is taken while unpivot still
    // owns the node; Detach then hands that same node to m_nodePtr, so the registered address
    // stays valid.
    m_queryScope->AddTableSymbol(unpivot.Get());
    m_nodePtr = AutoPtr<AERelationalExpr>(unpivot.Detach());
}

void AEUnpivotBuilder::ProcessNullsOpt(PSParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    if (IsNull(in_node))
    {
        // EXCLUDE NULLS is the default.
        m_includeNulls = false;
        return;
    }
    if (PS_DT_FLAG != in_node->GetDataType())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    // A flag other than INCLUDE counts as EXCLUDE.
    m_includeNulls = (PS_FLAG_INCLUDE == in_node->GetFlagValue());
}

void AEUnpivotBuilder::ProcessMeasureColumnList(PSParseNode* in_measureColumnList)
{
    TAVRO_ASSERT(in_measureColumnList);
    ReadNames(in_measureColumnList, PS_NT_MEASURE_COLUMN_LIST, m_measureColumnNames);
}

void AEUnpivotBuilder::ProcessUnpivotColumnList(PSParseNode* in_unpivotColumnList)
{
    TAVRO_ASSERT(in_unpivotColumnList);
    ReadNames(in_unpivotColumnList, PS_NT_UNPIVOT_COLUMN_LIST, m_unpivotColumnNames);
}

void AEUnpivotBuilder::ProcessUnpivotGroupDefinitionList(PSParseNode* in_unpivotGroupDefinitionList,
                                                         AERelationalExpr& in_operand)
{
    TAVRO_ASSERT(in_unpivotGroupDefinitionList);
    if (!IsOfKind(in_unpivotGroupDefinitionList, PS_NT_GROUP_DEF_LIST))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    // Starts a fresh list that the groups join in written order. The list is moved into the
    // AEUnpivot node later.
    m_groupDefinitionList = AutoPtr<AEUnpivotGroupDefinitionList>(new AEUnpivotGroupDefinitionList());
    for (size_t index = 0; index < in_unpivotGroupDefinitionList->GetChildCount(); ++index)
    {
        PSParseNode* listItem = in_unpivotGroupDefinitionList->GetChild(index);
        TAVRO_ASSERT(PS_NT_GROUP_DEF == listItem->GetNonTerminalType());
        m_groupDefinitionList->AddNode(BuildUnpivotGroupDefinition(listItem, in_operand));
    }
}

SharedPtr<AEUnpivotGroupDefinition> AEUnpivotBuilder::BuildUnpivotGroupDefinition(PSParseNode* in_node,
                                                                                  AERelationalExpr& in_operand)
{
    // A group has its columns as the first child and, if written, its aliases as the second: q1
    // has one child, q1 AS 'first' has two.
    PSParseNode* colRefList = in_node->GetChild(0);
    TAVRO_ASSERT(PS_NT_COLUMN_REFERENCE_LIST == colRefList->GetNonTerminalType());
    // The node reads a group column's number as a column of the operand, so
    // only a named operand has group columns: the columns of a joined
    // operand are its tables', refused here rather than misread.
    AENamedRelationalExpr* operand = in_operand.IsNamed() ? in_operand.GetAsNamedRelationalExpr() : nullptr;
    AutoPtr<AEValueList> columns(new AEValueList());
    AEColumnBuilder columnBuilder(m_newQueryScope);
    for (size_t index = 0; index < colRefList->GetChildCount(); ++index)
    {
        PSParseNode* reference = colRefList->GetChild(index);
        TAVRO_ASSERT(PS_NT_COLUMN_REFERENCE == reference->GetNonTerminalType());
        SharedPtr<AEValueExpr> column = columnBuilder.Build(reference);
        // Compares the relations by address, so a column of a different relation is refused even
        // if the names are equal. With an unnamed operand such as a join, operand is null and a
        // column that belongs to a table cannot match.
        if (column->GetAsColumn()->GetNamedRelationalExpr() != operand)
        {
            SETHROW(SE_ERR_COLUMN_NOT_REFER_TO_UNPIVOT_OPERAND, column->GetColumnMetadata()->m_name);
        }
        columns->AddNode(column);
    }
    // Without aliases the definition receives a null list, not an empty one, which keeps the
    // omission recognizable.
    if (1 == in_node->GetChildCount())
    {
        return SharedPtr<AEUnpivotGroupDefinition>(
            new AEUnpivotGroupDefinition(std::move(columns), AutoPtr<AEValueList>()));
    }
    if (2 != in_node->GetChildCount())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    PSParseNode* aliasList = in_node->GetChild(1);
    TAVRO_ASSERT(PS_NT_COLUMN_ALIAS_LIST == aliasList->GetNonTerminalType());
    AutoPtr<AEValueList> aliases(new AEValueList());
    AEValueExprBuilder aliasBuilder(m_newQueryScope);
    for (size_t index = 0; index < aliasList->GetChildCount(); ++index)
    {
        // Aliases are built as value expressions, unlike the measure and unpivot column names,
        // which must be identifiers. They are added in written order, parallel to the columns.
        aliases->AddNode(aliasBuilder.Build(aliasList->GetChild(index)));
    }
    return SharedPtr<AEUnpivotGroupDefinition>(new AEUnpivotGroupDefinition(std::move(columns), std::move(aliases)));
}

} // namespace SQLEngine
} // namespace Tavro
