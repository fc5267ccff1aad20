#include "driver/SQLizer/SQLizerQueryScopeManager.h"

#include "driver/SQLizer/SQLizerAETreeAnalyzer.h"
#include "driver/SQLizer/SQLizerNameManager.h"
#include "driver/SQLizer/SQLizerStateManager.h"

#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
#include <iterator>

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

namespace {

const char* const SCOPE_MANAGER_SOURCE_PATH = "SQLizer/SQLizerQueryScopeManager";

// A node of these types belongs to the enclosing scope and opens a new one
// for its children.
// CREATE TABLE ... AS SELECT opens one for its query, whose table references
// would otherwise stay unnamed while its columns are written qualified.
const AENodeType QUERY_SCOPE_DEFINITION_TYPES[] = {AE_NT_RX_SUBQUERY, AE_NT_VX_SUBQUERY, AE_NT_STMT_INSERT,
                                                   AE_NT_STMT_QUERY, AE_NT_STMT_CREATETABLEASSELECT};

// The only node types an analyzer may register as synthetic scopes.
const AENodeType SYNTHETIC_DEFINITION_TYPES[] = {AE_NT_RX_DISTINCT, AE_NT_RX_EXCEPT,  AE_NT_RX_INTERSECT,
                                                 AE_NT_RX_JOIN,     AE_NT_RX_PROJECT, AE_NT_RX_TOP,
                                                 AE_NT_RX_UNION,    AE_NT_SORT,       AE_NT_TOPNSORT};

// The states in which a derived column of the current scope may be written
// as its alias.
const SQLizerState ALIAS_VISIBLE_STATES[] = {SQLIZER_STATE_ORDER_BY, SQLIZER_STATE_ROW_LIMIT};

// A lookup in one of the short constant lists above: every statement makes a
// scope manager, which need not copy them into sets of its own.
template <std::size_t N>
bool IsListed(const AENodeType (&in_list)[N], AENodeType in_type)
{
    return std::end(in_list) != std::find(std::begin(in_list), std::end(in_list), in_type);
}

bool IsSetOperation(const AENode* in_node)
{
    const AENodeType type = in_node->GetNodeType();
    return (AE_NT_RX_EXCEPT == type) || (AE_NT_RX_INTERSECT == type) || (AE_NT_RX_UNION == type);
}

// The row-limit value (0) and the skip value (1) of a TOP or TOP N sort,
// which are not its children; null when absent.
AENode* RowLimitValue(AENode* in_node, int in_which)
{
    AEValueExpr* value = nullptr;
    if (AE_NT_RX_TOP == in_node->GetNodeType())
    {
        AETop* top = in_node->GetAsRelationalExpr()->GetAsTop();
        value = (0 == in_which) ? top->GetTopValueExpr() : top->GetSkipValueExpr();
    }
    else if (AE_NT_TOPNSORT == in_node->GetNodeType())
    {
        AETopNSort* top = in_node->GetAsQueryOperation()->GetAsTopNSort();
        value = (0 == in_which) ? top->GetTopValueExpr() : top->GetSkipValueExpr();
    }
    return value;
}

} // namespace

// The construction walks the tree with a stack of its own rather than by
// recursion, so that a tree as deep as the builder allows is taken on a
// small thread stack too.
struct SQLizerQueryScopeManager::Frame
{
    explicit Frame(AENode* in_node) : m_node(in_node)
    {
        const AENodeType type = in_node->GetNodeType();
        m_nextRowLimitValue = ((AE_NT_RX_TOP == type) || (AE_NT_TOPNSORT == type)) ? 0 : 2;
    }

    AENode* m_node;
    size_t m_nextChild = 0;
    // The row-limit values still to visit after the children: 0 both, 1 the
    // skip value, 2 none (and none for any other node).
    int m_nextRowLimitValue;
    SQLizerQueryScope* m_opened = nullptr;
    SQLizerQueryScope* m_saved = nullptr;

    // The next child, then the row-limit values; null when all are done.
    AENode* Next()
    {
        while (m_nextChild < m_node->GetChildCount())
        {
            if (AENode* child = m_node->GetChild(m_nextChild++))
            {
                return child;
            }
        }
        while (m_nextRowLimitValue < 2)
        {
            if (AENode* value = RowLimitValue(m_node, m_nextRowLimitValue++))
            {
                return value;
            }
        }
        return nullptr;
    }
};

