/*
 * Checks the rules that a tree's shape alone does not enforce: where an aggregate may stand, what
 * may be a sort key, whether aggregates mix with ungrouped columns, and which operand types fit
 * together. A broken rule is reported by raising an SE_ERR code, so a plain return from a check
 * means it passed. Scopes are compared by pointer, which relies on column references having been
 * resolved beforehand. The recursive expression typing carries a NonGroupedReference along so that
 * its error can name the column at fault.
 */
#include "SQLEngine/AETree/AESemantics.h"

#include "AETypeUtilities.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtSupportedConversions.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberConverter.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AETree/AESemantics";

AEQueryScope* ScopeOfReference(AENode* in_node)
{
    AEValueExpr* value = in_node->GetAsValueExpr();
    // Whatever is not a column is cast to a proxy column, so callers test IsColumnReference first.
    AEQueryScope* scope = (AE_NT_VX_COLUMN == in_node->GetNodeType())
                              ? value->GetAsColumn()->GetQueryScopeResolved()
                              : value->GetAsProxyColumn()->GetQueryScopeResolved();
    TAVRO_ASSERT(scope);
    return scope;
}

bool IsColumnReference(AENodeType in_type)
{
    return (AE_NT_VX_COLUMN == in_type) || (AE_NT_VX_PROXYCOLUMN == in_type);
}

bool IsAggregate(AENodeType in_type)
{
    return (AE_NT_VX_AGGR_FN == in_type) || (AE_NT_VX_COUNTSTAR == in_type) || (AE_NT_VX_CUSTOM_AGGR_FN == in_type);
}

// The value kinds an ORDER BY key may be when they are sortable.
bool IsSortableExpressionKind(AENodeType in_type)
{
    // Columns and renames are missing because CheckSortItem treats them itself. A value kind not
    // listed here, such as a parameter, is refused as a key.
    switch (in_type)
    {
    case AE_NT_VX_ADD:
    case AE_NT_VX_AGGR_FN:
    case AE_NT_VX_BOOLEAN:
    case AE_NT_VX_CAST_FN:
    case AE_NT_VX_COUNTSTAR:
    case AE_NT_VX_CUSTOM_AGGR_FN:
    case AE_NT_VX_CUSTOM_SCALAR_FN:
    case AE_NT_VX_DIVIDE:
    case AE_NT_VX_INTERVALLITERAL:
    case AE_NT_VX_LITERAL:
    case AE_NT_VX_MULTIPLY:
    case AE_NT_VX_NATIVE:
    case AE_NT_VX_NEGATE:
    case AE_NT_VX_NULL:
    case AE_NT_VX_SCALAR_FN:
    case AE_NT_VX_SEARCHEDCASE:
    case AE_NT_VX_SIMPLECASE:
    case AE_NT_VX_SUBQUERY:
    case AE_NT_VX_SUBTRACT:
        return true;
    default:
        return false;
    }
}

// The last reference of the scope met outside an aggregate: a column, or a
// proxy column (which names itself).
struct NonGroupedReference
{
    // At most one of the two pointers is set, since each assignment replaces the whole struct.
    // With both null no reference has been met and GetName gives an empty string.
    AEColumn* m_column = nullptr;
    AENode* m_proxy = nullptr;

    tavro_wstring GetName() const
    {
        tavro_wstring name;
        if (m_column)
        {
            name = AEUtils::GetQColString(m_column);
        }
        else if (m_proxy)
        {
            m_proxy->GetAsValueExpr()->GetName(name);
        }
        return name;
    }
};

// Folds a child's answer into its parent's: an aggregate and a column of the
// scope outside any aggregate cannot meet.
void CombineChildType(int in_child, const NonGroupedReference& in_reference, int& io_result)
{
    // Zero is neutral and fits beside either kind. In SUM(b) + 5 the answers 1 and 0 leave 1,
    // while in a + SUM(b) the answers -1 and 1 differ and raise an error that names a.
    if (0 == in_child)
    {
        return;
    }
    if (0 == io_result)
    {
        io_result = in_child;
    }
    else if (in_child != io_result)
    {
        SETHROW(SE_ERR_NON_GROUPING_COL, in_reference.GetName());
    }
}

