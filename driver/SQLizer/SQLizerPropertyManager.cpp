#include "driver/SQLizer/SQLizerPropertyManager.h"

#include "driver/SQLizer/SQLizerQueryScopeManager.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLizer {

namespace {

const char* const PROPERTY_MANAGER_SOURCE_PATH = "SQLizer/SQLizerPropertyManager";

} // namespace

SQLizerPropertyManager::SQLizerPropertyManager(SQLizerQueryScopeManager* in_queryScopeManager)
    : m_globalProperties{SQLIZER_PROP_AS_BEFORE_TABLE_CORRNAME, SQLIZER_PROP_AS_BEFORE_SUBQUERY_CORRNAME},
      m_queryScopeManager(in_queryScopeManager)
{
}

void SQLizerPropertyManager::SetGlobalProperty(SQLizerProperty in_property)
{
    m_globalProperties.insert(in_property);
}

void SQLizerPropertyManager::RemoveGlobalProperty(SQLizerProperty in_property)
{
    m_globalProperties.erase(in_property);
}

void SQLizerPropertyManager::SetScopeProperty(SQLizerProperty in_property)
{
    SQLizerQueryScope* scope = m_queryScopeManager->GetCurrentQueryScope();
    if (nullptr == scope)
    {
        // Outside a construction there is no scope to carry it.
        SETHROW_INVALID_OPR_IN("SQLizerPropertyManager::SetScopeProperty", PROPERTY_MANAGER_SOURCE_PATH);
    }
    scope->AddProperty(in_property);
}

bool SQLizerPropertyManager::IsPropertyApplied(SQLizerProperty in_property) const
{
    const SQLizerQueryScope* scope = m_queryScopeManager->GetCurrentQueryScope();
    if ((nullptr != scope) && (0 != scope->GetProperties().count(in_property)))
    {
        return true;
    }
    return 0 != m_globalProperties.count(in_property);
}

} // namespace SQLizer
} // namespace Tavro
