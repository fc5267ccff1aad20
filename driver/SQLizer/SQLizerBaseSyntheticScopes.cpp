// Synthetic sub-queries and column references. A node the scope manager
// marks as a synthetic scope's definition is written as a parenthesized
// SELECT over itself with a generated correlation name; the columns the
// outer query reads through it are re-exported by its select list. Every
// column reference is written under the name it is visible by from the
// scope being written.
#include "driver/SQLizer/SQLizerBase.h"

#include "SQLizerNarrowText.h"

#include "driver/SQLizer/SQLizerAETreeAnalyzer.h"
#include "driver/SQLizer/SQLizerKeywords.h"
#include "driver/SQLizer/SQLizerNameManager.h"
#include "driver/SQLizer/SQLizerPropertyManager.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"
#include "driver/SQLizer/SQLizerStateManager.h"

#include "driver/SQLizer/SQLizerNodeClasses.h"

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

namespace {

const char* const SQLIZER_BASE_SOURCE_PATH = "SQLizer/SQLizerBase";

bool IsSetOperation(AENodeType in_type)
{
    return (AE_NT_RX_UNION == in_type) || (AE_NT_RX_EXCEPT == in_type) || (AE_NT_RX_INTERSECT == in_type);
}

// The projection whose list a synthetic sub-query over the node re-exports:
// down through nodes of one operand and the left branch of set operations.
// Null when the walk meets anything else first.
AEProject* ReExportedProjection(AENode* in_node)
{
    AENode* node = in_node;
    while ((nullptr != node) && node->IsRelationalExpr() && (AE_NT_RX_PROJECT != node->GetNodeType()))
    {
        if (IsSetOperation(node->GetNodeType()) || (nullptr != dynamic_cast<AEUnaryRelationalExpr*>(node)))
        {
            node = node->GetChild(0);
            continue;
        }
        return nullptr;
    }
    return ((nullptr != node) && (AE_NT_RX_PROJECT == node->GetNodeType()))
               ? node->GetAsRelationalExpr()->GetAsProject()
               : nullptr;
}

// The expression a sub-query computes for its column: the column of the
// query operation, or of the left branch of a union.
AENode* SubQueryColumnDefinition(AENode* in_subQuery, uint16_t in_column)
{
    AENode* operation = in_subQuery->GetChild(0);
    while (AE_NT_RX_UNION == operation->GetNodeType())
    {
        operation = operation->GetChild(0);
    }
    AENode* column = dynamic_cast<AEValueExpr*>(operation->GetAsQueryOperation()->GetColumn(in_column));
    if (nullptr == column)
    {
        SETHROW_INVALID_OPR_IN("SQLizerBase::HandleColumn", SQLIZER_BASE_SOURCE_PATH);
    }
    return column;
}

} // namespace

void SQLizerBase::HandleSyntheticQueryScopeDefinition(AENode* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    SQLizerQueryScopeManager& scopes = GetQueryScopeManager();
    SQLizerSyntheticQueryScope* scope = static_cast<SQLizerSyntheticQueryScope*>(scopes.GetQueryScope(in_node));
    std::string name;
    scope->GetCorrName(name);
    QuoteCorrIdentifier(name);
    const AENode* parent = in_node->GetParent();
    const AENodeType parentType = (nullptr == parent) ? AE_NT_VX_NULL : parent->GetNodeType();
    const bool isParentInScope = (nullptr == parent) || (scopes.GetQueryScope(parent) == scope);
    const bool isParentSelecting =
        (nullptr != parent) && ((AE_NT_RX_DISTINCT == parentType) || (AE_NT_RX_PROJECT == parentType) ||
                                (AE_NT_RX_TOP == parentType) || (AE_NT_TOPNSORT == parentType));
    const bool isParenAroundScope = scope->IsGenerateParenAroundQueryScope();
    if (isParenAroundScope)
    {
        io_out += " (";
    }
    if (isParentInScope || !isParentSelecting)
    {
        io_out += " " + keywords.PS_SELECT_STR + " ";
    }
    if (scope->IsGenerateDistinctInParentQueryScope() && ((nullptr == parent) || (AE_NT_RX_DISTINCT != parentType)))
    {
        io_out += keywords.PS_DISTINCT_STR + " ";
    }
    if (AE_NT_RX_JOIN == in_node->GetNodeType())
    {
        scopes.EnterSyntheticQueryScope(in_node);
        GetStateManager().EnterState(SQLIZER_STATE_SELECT_LIST);
        GenerateSyntheticSelectList(true, io_out);
        GetStateManager().LeaveCurrentState();
    }
    else
    {
        GenerateSyntheticSubQuerySelectListForNonJoin(in_node, name, io_out);
        scopes.EnterSyntheticQueryScope(in_node);
    }
    io_out += " " + keywords.PS_FROM_STR + " ";
    const bool isParenAroundTables = scope->IsGenerateParenAroundTableReferenceList();
    if (isParenAroundTables)
    {
        io_out += " (";
    }
    // Produced first, so that the join's own handler finds its condition
    // moved and writes no ON for it.
    std::string movedConditions;
    GenerateJoinCondInWhereClause(movedConditions);
    AppendTextOf(in_node, io_out);
    io_out += ' ';
    if (isParenAroundTables)
    {
        io_out += " )";
    }
    io_out += movedConditions;
    if (isParenAroundScope)
    {
        io_out += " )";
    }
    if (GetPropertyManager().IsPropertyApplied(SQLIZER_PROP_AS_BEFORE_SUBQUERY_CORRNAME))
    {
        io_out += keywords.PS_AS_STR + " ";
    }
    io_out += name;
}

