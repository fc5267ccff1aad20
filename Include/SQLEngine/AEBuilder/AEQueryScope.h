#pragma once

#include "SQLEngine/AEBuilder/AEQSClauseType.h"
#include "SQLEngine/AEBuilder/AESelectBlockInfo.h"
#include "SQLEngine/AEBuilder/AETableSymbols.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEColumn;
class AEColumnInfo;
class AEJoin;
class AENamedRelationalExpr;
class AEProxyColumn;
class AEQColumnName;
class AEValueExpr;
class AEValueList;
class DSIExtSqlDataEngine;
class PSParseNode;

// The name-resolution scope of one query block, shared by counted reference
// among the builders of the block, the scopes nested in it, the column
// records resolved in it and the proxies it made. It holds the block's table
// references and resolves names in them, then outward through the enclosing
// blocks; it knows the clause being built, keeps the block's aggregation list
// and hands out proxy columns for its entries, and carries the block's facts
// between its builders. The connection's identifier cases are read once, when
// the topmost scope is made, and copied into every nested scope.
class AEQueryScope : public Support::UnsafeSharedObject
{
public:
    // A topmost scope; the engine's context must exist.
    static Support::SharedPtr<AEQueryScope> CreateQueryScope(DSIExtSqlDataEngine& in_dataEngine);
    // A scope nested in in_parent, which must not be empty.
    static Support::SharedPtr<AEQueryScope> CreateQueryScope(Support::SharedPtr<AEQueryScope> in_parent);

    ~AEQueryScope() override;

    // A scope with the source's parent, tables, facts and counters; the
    // aggregation list and the built sort keys move to the copy, the source
    // is left without them. The copy starts without references.
    AEQueryScope(const AEQueryScope& in_other);
    AEQueryScope& operator=(const AEQueryScope&) = delete;

    // Unquoted and quoted identifiers compare case-sensitively when the
    // connection reports SQL_IC_SENSITIVE for their kind.
    bool IsIdentifierCaseSensitive() const { return m_isIdentifierCaseSensitive; }
    bool IsQuotedIdentifierCaseSensitive() const { return m_isQuotedIdentifierCaseSensitive; }

    // The relation and column a name designates, searched in this block and
    // then outward; the scopes between this one and the resolving one become
    // correlated. A name found nowhere raises SE_ERR_COLUMN_NOT_FOUND, or
    // SE_ERR_MULTI_PART_COL_NOT_BOUND when qualified.
    void ResolveColumn(const AEQColumnName& in_name, AEColumnInfo& out_colInfo);
    void AddTableSymbol(AENamedRelationalExpr* in_relation);
    AEColumnIterator GetColumns() const { return m_symbols.GetColumns(); }
    AEColumnIterator GetColumns(const AEQTableName& in_name) const { return m_symbols.GetColumns(in_name); }
    bool HasIndexedColumnNames() const { return m_symbols.HasIndexedColumnNames(); }
    const AEColumnNameIndex* FindColumnNames(const AENamedRelationalExpr* in_relation) const
    {
        return m_symbols.FindColumnNames(in_relation);
    }
    const AEColumnNameIndex* KeepColumnNames(const AENamedRelationalExpr* in_relation) const
    {
        return m_symbols.KeepColumnNames(in_relation);
    }

    AEQSClauseType GetCurrentClause() const { return m_currentClause; }
    void SetCurrentClause(AEQSClauseType in_clause) { m_currentClause = in_clause; }
    // The enclosing block's clause; a topmost scope raises the
    // invalid-operation error.
    AEQSClauseType GetParentClause() const;
    // The join whose ON condition is being built, or null.
    void SetCurrentJoinExpr(AEJoin* in_join) { m_currentJoinExpr = in_join; }
    bool IsTopMost() const { return m_parent.IsNull(); }
    bool IsQueryCorrelated() const { return m_isCorrelated; }

    // A proxy for the aggregate's position in the aggregation list.
    Support::SharedPtr<AEProxyColumn> AddAggrFunction(Support::SharedPtr<AEValueExpr> in_aggrFn);
    // A proxy for the new grouping expression, or none when it was coalesced
    // with an equivalent one.
    Support::SharedPtr<AEProxyColumn> AddGroupingExpr(Support::SharedPtr<AEValueExpr> in_grpExpr);
    // A proxy for a registered grouping expression equivalent to the value,
    // or none.
    Support::SharedPtr<AEProxyColumn> ProxyGroupingExpr(AEValueExpr* in_valExpr);
    void RegisterProxyColumn(AEProxyColumn* in_proxy);
    const std::vector<AEProxyColumn*>& GetProxyColumns() const { return m_proxyColumns; }
    bool HasAggregation() const;
    Support::AutoPtr<AEValueList> TakeAggrList() { return m_selectBlockInfo.TakeAggrList(); }
    // Whether the aggregation list is still here (not taken).
    bool HoldsAggrList() const { return nullptr != m_selectBlockInfo.GetAggrList(); }
    void RegisterSelListSubQueryColRef(AEColumn* in_column);
    const std::vector<AEColumn*>& GetSelListSubQueryColRefs() const { return m_selListSubQueryColRefs; }

