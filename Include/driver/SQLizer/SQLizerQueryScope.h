// A query scope: the part of the algebraic tree that becomes one SELECT (or
// one statement) of the generated text, with the tables it names in FROM,
// the expressions it exports, the clauses it has and the correlation names
// and aliases valid in it. A synthetic query scope wraps a subtree the tree
// does not show as a sub-query (a nested join, a UNION the server takes only
// inside a sub-query).
#pragma once

#include "driver/SQLizer/SQLizerNodeIndex.h"
#include "driver/SQLizer/SQLizerState.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tavro {
namespace SQLEngine {
class AEColumn;
class AEJoin;
class AENode;
class AEValueExpr;
} // namespace SQLEngine

namespace SQLizer {

class SQLizerQueryScopeManager;

class SQLizerQueryScope
{
public:
    using CorrNameMap = std::unordered_map<const SQLEngine::AENode*, std::string>;

    // The sets of nodes are ordered by the pre-order numbers of the
    // manager's index.
    SQLizerQueryScope(SQLizerQueryScopeManager* in_manager, SQLizerQueryScope* in_parent);
    SQLizerQueryScope(const SQLizerQueryScope&) = delete;
    SQLizerQueryScope& operator=(const SQLizerQueryScope&) = delete;
    virtual ~SQLizerQueryScope();

    virtual bool IsGenerateParenAroundQueryScope() const { return false; }
    virtual bool IsGenerateParenAroundTableReferenceList() const { return false; }
    virtual bool IsSyntheticQueryScope() const { return false; }

    // Each insertion leaves a member already present as it is.
    void AddChildQueryScope(SQLizerQueryScope* in_child);
    void AddDerivedColumn(SQLEngine::AEValueExpr* in_column);
    void AddProperty(SQLizerProperty in_property);
    void AddTableReference(SQLEngine::AENode* in_reference);
    void AddToSyntheticSelectList(SQLEngine::AENode* in_column);

    void FoundDistinctClause() { m_hasDistinct = true; }
    void FoundGroupByClause() { m_hasGroupBy = true; }
    void FoundHavingClause() { m_hasHaving = true; }
    void FoundOrderByClause() { m_hasOrderBy = true; }
    void FoundProjection() { m_hasProjection = true; }
    void FoundTopClause() { m_hasTop = true; }
    void FoundWhereClause() { m_hasWhere = true; }
    void SetGeneratedJoinCondsInWhereClause() { m_isJoinCondsWrittenInWhere = true; }

    bool HasDistinctClause() const { return m_hasDistinct; }
    bool HasGroupByClause() const { return m_hasGroupBy; }
    bool HasHavingClause() const { return m_hasHaving; }
    bool HasOrderByClause() const { return m_hasOrderBy; }
    bool HasProjection() const { return m_hasProjection; }
    bool HasTopClause() const { return m_hasTop; }
    bool HasWhereClause() const { return m_hasWhere; }
    bool IsGeneratedJoinCondInWhereClause() const { return m_isJoinCondsWrittenInWhere; }

    // In the pre-order of the nodes that define them.
    const std::vector<SQLizerQueryScope*>& GetChildQueryScopes() const { return m_children; }
    CorrNameMap& GetCorrNameMap() { return m_corrNames; }
    const CorrNameMap& GetCorrNameMap() const { return m_corrNames; }
    const SQLizerNodeSet<SQLEngine::AEValueExpr>& GetDerivedColumns() const { return m_derivedColumns; }
    SQLEngine::AENode* GetFirstNodeVisited() const { return m_firstNodeVisited; }
    void SetFirstNodeVisited(SQLEngine::AENode* in_node) { m_firstNodeVisited = in_node; }
    const SQLizerNodeSet<SQLEngine::AEJoin>& GetJoinNodesMarkedToGenerateJoinCondInWhereClause() const
    {
        return m_joinsWithConditionInWhere;
    }
    SQLizerQueryScope* GetParent() const { return m_parent; }
    const std::set<SQLizerProperty>& GetProperties() const { return m_properties; }
    const SQLizerNodeSet<SQLEngine::AENode>& GetSyntheticSelectList() const { return m_syntheticSelectList; }
    const SQLizerNodeSet<SQLEngine::AENode>& GetTableReferences() const { return m_tableReferences; }
    SQLizerQueryScopeManager* GetManager() const { return m_manager; }

    void SetToGenerateJoinCondInWhereClause(SQLEngine::AEJoin* in_join);
    bool IsGenerateJoinCondInWhereClause(SQLEngine::AEJoin* in_join) const;

    // The first derived column, in order, whose name matches the column part
    // of the column's qualified name, case-sensitively; null when none does.
    SQLEngine::AEValueExpr* FindReferencedColumn(SQLEngine::AEColumn* in_column) const;

private:
    SQLizerNodeSet<SQLEngine::AENode> m_syntheticSelectList;
    SQLizerNodeSet<SQLEngine::AEJoin> m_joinsWithConditionInWhere;
    std::set<SQLizerProperty> m_properties;
    std::vector<SQLizerQueryScope*> m_children;
    SQLizerNodeSet<SQLEngine::AENode> m_tableReferences;
    SQLizerNodeSet<SQLEngine::AEValueExpr> m_derivedColumns;
    CorrNameMap m_corrNames;
    SQLizerQueryScopeManager* m_manager;
    SQLizerQueryScope* m_parent;
    SQLEngine::AENode* m_firstNodeVisited;
    bool m_hasTop;
    bool m_hasDistinct;
    bool m_hasOrderBy;
    bool m_hasGroupBy;
    bool m_hasHaving;
    bool m_hasWhere;
    bool m_hasProjection;
    bool m_isJoinCondsWrittenInWhere;
};

class SQLizerSyntheticQueryScope : public SQLizerQueryScope
{
public:
    SQLizerSyntheticQueryScope(SQLizerQueryScopeManager* in_manager, SQLizerQueryScope* in_parent,
                               SQLEngine::AENode* in_rootNode, const std::string& in_corrName,
                               bool in_isParenAroundScope, bool in_isParenAroundTableReferences);

    bool IsGenerateParenAroundQueryScope() const override { return m_isParenAroundScope; }
    bool IsGenerateParenAroundTableReferenceList() const override { return m_isParenAroundTableReferences; }
    bool IsSyntheticQueryScope() const override { return true; }

    SQLEngine::AENode* GetRootNode() const { return m_rootNode; }
    void GetCorrName(std::string& out_corrName) const { out_corrName = m_corrName; }
    // The enclosing query writes the DISTINCT this scope leaves out.
    void GenerateDistinctInParentQueryScope() { m_isDistinctInParent = true; }
    bool IsGenerateDistinctInParentQueryScope() const { return m_isDistinctInParent; }

private:
    SQLEngine::AENode* m_rootNode;
    std::string m_corrName;
    bool m_isDistinctInParent;
    bool m_isParenAroundScope;
    bool m_isParenAroundTableReferences;
};

} // namespace SQLizer
} // namespace Tavro
