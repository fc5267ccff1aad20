// Hands out the correlation names of table references and synthetic
// sub-queries and the aliases of derived columns while the query-scope tree
// is built, keeps each unique within one generation, and answers under which
// name a node is visible from the scope being written.
#pragma once

#include "driver/SQLizer/SQLizerQueryScope.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Tavro {
namespace SQLEngine {
class AENode;
class AESubQuery;
class AETable;
class AEValueExpr;
} // namespace SQLEngine

namespace SQLizer {

class SQLizerPropertyManager;
class SQLizerQueryScope;
class SQLizerQueryScopeManager;
class SQLizerStateManager;

// The base of generated column aliases.
extern const char SQLIZER_COLUMN_ALIAS_PREFIX[];
// The base of synthetic sub-query names.
extern const char SQLIZER_SUBQUERY_CORRNAME_PREFIX[];

class SQLizerNameManager
{
public:
    SQLizerNameManager(SQLizerStateManager* in_stateManager, SQLizerQueryScopeManager* in_queryScopeManager,
                       SQLizerPropertyManager* in_propertyManager);
    SQLizerNameManager(const SQLizerNameManager&) = delete;
    SQLizerNameManager& operator=(const SQLizerNameManager&) = delete;

    // Forgets every name handed out; called first in every generation.
    void Initialize();

    // "C_" and the base's bytes in lower-case hex; on a collision the base
    // itself, "_" and the counter, which all bases share.
    void GenerateUniqueCorrName(const std::string& in_base, std::string& out_name);
    void GenerateSyntheticSubqueryCorrName(std::string& out_name);

    // The names handed out while a scope is completed, stored in the current
    // scope (the scope being completed) or the scope given.
    void GenerateTableReferenceCorrName(SQLEngine::AENode* in_reference);
    void GenerateDerivedColumnCorrName(SQLEngine::AEValueExpr* in_column);
    // A column of a table being created keeps its own name (a column's name
    // or an alias as written); any other expression stays unaliased, so the
    // server names it as it would the text as written.
    void GenerateNewTableColumnCorrName(SQLEngine::AEValueExpr* in_column);
    void GenerateCorrNameForReferencedJoinTableColumn(SQLizerQueryScope& io_scope, SQLEngine::AEValueExpr* in_column);

    // A table without catalog and schema is named from its table name as
    // referenced; one with either gets no name here (false).
    bool GenerateCorrName(SQLEngine::AETable* in_table, std::string& out_name);
    // A qualified table's name from its schema and table names.
    void GenerateSyntheticCorrName(SQLEngine::AETable* in_table, std::string& out_name);
    void GenerateCorrName(SQLEngine::AESubQuery* in_subQuery, std::string& out_name);

    bool CanHaveCorrName(SQLEngine::AENode* in_node) const;

    // Each appends the name found and answers true, or answers false and
    // leaves the text as it was.
    bool GetCurrentScopeCorrName(SQLEngine::AENode* in_node, std::string& io_name) const;
    bool GetCorrNameInChildQueryScope(SQLEngine::AENode* in_node, SQLizerQueryScope* in_scope,
                                      std::string& io_name) const;
    bool GetCorrelatedTableCorrName(SQLEngine::AENode* in_node, std::string& io_name) const;
    bool GetCurrentlyVisibleCorrName(SQLEngine::AENode* in_node, std::string& io_name) const;

    // Whether the scope or a scope below it holds any name, none for no
    // scope: a value expression is only ever known by such a name while the
    // scope is current. Asked for every value expression written.
    bool HoldsNameAtOrBelow(const SQLizerQueryScope* in_scope) const
    {
        return (nullptr != in_scope) && (!in_scope->GetCorrNameMap().empty() ||
                                         (!in_scope->GetChildQueryScopes().empty() && HoldsNameBelow(*in_scope)));
    }

private:
    // The name of the node in the scope's map; null when it has none.
    static const std::string* FindName(const SQLizerQueryScope& in_scope, const SQLEngine::AENode* in_node);
    // The scopes below the given one, searched for a name.
    bool HoldsNameBelow(const SQLizerQueryScope& in_scope) const;

    std::unordered_set<std::string> m_usedNames;
    std::unordered_map<const std::vector<SQLEngine::AEValueExpr*>*, std::string> m_linkedSetAliases;
    SQLizerQueryScopeManager* m_queryScopeManager;
    SQLizerPropertyManager* m_propertyManager;
    uint32_t m_counter;
    mutable std::vector<const SQLizerQueryScope*> m_pendingScopes;
};

} // namespace SQLizer
} // namespace Tavro