// The column argument follows the public contract (reset by a column of
// another scope); the error names the reference that really was not grouped.
int DetermineExprType(AENode* in_node, AEQueryScope* in_scope, AEColumn*& io_column,
                      NonGroupedReference& io_reference)
{
    TAVRO_ASSERT(in_node);
    const AENodeType type = in_node->GetNodeType();
    // The argument of an aggregate is not visited, so the column in SUM(x) does not count as
    // ungrouped.
    if (IsAggregate(type))
    {
        return 1;
    }
    if (AE_NT_VX_COLUMN == type)
    {
        io_column = in_node->GetAsValueExpr()->GetAsColumn();
        if (io_column->GetQueryScopeResolved() == in_scope)
        {
            io_reference = {io_column, nullptr};
            return -1;
        }
        // A column of another scope, for example an outer query's, is constant from this scope's
        // point of view and so answers 0.
        io_column = nullptr;
        return 0;
    }
    if (AE_NT_VX_PROXYCOLUMN == type)
    {
        if (in_node->GetAsValueExpr()->GetAsProxyColumn()->GetQueryScopeResolved() != in_scope)
        {
            return 0;
        }
        // Replacing the whole struct drops any earlier column, so the error names this proxy.
        // io_column keeps its value here.
        io_reference = {nullptr, in_node};
        return -1;
    }
    // A subquery is not entered; like a literal it answers 0.
    if ((AE_NT_VX_LITERAL == type) || IsSubQuery(in_node))
    {
        return 0;
    }
    int result = 0;
    for (size_t i = 0; i < in_node->GetChildCount(); ++i)
    {
        // The recursive call finishes before CombineChildType's body runs, and both share the
        // reference. For SUM(b) + a the name is therefore already that of a when the mismatch is
        // found.
        CombineChildType(DetermineExprType(in_node->GetChild(i), in_scope, io_column, io_reference), io_reference,
                         result);
    }
    return result;
}

} // namespace

// Without in_raiseOnMany a null result has two meanings: the expression holds no column reference,
// or it holds references to more than one scope.
AEQueryScope* AESemantics::FindUniqueQueryScope(AEValueExpr* in_expression, bool in_raiseOnMany)
{
    AEQueryScope* found = nullptr;
    for (AETreeWalker walker(in_expression); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (IsSubQuery(node))
        {
            // References inside a subquery do not count towards the scopes of the expression
            // around it.
            walker.SkipCurSubTree();
            continue;
        }
        if (!IsColumnReference(node->GetNodeType()))
        {
            continue;
        }
        AEQueryScope* scope = ScopeOfReference(node);
        if (!found)
        {
            found = scope;
        }
        else if (scope != found)
        {
            if (in_raiseOnMany)
            {
                SETHROW(SE_ERR_MULTI_COLS_IN_AGGR_FN);
            }
            return nullptr;
        }
    }
    return found;
}

AEQueryScope* AESemantics::CheckAggrFnColRefs(AEValueExpr* in_argument, AEQueryScope* in_current)
{
    TAVRO_ASSERT(in_argument && in_current);
    // This runs before the clause tests, so an argument that mixes scopes raises
    // SE_ERR_MULTI_COLS_IN_AGGR_FN whatever the clause.
    AEQueryScope* scope = FindUniqueQueryScope(in_argument, true);
    const AEQSClauseType clause = in_current->GetCurrentClause();
    if (AE_QS_GROUP_BY == clause)
    {
        SETHROW(SE_ERR_AGGR_FN_AND_SQ_IN_GROUP_BY);
    }
    // An argument without column references, such as a literal, has no scope and is counted with
    // the current block. The caller then gets null back.
    const bool isOwnBlock = !scope || (scope == in_current);
    if (isOwnBlock)
    {
        if (AE_QS_WHERE == clause)
        {
            SETHROW(SE_ERR_AGGR_FN_IN_WHERE);
        }
        if (AE_QS_FROM == clause)
        {
            SETHROW(SE_ERR_AGGR_FN_IN_ON);
        }
        return scope;
    }
    // The aggregate belongs to an outer query block.
    const AEQSClauseType outerClause = scope->GetCurrentClause();
    // This test has to precede the FROM and WHERE tests below. An outer column aggregated in the
    // WHERE of a subquery that stands in the outer HAVING is accepted here, though the inner
    // clause alone would have it refused.
    if ((AE_QS_PIVOT == clause) || (AE_QS_HAVING == outerClause) || (AE_QS_SELECT_LIST == outerClause))
    {
        return scope;
    }
    if (AE_QS_FROM == clause)
    {
        SETHROW(SE_ERR_AGGR_FN_IN_ON);
    }
    if (AE_QS_WHERE == clause)
    {
        SETHROW(SE_ERR_AGGR_FN_IN_WHERE);
    }
    // Reached, for instance, when the aggregate stands in the select list of a subquery that is
    // itself in the outer WHERE.
    SETHROW(SE_ERR_AGGR_FN_NOT_IN_SELLIST_HAVING);
}