SQLizerQueryScopeManager::SQLizerQueryScopeManager(AENode* in_root, SQLizerStateManager* in_stateManager,
                                                   SQLizerAETreeAnalyzer* in_analyzer)
    : m_aliasVisibleStates(std::begin(ALIAS_VISIBLE_STATES), std::end(ALIAS_VISIBLE_STATES)),
      m_stateManager(in_stateManager),
      m_root(in_root),
      m_rootScope(nullptr),
      m_currentScope(nullptr),
      m_nameManager(nullptr),
      m_analyzer(in_analyzer),
      m_referencedJoinTableColumns(&m_nodeIndex)
{
    if ((nullptr == in_stateManager) || (nullptr == in_analyzer))
    {
        SETHROW_INVALID_ARG_IN(SCOPE_MANAGER_SOURCE_PATH);
    }
}

SQLizerQueryScopeManager::~SQLizerQueryScopeManager()
{
    Clear();
}

void SQLizerQueryScopeManager::Initialize()
{
    if (nullptr == m_nameManager)
    {
        SETHROW_INVALID_OPR_IN("SQLizerQueryScopeManager::Initialize", SCOPE_MANAGER_SOURCE_PATH);
    }
    Clear();
    m_rootScope = nullptr;
    m_currentScope = nullptr;
    if (nullptr != m_root)
    {
        BuildQueryScopeTree(m_root);
    }
    AddReferencedJoinTblColsToQueryScopes();
}

void SQLizerQueryScopeManager::Clear()
{
    while (!m_scopes.empty())
    {
        m_scopes.pop_back();
    }
    m_nodeIndex.ForgetScopes();
    m_syntheticDefinitions.clear();
    m_linkedColumnSets.clear();
    m_linkedColumns.clear();
    // The entries stay for the rebuild to overwrite; their scopes are gone,
    // and a node that opens none this time must not answer a destroyed one.
    for (auto& defined : m_definedScopes)
    {
        defined.second = nullptr;
    }
}

void SQLizerQueryScopeManager::AddSyntheticQueryScopeDefinition(AENode* in_node)
{
    if ((nullptr != in_node) && IsListed(SYNTHETIC_DEFINITION_TYPES, in_node->GetNodeType()))
    {
        m_syntheticDefinitions.insert(in_node);
    }
}

SQLizerQueryScope* SQLizerQueryScopeManager::GetQueryScope(const AENode* in_node) const
{
    return m_nodeIndex.GetScope(in_node);
}

SQLizerQueryScope* SQLizerQueryScopeManager::GetDefinedQueryScope(const AENode* in_node) const
{
    auto found = m_definedScopes.find(in_node);
    return (m_definedScopes.end() == found) ? nullptr : found->second;
}

const SQLizerQueryScopeManager::DerivedColumnSet*
SQLizerQueryScopeManager::GetLinkedDerivedColumns(const AEValueExpr* in_column) const
{
    auto found = m_linkedColumns.find(in_column);
    return (m_linkedColumns.end() == found) ? nullptr : found->second;
}

bool SQLizerQueryScopeManager::IsInCurrentQueryScope(const AENode* in_node) const
{
    return (nullptr != m_currentScope) && (GetQueryScope(in_node) == m_currentScope);
}

bool SQLizerQueryScopeManager::IsInEnclosingQueryScope(const AENode* in_node) const
{
    const SQLizerQueryScope* scope = GetQueryScope(in_node);
    if ((nullptr == scope) || (nullptr == m_currentScope))
    {
        return false;
    }
    for (const SQLizerQueryScope* enclosing = m_currentScope->GetParent(); nullptr != enclosing;
         enclosing = enclosing->GetParent())
    {
        if (enclosing == scope)
        {
            return true;
        }
    }
    return false;
}

bool SQLizerQueryScopeManager::IsTableReference(AENode* in_node) const
{
    const AENodeType type = in_node->GetNodeType();
    if ((AE_NT_RX_SUBQUERY != type) && (AE_NT_RX_TABLE != type))
    {
        return false;
    }
    const SQLizerQueryScope* scope = GetQueryScope(in_node);
    return (nullptr != scope) && (0 != scope->GetTableReferences().count(in_node));
}

