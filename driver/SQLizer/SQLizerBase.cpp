#include "driver/SQLizer/SQLizerBase.h"

#include "driver/SQLizer/SQLizerAETreeAnalyzer.h"
#include "driver/SQLizer/SQLizerAETreeVisitor.h"
#include "driver/SQLizer/SQLizerNameManager.h"
#include "driver/SQLizer/SQLizerPropertyManager.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"
#include "driver/SQLizer/SQLizerStateManager.h"

#include "driver/SQLizer/SQLizerNodeClasses.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

const char DRUNE_SQL_IDENTIFIER_QUOTE_CHAR[] = "\"";

namespace {

const char* const SQLIZER_BASE_SOURCE_PATH = "SQLizer/SQLizerBase";

} // namespace

SQLizerBase::SQLizerBase(DSIExtSqlDataEngine* in_dataEngine, AENode* in_root,
                         Support::AutoPtr<SQLizerAETreeAnalyzer> in_analyzer, Support::ILogger* in_logger,
                         Drune::DruneSettings* in_settings, const std::string& in_currentCatalog)
    : m_stateManager(new SQLizerStateManager()),
      m_queryScopeManager(new SQLizerQueryScopeManager(in_root, m_stateManager.Get(), in_analyzer.Get())),
      m_propertyManager(new SQLizerPropertyManager(m_queryScopeManager.Get())),
      m_nameManager(new SQLizerNameManager(m_stateManager.Get(), m_queryScopeManager.Get(), m_propertyManager.Get())),
      m_analyzer(std::move(in_analyzer)),
      m_currentCatalog(in_currentCatalog),
      m_root(in_root),
      m_dataEngine(in_dataEngine),
      m_logger(in_logger),
      m_settings(in_settings)
{
    m_queryScopeManager->SetNameManager(m_nameManager.Get());
    m_visitor.Attach(new SQLizerAETreeVisitor(this, m_queryScopeManager.Get(), m_propertyManager.Get()));
    m_analyzer->SetPropertyManager(m_propertyManager.Get());
    m_analyzer->SetQueryScopeManager(m_queryScopeManager.Get());
}

SQLizerBase::~SQLizerBase() = default;

void SQLizerBase::Generate(std::string& out_text)
{
    m_nameManager->Initialize();
    m_queryScopeManager->Initialize();
    m_stateManager->Initialize();
    m_root->AcceptVisitor(*m_visitor);
    out_text = m_visitor->GetQueryString();
}

#define SQLIZER_DEFINE_HANDLER(Type, Class, Handler)                          \
    void SQLizerBase::Handler(SQLEngine::Class* in_node, std::string& io_out) \
    {                                                                         \
        DefaultHandle(in_node, io_out);                                       \
    }
SQLIZER_EXPRESSION_HANDLER_LIST(SQLIZER_DEFINE_HANDLER)
SQLIZER_RELATIONAL_HANDLER_LIST(SQLIZER_DEFINE_HANDLER)
#undef SQLIZER_DEFINE_HANDLER

void SQLizerBase::HandleSyntheticQueryScopeDefinition(AENode* in_node, std::string& io_out)
{
    DefaultHandle(in_node, io_out);
}

void SQLizerBase::DefaultHandle(AENode*, std::string&)
{
    SETHROW_INVALID_OPR_IN("SQLizerBase::DefaultHandle", SQLIZER_BASE_SOURCE_PATH);
}

void SQLizerBase::QuoteCorrIdentifier(std::string& io_text)
{
    io_text = DRUNE_SQL_IDENTIFIER_QUOTE_CHAR + io_text + DRUNE_SQL_IDENTIFIER_QUOTE_CHAR;
}

void SQLizerBase::QuoteIdentifier(std::string& io_text)
{
    io_text = DRUNE_SQL_IDENTIFIER_QUOTE_CHAR + io_text + DRUNE_SQL_IDENTIFIER_QUOTE_CHAR;
}

bool SQLizerBase::IsSelectListState() const
{
    const SQLizerState state = m_stateManager->GetCurrentState();
    return (SQLIZER_STATE_SELECT_LIST == state) || (SQLIZER_STATE_SYNTHETIC_SELECT_LIST == state);
}

bool SQLizerBase::GenerateCorrName(AENode* in_node, std::string& out_text)
{
    if (!m_nameManager->CanHaveCorrName(in_node) || IsGeneratingDerivedColumn(in_node) ||
        IsGeneratingTableReference(in_node))
    {
        return false;
    }
    const SQLizerState state = m_stateManager->GetCurrentState();
    // GROUP BY repeats the expressions in full.
    if (SQLIZER_STATE_GROUP_BY == state)
    {
        return false;
    }
    if ((SQLIZER_STATE_ORDER_BY != state) && m_analyzer->IsReferencedJoinTableColumnInSytheticSubQuery(in_node))
    {
        return false;
    }
    std::string name;
    if (!m_nameManager->GetCurrentlyVisibleCorrName(in_node, name))
    {
        return false;
    }
    QuoteCorrIdentifier(name);
    out_text = std::move(name);
    return true;
}

bool SQLizerBase::IsGeneratingDerivedColumn(AENode* in_node) const
{
    return IsSelectListState() && m_queryScopeManager->IsCurrentQueryScopeDerivedColumn(in_node);
}

void SQLizerBase::GenerateDerivedColumnAlias(AENode* in_node, std::string& io_out)
{
    const AENode* list = in_node->GetParent();
    const AENode* owner = (nullptr == list) ? nullptr : list->GetParent();
    const bool isSelectListItem =
        (nullptr != owner) && (AE_NT_VALUELIST == list->GetNodeType()) && (AE_NT_RX_PROJECT == owner->GetNodeType());
    const bool isRename = AE_NT_VX_RENAME == in_node->GetNodeType();
    std::string alias;
    const bool isNamed = m_nameManager->GetCurrentScopeCorrName(in_node, alias);
    if (!(isNamed &&
          ((SQLIZER_STATE_SYNTHETIC_SELECT_LIST == m_stateManager->GetCurrentState()) || isRename || isSelectListItem)))
    {
        alias.clear();
        if (!isRename)
        {
            return;
        }
        Support::tavro_wstring own;
        in_node->GetAsValueExpr()->GetName(own);
        alias = own.GetAsAnsiString(Support::tavro_wstring::s_appCharEncoding.load());
    }
    QuoteCorrIdentifier(alias);
    io_out += " AS " + alias;
}

bool SQLizerBase::IsGeneratingTableReference(AENode* in_node) const
{
    return (SQLIZER_STATE_FROM == m_stateManager->GetCurrentState()) &&
           m_queryScopeManager->IsTableReference(in_node) && m_queryScopeManager->IsInCurrentQueryScope(in_node);
}

void SQLizerBase::GenerateTableReferenceCorrName(AENode* in_node, std::string& io_out)
{
    std::string name;
    if (!m_nameManager->GetCurrentScopeCorrName(in_node, name))
    {
        return;
    }
    QuoteCorrIdentifier(name);
    io_out += "  ";
    const AENodeType type = in_node->GetNodeType();
    if (((AE_NT_RX_TABLE == type) && m_propertyManager->IsPropertyApplied(SQLIZER_PROP_AS_BEFORE_TABLE_CORRNAME)) ||
        ((AE_NT_RX_SUBQUERY == type) && m_propertyManager->IsPropertyApplied(SQLIZER_PROP_AS_BEFORE_SUBQUERY_CORRNAME)))
    {
        io_out += "AS ";
    }
    io_out += name;
}

} // namespace SQLizer
} // namespace Tavro