void AESemantics::CheckSortKey(AEValueList* in_selectList, Support::SharedPtr<AEValueExpr> in_key)
{
    TAVRO_ASSERT(in_selectList && !in_key.IsNull());
    AEValueExpr* key = in_key.Get();
    // A bare unsigned integer literal is a position in the select list, counted from 1. A literal
    // inside a larger expression is not, and the expression is checked as it stands.
    if ((AE_NT_VX_LITERAL == key->GetNodeType()) && (PS_LT_UNSIGNED_INT == key->GetAsLiteral()->GetLiteralType()))
    {
        const uint32_t position =
            Support::NumberConverter::ConvertWStringToUInt32(key->GetAsLiteral()->GetLiteralValue(), true);
        // With three items, 0 and 4 raise while 2 selects GetChild(1). Refusing 0 also keeps
        // position - 1 from wrapping round.
        if ((0 == position) || (position > in_selectList->GetChildCount()))
        {
            SETHROW(SE_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE);
        }
        key = in_selectList->GetChild(position - 1)->GetAsValueExpr();
    }
    CheckSortItem(key);
}

void AESemantics::CheckSortItem(AEValueExpr* in_item)
{
    TAVRO_ASSERT(in_item);
    AEValueExpr* key = in_item;
    // An alias is judged by the expression beneath it. One layer is removed, so a rename directly
    // under another would be refused at the end.
    if (AE_NT_VX_RENAME == key->GetNodeType())
    {
        key = key->GetChild(0)->GetAsValueExpr();
    }
    const AENodeType type = key->GetNodeType();
    if (IsSortableExpressionKind(type))
    {
        if (!key->IsSortable())
        {
            SETHROW(SE_ERR_INVALID_ORDER_BY_EXPR);
        }
        return;
    }
    // Columns are handled apart from the other kinds so that the error can give the qualified
    // column name.
    if (AE_NT_VX_COLUMN == type)
    {
        if (!key->IsSortable())
        {
            SETHROW(SE_ERR_INVALID_ORDER_BY_COLUMN, AEUtils::GetQColString(key->GetAsColumn()));
        }
        return;
    }
    // Kinds in neither group, a proxy column among them, are refused without asking IsSortable.
    SETHROW(SE_ERR_INVALID_ORDER_BY_EXPR);
}

// Returns 1 when the expression holds an aggregate, -1 when it holds a reference to in_scope
// outside any aggregate, and 0 for neither. out_column is not touched unless a column is met, so
// the caller sets it to null first.
int AESemantics::DetermineExprType(AENode* in_node, AEQueryScope* in_scope, AEColumn*& out_column)
{
    NonGroupedReference reference;
    // The qualifier is needed: inside this member the plain name would find the member itself and
    // hide the four-argument function.
    return SQLEngine::DetermineExprType(in_node, in_scope, out_column, reference);
}

int AESemantics::DetermineSelectListType(AEValueList& in_list, AEQueryScope* in_scope,
                                         const std::vector<AEColumnRun>& in_runs, AEColumn*& out_column)
{
    // Each item of a run answers -1 and becomes the reference: past the
    // first, the items between change nothing the last does not.
    NonGroupedReference reference;
    int result = 0;
    auto run = in_runs.begin();
    const size_t count = in_list.GetChildCount();
    for (size_t item = 0; item < count; ++item)
    {
        // The position in the runs only moves forward, so they must be sorted by m_firstItem.
        while ((run != in_runs.end()) && (run->m_firstItem < item))
        {
            ++run;
        }
        // A run of one or two items has nothing between its first and last to skip. IsHeldBy must
        // also confirm the run against this list before items are passed over.
        if ((run != in_runs.end()) && (run->m_firstItem == item) && (run->m_count > 2) && run->IsHeldBy(in_list))
        {
            CombineChildType(SQLEngine::DetermineExprType(in_list.GetChild(item), in_scope, out_column, reference),
                             reference, result);
            // For a run that starts at item 4 with 5 items, item 4 is judged above, the index
            // jumps to 8, and item 8 is judged below. Items 5 to 7 are skipped and the loop goes
            // on with 9.
            item += run->m_count - 1;
        }
        CombineChildType(SQLEngine::DetermineExprType(in_list.GetChild(item), in_scope, out_column, reference),
                         reference, result);
    }
    return result;
}

bool AESemantics::FindSetFnsAndSubQueries(AEValueExpr* in_expression)
{
    if (!in_expression)
    {
        return false;
    }
    // Each node type gets a search of its own, and the first hit settles the answer.
    for (AENodeType type : {AE_NT_VX_AGGR_FN, AE_NT_VX_COUNTSTAR, AE_NT_VX_SUBQUERY, AE_NT_RX_SUBQUERY,
                            AE_NT_VX_CUSTOM_AGGR_FN})
    {
        if (AEUtils::FindNextAENodeOfType(in_expression, type))
        {
            return true;
        }
    }
    return false;
}

