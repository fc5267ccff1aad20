// The generation properties: the global ones a dialect sets, and those an
// analyzer sets for the query scope being completed.
#pragma once

#include "driver/SQLizer/SQLizerState.h"

#include <set>

namespace Tavro {
namespace SQLizer {

class SQLizerQueryScopeManager;

class SQLizerPropertyManager
{
public:
    // AS before table and sub-query correlation names are on globally.
    explicit SQLizerPropertyManager(SQLizerQueryScopeManager* in_queryScopeManager);
    SQLizerPropertyManager(const SQLizerPropertyManager&) = delete;
    SQLizerPropertyManager& operator=(const SQLizerPropertyManager&) = delete;

    void SetGlobalProperty(SQLizerProperty in_property);
    void RemoveGlobalProperty(SQLizerProperty in_property);
    // Adds the property to the current query scope, which must exist: while
    // the scope tree is built, that is the scope just completed.
    void SetScopeProperty(SQLizerProperty in_property);
    // The current scope's properties add to the global ones; they never turn
    // a global one off.
    bool IsPropertyApplied(SQLizerProperty in_property) const;

private:
    std::set<SQLizerProperty> m_globalProperties;
    SQLizerQueryScopeManager* m_queryScopeManager;
};

} // namespace SQLizer
} // namespace Tavro
