/*
 * Builds an AEPivot from a pivot parse node and registers it as a table of the enclosing query.
 * The visitor opens a child scope, builds the source table in it, and then resolves the
 * aggregates, the FOR columns and the pivot columns against that scope. The three lists are parked
 * in members until the AEPivot takes them over. The finished pivot is added to the outer scope, so
 * the enclosing query refers to the pivot and not to its source table.
 */
#include "SQLEngine/AEBuilder/Relational/AEPivotBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEColumnBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtPivotColumnGenerator.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AEPivotBuilder";
// The derived column list's reader is reported under the node utilities it
// belongs with.
const char* const RENAMED_COLUMNS_SOURCE_PATH = "../../../Include/SQLEngine/AETree/AENodeUtils";

// Refuses the null parse node and nodes of another kind as an invalid parse
// tree.
void RequireList(PSParseNode* in_node, PSNonTerminalType in_kind)
{
    if (!IsOfKind(in_node, in_kind))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

} // namespace

// Reads the names of a derived column list in order. A null node is an invalid argument, while a
// node of the wrong kind, or an entry that is not an identifier, is an invalid parse tree.
// Duplicates are returned as they stand.
std::vector<tavro_wstring> GetRenamedColumnNames(PSParseNode* in_node)
{
    if ((nullptr == in_node) || IsNull(in_node))
    {
        SETHROW_INVALID_ARG_IN(RENAMED_COLUMNS_SOURCE_PATH);
    }
    if (!IsOfKind(in_node, PS_NT_COLUMN_NAME_LIST))
    {
        SETHROW_INVALID_PT_IN(RENAMED_COLUMNS_SOURCE_PATH);
    }
    std::vector<tavro_wstring> names;
    names.reserve(in_node->GetChildCount());
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        PSParseNode* name = in_node->GetChild(index);
        if (PS_DT_IDENTIFIER != name->GetDataType())
        {
            SETHROW_INVALID_PT_IN(RENAMED_COLUMNS_SOURCE_PATH);
        }
        names.push_back(name->ToString());
    }
    return names;
}