bool SQLizerQueryScopeManager::IsCurrentQueryScopeDerivedColumn(AENode* in_node) const
{
    return in_node->IsValueExpr() && (nullptr != m_currentScope) &&
           (0 != m_currentScope->GetDerivedColumns().count(in_node->GetAsValueExpr()));
}

bool SQLizerQueryScopeManager::IsCurrentQueryScopeDerivedColumnAliasVisible() const
{
    return 0 != m_aliasVisibleStates.count(m_stateManager->GetCurrentState());
}

bool SQLizerQueryScopeManager::IsEnteringListedSyntheticScope(AENode* in_node) const
{
    return IsSyntheticDefinition(in_node) && (GetQueryScope(in_node) != m_currentScope);
}

bool SQLizerQueryScopeManager::IsSyntheticDefinition(const AENode* in_node) const
{
    // Asked for every node written; most statements have no synthetic scope.
    return !m_syntheticDefinitions.empty() && (0 != m_syntheticDefinitions.count(in_node));
}

void SQLizerQueryScopeManager::BuildQueryScopeTree(AENode* in_root)
{
    uint32_t preOrder = 0;
    std::vector<Frame> frames;
    frames.emplace_back(in_root);
    EnterNode(frames.back(), preOrder);
    while (!frames.empty())
    {
        if (AENode* next = frames.back().Next())
        {
            frames.emplace_back(next);
            EnterNode(frames.back(), preOrder);
            continue;
        }
        const Frame done = frames.back();
        frames.pop_back();
        if (nullptr != done.m_opened)
        {
            // Completed while still current: its whole subtree has been seen.
            CompleteScope(*done.m_opened, AE_NT_STMT_CREATETABLEASSELECT == done.m_node->GetNodeType());
            m_currentScope = done.m_saved;
        }
    }
}

void SQLizerQueryScopeManager::EnterNode(Frame& io_frame, uint32_t& io_preOrder)
{
    AENode* node = io_frame.m_node;
    if (nullptr == m_rootScope)
    {
        m_scopes.emplace_back(new SQLizerQueryScope(this, nullptr));
        m_rootScope = m_scopes.back().Get();
        m_currentScope = m_rootScope;
    }
    m_analyzer->AnalyzeBeforeQueryScopeConstruction(node);
    const AENodeType type = node->GetNodeType();
    SQLizerQueryScope* nodeScope = m_currentScope;
    if (IsSyntheticDefinition(node))
    {
        io_frame.m_saved = m_currentScope;
        io_frame.m_opened = OpenSyntheticScope(node);
        nodeScope = io_frame.m_opened;
    }
    else if (IsListed(QUERY_SCOPE_DEFINITION_TYPES, type))
    {
        io_frame.m_saved = m_currentScope;
        io_frame.m_opened = OpenDefinedScope(node);
    }
    m_nodeIndex.Record(node, io_preOrder++, nodeScope);
    m_analyzer->AnalyzeDuringQueryScopeConstruction(node, *nodeScope);
    DiscoverComponents(node, type, *nodeScope);
    if (!AddIfTableReference(node, type, *nodeScope) && node->IsValueExpr())
    {
        const AENode* list = node->GetParent();
        const AENode* owner = (nullptr == list) ? nullptr : list->GetParent();
        if ((nullptr != owner) && (AE_NT_VALUELIST == list->GetNodeType()) &&
            (AE_NT_RX_PROJECT == owner->GetNodeType()))
        {
            nodeScope->AddDerivedColumn(node->GetAsValueExpr());
        }
    }
    if ((AE_NT_VX_COLUMN == type) && m_analyzer->IsJoinTableColumnReference(node))
    {
        m_referencedJoinTableColumns.insert(node);
    }
}

SQLizerQueryScope* SQLizerQueryScopeManager::OpenSyntheticScope(AENode* in_node)
{
    std::string name;
    m_nameManager->GenerateSyntheticSubqueryCorrName(name);
    // A wrapped join is parenthesized as a whole; any other root as the
    // table-reference list of its sub-query.
    const bool isJoin = AE_NT_RX_JOIN == in_node->GetNodeType();
    m_scopes.emplace_back(new SQLizerSyntheticQueryScope(this, m_currentScope, in_node, name, isJoin, !isJoin));
    SQLizerQueryScope* scope = m_scopes.back().Get();
    m_definedScopes[in_node] = scope;
    m_currentScope->AddChildQueryScope(scope);
    m_currentScope = scope;
    return scope;
}

