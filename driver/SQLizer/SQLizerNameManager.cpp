#include "driver/SQLizer/SQLizerNameManager.h"

#include "driver/SQLizer/SQLizerPropertyManager.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"
#include "driver/Utils/DruneUtils.h"

#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

const char SQLIZER_COLUMN_ALIAS_PREFIX[] = "C";
const char SQLIZER_SUBQUERY_CORRNAME_PREFIX[] = "S";

namespace {

// Names are written in the application's character encoding.
std::string Narrow(const Support::tavro_wstring& in_text)
{
    return in_text.GetAsAnsiString(Support::tavro_wstring::s_appCharEncoding.load());
}

// The expression a proxy column stands for, through any chain of proxies.
AENode* Followed(AENode* in_node)
{
    while (AE_NT_VX_PROXYCOLUMN == in_node->GetNodeType())
    {
        AEValueExpr* standsFor = in_node->GetAsValueExpr()->GetAsProxyColumn()->GetRefVal().Get();
        if (nullptr == standsFor)
        {
            break;
        }
        in_node = standsFor;
    }
    return in_node;
}

AEValueExpr* Followed(AEValueExpr* in_value)
{
    return Followed(static_cast<AENode*>(in_value))->GetAsValueExpr();
}

} // namespace

SQLizerNameManager::SQLizerNameManager(SQLizerStateManager*, SQLizerQueryScopeManager* in_queryScopeManager,
                                       SQLizerPropertyManager* in_propertyManager)
    : m_queryScopeManager(in_queryScopeManager), m_propertyManager(in_propertyManager), m_counter(0)
{
}

void SQLizerNameManager::Initialize()
{
    m_usedNames.clear();
    m_linkedSetAliases.clear();
    m_counter = 0;
}

void SQLizerNameManager::GenerateUniqueCorrName(const std::string& in_base, std::string& out_name)
{
    std::string hex;
    Drune::DruneUtils::EncodeToHex(in_base, hex);
    std::string candidate("C_");
    candidate += hex;
    // One look-up per candidate: the name is taken as it is tried.
    while (!m_usedNames.insert(candidate).second)
    {
        // The raw base: the dialect's quoting makes it safe to write.
        candidate.assign(in_base);
        candidate += '_';
        candidate += std::to_string(m_counter++);
    }
    out_name = std::move(candidate);
}

void SQLizerNameManager::GenerateSyntheticSubqueryCorrName(std::string& out_name)
{
    GenerateUniqueCorrName(SQLIZER_SUBQUERY_CORRNAME_PREFIX, out_name);
}

void SQLizerNameManager::GenerateTableReferenceCorrName(AENode* in_reference)
{
    std::string name;
    if (AE_NT_RX_SUBQUERY == in_reference->GetNodeType())
    {
        GenerateCorrName(in_reference->GetAsRelationalExpr()->GetAsSubQuery(), name);
    }
    else if (AE_NT_RX_TABLE == in_reference->GetNodeType())
    {
        AETable* table = in_reference->GetAsRelationalExpr()->GetAsTable();
        if (!GenerateCorrName(table, name) &&
            m_propertyManager->IsPropertyApplied(SQLIZER_PROP_ALIAS_ALL_TABLE_REFERENCES))
        {
            GenerateSyntheticCorrName(table, name);
        }
    }
    if (!name.empty())
    {
        m_queryScopeManager->GetCurrentQueryScope()->GetCorrNameMap()[in_reference] = std::move(name);
    }
}

void SQLizerNameManager::GenerateNewTableColumnCorrName(AEValueExpr* in_column)
{
    AEValueExpr* value = Followed(in_column);
    const AENodeType type = value->GetNodeType();
    if ((AE_NT_VX_RENAME != type) && (AE_NT_VX_COLUMN != type))
    {
        return;
    }
    Support::tavro_wstring ownName;
    value->GetName(ownName);
    std::string name = Narrow(ownName);
    if (name.empty())
    {
        return;
    }
    m_usedNames.insert(name);
    m_queryScopeManager->GetCurrentQueryScope()->GetCorrNameMap()[value] = std::move(name);
}