AEPivotBuilder::AEPivotBuilder(SharedPtr<AEQueryScope> in_queryScope) : m_queryScope(std::move(in_queryScope))
{
    if (m_queryScope.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

AEPivotBuilder::~AEPivotBuilder() = default;

void AEPivotBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    m_newQueryScope = AEQueryScope::CreateQueryScope(m_queryScope);
    TAVRO_ASSERT(m_newQueryScope.Get());
    m_newQueryScope->SetCurrentClause(AE_QS_PIVOT);

    TAVRO_ASSERT(!IsNull(in_node->GetChild(5)));
    // The source table is child 5 but is built first: the aggregates, FOR columns and pivot values
    // are resolved in m_newQueryScope, which knows no table until this call.
    AutoPtr<AERelationalExpr> tableRef = AETableRefBuilder(m_newQueryScope).Build(in_node->GetChild(5));
    TAVRO_ASSERT(!tableRef.IsNull());

    ProcessAggregationList(in_node->GetChild(0));
    ProcessColumnReferenceList(in_node->GetChild(1));
    // The parse nodes of the pivot columns run parallel to m_pivotColumnList: entry i of one
    // belongs to entry i of the other.
    std::vector<PSParseNode*> entryNodes;
    ProcessPivotColumnList(in_node->GetChild(2), entryNodes);

    DSIExtDataEngineContext* context = m_queryScope->GetDataEngine().GetContext();
    PSParseNode* correlation = in_node->GetChild(3);
    const tavro_wstring corName =
        IsNull(correlation) ? DSIExtDataEngineContext::CreateUniqueIdentifier() : correlation->ToString();
    IPivotColumnGenerator* generator = context->GetCustomBehaviorProvider()->GetPivotColumnGenerator();
    TAVRO_ASSERT(generator);

    AutoPtr<AEPivot> pivot(new AEPivot(*generator, std::move(tableRef), std::move(m_aggregationList),
                                       std::move(m_forColumnList), std::move(m_pivotColumnList), entryNodes, corName));
    PSParseNode* derivedColumns = in_node->GetChild(4);
    if (!IsNull(derivedColumns))
    {
        // A derived column list needs a non-empty correlation name; without such a list an empty
        // name is let through.
        if (corName.IsEmpty())
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        // The renaming comes before AddTableSymbol, so the outer scope gets the pivot with its
        // final column names.
        pivot->OverrideColumnNames(GetRenamedColumnNames(derivedColumns));
    }
    // The scope receives a plain pointer, and the ownership goes to m_nodePtr on the next line.
    m_queryScope->AddTableSymbol(pivot.Get());
    m_nodePtr = AutoPtr<AERelationalExpr>(pivot.Detach());
}

void AEPivotBuilder::ProcessAggregationList(PSParseNode* in_aggregationList)
{
    TAVRO_ASSERT(in_aggregationList);
    RequireList(in_aggregationList, PS_NT_AGGR_EXPRESSION_LIST);
    m_aggregationList = AutoPtr<AEValueList>(new AEValueList());
    for (size_t index = 0; index < in_aggregationList->GetChildCount(); ++index)
    {
        PSParseNode* listItem = in_aggregationList->GetChild(index);
        TAVRO_ASSERT(PS_NT_AGGR_EXPRESSION == listItem->GetNonTerminalType());
        m_aggregationList->AddNode(BuildAggregation(listItem));
    }
}

// Builds one aggregate with its optional alias: SUM(x) AS total becomes an AERename over the
// aggregate, and SUM(x) alone is returned bare.
SharedPtr<AEValueExpr> AEPivotBuilder::BuildAggregation(PSParseNode* in_node)
{
    if (2 != in_node->GetChildCount())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    SharedPtr<AEValueExpr> aggregate = AEValueExprBuilder(m_newQueryScope).Build(in_node->GetChild(0));
    // Checked before the alias is put around it, because an AERename is not among the accepted
    // node types.
    ValidateAggregateFunction(*aggregate);
    PSParseNode* alias = in_node->GetChild(1);
    TAVRO_ASSERT(alias);
    if (IsNull(alias))
    {
        return aggregate;
    }
    return SharedPtr<AEValueExpr>(new AERename(aggregate, alias->ToString()));
}

// Looks at the top node of the expression, so SUM(x) passes while SUM(x) + 1 is refused for being
// an arithmetic node.
void AEPivotBuilder::ValidateAggregateFunction(const AEValueExpr& in_expression)
{
    switch (in_expression.GetNodeType())
    {
    case AE_NT_VX_AGGR_FN:
    case AE_NT_VX_COUNTSTAR:
    case AE_NT_VX_CUSTOM_AGGR_FN:
        return;
    default:
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

// FOR columns go through AEColumnBuilder, not the general expression builder, so an entry has to
// be a column reference.
void AEPivotBuilder::ProcessColumnReferenceList(PSParseNode* in_columnRefrenceList)
{
    TAVRO_ASSERT(in_columnRefrenceList);
    RequireList(in_columnRefrenceList, PS_NT_COLUMN_REFERENCE_LIST);
    m_forColumnList = AutoPtr<AEValueList>(new AEValueList());
    AEColumnBuilder columns(m_newQueryScope);
    for (size_t index = 0; index < in_columnRefrenceList->GetChildCount(); ++index)
    {
        PSParseNode* listItem = in_columnRefrenceList->GetChild(index);
        TAVRO_ASSERT(PS_NT_COLUMN_REFERENCE == listItem->GetNonTerminalType());
        m_forColumnList->AddNode(columns.Build(listItem));
    }
}

void AEPivotBuilder::ProcessPivotColumnList(PSParseNode* in_pivotColumnList, std::vector<PSParseNode*>& out_entryNodes)
{
    TAVRO_ASSERT(in_pivotColumnList);
    RequireList(in_pivotColumnList, PS_NT_PIVOT_COLUMN_LIST);
    m_pivotColumnList = AutoPtr<AEPivotColumnList>(new AEPivotColumnList());
    for (size_t index = 0; index < in_pivotColumnList->GetChildCount(); ++index)
    {
        PSParseNode* listItem = in_pivotColumnList->GetChild(index);
        TAVRO_ASSERT(PS_NT_PIVOT_COLUMN == listItem->GetNonTerminalType());
        m_pivotColumnList->AddNode(BuildPivotColumn(listItem));
        out_entryNodes.push_back(listItem);
    }
}

// One pivot column can hold several values, which fits several FOR columns: with FOR (a, b), an
// entry (1, 2) AS x gives the list {1, 2} and the name x.
SharedPtr<AEPivotColumn> AEPivotBuilder::BuildPivotColumn(PSParseNode* in_node)
{
    if (2 != in_node->GetChildCount())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    PSParseNode* child0 = in_node->GetChild(0);
    TAVRO_ASSERT(PS_NT_VALUE_LIST == child0->GetNonTerminalType());
    SharedPtr<AEValueList> values(new AEValueList());
    AEValueExprBuilder builder(m_newQueryScope);
    for (size_t index = 0; index < child0->GetChildCount(); ++index)
    {
        values->AddNode(builder.Build(child0->GetChild(index)));
    }
    SharedPtr<AEPivotColumn> column(new AEPivotColumn(values));
    PSParseNode* alias = in_node->GetChild(1);
    TAVRO_ASSERT(alias);
    // Without an alias the column keeps whatever name state its constructor gave it.
    if (!IsNull(alias))
    {
        column->SetName(alias->ToString());
    }
    return column;
}

} // namespace SQLEngine
} // namespace Tavro
