/*
 * Holds the name resolution state of one query block and links it to the block around it.
 * ResolveColumn walks outward from this scope, searching the current join in a FROM clause and the
 * symbol table in other clauses, until a scope knows the name or the walk may not go on. Aggregate
 * functions and grouping expressions are gathered in the select block information, and proxy
 * columns registered with the scope stand for them. The current clause steers both the lookups and
 * what may be added, so it has to be set before either.
 */
#include "SQLEngine/AEBuilder/AEQueryScope.h"

#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <sqlext.h>

#include <algorithm>
#include <new>
#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char SCOPE_PATH[] = "AEBuilder/AEQueryScope";

// Only SQL_IC_SENSITIVE counts as sensitive; upper, lower and mixed case handling all give false.
bool IsSensitive(DSIExtDataEngineContext& in_context, DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeData* value = in_context.GetProperty(in_key);
    TAVRO_ASSERT(value);
    return SQL_IC_SENSITIVE == value->GetUInt16Value();
}

bool IsCoalescing(DSIExtDataEngineContext& in_context)
{
    const Support::AttributeData* value = in_context.GetProperty(DSIEXT_ENGINE_COALESCE_GROUP_BY);
    TAVRO_ASSERT(value);
    return *value->GetWStringValue() == tavro_wstring("Y");
}

} // namespace

SharedPtr<AEQueryScope> AEQueryScope::CreateQueryScope(DSIExtSqlDataEngine& in_dataEngine)
{
    DSIExtDataEngineContext& context = *in_dataEngine.GetContext();
    return SharedPtr<AEQueryScope>(new AEQueryScope(&in_dataEngine,
                                                    IsSensitive(context, DSI::DSI_CONN_IDENTIFIER_CASE),
                                                    IsSensitive(context, DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE),
                                                    SharedPtr<AEQueryScope>(), IsCoalescing(context), true));
}

// Takes the settings from the parent instead of reading the properties again, so nested blocks
// match names alike. The child shares ownership of the parent, which thus outlives it.
SharedPtr<AEQueryScope> AEQueryScope::CreateQueryScope(SharedPtr<AEQueryScope> in_parent)
{
    TAVRO_ASSERT(!in_parent.IsNull());
    AEQueryScope& parent = *in_parent;
    return SharedPtr<AEQueryScope>(new AEQueryScope(
        parent.m_dataEngine, parent.m_isIdentifierCaseSensitive, parent.m_isQuotedIdentifierCaseSensitive, in_parent,
        parent.m_coalesceGroupByExprs, parent.m_unnamedExprsAllowedInSelectBlock));
}

// A new scope is in its FROM clause with no join, and in that state a lookup finds nothing in the
// scope itself until a join or another clause is set.
AEQueryScope::AEQueryScope(DSIExtSqlDataEngine* in_dataEngine, bool in_isIdentifierCaseSensitive,
                           bool in_isQuotedIdentifierCaseSensitive, SharedPtr<AEQueryScope> in_parent,
                           bool in_coalesceGroupByExprs, bool in_unnamedExprsAllowedInSelectBlock)
    : m_isIdentifierCaseSensitive(in_isIdentifierCaseSensitive),
      m_isQuotedIdentifierCaseSensitive(in_isQuotedIdentifierCaseSensitive),
      m_dataEngine(in_dataEngine),
      m_parent(std::move(in_parent)),
      m_tableOpenType(TABLE_OPEN_READ_ONLY),
      m_currentJoinExpr(nullptr),
      m_currentClause(AE_QS_FROM),
      m_symbols(in_isIdentifierCaseSensitive, in_isQuotedIdentifierCaseSensitive),
      m_ptSortSpecList(nullptr),
      m_hasSetOperation(false),
      m_nextExprColumnNumber(1),
      m_isCorrelated(false),
      m_coalesceGroupByExprs(in_coalesceGroupByExprs),
      m_unnamedExprsAllowedInSelectBlock(in_unnamedExprsAllowedInSelectBlock),
      m_isUpsertStmt(false)
{
}

// Copying changes the source despite the const reference: the select block information and the
// sort specifications move to the copy. Afterwards the source should no longer be asked for its
// aggregates, grouping expressions or sort specifications.
AEQueryScope::AEQueryScope(const AEQueryScope& in_other)
    : Support::UnsafeSharedObject(in_other),
      m_isIdentifierCaseSensitive(in_other.m_isIdentifierCaseSensitive),
      m_isQuotedIdentifierCaseSensitive(in_other.m_isQuotedIdentifierCaseSensitive),
      m_dataEngine(in_other.m_dataEngine),
      m_parent(in_other.m_parent),
      m_tableOpenType(in_other.m_tableOpenType),
      m_currentJoinExpr(in_other.m_currentJoinExpr),
      m_currentClause(in_other.m_currentClause),
      m_symbols(in_other.m_symbols),
      // The owned parts cannot be shared: the copy takes them over.
      m_selectBlockInfo(std::move(const_cast<AEQueryScope&>(in_other).m_selectBlockInfo)),
      m_ptSortSpecList(in_other.m_ptSortSpecList),
      m_sortSpecs(std::move(const_cast<AEQueryScope&>(in_other).m_sortSpecs)),
      m_hasSetOperation(in_other.m_hasSetOperation),
      m_proxyColumns(in_other.m_proxyColumns),
      m_selListSubQueryColRefs(in_other.m_selListSubQueryColRefs),
      m_nextExprColumnNumber(in_other.m_nextExprColumnNumber),
      m_isCorrelated(in_other.m_isCorrelated),
      m_coalesceGroupByExprs(in_other.m_coalesceGroupByExprs),
      m_unnamedExprsAllowedInSelectBlock(in_other.m_unnamedExprsAllowedInSelectBlock),
      m_isUpsertStmt(in_other.m_isUpsertStmt)
{
}

