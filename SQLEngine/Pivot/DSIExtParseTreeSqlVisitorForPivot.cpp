#include "SQLEngine/DSIExtParseTreeSqlVisitorForPivot.h"

#include "GeneratorNodes.h"
#include "SQLEngine/DSIExtSql92GeneratorForPivot.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"

#include <algorithm>
#include <iterator>

namespace Tavro {
namespace SQLEngine {

using namespace GeneratorNodes;
using Support::tavro_wstring;

struct DSIExtParseTreeSqlVisitorForPivot::Route
{
    PSNonTerminalType m_type;
    Writer m_writer;
};

namespace {

template <typename Entry, size_t Count>
constexpr bool IsSortedByType(const Entry (&in_entries)[Count])
{
    for (size_t i = 1; i < Count; ++i)
    {
        if (!(in_entries[i - 1].m_type < in_entries[i].m_type))
        {
            return false;
        }
    }
    return true;
}

} // namespace

const DSIExtParseTreeSqlVisitorForPivot::Route* DSIExtParseTreeSqlVisitorForPivot::FindRoute(int32_t in_type)
{
    using Visitor = DSIExtParseTreeSqlVisitorForPivot;
    using Generator = DSIExtSql92GeneratorForPivot;
    // Every inner node the visitor writes, in the order of the kinds, and the
    // operation that writes it. Kinds not listed belong to the construct that
    // holds them (clauses, select and table lists, row limits, statements).
    static constexpr Route ROUTES[] = {
        {PS_NT_AND, &Visitor::Call<&Generator::GenerateAnd>},
        {PS_NT_AVG, &Visitor::Call<&Generator::GenerateAvg>},
        {PS_NT_BETWEEN, &Visitor::Call<&Generator::GenerateBetweenPredicate>},
        {PS_NT_BINARY_MINUS_SIGN, &Visitor::Call<&Generator::GenerateBinaryMinus>},
        {PS_NT_BINARY_PLUS_SIGN, &Visitor::Call<&Generator::GenerateBinaryPlus>},
        {PS_NT_COALESCE, &Visitor::Call<&Generator::GenerateCoalesce>},
        {PS_NT_COLUMN_REFERENCE, &Visitor::Call<&Generator::GenerateColumnReference>},
        {PS_NT_CONCAT_SIGN, &Visitor::Call<&Generator::GenerateConcat>},
        {PS_NT_COUNT, &Visitor::Call<&Generator::GenerateCount>},
        {PS_NT_CROSS_JOIN, &Visitor::Call<&Generator::GenerateCrossJoin>},
        {PS_NT_DATE_LITERAL, &Visitor::Call<&Generator::GenerateDateLiteral>},
        {PS_NT_DERIVED_COLUMN, &Visitor::Call<&Generator::GenerateDerivedColumn>},
        {PS_NT_DIVISION_SIGN, &Visitor::Call<&Generator::GenerateDivision>},
        {PS_NT_EQUALS_OP, &Visitor::Call<&Generator::GenerateEqualsOp>},
        {PS_NT_EXCEPT, &Visitor::Call<&Generator::GenerateExcept>},
        {PS_NT_EXCEPT_ALL, &Visitor::Call<&Generator::GenerateExceptAll>},
        {PS_NT_EXISTS, &Visitor::Call<&Generator::GenerateExistsPredicate>},
        {PS_NT_FULL_OUTER_JOIN, &Visitor::Call<&Generator::GenerateFullOuterJoin>},
        {PS_NT_GREATER_THAN_OP, &Visitor::Call<&Generator::GenerateGreaterThanOp>},
        {PS_NT_GREATER_THAN_OR_EQUALS_OP, &Visitor::Call<&Generator::GenerateGreaterThanOrEqualsOp>},
        {PS_NT_GROUPBY_EXPRESSION_LIST, &Visitor::Call<&Generator::GenerateGroupingColumnList>},
        {PS_NT_IF, &Visitor::Call<&Generator::GenerateIf>},
        {PS_NT_IN, &Visitor::Call<&Generator::GenerateInPredicate>},
        {PS_NT_INNER_JOIN, &Visitor::Call<&Generator::GenerateInnerJoin>},
        {PS_NT_LEFT_OUTER_JOIN, &Visitor::Call<&Generator::GenerateLeftOuterJoin>},
        {PS_NT_LESS_THAN_OP, &Visitor::Call<&Generator::GenerateLessThanOp>},
        {PS_NT_LESS_THAN_OR_EQUALS_OP, &Visitor::Call<&Generator::GenerateLessThanOrEqualsOp>},
        {PS_NT_LIKE, &Visitor::Call<&Generator::GenerateLikePredicate>},
        {PS_NT_MAX, &Visitor::Call<&Generator::GenerateMax>},
        {PS_NT_MIN, &Visitor::Call<&Generator::GenerateMin>},
        {PS_NT_MULTIPLICATION_SIGN, &Visitor::Call<&Generator::GenerateMultiplication>},
        {PS_NT_NOT, &Visitor::Call<&Generator::GenerateNot>},
        {PS_NT_NOT_EQUALS_OP, &Visitor::Call<&Generator::GenerateNotEqualsOp>},
        {PS_NT_NULL, &Visitor::Call<&Generator::GenerateNullPredicate>},
        {PS_NT_NULLIF, &Visitor::Call<&Generator::GenerateNullIf>},
        {PS_NT_OR, &Visitor::Call<&Generator::GenerateOr>},
        {PS_NT_OUTER_JOIN_VT, &Visitor::Call<&Generator::GenerateOuterJoinEscapeSequence>},
        {PS_NT_PROCEDURE_CALL, &Visitor::Call<&Generator::GenerateProcedureCall>},
        {PS_NT_QUANTIFIED_COMPARISON_PREDICATE, &Visitor::Call<&Generator::GenerateQuantifiedComparisonPredicate>},
        {PS_NT_RIGHT_OUTER_JOIN, &Visitor::Call<&Generator::GenerateRightOuterJoin>},
        {PS_NT_ROW_VALUE_LIST, &Visitor::Call<&Generator::GenerateRowValueConstructor>},
        {PS_NT_SCALAR_OR_AGGR_FN, &Visitor::WriteFunction},
        {PS_NT_SEARCHED_CASE, &Visitor::Call<&Generator::GenerateSearchedCase>},
        {PS_NT_SELECT_STATEMENT, &Visitor::WriteSubquery},
        {PS_NT_SET_QUANTIFIER_OPT, &Visitor::Call<&Generator::GenerateSetQuantifier>},
        {PS_NT_SIMPLE_CASE, &Visitor::Call<&Generator::GenerateSimpleCase>},
        {PS_NT_SORT_SPECIFICATION, &Visitor::Call<&Generator::GenerateSortSpecification>},
        {PS_NT_SORT_SPECIFICATION_LIST, &Visitor::Call<&Generator::GenerateSortSpecificationList>},
        {PS_NT_SORTED_SELECT_STATEMENT, &Visitor::WriteOrderedSubquery},
        {PS_NT_STDDEV, &Visitor::Call<&Generator::GenerateStdDev>},
        {PS_NT_STDDEV_POP, &Visitor::Call<&Generator::GenerateStdDevPop>},
        {PS_NT_SUM, &Visitor::Call<&Generator::GenerateSum>},
        {PS_NT_TABLE_NAME, &Visitor::Call<&Generator::GenerateTableName>},
        {PS_NT_TABLE_REFERENCE, &Visitor::Call<&Generator::GenerateTableReference>},
        {PS_NT_TIME_LITERAL, &Visitor::Call<&Generator::GenerateTimeLiteral>},
        {PS_NT_TIMESTAMP_LITERAL, &Visitor::Call<&Generator::GenerateTimestampLiteral>},
        {PS_NT_UNARY_MINUS_SIGN, &Visitor::Call<&Generator::GenerateUnaryMinus>},
        {PS_NT_UNARY_PLUS_SIGN, &Visitor::Call<&Generator::GenerateUnaryPlus>},
        {PS_NT_UNION, &Visitor::Call<&Generator::GenerateUnion>},
        {PS_NT_UNION_ALL, &Visitor::Call<&Generator::GenerateUnionAll>},
        {PS_NT_VALUE_LIST, &Visitor::Call<&Generator::GenerateValueList>},
        {PS_NT_VAR, &Visitor::Call<&Generator::GenerateVariance>},
        {PS_NT_VAR_POP, &Visitor::Call<&Generator::GenerateVariancePop>},
    };
    static_assert(IsSortedByType(ROUTES), "the routes are looked up by kind");
    const auto byType = [](const Route& in_route, int32_t in_wanted) { return in_route.m_type < in_wanted; };
    const Route* found = std::lower_bound(std::begin(ROUTES), std::end(ROUTES), in_type, byType);
    return ((std::end(ROUTES) != found) && (found->m_type == in_type)) ? found : nullptr;
}

DSIExtParseTreeSqlVisitorForPivot::DSIExtParseTreeSqlVisitorForPivot(DSIExtSql92GeneratorForPivot& in_generator)
    : m_generator(in_generator), m_text(L"")
{
}

void DSIExtParseTreeSqlVisitorForPivot::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    const Route* route = FindRoute(RequireNode(in_node)->GetNonTerminalType());
    if (nullptr == route)
    {
        SETHROW_INVALID_ARG();
    }
    // Assigned only once the whole text is made: a failure keeps the old one.
    m_text = (this->*(route->m_writer))(in_node);
}

void DSIExtParseTreeSqlVisitorForPivot::VisitNullParseNode(PSNullParseNode*)
{
    SETHROW_INVALID_OPR("VisitNullParseNode");
}

void DSIExtParseTreeSqlVisitorForPivot::VisitFlagParseNode(PSFlagParseNode* in_node)
{
    m_text = RequireNode(in_node)->ToString();
}

void DSIExtParseTreeSqlVisitorForPivot::VisitIdentifierParseNode(PSIdentifierParseNode* in_node)
{
    m_text = m_generator.GenerateIdentifier(RequireNode(in_node));
}

void DSIExtParseTreeSqlVisitorForPivot::VisitParameterParseNode(PSParameterParseNode* in_node)
{
    // An omitted argument of a call is a default parameter, not a marker:
    // it stays empty, so that the call keeps its count of markers.
    m_text = RequireNode(in_node)->IsDefaultValue() ? PS_EMPTY_STR : PS_PARAMETER_STR;
}

void DSIExtParseTreeSqlVisitorForPivot::VisitLiteralParseNode(PSLiteralParseNode* in_node)
{
    switch (RequireNode(in_node)->GetLiteralType())
    {
    case PS_LT_APPROX_NUM:
    case PS_LT_DECIMAL:
    case PS_LT_UNSIGNED_INT:
        m_text = m_generator.GenerateArithmeticLiteral(in_node);
        return;
    case PS_LT_CHAR_STR:
    case PS_LT_FORMAT_TEMPLATE:
        m_text = m_generator.GenerateCharacterLiteral(in_node);
        return;
    case PS_LT_KEYWORD:
        m_text = m_generator.GenerateDataTypeLiteral(in_node);
        return;
    case PS_LT_NULL:
        m_text = m_generator.GenerateNullLiteral(in_node);
        return;
    default:
        SETHROW_INVALID_ARG();
    }
}

void DSIExtParseTreeSqlVisitorForPivot::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node)
{
    m_text = m_generator.GenerateIntervalLiteral(RequireNode(in_node));
}