    uint16_t GetSelectItemCount() const { return m_selectBlockInfo.GetSelectItemCount(); }
    void SetSelectItemCount(uint16_t in_count) { m_selectBlockInfo.SetSelectItemCount(in_count); }
    void SetHasDistinct(bool in_hasDistinct) { m_selectBlockInfo.SetHasDistinct(in_hasDistinct); }
    bool HasDistinct() const { return m_selectBlockInfo.HasDistinct(); }
    void SetHasOrderBy(bool in_hasOrderBy) { m_selectBlockInfo.SetHasOrderBy(in_hasOrderBy); }
    bool HasOrderBy() const { return m_selectBlockInfo.HasOrderBy(); }
    bool IsProjectionNeeded() const { return m_selectBlockInfo.IsProjectionNeeded(); }
    void ClearColumnRuns() { m_selectBlockInfo.ClearColumnRuns(); }
    void AddColumnRun(const AEColumnRun& in_run) { m_selectBlockInfo.AddColumnRun(in_run); }
    const std::vector<AEColumnRun>& GetColumnRuns() const { return m_selectBlockInfo.GetColumnRuns(); }
    void SetProjectionNeeded() { m_selectBlockInfo.SetProjectionNeeded(); }
    void SetHasSetOperation(bool in_hasSetOperation) { m_hasSetOperation = in_hasSetOperation; }
    bool HasSetOperation() const { return m_hasSetOperation; }
    void SetUnnamedExprsAllowedInSelectBlock(bool in_allowed) { m_unnamedExprsAllowedInSelectBlock = in_allowed; }
    bool GetUnnamedExprsAllowedInSelectBlock() const { return m_unnamedExprsAllowedInSelectBlock; }
    void SetTableOpenType(DSIExtTableOpenType in_openType) { m_tableOpenType = in_openType; }
    DSIExtTableOpenType GetTableOpenType() const { return m_tableOpenType; }
    void SetIsUpsertStmt(bool in_isUpsert) { m_isUpsertStmt = in_isUpsert; }
    bool IsCoalescingGroupByExprs() const { return m_coalesceGroupByExprs; }

    // The ORDER BY sort-specification list; null raises the invalid-argument
    // error.
    void SetPtSortSpecList(PSParseNode* in_sortSpecList);
    PSParseNode* GetPtSortSpecList() const { return m_ptSortSpecList; }
    // Stored once and taken once.
    void SetSortSpec(Support::AutoPtr<std::vector<SESortSpec>> in_sortSpecs);
    Support::AutoPtr<std::vector<SESortSpec>> TakeSortSpec();

    DSIExtSqlDataEngine& GetDataEngine() const;
    // "EXPR_1", "EXPR_2"... counted per scope.
    Support::tavro_wstring GetNextExprColumnName();

private:
    AEQueryScope(DSIExtSqlDataEngine* in_dataEngine, bool in_isIdentifierCaseSensitive,
                 bool in_isQuotedIdentifierCaseSensitive, Support::SharedPtr<AEQueryScope> in_parent,
                 bool in_coalesceGroupByExprs, bool in_unnamedExprsAllowedInSelectBlock);

    bool FindColumnHelper(const AEQColumnName& in_name, AEColumnInfo& io_info);
    bool ShouldSearchParent() const;
    Support::SharedPtr<AEProxyColumn> MakeProxy(const Support::SharedPtr<AEValueExpr>& in_refVal, uint16_t in_position);

    bool m_isIdentifierCaseSensitive;
    bool m_isQuotedIdentifierCaseSensitive;
    DSIExtSqlDataEngine* m_dataEngine;
    Support::SharedPtr<AEQueryScope> m_parent;
    DSIExtTableOpenType m_tableOpenType;
    AEJoin* m_currentJoinExpr;
    AEQSClauseType m_currentClause;
    AETableSymbols m_symbols;
    AESelectBlockInfo m_selectBlockInfo;
    PSParseNode* m_ptSortSpecList;
    Support::AutoPtr<std::vector<SESortSpec>> m_sortSpecs;
    bool m_hasSetOperation;
    std::vector<AEProxyColumn*> m_proxyColumns;
    std::vector<AEColumn*> m_selListSubQueryColRefs;
    uint16_t m_nextExprColumnNumber;
    bool m_isCorrelated;
    bool m_coalesceGroupByExprs;
    bool m_unnamedExprsAllowedInSelectBlock;
    bool m_isUpsertStmt;
};

} // namespace SQLEngine
} // namespace Tavro