void SQLizerBase::GenerateSyntheticSelectList(bool in_isFirst, std::string& io_out)
{
    GetStateManager().EnterState(SQLIZER_STATE_SYNTHETIC_SELECT_LIST);
    bool isFirstItem = true;
    for (AENode* column : GetQueryScopeManager().GetCurrentQueryScope()->GetSyntheticSelectList())
    {
        io_out += (isFirstItem && in_isFirst) ? " " : ", ";
        isFirstItem = false;
        AppendTextOf(column, io_out);
    }
    io_out += ' ';
    GetStateManager().LeaveCurrentState();
}

void SQLizerBase::GenerateSyntheticSubQuerySelectListForNonJoin(AENode* in_node, const std::string& in_corrName,
                                                                std::string& io_out)
{
    AEProject* projection = IsExpandSyntheticQueryScopeSelectList(in_node) ? ReExportedProjection(in_node) : nullptr;
    if (nullptr == projection)
    {
        io_out += "*";
        return;
    }
    GetStateManager().EnterState(SQLIZER_STATE_SELECT_LIST);
    SQLizerQueryScope* scope = GetQueryScopeManager().GetCurrentQueryScope();
    AEValueList* items = projection->GetProjectionList();
    for (size_t index = 0; index < items->GetChildCount(); ++index)
    {
        AENode* item = items->GetChild(index);
        io_out += (0 == index) ? " " : ", ";
        io_out += in_corrName + ".";
        std::string alias;
        if (GetNameManager().GetCorrNameInChildQueryScope(item, scope, alias))
        {
            QuoteCorrIdentifier(alias);
            io_out += alias;
        }
        else
        {
            AppendTextOf(item, io_out);
        }
        std::string exported;
        if (GetNameManager().GetCurrentScopeCorrName(item, exported))
        {
            QuoteCorrIdentifier(exported);
            io_out += " " + exported;
        }
    }
    GenerateSyntheticSelectList(0 == items->GetChildCount(), io_out);
    GetStateManager().LeaveCurrentState();
}

void SQLizerBase::AppendColumnQualifier(AEColumn* in_column, std::string& io_out)
{
    AENode* relation = in_column->GetNamedRelationalExpr();
    std::string name;
    if ((nullptr != relation) && GetNameManager().GetCurrentlyVisibleCorrName(relation, name))
    {
        QuoteCorrIdentifier(name);
        io_out += name;
    }
    else
    {
        Support::tavro_wstring wide;
        in_column->GetSchemaName(wide);
        std::string schema = NarrowText(wide);
        if (!schema.empty() && !IsTempSchema(schema))
        {
            QuoteIdentifier(schema);
            io_out += schema + ".";
        }
        in_column->GetTableName(wide);
        std::string table = NarrowText(wide);
        QuoteIdentifier(table);
        io_out += table;
    }
    io_out += '.';
}

bool SQLizerBase::AppendSubQueryColumnName(AENode* in_subQuery, AENode* in_definition, std::string& io_out)
{
    // The defining expression written in place, outside its own scope, would
    // be unqualified there: ambiguous beside another table's column of that
    // name, or bound to it inside a nested query. The sub-query's name
    // qualifies the name its select list gave the column instead.
    std::string name;
    std::string column;
    if (!GetNameManager().GetCurrentlyVisibleCorrName(in_subQuery, name) ||
        !AppendExportedColumnName(in_subQuery, in_definition, column))
    {
        return false;
    }
    QuoteCorrIdentifier(name);
    io_out += name + "." + column;
    return true;
}