AEQueryScope::~AEQueryScope()
{
    // The aggregation list and the sort specifications go before the parent.
    m_sortSpecs.Attach(nullptr);
}

AEQSClauseType AEQueryScope::GetParentClause() const
{
    if (m_parent.IsNull())
    {
        SETHROW_INVALID_OPR("GetParentClause");
    }
    return m_parent->GetCurrentClause();
}

void AEQueryScope::AddTableSymbol(AENamedRelationalExpr* in_relation)
{
    m_symbols.AddTable(in_relation);
}

// Resolves the name or throws, with separate errors for a bare column name and one qualified by a
// table. On success out_colInfo also tells whether the column belongs to an enclosing block.
void AEQueryScope::ResolveColumn(const AEQColumnName& in_name, AEColumnInfo& out_colInfo)
{
    if (!FindColumnHelper(in_name, out_colInfo))
    {
        if (in_name.m_tableName.IsEmpty())
        {
            SETHROW(SE_ERR_COLUMN_NOT_FOUND, AEUtils::GetQColString(in_name));
        }
        SETHROW(SE_ERR_MULTI_PART_COL_NOT_BOUND, AEUtils::GetQColString(in_name));
    }
    AEQueryScope* resolving = out_colInfo.GetQueryScopeResolved();
    TAVRO_ASSERT(resolving);
    // In an upsert a column can resolve without a relation. Such a column skips the checks and the
    // correlation marks below, and its outer reference flag is not set here.
    if (m_isUpsertStmt && (nullptr == out_colInfo.GetNamedRelationalExpr()))
    {
        return;
    }
    TAVRO_ASSERT(out_colInfo.GetNamedRelationalExpr());
    TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER != out_colInfo.GetColumnNumberInNamedRelationalExpr());
    // Marks every scope the reference passes through, but not the one that resolved it. If a block
    // two levels down names a column of the outermost, both it and the block between become
    // correlated.
    for (AEQueryScope* scope = this; scope != resolving; scope = scope->m_parent.Get())
    {
        TAVRO_ASSERT(scope);
        scope->m_isCorrelated = true;
    }
    out_colInfo.SetOuterRef(resolving != this);
}

// Walks from this scope outward, so the innermost block that knows the name wins and hides the
// same name further out. ShouldSearchParent decides after each miss whether the walk goes on, and
// may throw instead.
bool AEQueryScope::FindColumnHelper(const AEQColumnName& in_name, AEColumnInfo& io_info)
{
    for (AEQueryScope* scope = this;; scope = scope->m_parent.Get())
    {
        bool found = false;
        if (AE_QS_FROM == scope->m_currentClause)
        {
            // An ON condition sees only its join's operands, and a name both
            // have is ambiguous there.
            found = (nullptr != scope->m_currentJoinExpr) &&
                    scope->m_currentJoinExpr->FindQColumn(in_name, scope->m_isIdentifierCaseSensitive,
                                                          scope->m_isQuotedIdentifierCaseSensitive, io_info);
        }
        else
        {
            found = scope->m_symbols.FindUniqueColumn(in_name, io_info);
        }
        if (found)
        {
            io_info.SetQueryScopeResolved(scope);
            return true;
        }
        if (!scope->ShouldSearchParent())
        {
            return false;
        }
        TAVRO_ASSERT(!scope->m_parent.IsNull());
    }
}

bool AEQueryScope::ShouldSearchParent() const
{
    if (m_parent.IsNull() || (AE_QS_GROUP_BY == m_currentClause))
    {
        return false;
    }
    if (AE_QS_GROUP_BY == m_parent->m_currentClause)
    {
        // A subquery in GROUP BY may not refer to the enclosing block.
        SETHROW(SE_ERR_AGGR_FN_AND_SQ_IN_GROUP_BY);
    }
    return true;
}

// Makes and registers in one step, so that no proxy from the three methods below is missing from
// m_proxyColumns. in_position is the place of in_refVal in its list of the select block.
SharedPtr<AEProxyColumn> AEQueryScope::MakeProxy(const SharedPtr<AEValueExpr>& in_refVal, uint16_t in_position)
{
    SharedPtr<AEProxyColumn> proxy(new AEProxyColumn(in_refVal, this, nullptr, in_position));
    RegisterProxyColumn(proxy.Get());
    return proxy;
}