SQLizerQueryScope* SQLizerQueryScopeManager::OpenDefinedScope(AENode* in_node)
{
    m_scopes.emplace_back(new SQLizerQueryScope(this, m_currentScope));
    SQLizerQueryScope* scope = m_scopes.back().Get();
    m_definedScopes[in_node] = scope;
    m_currentScope->AddChildQueryScope(scope);
    m_currentScope = scope;
    return scope;
}

void SQLizerQueryScopeManager::DiscoverComponents(AENode* in_node, AENodeType in_type, SQLizerQueryScope& io_scope)
{
    switch (in_type)
    {
    case AE_NT_RX_AGGREGATE:
    {
        const AEValueList* grouping = in_node->GetAsRelationalExpr()->GetAsAggregate()->GetGroupingList();
        if ((nullptr != grouping) && (0 != grouping->GetChildCount()))
        {
            io_scope.FoundGroupByClause();
        }
        break;
    }
    case AE_NT_RX_DISTINCT:
        io_scope.FoundDistinctClause();
        break;
    case AE_NT_RX_EXCEPT:
    case AE_NT_RX_INTERSECT:
    case AE_NT_RX_UNION:
        if ((nullptr == in_node->GetParent()) || !IsSetOperation(in_node->GetParent()))
        {
            CreateLinkedDerivedColumnSets(in_node);
        }
        break;
    case AE_NT_RX_PROJECT:
        io_scope.FoundProjection();
        break;
    case AE_NT_RX_SELECT:
        if (nullptr != in_node->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond())
        {
            const AENode* operand = in_node->GetChild(0);
            if ((nullptr != operand) && (AE_NT_RX_AGGREGATE == operand->GetNodeType()))
            {
                io_scope.FoundHavingClause();
            }
            else
            {
                io_scope.FoundWhereClause();
            }
        }
        break;
    case AE_NT_RX_TOP:
        io_scope.FoundTopClause();
        break;
    case AE_NT_TOPNSORT:
        io_scope.FoundTopClause();
        io_scope.FoundOrderByClause();
        break;
    case AE_NT_SORT:
        io_scope.FoundOrderByClause();
        break;
    default:
        break;
    }
}

void SQLizerQueryScopeManager::CreateLinkedDerivedColumnSets(AENode* in_setOperation)
{
    const uint16_t count = in_setOperation->GetAsQueryOperation()->GetColumnCount();
    const size_t first = m_linkedColumnSets.size();
    for (uint16_t column = 0; column < count; ++column)
    {
        m_linkedColumnSets.emplace_back(new DerivedColumnSet());
    }
    // The branches left to right, with a stack of their own: a chain of set
    // operations is as deep as it is long.
    std::vector<AENode*> pending{in_setOperation};
    while (!pending.empty())
    {
        AENode* branch = pending.back();
        pending.pop_back();
        if (nullptr == branch)
        {
            continue;
        }
        if (IsSetOperation(branch))
        {
            pending.push_back(branch->GetChild(1));
            pending.push_back(branch->GetChild(0));
            continue;
        }
        const AEQueryOperation* operation = branch->GetAsQueryOperation();
        for (uint16_t column = 0; (column < operation->GetColumnCount()) && (column < count); ++column)
        {
            if (AEValueExpr* value = dynamic_cast<AEValueExpr*>(operation->GetColumn(column)))
            {
                DerivedColumnSet* linked = m_linkedColumnSets[first + column].Get();
                linked->push_back(value);
                m_linkedColumns[value] = linked;
            }
        }
    }
}

bool SQLizerQueryScopeManager::AddIfTableReference(AENode* in_node, AENodeType in_type, SQLizerQueryScope& io_scope)
{
    if ((AE_NT_RX_SUBQUERY != in_type) && (AE_NT_RX_TABLE != in_type))
    {
        return false;
    }
    for (const AENode* ancestor = in_node->GetParent(); nullptr != ancestor; ancestor = ancestor->GetParent())
    {
        switch (ancestor->GetNodeType())
        {
        case AE_NT_RX_CROSSJOIN:
        case AE_NT_RX_JOIN:
            continue;
        case AE_NT_RX_AGGREGATE:
        case AE_NT_RX_PROJECT:
        case AE_NT_RX_SELECT:
            io_scope.AddTableReference(in_node);
            return true;
        default:
            return false;
        }
    }
    return false;
}