void SQLizerNameManager::GenerateDerivedColumnCorrName(AEValueExpr* in_column)
{
    AEValueExpr* value = Followed(in_column);
    std::string name;
    if (AE_NT_VX_RENAME == value->GetNodeType())
    {
        Support::tavro_wstring alias;
        value->GetName(alias);
        GenerateUniqueCorrName(Narrow(alias), name);
    }
    if (name.empty() && m_propertyManager->IsPropertyApplied(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES))
    {
        GenerateUniqueCorrName(SQLIZER_COLUMN_ALIAS_PREFIX, name);
    }
    if (name.empty())
    {
        return;
    }
    if (m_propertyManager->IsPropertyApplied(SQLIZER_PROP_SHARED_SET_OPERATION_ALIASES))
    {
        const SQLizerQueryScopeManager::DerivedColumnSet* linked =
            m_queryScopeManager->GetLinkedDerivedColumns(in_column);
        linked = (nullptr == linked) ? m_queryScopeManager->GetLinkedDerivedColumns(value) : linked;
        if (nullptr != linked)
        {
            auto shared = m_linkedSetAliases.find(linked);
            if (m_linkedSetAliases.end() != shared)
            {
                name = shared->second;
            }
            else
            {
                // The name made above stays taken.
                GenerateUniqueCorrName(SQLIZER_COLUMN_ALIAS_PREFIX, name);
                m_linkedSetAliases[linked] = name;
            }
        }
    }
    m_queryScopeManager->GetCurrentQueryScope()->GetCorrNameMap()[value] = std::move(name);
}

void SQLizerNameManager::GenerateCorrNameForReferencedJoinTableColumn(SQLizerQueryScope& io_scope,
                                                                      AEValueExpr* in_column)
{
    std::string name;
    GenerateUniqueCorrName(SQLIZER_COLUMN_ALIAS_PREFIX, name);
    io_scope.GetCorrNameMap()[Followed(in_column)] = std::move(name);
}

bool SQLizerNameManager::GenerateCorrName(AETable* in_table, std::string& out_name)
{
    Support::tavro_wstring catalog;
    Support::tavro_wstring schema;
    in_table->GetCatalogName(catalog);
    in_table->GetSchemaName(schema);
    if (!catalog.IsEmpty() || !schema.IsEmpty())
    {
        return false;
    }
    Support::tavro_wstring table;
    in_table->GetTableName(table);
    GenerateUniqueCorrName(Narrow(table), out_name);
    return true;
}

void SQLizerNameManager::GenerateSyntheticCorrName(AETable* in_table, std::string& out_name)
{
    Support::tavro_wstring schema;
    Support::tavro_wstring table;
    in_table->GetSchemaName(schema);
    in_table->GetTableName(table);
    GenerateUniqueCorrName(Narrow(schema) + "_" + Narrow(table), out_name);
}

void SQLizerNameManager::GenerateCorrName(AESubQuery* in_subQuery, std::string& out_name)
{
    Support::tavro_wstring name;
    in_subQuery->GetTableName(name);
    GenerateUniqueCorrName(Narrow(name), out_name);
}

bool SQLizerNameManager::CanHaveCorrName(AENode* in_node) const
{
    return in_node->IsValueExpr() || m_queryScopeManager->IsTableReference(in_node);
}

const std::string* SQLizerNameManager::FindName(const SQLizerQueryScope& in_scope, const AENode* in_node)
{
    const SQLizerQueryScope::CorrNameMap& names = in_scope.GetCorrNameMap();
    if (names.empty())
    {
        return nullptr;
    }
    auto found = names.find(in_node);
    return (names.end() == found) ? nullptr : &found->second;
}

bool SQLizerNameManager::HoldsNameBelow(const SQLizerQueryScope& in_scope) const
{
    // A stack of its own, kept from call to call: scopes nest as deep as
    // sub-queries do.
    std::vector<const SQLizerQueryScope*>& pending = m_pendingScopes;
    pending.assign(in_scope.GetChildQueryScopes().begin(), in_scope.GetChildQueryScopes().end());
    while (!pending.empty())
    {
        const SQLizerQueryScope* scope = pending.back();
        pending.pop_back();
        if (!scope->GetCorrNameMap().empty())
        {
            pending.clear();
            return true;
        }
        pending.insert(pending.end(), scope->GetChildQueryScopes().begin(), scope->GetChildQueryScopes().end());
    }
    return false;
}

bool SQLizerNameManager::GetCurrentScopeCorrName(AENode* in_node, std::string& io_name) const
{
    const SQLizerQueryScope* current = m_queryScopeManager->GetCurrentQueryScope();
    if ((nullptr == current) || !CanHaveCorrName(in_node))
    {
        return false;
    }
    const std::string* name = FindName(*current, in_node->IsValueExpr() ? Followed(in_node) : in_node);
    if (nullptr == name)
    {
        return false;
    }
    io_name += *name;
    return true;
}

