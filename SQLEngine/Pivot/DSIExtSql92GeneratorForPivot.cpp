// The SQL-92 generator's entry points, statements, clauses and the routines
// that every construct shares.
#include "SQLEngine/DSIExtSql92GeneratorForPivot.h"

#include "GeneratorNodes.h"
#include "SQLEngine/DSIExtParseTreeSqlVisitorForPivot.h"
#include "SQLEngine/Parser/PSParserStrings.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using namespace GeneratorNodes;
using Support::tavro_wstring;

namespace {

// The statements that have no text here: definitions, data changes, access
// control and session settings, and the return escape.
bool IsUnwrittenStatement(PSNonTerminalType in_type)
{
    switch (in_type)
    {
    case PS_NT_ALTER_TABLE_STATEMENT:
    case PS_NT_CREATE_INDEX_STATEMENT:
    case PS_NT_CREATE_TABLE_STATEMENT:
    case PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT:
    case PS_NT_CREATE_VIEW_STATEMENT:
    case PS_NT_DELETE_STATEMENT_SEARCHED:
    case PS_NT_DROP_INDEX_STATEMENT:
    case PS_NT_DROP_TABLE_STATEMENT:
    case PS_NT_DROP_VIEW_STATEMENT:
    case PS_NT_GRANT_STATEMENT:
    case PS_NT_INSERT_STATEMENT:
    case PS_NT_MERGE_STATEMENT:
    case PS_NT_RETURN_ESCAPE:
    case PS_NT_REVOKE_STATEMENT:
    case PS_NT_SET_CATALOG:
    case PS_NT_SET_SCHEMA:
    case PS_NT_UPDATE_STATEMENT_SEARCHED:
        return true;
    default:
        return false;
    }
}

// The statements that GenerateSqlFragment hands to GenerateSqlStatement: the
// queries, procedure calls and the statements without text (a return escape
// is no statement of its own there).
bool IsStatementKind(PSNonTerminalType in_type)
{
    return (PS_NT_SELECT_STATEMENT == in_type) || (PS_NT_TOP_LEVEL_SELECT_STATEMENT == in_type) ||
           (PS_NT_PROCEDURE_CALL == in_type) || ((PS_NT_RETURN_ESCAPE != in_type) && IsUnwrittenStatement(in_type));
}

bool IsListKind(PSNonTerminalType in_type)
{
    switch (in_type)
    {
    case PS_NT_COALESCE_LIST:
    case PS_NT_COLUMN_NAME_LIST:
    case PS_NT_GROUPBY_EXPRESSION_LIST:
    case PS_NT_PARAMETER_LIST:
    case PS_NT_ROW_VALUE_LIST:
    case PS_NT_SELECT_LIST:
    case PS_NT_SORT_SPECIFICATION_LIST:
    case PS_NT_VALUE_LIST:
        return true;
    default:
        return false;
    }
}

// Children of a SELECT statement by position.
enum SelectChild : size_t
{
    SELECT_QUANTIFIER = 0,
    SELECT_LIMIT = 1,
    SELECT_LIST = 2,
    SELECT_FROM = 3,
    SELECT_WHERE = 4,
    SELECT_GROUP_BY = 5,
    SELECT_HAVING = 6
};

} // namespace

DSIExtSql92GeneratorForPivot::DSIExtSql92GeneratorForPivot(bool, bool in_useLimitForm)
    : m_rootNode(nullptr), m_visitor(new DSIExtParseTreeSqlVisitorForPivot(*this)), m_useLimitForm(in_useLimitForm)
{
}

DSIExtSql92GeneratorForPivot::~DSIExtSql92GeneratorForPivot() = default;

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSqlStatement()
{
    if (nullptr == m_rootNode)
    {
        SETHROW_INVALID_ARG();
    }
    return GenerateSqlStatement(m_rootNode->GetRootNode());
}