void AESemantics::RejectDynParamsInList(PSParseNode* in_list, const tavro_wstring& in_clauseName)
{
    TAVRO_ASSERT(in_list);
    for (size_t i = 0; i < in_list->GetChildCount(); ++i)
    {
        PSParseNode* entry = in_list->GetChild(i);
        // A parse list may hold null entries, which are passed over. The clause name serves only
        // as text for the error.
        if (entry && AEUtils::FindNextParseNodeOfType(entry, PS_DT_PARAMETER, tavro_wstring()))
        {
            SETHROW(SE_ERR_DYN_PARAM_NOT_ALLOWED, in_clauseName);
        }
    }
}

void AESemantics::RejectLongVarBinInValExpr(AEValueExpr* in_expression)
{
    TAVRO_ASSERT(in_expression);
    // Only the long binary type is refused here; the long character types pass.
    if (SQL_LONGVARBINARY == in_expression->GetMetadata()->GetSqlType())
    {
        SETHROW(SE_ERR_LOB_IN_GROUP_BY_OR_ORDER_BY);
    }
}

void AESemantics::RejectSQWithMultiExprs(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    const AEQueryOperation* relation = nullptr;
    switch (in_node->GetNodeType())
    {
    case AE_NT_RX_SUBQUERY:
        relation = in_node->GetAsQueryOperation();
        break;
    case AE_NT_VX_SUBQUERY:
        // The value form wraps its query as child 0, whereas the relational form is itself the
        // query operation.
        relation = in_node->GetChild(0)->GetAsQueryOperation();
        break;
    default:
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    // The count must be exactly one, so a relation without columns is refused too.
    if (1 != relation->GetColumnCount())
    {
        SETHROW(SE_ERR_MULTI_EXPR_IN_SUB_QUERY);
    }
}

void AESemantics::ValidatePredicateOperands(int16_t in_leftType, int16_t in_rightType, PSNonTerminalType in_kind)
{
    const Support::SqlDataTypeUtilities& types = GetSqlTypeUtilities();
    // LIKE needs character types on both sides. As this comes first, a binary operand of LIKE gets
    // the LIKE error and not the one below.
    if ((PS_NT_LIKE == in_kind) && !(types.IsAnyCharacterType(in_leftType) && types.IsAnyCharacterType(in_rightType)))
    {
        SETHROW(SE_ERR_LIKE_PRED_NEEDS_CHAR_TYPE);
    }
    // One binary side is enough to refuse the comparison, whatever kind of predicate it is.
    if (types.IsBinaryType(in_leftType) || types.IsBinaryType(in_rightType))
    {
        SETHROW(SE_ERR_COMP_BIN_TYPES_NOT_SUPPORTED);
    }
}

void AESemantics::ValidateSetOpSelLists(ISupportedConversions& in_conversions, AERelationalExpr& in_left,
                                        AERelationalExpr& in_right, const tavro_wstring& in_name)
{
    const uint16_t count = in_left.GetColumnCount();
    // Equal counts are established first, so each index in the loop is valid on both sides.
    if (count != in_right.GetColumnCount())
    {
        SETHROW(SE_ERR_INVALID_NUM_COLUMNS_SET, in_name);
    }
    for (uint16_t i = 0; i < count; ++i)
    {
        const int16_t leftType = in_left.GetColumn(i)->GetMetadata()->GetSqlType();
        const int16_t rightType = in_right.GetColumn(i)->GetMetadata()->GetSqlType();
        // One direction only: the right side's values are read as the left's.
        if (!in_conversions.IsSupportedConversion(leftType, rightType))
        {
            SETHROW(SE_ERR_INCOMP_COL_TYPE_FOR_SET, in_name, GetSqlTypeUtilities().GetStringForSqlType(leftType),
                    GetSqlTypeUtilities().GetStringForSqlType(rightType));
        }
    }
}

void AESemantics::ValidateSortNode(AESort* in_sort)
{
    TAVRO_ASSERT(in_sort);
    // Keys are checked against the operand's full width, not against the sort's own restricted
    // column count. A sort may thus order by a column it does not expose.
    const uint16_t columnCount = in_sort->GetOperand()->GetColumnCount();
    for (const SESortSpec& key : in_sort->GetSortSpecs())
    {
        // Key columns count from 0, so with three columns 2 is the last valid one and 3 raises.
        if (key.m_column >= columnCount)
        {
            SETHROW(SE_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE);
        }
    }
}

void AESemantics::CanDynParamInferType(const AEAggregate* in_aggregate)
{
    TAVRO_ASSERT(in_aggregate);
    const AEValueList& entries = *in_aggregate->GetAggregationList();
    const size_t count = entries.GetChildCount();
    for (size_t index = 0; index < count; ++index)
    {
        // Only an entry that is itself a parameter raises; parameters deeper inside an entry are
        // not looked for.
        if (AE_NT_VX_PARAMETER == entries.GetChild(index)->GetNodeType())
        {
            SETHROW(SE_ERR_DYN_PARAM_NOT_ALLOWED, tavro_wstring("GROUP BY"));
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