void DSIExtParseTreeSqlVisitorForPivot::VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* in_node)
{
    m_text = RequireNode(in_node)->ToString();
}

void DSIExtParseTreeSqlVisitorForPivot::VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* in_node)
{
    m_text = RequireNode(in_node)->ToString();
}

tavro_wstring DSIExtParseTreeSqlVisitorForPivot::WriteFunction(PSNonTerminalParseNode* in_node)
{
    const tavro_wstring& name = in_node->GetChild(0)->GetChild(0)->ToString();
    if (PS_SF_CONVERT_STR == name)
    {
        return m_generator.GenerateConvertScalarFn(in_node);
    }
    if (PS_SF_CAST_STR == name)
    {
        return m_generator.GenerateCastScalarFn(in_node);
    }
    if (PS_SF_EXTRACT_STR == name)
    {
        return m_generator.GenerateExtractScalarFn(in_node);
    }
    return m_generator.GenerateScalarFn(in_node);
}

tavro_wstring DSIExtParseTreeSqlVisitorForPivot::WriteSubquery(PSNonTerminalParseNode* in_node)
{
    tavro_wstring text = m_generator.GenerateSelectStmt(in_node);
    m_generator.AddTrailingSelectLimit(text, in_node);
    return InParentheses(text);
}

tavro_wstring DSIExtParseTreeSqlVisitorForPivot::WriteOrderedSubquery(PSNonTerminalParseNode* in_node)
{
    PSParseNode* select = in_node->GetChild(0);
    PSParseNode* orderBy = in_node->GetChild(1);
    if (!IsInnerNodeOf(select, PS_NT_SELECT_STATEMENT) || !IsInnerNodeOf(orderBy, PS_NT_ORDER_BY))
    {
        SETHROW_INVALID_PT();
    }
    tavro_wstring text = m_generator.GenerateSelectStmt(AsInnerNode(select));
    DSIExtSql92GeneratorForPivot::AddWord(text, PS_SPACE_STR);
    DSIExtSql92GeneratorForPivot::AddWord(text, m_generator.GenerateOrderByClause(AsInnerNode(orderBy)));
    m_generator.AddTrailingSelectLimit(text, select);
    return InParentheses(text);
}

} // namespace SQLEngine
} // namespace Tavro