bool SQLizerNameManager::GetCorrelatedTableCorrName(AENode* in_node, std::string& io_name) const
{
    const SQLizerQueryScope* scope = m_queryScopeManager->GetQueryScope(in_node);
    const SQLizerQueryScope* current = m_queryScopeManager->GetCurrentQueryScope();
    if (in_node->IsValueExpr() || (nullptr == scope) || (scope == current))
    {
        return false;
    }
    for (const SQLizerQueryScope* enclosing = current; nullptr != enclosing; enclosing = enclosing->GetParent())
    {
        if (enclosing == scope)
        {
            const std::string* name = FindName(*enclosing, in_node);
            if (nullptr == name)
            {
                return false;
            }
            io_name += *name;
            return true;
        }
    }
    return false;
}

bool SQLizerNameManager::GetCorrNameInChildQueryScope(AENode* in_node, SQLizerQueryScope* in_scope,
                                                      std::string& io_name) const
{
    if (!CanHaveCorrName(in_node))
    {
        return false;
    }
    const bool isTableReference = m_queryScopeManager->IsTableReference(in_node);
    AENode* value = in_node->IsValueExpr() ? Followed(in_node) : in_node;
    const SQLizerQueryScope* scope = m_queryScopeManager->GetQueryScope(value);
    // A column of a derived table of this very scope is known by the alias
    // the derived table's select list gave it.
    if ((scope == in_scope) && !isTableReference && (AE_NT_VX_COLUMN == value->GetNodeType()))
    {
        AEColumn* column = value->GetAsValueExpr()->GetAsColumn();
        AENode* relation = column->GetNamedRelationalExpr();
        const SQLizerQueryScope* defined = ((nullptr != relation) && (AE_NT_RX_SUBQUERY == relation->GetNodeType()))
                                               ? m_queryScopeManager->GetDefinedQueryScope(relation)
                                               : nullptr;
        if (nullptr != defined)
        {
            scope = defined;
            if (AEValueExpr* exported = defined->FindReferencedColumn(column))
            {
                value = Followed(exported);
            }
        }
    }
    std::string name;
    const SQLizerQueryScope* last = nullptr;
    // The scope nearest below the given one decides.
    for (; (nullptr != scope) && (scope != in_scope); last = scope, scope = scope->GetParent())
    {
        const std::string* found = nullptr;
        if (isTableReference && (nullptr != last) && last->IsSyntheticQueryScope())
        {
            static_cast<const SQLizerSyntheticQueryScope*>(last)->GetCorrName(name);
        }
        else if (nullptr != (found = FindName(*scope, value)))
        {
            name = *found;
        }
    }
    if (nullptr == scope)
    {
        return false;
    }
    if (isTableReference && (nullptr != last) && last->IsSyntheticQueryScope())
    {
        static_cast<const SQLizerSyntheticQueryScope*>(last)->GetCorrName(name);
    }
    if (name.empty())
    {
        return false;
    }
    io_name += name;
    return true;
}

bool SQLizerNameManager::GetCurrentlyVisibleCorrName(AENode* in_node, std::string& io_name) const
{
    SQLizerQueryScope* current = m_queryScopeManager->GetCurrentQueryScope();
    if (in_node->IsValueExpr())
    {
        // A value expression is known by a name held in the current scope or
        // in one below it, where its own scope lies, or by none.
        if (!HoldsNameAtOrBelow(current))
        {
            return false;
        }
        AENode* value = Followed(in_node);
        const bool isInCurrentScope = (nullptr != current) && (m_queryScopeManager->GetQueryScope(value) == current);
        if ((nullptr != current) && !current->GetCorrNameMap().empty() &&
            (!isInCurrentScope || m_queryScopeManager->IsCurrentQueryScopeDerivedColumnAliasVisible()))
        {
            if (const std::string* name = FindName(*current, value))
            {
                io_name += *name;
                return true;
            }
        }
        // No scope lies between a node of the current scope and that scope,
        // so only a column, which may be known by the alias its derived
        // table exports, can be named from below: the common case of every
        // operand of an expression is answered here.
        if (isInCurrentScope && (AE_NT_VX_COLUMN != value->GetNodeType()))
        {
            return false;
        }
        return GetCorrNameInChildQueryScope(value, current, io_name);
    }
    if (!m_queryScopeManager->IsTableReference(in_node))
    {
        return false;
    }
    return GetCurrentScopeCorrName(in_node, io_name) || GetCorrNameInChildQueryScope(in_node, current, io_name) ||
           GetCorrelatedTableCorrName(in_node, io_name);
}

} // namespace SQLizer
} // namespace Tavro