void SQLizerQueryScopeManager::CompleteScope(SQLizerQueryScope& io_scope, bool in_isNewTableColumns)
{
    for (AENode* reference : io_scope.GetTableReferences())
    {
        m_nameManager->GenerateTableReferenceCorrName(reference);
    }
    for (const SQLizerQueryScope* child : io_scope.GetChildQueryScopes())
    {
        if (child->IsSyntheticQueryScope())
        {
            for (AEValueExpr* column : child->GetDerivedColumns())
            {
                io_scope.AddDerivedColumn(column);
            }
        }
    }
    for (AEValueExpr* column : io_scope.GetDerivedColumns())
    {
        if (in_isNewTableColumns)
        {
            m_nameManager->GenerateNewTableColumnCorrName(column);
        }
        else
        {
            m_nameManager->GenerateDerivedColumnCorrName(column);
        }
    }
    m_analyzer->AnalyzeQueryScopeAfterConstruction(&io_scope);
}

void SQLizerQueryScopeManager::AddReferencedJoinTblColsToQueryScopes()
{
    for (AENode* node : m_referencedJoinTableColumns)
    {
        AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
        SQLizerQueryScope* scope = GetQueryScope(column->GetNamedRelationalExpr());
        if ((nullptr == scope) || !scope->IsSyntheticQueryScope())
        {
            continue;
        }
        m_nodeIndex.SetScope(node, scope);
        // Exported level by level, each level under a name of its own.
        while ((nullptr != scope->GetParent()) && !scope->HasGroupByClause() &&
               (scope->GetParent()->IsSyntheticQueryScope() || scope->GetParent()->HasProjection()))
        {
            m_nameManager->GenerateCorrNameForReferencedJoinTableColumn(*scope, column);
            scope->AddToSyntheticSelectList(node);
            scope->AddDerivedColumn(column);
            scope = scope->GetParent();
        }
    }
}

void SQLizerQueryScopeManager::StartVisit(AENode* in_node)
{
    if (in_node->IsValueExpr() || IsTableReference(in_node))
    {
        return;
    }
    SQLizerQueryScope* scope = GetQueryScope(in_node);
    if ((nullptr == scope) || (scope == m_currentScope))
    {
        return;
    }
    m_currentScope = scope;
    scope->SetFirstNodeVisited(in_node);
    m_stateManager->EnterState(SQLIZER_STATE_SCOPE_START);
}

void SQLizerQueryScopeManager::LeaveCurrentQueryScope(AENode* in_node)
{
    m_currentScope->SetFirstNodeVisited(nullptr);
    // A scope without projection entered FROM besides its start.
    if (!m_currentScope->HasProjection())
    {
        m_stateManager->LeaveCurrentState();
    }
    m_stateManager->LeaveCurrentState();
    m_currentScope = (nullptr == in_node->GetParent()) ? nullptr : GetQueryScope(in_node->GetParent());
}

void SQLizerQueryScopeManager::EnterSyntheticQueryScope(AENode* in_node)
{
    SQLizerQueryScope* scope = GetQueryScope(in_node);
    if (nullptr == scope)
    {
        return;
    }
    m_currentScope = scope;
    scope->SetFirstNodeVisited(in_node);
    m_stateManager->EnterState(SQLIZER_STATE_SCOPE_START);
    if (!scope->HasProjection())
    {
        m_stateManager->EnterState(SQLIZER_STATE_FROM);
    }
}

void SQLizerQueryScopeManager::EnterParentOfSyntheticQueryScope(AENode* in_node)
{
    if (!IsSyntheticDefinition(in_node))
    {
        return;
    }
    SQLizerQueryScope* parent = GetQueryScope(in_node)->GetParent();
    if ((nullptr != parent) && (parent != m_currentScope) && (parent->GetParent() == m_currentScope))
    {
        m_currentScope = parent;
    }
}

} // namespace SQLizer
} // namespace Tavro
