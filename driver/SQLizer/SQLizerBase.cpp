/*
 * Turns an AETree into SQL text. Generate sends the visitor to the root, the visitor calls a
 * handler of this class for a node, and the handler fetches its children's text through TextOf or
 * AppendTextOf, which go back to the visitor. The managers made in the constructor are shared with
 * the visitor. The current state (select list, FROM, GROUP BY, ORDER BY) decides whether a node is
 * written in full, by its correlation name alone, or in full with a name added after it.
 */
#include "driver/SQLizer/SQLizerBase.h"

#include "driver/SQLizer/SQLizerAETreeAnalyzer.h"
#include "driver/SQLizer/SQLizerAETreeVisitor.h"
#include "driver/SQLizer/SQLizerNameManager.h"
#include "driver/SQLizer/SQLizerPropertyManager.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"
#include "driver/SQLizer/SQLizerStateManager.h"

#include "driver/SQLizer/SQLizerKeywords.h"
#include "driver/SQLizer/SQLizerNodeClasses.h"

#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

const char DRUNE_SQL_IDENTIFIER_QUOTE_CHAR[] = "\"";

namespace {

const char* const SQLIZER_BASE_SOURCE_PATH = "SQLizer/SQLizerBase";

} // namespace

// Members are initialized in the order the class declares them, and several initializers read an
// earlier member, so the state, query scope, property and name managers must be declared in this
// order. The analyzer member must come after the query scope manager, whose initializer reads the
// parameter before it is moved from.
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
    // The name manager needs the query scope manager at construction, so the link the other way
    // can only be set afterwards.
    m_queryScopeManager->SetNameManager(m_nameManager.Get());
    m_visitor.Attach(new SQLizerAETreeVisitor(this, m_queryScopeManager.Get(), m_propertyManager.Get()));
    // The analyzer is used without a null test, so the constructor requires one.
    m_analyzer->SetPropertyManager(m_propertyManager.Get());
    m_analyzer->SetQueryScopeManager(m_queryScopeManager.Get());
}

SQLizerBase::~SQLizerBase() = default;

// The managers are initialized before the walk because the visitor consults them from the first
// node on. If the walk throws, out_text keeps its former value.
void SQLizerBase::Generate(std::string& out_text)
{
    m_nameManager->Initialize();
    m_queryScopeManager->Initialize();
    m_stateManager->Initialize();
    m_root->AcceptVisitor(*m_visitor);
    out_text = m_visitor->GetQueryString();
}

// Refuses by throwing. HandleProxyColumn relies on this call not returning, as it would go on to
// visit a null node.
void SQLizerBase::DefaultHandle(AENode*, std::string&)
{
    SETHROW_INVALID_OPR_IN("SQLizerBase::DefaultHandle", SQLIZER_BASE_SOURCE_PATH);
}

bool SQLizerBase::IsExpandSyntheticQueryScopeSelectList(AENode*)
{
    return m_propertyManager->IsPropertyApplied(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
}

// Appends to io_out and adds no parentheses; for children a and b with operator + the result is "a
// + b". Callers that need grouping wrap it themselves.
void SQLizerBase::GenerateBinaryExpr(AENode* in_left, AENode* in_right, const std::string& in_operator,
                                     std::string& io_out)
{
    AppendTextOf(in_left, io_out);
    io_out += ' ';
    io_out += in_operator;
    io_out += ' ';
    AppendTextOf(in_right, io_out);
}

// Unlike GenerateBinaryExpr, this replaces out_text. The operand's text is made first, so a
// throwing visit leaves out_text as it was.
void SQLizerBase::GenerateUnaryExpr(AENode* in_operand, const std::string& in_operator, bool in_isPrefix,
                                    std::string& out_text)
{
    std::string operand = TextOf(in_operand);
    if (in_isPrefix)
    {
        out_text = in_operator;
        // The blank keeps a minus apart from a negative operand: "- -1", where "--1" would begin
        // an SQL comment.
        out_text += ' ';
        out_text += operand;
        return;
    }
    out_text = std::move(operand);
    out_text += ' ';
    out_text += in_operator;
}

void SQLizerBase::GenerateComparisonOperator(SEComparisonType in_type, std::string& out_text)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    switch (in_type)
    {
    case SE_COMP_EQ:
        out_text = keywords.PS_EQUALS_STR;
        return;
    case SE_COMP_NE:
        out_text = keywords.PS_NOTEQUALS_STR;
        return;
    case SE_COMP_GT:
        out_text = keywords.PS_GREATERTHAN_STR;
        return;
    case SE_COMP_GE:
        out_text = keywords.PS_GREATERTHANOREQUALS_STR;
        return;
    case SE_COMP_LT:
        out_text = keywords.PS_LESSTHAN_STR;
        return;
    case SE_COMP_LE:
        out_text = keywords.PS_LESSTHANOREQUALS_STR;
        return;
    }
    // Reached only by a value outside the cases above, since each of them returns.
    SETHROW_INVALID_OPR_IN("SQLizerBase::GenerateComparisonOperator", SQLIZER_BASE_SOURCE_PATH);
}