void DSIExtSql92GeneratorForPivot::SetRootNode(PSRootParseNode* in_root)
{
    TAVRO_ASSERT(in_root);
    m_rootNode = in_root;
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSqlFragment(PSParseNode* in_node)
{
    const PSNonTerminalType type = RequireNode(in_node)->GetNonTerminalType();
    if (IsStatementKind(type))
    {
        return GenerateSqlStatement(in_node);
    }
    if (PS_NT_SORTED_SELECT_STATEMENT == type)
    {
        return GenerateOrderedQuery(in_node->GetChild(0), in_node->GetChild(1));
    }
    return Render(in_node);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSqlStatement(PSParseNode* in_node)
{
    const PSNonTerminalType type = RequireNode(in_node)->GetNonTerminalType();
    if (IsUnwrittenStatement(type))
    {
        SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
    }
    switch (type)
    {
    case PS_NT_SELECT_STATEMENT:
    {
        tavro_wstring text = GenerateSelectStmt(AsInnerNode(in_node));
        AddTrailingSelectLimit(text, in_node);
        return text;
    }
    case PS_NT_TOP_LEVEL_SELECT_STATEMENT:
        return GenerateOrderedQuery(in_node->GetChild(0), in_node->GetChild(1));
    case PS_NT_EXCEPT:
        return GenerateExcept(AsInnerNode(in_node));
    case PS_NT_EXCEPT_ALL:
        return GenerateExceptAll(AsInnerNode(in_node));
    case PS_NT_UNION:
        return GenerateUnion(AsInnerNode(in_node));
    case PS_NT_UNION_ALL:
        return GenerateUnionAll(AsInnerNode(in_node));
    case PS_NT_PROCEDURE_CALL:
        return GenerateProcedureCall(AsInnerNode(in_node));
    default:
        SETHROW_INVALID_OPR("GenerateSqlStatement");
    }
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateOrderedQuery(PSParseNode* in_select, PSParseNode* in_orderBy)
{
    tavro_wstring text(L"");
    AddWordWithSpace(text, GenerateSelectStmt(AsInnerNode(in_select)));
    AddWord(text, GenerateOrderByClause(AsInnerNode(in_orderBy)));
    AddTrailingSelectLimit(text, in_select);
    return text;
}

void DSIExtSql92GeneratorForPivot::AddTrailingSelectLimit(tavro_wstring& io_text, PSParseNode* in_select)
{
    PSParseNode* limit = in_select->GetChild(SELECT_LIMIT);
    if (IsPresent(limit) && (m_useLimitForm || IsInnerNodeOf(limit, PS_NT_SELECT_LIMIT_SKIP)))
    {
        AddWord(io_text, PS_SPACE_STR);
        AddWord(io_text, GenerateSelectLimit(AsInnerNode(limit)));
    }
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSelectLimit(PSNonTerminalParseNode* in_node)
{
    const PSNonTerminalType type = RequireNode(in_node)->GetNonTerminalType();
    if ((PS_NT_SELECT_LIMIT != type) && (PS_NT_SELECT_LIMIT_SKIP != type))
    {
        SETHROW_INVALID_ARG();
    }
    const bool hasOffset = (PS_NT_SELECT_LIMIT_SKIP == type);
    const bool isPercent = !hasOffset && (in_node->GetChildCount() > 1) && IsPresent(in_node->GetChild(1));
    if (isPercent && m_useLimitForm)
    {
        // LIMIT has no percentage: writing the count alone would change the
        // number of rows the query returns.
        SETHROW_INVALID_ARG();
    }

    tavro_wstring text(L"");
    AddWordWithSpace(text, (m_useLimitForm || hasOffset) ? PS_LIMIT_STR : PS_TOP_STR);
    const tavro_wstring first = Render(in_node->GetChild(0));
    if (hasOffset)
    {
        AddWordWithComma(text, first);
        AddWord(text, Render(in_node->GetChild(1)));
    }
    else if (isPercent)
    {
        AddWordWithSpace(text, first);
        AddWord(text, PS_PERCENT_STR);
    }
    else
    {
        AddWord(text, first);
    }
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSelectStmt(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_SELECT_STATEMENT);
    tavro_wstring text(L"");
    AddWordWithSpace(text, PS_SELECT_STR);

    PSParseNode* quantifier = in_node->GetChild(SELECT_QUANTIFIER);
    if (IsPresent(quantifier))
    {
        AddWordWithSpace(text, quantifier->ToString());
    }
    PSParseNode* limit = in_node->GetChild(SELECT_LIMIT);
    if (!m_useLimitForm && IsInnerNodeOf(limit, PS_NT_SELECT_LIMIT))
    {
        AddWordWithSpace(text, GenerateSelectLimit(AsInnerNode(limit)));
    }
    AddWord(text, GenerateSelectList(AsInnerNode(in_node->GetChild(SELECT_LIST))));

    PSParseNode* from = in_node->GetChild(SELECT_FROM);
    if (IsPresent(from))
    {
        AddWord(text, PS_SPACE_STR);
        AddWordWithSpace(text, PS_FROM_STR);
        AddWord(text, GenerateTableRefList(AsInnerNode(from)));
    }
    using Clause = tavro_wstring (DSIExtSql92GeneratorForPivot::*)(PSNonTerminalParseNode*);
    const std::pair<SelectChild, Clause> clauses[] = {
        {SELECT_WHERE, &DSIExtSql92GeneratorForPivot::GenerateWhereClause},
        {SELECT_GROUP_BY, &DSIExtSql92GeneratorForPivot::GenerateGroupByClause},
        {SELECT_HAVING, &DSIExtSql92GeneratorForPivot::GenerateHavingClause}};
    for (const auto& clause : clauses)
    {
        PSParseNode* child = in_node->GetChild(clause.first);
        if (IsPresent(child))
        {
            AddWord(text, PS_SPACE_STR);
            AddWord(text, (this->*clause.second)(AsInnerNode(child)));
        }
    }
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSelectList(PSNonTerminalParseNode* in_node)
{
    return ProcessList(Require(in_node, PS_NT_SELECT_LIST));
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateTableRefList(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_TABLE_REFERENCE_LIST);
    tavro_wstring text(L"");
    PSNodeIterator children = in_node->GetChildren();
    for (bool first = true; children.HasMore(); first = false)
    {
        if (!first)
        {
            AddWordWithSpace(text, PS_CROSSJOIN_STR);
        }
        const tavro_wstring table = Render(children.GetNext());
        if (children.HasMore())
        {
            AddWordWithSpace(text, table);
        }
        else
        {
            AddWord(text, table);
        }
    }
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateClause(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type,
                                                           const tavro_wstring& in_keyword)
{
    Require(in_node, in_type);
    tavro_wstring text(L"");
    AddWordWithSpace(text, in_keyword);
    AddWord(text, Render(in_node->GetChild(0)));
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateWhereClause(PSNonTerminalParseNode* in_node)
{
    return GenerateClause(in_node, PS_NT_WHERE_CLAUSE, PS_WHERE_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateGroupByClause(PSNonTerminalParseNode* in_node)
{
    return GenerateClause(in_node, PS_NT_GROUP_BY, PS_GROUPBY_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateHavingClause(PSNonTerminalParseNode* in_node)
{
    return GenerateClause(in_node, PS_NT_HAVING, PS_HAVING_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateOrderByClause(PSNonTerminalParseNode* in_node)
{
    return GenerateClause(in_node, PS_NT_ORDER_BY, PS_ORDERBY_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::ProcessList(PSParseNode* in_node)
{
    if (!IsListKind(RequireNode(in_node)->GetNonTerminalType()))
    {
        SETHROW_INVALID_ARG();
    }
    tavro_wstring text(L"");
    const size_t count = in_node->GetChildCount();
    for (size_t i = 0; i < count; ++i)
    {
        AddWord(text, Render(in_node->GetChild(i)));
        if (i + 1 < count)
        {
            AddWordWithSpace(text, PS_COMMA_STR);
        }
    }
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::ProcessBinary(PSParseNode* in_node, const tavro_wstring& in_operator)
{
    if (2 != RequireNode(in_node)->GetChildCount())
    {
        SETHROW_INVALID_ARG();
    }
    tavro_wstring text(L"");
    AddWordWithSpace(text, Render(in_node->GetChild(0)));
    AddWordWithSpace(text, in_operator);
    AddWord(text, Render(in_node->GetChild(1)));
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::ProcessUnary(PSParseNode* in_node, const tavro_wstring& in_operator)
{
    if (1 != RequireNode(in_node)->GetChildCount())
    {
        SETHROW_INVALID_ARG();
    }
    tavro_wstring text(L"");
    AddWordWithSpace(text, in_operator);
    AddWord(text, Render(in_node->GetChild(0)));
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::Render(PSParseNode* in_child)
{
    RequireNode(in_child)->AcceptVisitor(*m_visitor);
    return m_visitor->GetString();
}

void DSIExtSql92GeneratorForPivot::AddWord(tavro_wstring& io_text, const tavro_wstring& in_word)
{
    io_text += in_word;
}

void DSIExtSql92GeneratorForPivot::AddWordWithSpace(tavro_wstring& io_text, const tavro_wstring& in_word)
{
    io_text += in_word;
    io_text += PS_SPACE_STR;
}

void DSIExtSql92GeneratorForPivot::AddWordWithComma(tavro_wstring& io_text, const tavro_wstring& in_word)
{
    io_text += in_word;
    io_text += PS_COMMA_STR;
    io_text += PS_SPACE_STR;
}

void DSIExtSql92GeneratorForPivot::AddWordWithPeriod(tavro_wstring& io_text, const tavro_wstring& in_word)
{
    io_text += in_word;
    io_text += PS_PERIOD_STR;
}

} // namespace SQLEngine
} // namespace Tavro