SharedPtr<AEProxyColumn> AEQueryScope::AddAggrFunction(SharedPtr<AEValueExpr> in_aggrFn)
{
    TAVRO_ASSERT(!in_aggrFn.IsNull());
    TAVRO_ASSERT(AE_QS_GROUP_BY != m_currentClause);
    SharedPtr<AEValueExpr> entry;
    // entry receives the stored expression, and the proxy refers to that one rather than to
    // in_aggrFn, so that its position and value agree.
    const uint16_t position = m_selectBlockInfo.AddAggrFunctionIfNotFound(in_aggrFn, m_currentClause, entry);
    return MakeProxy(entry, position);
}

// Returns null when coalescing is on and the expression is found among those already grouped; the
// caller has to allow for that. With GROUP BY a, a the second a then adds nothing, while without
// coalescing it is added again.
SharedPtr<AEProxyColumn> AEQueryScope::AddGroupingExpr(SharedPtr<AEValueExpr> in_grpExpr)
{
    TAVRO_ASSERT(!in_grpExpr.IsNull());
    TAVRO_ASSERT(AE_QS_GROUP_BY == m_currentClause);
    uint16_t position = 0;
    SharedPtr<AEValueExpr> entry;
    if (m_coalesceGroupByExprs && m_selectBlockInfo.FindGroupingExpr(in_grpExpr.Get(), position, entry))
    {
        return SharedPtr<AEProxyColumn>();
    }
    position = m_selectBlockInfo.AddGroupingExpr(in_grpExpr);
    return MakeProxy(in_grpExpr, position);
}

// Null is no error here: it means that the block does not group by this expression.
SharedPtr<AEProxyColumn> AEQueryScope::ProxyGroupingExpr(AEValueExpr* in_valExpr)
{
    TAVRO_ASSERT(in_valExpr);
    uint16_t position = 0;
    SharedPtr<AEValueExpr> entry;
    if (!m_selectBlockInfo.FindGroupingExpr(in_valExpr, position, entry))
    {
        return SharedPtr<AEProxyColumn>();
    }
    return MakeProxy(entry, position);
}

void AEQueryScope::RegisterProxyColumn(AEProxyColumn* in_proxy)
{
    TAVRO_ASSERT(in_proxy);
    m_proxyColumns.push_back(in_proxy);
}

// A list that was never made and one that is empty both mean no aggregation.
bool AEQueryScope::HasAggregation() const
{
    const AEValueList* list = m_selectBlockInfo.GetAggrList();
    return (nullptr != list) && (0 != list->GetChildCount());
}

void AEQueryScope::RegisterSelListSubQueryColRef(AEColumn* in_column)
{
    TAVRO_ASSERT(in_column);
    m_selListSubQueryColRefs.push_back(in_column);
}

void AEQueryScope::SetPtSortSpecList(PSParseNode* in_sortSpecList)
{
    if (nullptr == in_sortSpecList)
    {
        SETHROW_INVALID_ARG_IN(SCOPE_PATH);
    }
    m_ptSortSpecList = in_sortSpecList;
}

// Holds one set at a time: a second call throws until TakeSortSpec has taken the first.
void AEQueryScope::SetSortSpec(Support::AutoPtr<std::vector<SESortSpec>> in_sortSpecs)
{
    if (in_sortSpecs.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SCOPE_PATH);
    }
    if (!m_sortSpecs.IsNull())
    {
        SETHROW_INVALID_OPR_IN("SetSortSpec", SCOPE_PATH);
    }
    m_sortSpecs = std::move(in_sortSpecs);
}

Support::AutoPtr<std::vector<SESortSpec>> AEQueryScope::TakeSortSpec()
{
    if (m_sortSpecs.IsNull())
    {
        SETHROW_INVALID_OPR_IN("TakeSortSpec", SCOPE_PATH);
    }
    return std::move(m_sortSpecs);
}

DSIExtSqlDataEngine& AEQueryScope::GetDataEngine() const
{
    TAVRO_ASSERT(m_dataEngine);
    return *m_dataEngine;
}

// Numbers run from 1 in each new scope and the counter advances on each call, giving EXPR_1,
// EXPR_2 and so on; a call whose name goes unused still uses up a number.
tavro_wstring AEQueryScope::GetNextExprColumnName()
{
    // The name is ASCII, so its characters are its code units: they are
    // written straight into the string instead of through the text converter,
    // which would cost far more than the name itself for every unnamed column
    // (a VALUES list names each column of each of its unions).
    const std::string name = "EXPR_" + std::to_string(m_nextExprColumnNumber++);
    // The buffer is sized in bytes and a code unit takes two: EXPR_1 has 6 characters and needs
    // 12.
    const int32_t byteCount = 2 * static_cast<int32_t>(name.size());
    tavro_wstring result;
    UChar* units = result.GetWritableBuffer(byteCount);
    if (nullptr == units)
    {
        throw std::bad_alloc();
    }
    std::copy(name.begin(), name.end(), units);
    result.ReleaseWritableBuffer(byteCount);
    return result;
}

} // namespace SQLEngine
} // namespace Tavro
