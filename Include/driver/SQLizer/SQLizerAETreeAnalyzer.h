// Looks at the algebraic tree while the query-scope tree is built and
// decides where the text departs from the tree's shape. This base decides
// nothing; a dialect's analyzer replaces the hooks.
#pragma once

namespace Tavro {
namespace SQLEngine {
class AENode;
} // namespace SQLEngine

namespace SQLizer {

class SQLizerPropertyManager;
class SQLizerQueryScope;
class SQLizerQueryScopeManager;

class SQLizerAETreeAnalyzer
{
public:
    SQLizerAETreeAnalyzer() : m_queryScopeManager(nullptr), m_propertyManager(nullptr) {}
    SQLizerAETreeAnalyzer(const SQLizerAETreeAnalyzer&) = delete;
    SQLizerAETreeAnalyzer& operator=(const SQLizerAETreeAnalyzer&) = delete;
    virtual ~SQLizerAETreeAnalyzer();

    // Before the node is processed; may register it as a synthetic query
    // scope definition.
    virtual void AnalyzeBeforeQueryScopeConstruction(SQLEngine::AENode* in_node);
    // With the scope the node belongs to.
    virtual void AnalyzeDuringQueryScopeConstruction(SQLEngine::AENode* in_node, SQLizerQueryScope& io_scope);
    // A scope just completed, its names handed out.
    virtual void AnalyzeQueryScopeAfterConstruction(SQLizerQueryScope* in_scope);

    void SetQueryScopeManager(SQLizerQueryScopeManager* in_manager) { m_queryScopeManager = in_manager; }
    void SetPropertyManager(SQLizerPropertyManager* in_manager) { m_propertyManager = in_manager; }

    // A column whose table (or derived table) is an operand of a join.
    bool IsJoinTableColumnReference(SQLEngine::AENode* in_node) const;
    // Such a column whose table sits in a synthetic query scope.
    bool IsReferencedJoinTableColumnInSytheticSubQuery(SQLEngine::AENode* in_node) const;

protected:
    SQLizerQueryScopeManager* GetQueryScopeManager() const { return m_queryScopeManager; }
    SQLizerPropertyManager* GetPropertyManager() const { return m_propertyManager; }

private:
    SQLizerQueryScopeManager* m_queryScopeManager;
    SQLizerPropertyManager* m_propertyManager;
};

} // namespace SQLizer
} // namespace Tavro