// Appends the keyword with a blank after it, so the operand can follow at once: "COUNT(" becomes
// "COUNT(DISTINCT ". ALL is written out too, not left implied.
void SQLizerBase::GenerateSetQuantifier(SESetQuantifier in_quantifier, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    switch (in_quantifier)
    {
    case SE_SET_QUANTIFIER_ALL:
        io_out += keywords.PS_ALL_STR;
        io_out += ' ';
        return;
    case SE_SET_QUANTIFIER_DISTINCT:
        io_out += keywords.PS_DISTINCT_STR;
        io_out += ' ';
        return;
    }
    SETHROW_INVALID_OPR_IN("SQLizerBase::GenerateSetQuantifier", SQLIZER_BASE_SOURCE_PATH);
}

namespace {

// quote + text + quote, each quote inside doubled.
void QuoteDoublingInner(std::string& io_text)
{
    const char quote = DRUNE_SQL_IDENTIFIER_QUOTE_CHAR[0];
    std::string quoted;
    // Enough for a text with no quotes inside; each inner quote makes the string grow by one more.
    // For example a"b becomes "a""b".
    quoted.reserve(io_text.size() + 2);
    quoted += quote;
    for (const char character : io_text)
    {
        quoted += character;
        if (quote == character)
        {
            quoted += quote;
        }
    }
    quoted += quote;
    io_text.swap(quoted);
}

} // namespace

// Quoting twice is not neutral: the quotes of the first pass would be doubled inside a new pair.
// The methods below therefore quote a name once, just before writing it.
void SQLizerBase::QuoteCorrIdentifier(std::string& io_text)
{
    QuoteDoublingInner(io_text);
}

void SQLizerBase::QuoteIdentifier(std::string& io_text)
{
    QuoteDoublingInner(io_text);
}

void SQLizerBase::RectifyBaseTableName(std::string&, std::string&) {}

// Wraps all that the string holds, not just what was appended last. A handler that ends with this
// call needs io_out to be empty on entry, which the visitor ensures by clearing each output it
// hands out.
void SQLizerBase::SurroundWithParen(std::string& io_text)
{
    io_text.insert(io_text.begin(), '(');
    io_text += ')';
}

void SQLizerBase::SurroundWithSingleQuotes(std::string& io_text)
{
    io_text.insert(io_text.begin(), '\'');
    io_text += '\'';
}

void SQLizerBase::AddSpaceAfter(std::string& io_text)
{
    io_text += ' ';
}

// The search starts at the parent, so the node's own type does not count, and it ends at the root,
// whose parent is null.
bool SQLizerBase::HasAncestorOfType(const AENode* in_node, AENodeType in_type)
{
    for (const AENode* ancestor = in_node->GetParent(); nullptr != ancestor; ancestor = ancestor->GetParent())
    {
        if (in_type == ancestor->GetNodeType())
        {
            return true;
        }
    }
    return false;
}

// Looks at the immediate parent only. Under a NOT node the text "x = 1" becomes "NOT x = 1"; under
// another parent, or none, it is unchanged.
void PrependNOT(const AENode* in_node, std::string& io_text)
{
    const AENode* parent = in_node->GetParent();
    if ((nullptr != parent) && (AE_NT_BX_NOT == parent->GetNodeType()))
    {
        io_text.insert(0, SQLizerKeywords().PS_NOT_STR + " ");
    }
}

// Takes the text out of the visitor, so the result stays valid while further nodes are visited.
std::string SQLizerBase::TextOf(AENode* in_node)
{
    in_node->AcceptVisitor(*m_visitor);
    return m_visitor->TakeQueryString();
}

// Within a handler the child is written to an output one depth below, so io_out may be the
// handler's own output and is not changed until the child is complete.
void SQLizerBase::AppendTextOf(AENode* in_node, std::string& io_out)
{
    in_node->AcceptVisitor(*m_visitor);
    m_visitor->AppendQueryStringTo(io_out);
}

