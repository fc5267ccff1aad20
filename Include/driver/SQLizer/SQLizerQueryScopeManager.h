// Divides the algebraic tree into query scopes once per generation, before
// the walk, and then keeps the current query scope in step with the walk.
// The analyzer is asked at fixed points of the construction; the name
// manager hands out names as each scope is completed.
#pragma once

#include "driver/SQLizer/SQLizerNodeIndex.h"
#include "driver/SQLizer/SQLizerQueryScope.h"
#include "driver/SQLizer/SQLizerState.h"

#include "SQLEngine/AETree/AENodeType.h"
#include "Support/AutoPtr.h"

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Tavro {
namespace SQLEngine {
class AENode;
class AEValueExpr;
} // namespace SQLEngine

namespace SQLizer {

class SQLizerAETreeAnalyzer;
class SQLizerNameManager;
class SQLizerStateManager;

class SQLizerQueryScopeManager
{
public:
    // In the order of the branches, left to right.
    using DerivedColumnSet = std::vector<SQLEngine::AEValueExpr*>;

    // Only the constant sets are filled here; Initialize builds the scopes.
    SQLizerQueryScopeManager(SQLEngine::AENode* in_root, SQLizerStateManager* in_stateManager,
                             SQLizerAETreeAnalyzer* in_analyzer);
    SQLizerQueryScopeManager(const SQLizerQueryScopeManager&) = delete;
    SQLizerQueryScopeManager& operator=(const SQLizerQueryScopeManager&) = delete;
    ~SQLizerQueryScopeManager();

    void SetNameManager(SQLizerNameManager* in_nameManager) { m_nameManager = in_nameManager; }
    void SetColumnAliasVisibility(std::set<SQLizerState> in_states) { m_aliasVisibleStates = std::move(in_states); }

    // Drops the scopes of the last generation and builds them anew. The
    // join-table columns and the scopes each definition opens are kept: the
    // rebuild over the same tree overwrites them with the same entries.
    void Initialize();

    // Only the node types that can open a synthetic scope are taken.
    void AddSyntheticQueryScopeDefinition(SQLEngine::AENode* in_node);

    SQLizerQueryScope* GetQueryScope(const SQLEngine::AENode* in_node) const;
    SQLizerQueryScope* GetDefinedQueryScope(const SQLEngine::AENode* in_node) const;
    SQLizerQueryScope* GetCurrentQueryScope() const { return m_currentScope; }
    SQLizerQueryScope* GetRootQueryScope() const { return m_rootScope; }
    // The columns in the same position of all branches of the outermost set
    // operation the expression is a column of; null when none.
    const DerivedColumnSet* GetLinkedDerivedColumns(const SQLEngine::AEValueExpr* in_column) const;
    const SQLizerNodeIndex& GetNodeIndex() const { return m_nodeIndex; }

    bool IsInCurrentQueryScope(const SQLEngine::AENode* in_node) const;
    // In a scope the current one is nested in: a table of an enclosing
    // query, read by a correlated sub-query.
    bool IsInEnclosingQueryScope(const SQLEngine::AENode* in_node) const;
    // A table or sub-query among the table references of its own scope.
    bool IsTableReference(SQLEngine::AENode* in_node) const;
    bool IsCurrentQueryScopeDerivedColumn(SQLEngine::AENode* in_node) const;
    bool IsCurrentQueryScopeDerivedColumnAliasVisible() const;
    // Asked for every node written; most statements have no synthetic scope.
    bool IsEnteringSyntheticQueryScope(SQLEngine::AENode* in_node) const
    {
        return !m_syntheticDefinitions.empty() && IsEnteringListedSyntheticScope(in_node);
    }

    // The walk's bookkeeping of the current scope.
    void StartVisit(SQLEngine::AENode* in_node);
    // Only the node a scope was entered at leaves it.
    void EndVisit(SQLEngine::AENode* in_node)
    {
        if ((nullptr != m_currentScope) && (m_currentScope->GetFirstNodeVisited() == in_node))
        {
            LeaveCurrentQueryScope(in_node);
        }
    }
    void EnterSyntheticQueryScope(SQLEngine::AENode* in_node);
    void EnterParentOfSyntheticQueryScope(SQLEngine::AENode* in_node);

private:
    // One node of the construction: the scope it opened, if any, and the
    // scope that was current before.
    struct Frame;

    void Clear();
    bool IsEnteringListedSyntheticScope(SQLEngine::AENode* in_node) const;
    void LeaveCurrentQueryScope(SQLEngine::AENode* in_node);
    void BuildQueryScopeTree(SQLEngine::AENode* in_root);
    void EnterNode(Frame& io_frame, uint32_t& io_preOrder);
    SQLizerQueryScope* OpenSyntheticScope(SQLEngine::AENode* in_node);
    SQLizerQueryScope* OpenDefinedScope(SQLEngine::AENode* in_node);
    void DiscoverComponents(SQLEngine::AENode* in_node, SQLEngine::AENodeType in_type, SQLizerQueryScope& io_scope);
    void CreateLinkedDerivedColumnSets(SQLEngine::AENode* in_setOperation);
    bool AddIfTableReference(SQLEngine::AENode* in_node, SQLEngine::AENodeType in_type, SQLizerQueryScope& io_scope);
    // The select list of CREATE TABLE ... AS SELECT names the new table's
    // columns, so its aliases are the names the query gives them.
    void CompleteScope(SQLizerQueryScope& io_scope, bool in_isNewTableColumns);
    void AddReferencedJoinTblColsToQueryScopes();
    bool IsSyntheticDefinition(const SQLEngine::AENode* in_node) const;

    std::vector<Support::AutoPtr<SQLizerQueryScope>> m_scopes;
    SQLizerNodeIndex m_nodeIndex;
    std::set<SQLizerState> m_aliasVisibleStates;
    std::unordered_set<const SQLEngine::AENode*> m_syntheticDefinitions;
    std::vector<Support::AutoPtr<DerivedColumnSet>> m_linkedColumnSets;
    std::unordered_map<const SQLEngine::AEValueExpr*, const DerivedColumnSet*> m_linkedColumns;
    SQLizerStateManager* m_stateManager;
    SQLEngine::AENode* m_root;
    SQLizerQueryScope* m_rootScope;
    SQLizerQueryScope* m_currentScope;
    SQLizerNameManager* m_nameManager;
    SQLizerAETreeAnalyzer* m_analyzer;
    SQLizerNodeSet<SQLEngine::AENode> m_referencedJoinTableColumns;
    std::unordered_map<const SQLEngine::AENode*, SQLizerQueryScope*> m_definedScopes;
};

} // namespace SQLizer
} // namespace Tavro