bool SQLizerBase::AppendExportedColumnName(AENode* in_subQuery, AENode* in_definition, std::string& io_out)
{
    // The alias the name manager gave the column in the sub-query's select
    // list, seen from the scope the sub-query is a table reference of.
    std::string alias;
    if (GetNameManager().GetCorrNameInChildQueryScope(in_definition, GetQueryScopeManager().GetQueryScope(in_subQuery),
                                                      alias))
    {
        QuoteCorrIdentifier(alias);
        io_out += alias;
        return true;
    }
    // Without an alias a plain column, also one grouped on, is exported
    // under its own name.
    AENode* defined = in_definition;
    while (AE_NT_VX_PROXYCOLUMN == defined->GetNodeType())
    {
        AEValueExpr* standsFor = defined->GetAsValueExpr()->GetAsProxyColumn()->GetRefVal().Get();
        if (nullptr == standsFor)
        {
            return false;
        }
        defined = standsFor;
    }
    if (AE_NT_VX_COLUMN != defined->GetNodeType())
    {
        return false;
    }
    Support::tavro_wstring wide;
    defined->GetAsValueExpr()->GetName(wide);
    std::string column = NarrowText(wide);
    QuoteIdentifier(column);
    io_out += column;
    return true;
}

void SQLizerBase::HandleColumn(AEColumn* in_node, std::string& io_out)
{
    if (GetTreeAnalyzer().IsReferencedJoinTableColumnInSytheticSubQuery(in_node))
    {
        HandleReferenceToJoinTableColumnInSyntheticSubQuery(in_node, io_out);
        return;
    }
    AENode* relation = in_node->GetNamedRelationalExpr();
    std::string alias;
    if (GetNameManager().GetCorrNameInChildQueryScope(in_node, GetQueryScopeManager().GetCurrentQueryScope(), alias))
    {
        // A derived column of a child scope, written as its alias.
        QuoteCorrIdentifier(alias);
        io_out = std::move(alias);
        return;
    }
    if ((nullptr != relation) && (AE_NT_RX_SUBQUERY == relation->GetNodeType()))
    {
        AENode* definition = SubQueryColumnDefinition(relation, in_node->GetColumnNum());
        if (!AppendSubQueryColumnName(relation, definition, io_out))
        {
            io_out = TextOf(definition);
        }
        return;
    }
    // A column of an enclosing query's table is qualified wherever its node
    // lies: one reached through a grouped column of that query lies in the
    // query's own scope, and written bare would bind to a table of the
    // sub-query that has a column of that name.
    const SQLizerState state = GetStateManager().GetCurrentState();
    if ((SQLIZER_STATE_DML_STATEMENT != state) && (SQLIZER_STATE_SET_CLAUSE_LIST != state) &&
        (GetQueryScopeManager().IsInCurrentQueryScope(in_node) ||
         ((nullptr != relation) && GetQueryScopeManager().IsInEnclosingQueryScope(relation))))
    {
        AppendColumnQualifier(in_node, io_out);
    }
    Support::tavro_wstring wide;
    in_node->GetName(wide);
    std::string name = NarrowText(wide);
    QuoteIdentifier(name);
    io_out += name;
}

void SQLizerBase::HandleReferenceToJoinTableColumnInSyntheticSubQuery(AEColumn* in_node, std::string& io_out)
{
    AppendColumnQualifier(in_node, io_out);
    AENode* relation = in_node->GetNamedRelationalExpr();
    std::string name;
    if (GetNameManager().GetCorrNameInChildQueryScope(in_node, GetQueryScopeManager().GetCurrentQueryScope(), name))
    {
        QuoteCorrIdentifier(name);
        io_out += name;
        return;
    }
    if ((nullptr != relation) && (AE_NT_RX_SUBQUERY == relation->GetNodeType()))
    {
        AppendTextOf(SubQueryColumnDefinition(relation, in_node->GetColumnNum()), io_out);
        return;
    }
    if (GetNameManager().GetCurrentlyVisibleCorrName(in_node, name))
    {
        QuoteCorrIdentifier(name);
        io_out += name;
        return;
    }
    Support::tavro_wstring wide;
    in_node->GetName(wide);
    name = NarrowText(wide);
    QuoteIdentifier(name);
    io_out += name;
}

} // namespace SQLizer
} // namespace Tavro