namespace {

bool IsSelectList(SQLizerState in_state)
{
    return (SQLIZER_STATE_SELECT_LIST == in_state) || (SQLIZER_STATE_SYNTHETIC_SELECT_LIST == in_state);
}

} // namespace

bool SQLizerBase::IsSelectListState() const
{
    return IsSelectList(m_stateManager->GetCurrentState());
}

// Asked before every node is written, so each condition is asked only of
// the nodes it can hold for: a value expression is never a table reference,
// a table reference never a derived column, only a column can be a join
// table's column, and a value expression has no name to be written as
// while no scope at or below the current one holds one.
bool SQLizerBase::GenerateCorrName(AENode* in_node, std::string& out_text)
{
    // False leaves out_text untouched and lets the visitor write the node in full; true means
    // out_text holds the quoted name and the handler is not run.
    const SQLizerState state = m_stateManager->GetCurrentState();
    // GROUP BY repeats the expressions in full.
    if (SQLIZER_STATE_GROUP_BY == state)
    {
        return false;
    }
    if (in_node->IsValueExpr())
    {
        if (!m_nameManager->HoldsNameAtOrBelow(m_queryScopeManager->GetCurrentQueryScope()))
        {
            return false;
        }
        // This is the place where the select list defines the name, so the expression itself must
        // appear; GenerateDerivedColumnAlias adds the name after it.
        if (IsSelectList(state) && m_queryScopeManager->IsCurrentQueryScopeDerivedColumn(in_node))
        {
            return false;
        }
        if ((SQLIZER_STATE_ORDER_BY != state) && (AE_NT_VX_COLUMN == in_node->GetNodeType()) &&
            m_analyzer->IsReferencedJoinTableColumnInSytheticSubQuery(in_node))
        {
            return false;
        }
    }
    else if (!m_queryScopeManager->IsTableReference(in_node) ||
             ((SQLIZER_STATE_FROM == state) && m_queryScopeManager->IsInCurrentQueryScope(in_node)))
    {
        // In its own FROM clause a table reference must be written in full, with
        // GenerateTableReferenceCorrName adding the name. In other places the name alone stands
        // for it.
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
    // An item of a select list is a child of a value list that is itself a child of a projection;
    // deeper expressions do not qualify.
    const bool isSelectListItem =
        (nullptr != owner) && (AE_NT_VALUELIST == list->GetNodeType()) && (AE_NT_RX_PROJECT == owner->GetNodeType());
    const bool isRename = AE_NT_VX_RENAME == in_node->GetNodeType();
    std::string alias;
    const bool isNamed = m_nameManager->GetCurrentScopeCorrName(in_node, alias);
    // The scope's name is used in a synthetic select list, for a rename, or for a direct select
    // list item. Past this test, a rename can only be one without a scope name and falls back to
    // its own name; other nodes get no alias.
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
    io_out += " AS ";
    io_out += alias;
}

// These conditions mirror the FROM case that GenerateCorrName turns down, so a reference written
// in full there is the one that gets its name appended.
bool SQLizerBase::IsGeneratingTableReference(AENode* in_node) const
{
    return (SQLIZER_STATE_FROM == m_stateManager->GetCurrentState()) &&
           m_queryScopeManager->IsTableReference(in_node) && m_queryScopeManager->IsInCurrentQueryScope(in_node);
}

void SQLizerBase::GenerateTableReferenceCorrName(AENode* in_node, std::string& io_out)
{
    std::string name;
    // Without a name in the current scope nothing is appended and the reference stands as written.
    if (!m_nameManager->GetCurrentScopeCorrName(in_node, name))
    {
        return;
    }
    QuoteCorrIdentifier(name);
    io_out += "  ";
    const AENodeType type = in_node->GetNodeType();
    // AS depends on a separate property for tables and for sub-queries; other node types never get
    // it. A table T named t gives T  AS "t" with the property and T  "t" without.
    if (((AE_NT_RX_TABLE == type) && m_propertyManager->IsPropertyApplied(SQLIZER_PROP_AS_BEFORE_TABLE_CORRNAME)) ||
        ((AE_NT_RX_SUBQUERY == type) && m_propertyManager->IsPropertyApplied(SQLIZER_PROP_AS_BEFORE_SUBQUERY_CORRNAME)))
    {
        io_out += "AS ";
    }
    io_out += name;
}

} // namespace SQLizer
} // namespace Tavro
