#pragma once

#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEAggregate;
class AEColumn;
struct AEColumnRun;
class AENode;
class AEQueryScope;
class AERelationalExpr;
class AESort;
class AEValueExpr;
class AEValueList;
class ISupportedConversions;
class PSParseNode;

// The checks that reject statements which parse but make no sense. Each
// returns normally or raises SESqlErrorException at the first violation; none
// changes the tree.
class AESemantics
{
public:
    // The one query scope all column references of the expression (outside
    // its subqueries) were resolved in; null when it references no column.
    // References of several scopes raise SE_ERR_MULTI_COLS_IN_AGGR_FN when
    // in_raiseOnMany is set, and give null otherwise.
    static AEQueryScope* FindUniqueQueryScope(AEValueExpr* in_expression, bool in_raiseOnMany);

    // An aggregate function's argument built in in_current (both not null):
    // the aggregate must stand in a clause that may hold one, in its own query
    // block or, for an outer block's columns, where that block allows it.
    // Returns the argument's scope (null: it references no column).
    static AEQueryScope* CheckAggrFnColRefs(AEValueExpr* in_argument, AEQueryScope* in_current);

    // One ORDER BY key against the select list: a position must name an
    // entry, and the key (or the entry) must be sortable.
    static void CheckSortKey(AEValueList* in_selectList, Support::SharedPtr<AEValueExpr> in_key);
    // The same for the select item a key names, found already.
    static void CheckSortItem(AEValueExpr* in_item);

    // 1 for an expression with an aggregate, -1 for one with a column of
    // in_scope outside any aggregate (out_column receives it), 0 for neither.
    // Both in one expression raise SE_ERR_NON_GROUPING_COL.
    static int DetermineExprType(AENode* in_node, AEQueryScope* in_scope, AEColumn*& out_column);
    // The same over a select list whose runs of columns of in_scope are
    // known (the list's own, as built): of a run the list still holds only
    // the first and last items are examined, which answers as examining
    // every one of them would.
    static int DetermineSelectListType(AEValueList& in_list, AEQueryScope* in_scope,
                                       const std::vector<AEColumnRun>& in_runs, AEColumn*& out_column);

    // Whether the expression holds an aggregate function or a subquery.
    static bool FindSetFnsAndSubQueries(AEValueExpr* in_expression);

    // A dynamic parameter anywhere in an entry of an ORDER BY or GROUP BY
    // list raises SE_ERR_DYN_PARAM_NOT_ALLOWED with the clause name.
    static void RejectDynParamsInList(PSParseNode* in_list, const Support::tavro_wstring& in_clauseName);

    // LONGVARBINARY values cannot be sorted or grouped.
    static void RejectLongVarBinInValExpr(AEValueExpr* in_expression);

    // A relational or value subquery where one value is expected must have
    // exactly one column; another node kind is an invalid argument.
    static void RejectSQWithMultiExprs(AENode* in_node);

    // LIKE (PS_NT_LIKE) needs character operands; no predicate compares
    // binary ones.
    static void ValidatePredicateOperands(int16_t in_leftType, int16_t in_rightType, PSNonTerminalType in_kind);

    // The select lists of a set operation's operands must have as many
    // columns, each left type convertible to the right one.
    static void ValidateSetOpSelLists(ISupportedConversions& in_conversions, AERelationalExpr& in_left,
                                      AERelationalExpr& in_right, const Support::tavro_wstring& in_name);

    // Every key of the sort must name a column of its operand (the full
    // count, not the restricted one), else SE_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE
    // for the first that does not.
    static void ValidateSortNode(AESort* in_sort);

    // An aggregation's list entries that are bare dynamic parameters have no
    // type to infer: the first raises SE_ERR_DYN_PARAM_NOT_ALLOWED ("GROUP
    // BY"). Parameters inside an entry pass.
    static void CanDynParamInferType(const AEAggregate* in_aggregate);
};

} // namespace SQLEngine
} // namespace Tavro
