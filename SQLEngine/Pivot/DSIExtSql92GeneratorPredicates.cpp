// The SQL-92 generator's search conditions, joined tables, set operations
// and set functions.
#include "SQLEngine/DSIExtSql92GeneratorForPivot.h"

#include "GeneratorNodes.h"
#include "SQLEngine/Parser/PSParserStrings.h"

namespace Tavro {
namespace SQLEngine {

using namespace GeneratorNodes;
using Support::tavro_wstring;

namespace {

// "NOT " when the predicate's flag is the NOT marker.
void AddNotMarker(tavro_wstring& io_text, PSParseNode* in_flag)
{
    // An absent marker or any other flag adds nothing. The trailing blank lets the predicate's
    // keyword follow directly, as in x NOT IN.
    if (IsFlagOf(in_flag, PS_FLAG_NOT))
    {
        DSIExtSql92GeneratorForPivot::AddWordWithSpace(io_text, PS_NOT_STR);
    }
}

} // namespace

// Shared body of the six comparison operators. The node must have the type that belongs to the
// operator, so a node sent to the wrong method raises an error instead of being written with
// another operator. No parentheses are added; AND, OR and NOT put them around their own text.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateComparison(PSNonTerminalParseNode* in_node,
                                                               PSNonTerminalType in_type,
                                                               const tavro_wstring& in_operator)
{
    return ProcessBinary(Require(in_node, in_type), in_operator);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateEqualsOp(PSNonTerminalParseNode* in_node)
{
    return GenerateComparison(in_node, PS_NT_EQUALS_OP, PS_EQUALS_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateNotEqualsOp(PSNonTerminalParseNode* in_node)
{
    return GenerateComparison(in_node, PS_NT_NOT_EQUALS_OP, PS_NOTEQUALS_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateGreaterThanOp(PSNonTerminalParseNode* in_node)
{
    return GenerateComparison(in_node, PS_NT_GREATER_THAN_OP, PS_GREATERTHAN_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateGreaterThanOrEqualsOp(PSNonTerminalParseNode* in_node)
{
    return GenerateComparison(in_node, PS_NT_GREATER_THAN_OR_EQUALS_OP, PS_GREATERTHANOREQUALS_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateLessThanOp(PSNonTerminalParseNode* in_node)
{
    return GenerateComparison(in_node, PS_NT_LESS_THAN_OP, PS_LESSTHAN_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateLessThanOrEqualsOp(PSNonTerminalParseNode* in_node)
{
    return GenerateComparison(in_node, PS_NT_LESS_THAN_OR_EQUALS_OP, PS_LESSTHANOREQUALS_STR);
}

// The parentheses preserve the shape of the tree. An AND over (a OR b) and c comes out as ((a OR
// b) AND c); without the inner pair, AND would bind tighter and the text would mean a OR (b AND
// c).
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateAnd(PSNonTerminalParseNode* in_node)
{
    return InParentheses(ProcessBinary(Require(in_node, PS_NT_AND), PS_AND_STR));
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateOr(PSNonTerminalParseNode* in_node)
{
    return InParentheses(ProcessBinary(Require(in_node, PS_NT_OR), PS_OR_STR));
}

// The pair encloses NOT together with its operand, so the result can stand as an operand of any
// surrounding condition.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateNot(PSNonTerminalParseNode* in_node)
{
    return InParentheses(ProcessUnary(Require(in_node, PS_NT_NOT), PS_NOT_STR));
}

// The children are the tested value, the NOT flag and the range. The range is stored as an AND
// node with the two bounds as its children.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateBetweenPredicate(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_BETWEEN);
    PSParseNode* range = in_node->GetChild(2);
    // The bounds are read by index below, so the node's kind and its count of two are settled
    // before any text is built.
    if (!IsInnerNodeOf(range, PS_NT_AND) || (2 != range->GetChildCount()))
    {
        SETHROW_INVALID_PT();
    }
    tavro_wstring text(L"");
    AddWordWithSpace(text, Render(in_node->GetChild(0)));
    AddNotMarker(text, in_node->GetChild(1));
    AddWordWithSpace(text, PS_BETWEEN_STR);
    // The bounds are rendered one by one and the AND is written by hand. Passing the range through
    // GenerateAnd would wrap it, giving x BETWEEN (1 AND 5), which is not valid SQL; this way it
    // becomes x BETWEEN 1 AND 5.
    AddWordWithSpace(text, Render(range->GetChild(0)));
    AddWordWithSpace(text, PS_AND_STR);
    AddWord(text, Render(range->GetChild(1)));
    return text;
}

// The children are the tested value, the NOT flag and the right side.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateInPredicate(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_IN);
    tavro_wstring text(L"");
    AddWordWithSpace(text, Render(in_node->GetChild(0)));
    AddNotMarker(text, in_node->GetChild(1));
    AddWordWithSpace(text, PS_IN_STR);
    // No parentheses are added around the right side, so it has to bring its own; a value list
    // gets them from GenerateValueList, as in x NOT IN (1, 2).
    AddWord(text, Render(in_node->GetChild(2)));
    return text;
}

// The children are the value, the NOT flag, the pattern and an optional escape character. The
// fourth slot must exist even when it is empty, because it is read without a count check.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateLikePredicate(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_LIKE);
    tavro_wstring text(L"");
    AddWordWithSpace(text, Render(in_node->GetChild(0)));
    AddNotMarker(text, in_node->GetChild(1));
    AddWordWithSpace(text, PS_LIKE_STR);
    AddWord(text, Render(in_node->GetChild(2)));
    PSParseNode* escape = in_node->GetChild(3);
    if (IsPresent(escape))
    {
        // The pattern was written without a trailing blank, so the separator is added only when
        // ESCAPE follows. A predicate without ESCAPE thus ends right after its pattern.
        AddWord(text, PS_SPACE_STR);
        AddWordWithSpace(text, PS_ESCAPE_STR);
        AddWord(text, Render(escape));
    }
    return text;
}

// The flag works the other way round from BETWEEN, IN and LIKE: it is compared with the IS marker,
// and whatever is not that marker gives the NOT NULL form. The negation stands after IS, not
// before the keyword.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateNullPredicate(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_NULL);
    tavro_wstring text(L"");
    AddWordWithSpace(text, Render(in_node->GetChild(0)));
    AddWordWithSpace(text, PS_IS_STR);
    AddWord(text, IsFlagOf(in_node->GetChild(1), PS_FLAG_IS) ? PS_NULL_STR : PS_NOTNULL_STR);
    return text;
}

// The operand is rendered as it stands, with no parentheses added here, so the subquery's own text
// has to supply them.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateExistsPredicate(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_EXISTS);
    tavro_wstring text(L"");
    AddWordWithSpace(text, PS_EXISTS_STR);
    AddWord(text, Render(in_node->GetChild(0)));
    return text;
}

// The quantifier belongs between the operator and the right operand, as in x > ALL (...). The
// comparison under child 0 is therefore taken apart here rather than rendered whole.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateQuantifiedComparisonPredicate(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_QUANTIFIED_COMPARISON_PREDICATE);
    PSParseNode* comparison = in_node->GetChild(0);
    tavro_wstring text(L"");
    AddWordWithSpace(text, Render(comparison->GetChild(0)));
    // The operator comes from the comparison node's own text, so one body serves every comparison
    // operator without a switch over node types.
    AddWordWithSpace(text, comparison->ToString());
    AddWordWithSpace(text, in_node->GetChild(1)->ToString());
    AddWord(text, Render(comparison->GetChild(1)));
    return text;
}

// Supplies the parentheses that GenerateInPredicate does not write.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateValueList(PSNonTerminalParseNode* in_node)
{
    return InParentheses(ProcessList(Require(in_node, PS_NT_VALUE_LIST)));
}

// A cross join has no condition, so it is written as a plain binary operator and does not pass
// through ProcessQualifiedJoin, which insists on a third child.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateCrossJoin(PSNonTerminalParseNode* in_node)
{
    return InParentheses(ProcessBinary(Require(in_node, PS_NT_CROSS_JOIN), PS_CROSSJOIN_STR));
}

// Checks the join's type and wraps its text. The parentheses keep nested joins grouped as in the
// tree: a join whose right side is itself a join stays a JOIN (b JOIN c ...) and is not read from
// left to right.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateParenthesisedJoin(PSNonTerminalParseNode* in_node,
                                                                      PSNonTerminalType in_type)
{
    return InParentheses(ProcessQualifiedJoin(Require(in_node, in_type)));
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateInnerJoin(PSNonTerminalParseNode* in_node)
{
    return GenerateParenthesisedJoin(in_node, PS_NT_INNER_JOIN);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateLeftOuterJoin(PSNonTerminalParseNode* in_node)
{
    return GenerateParenthesisedJoin(in_node, PS_NT_LEFT_OUTER_JOIN);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateRightOuterJoin(PSNonTerminalParseNode* in_node)
{
    return GenerateParenthesisedJoin(in_node, PS_NT_RIGHT_OUTER_JOIN);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateFullOuterJoin(PSNonTerminalParseNode* in_node)
{
    return GenerateParenthesisedJoin(in_node, PS_NT_FULL_OUTER_JOIN);
}

// Writes left side, join keyword, right side and condition without parentheses, so that the join
// methods can add a pair and the escape sequence can add braces. The keyword is the node's own
// text, which is why no join type is passed in.
tavro_wstring DSIExtSql92GeneratorForPivot::ProcessQualifiedJoin(PSParseNode* in_node)
{
    // The condition's slot must exist even if it is empty: two children are an error, while three
    // with an empty last one give a join without ON.
    if (3 != RequireNode(in_node)->GetChildCount())
    {
        SETHROW_INVALID_ARG();
    }
    tavro_wstring text(L"");
    AddWordWithSpace(text, Render(in_node->GetChild(0)));
    AddWordWithSpace(text, in_node->ToString());
    AddWord(text, Render(in_node->GetChild(1)));
    PSParseNode* condition = in_node->GetChild(2);
    if (IsPresent(condition))
    {
        // The blank after the condition stays: the callers close the
        // parenthesis or brace right after it.
        AddWord(text, PS_SPACE_STR);
        AddWordWithSpace(text, PS_ON_STR);
        AddWordWithSpace(text, Render(condition));
    }
    return text;
}

// Writes an outer join in the ODBC escape form, with the join between the braces.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateOuterJoinEscapeSequence(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_OUTER_JOIN_VT);
    tavro_wstring text(PS_LBRACE_STR);
    AddWordWithSpace(text, PS_OUTERJOINVT_STR);
    // ProcessQualifiedJoin is called directly because rendering the child through its own join
    // method would put a pair of parentheses inside the braces.
    AddWord(text, ProcessQualifiedJoin(in_node->GetChild(0)));
    AddWord(text, PS_RBRACE_STR);
    return text;
}

// The parentheses make the union one unit, so it keeps its grouping as an operand of another set
// operation. This matters when UNION and UNION ALL are mixed: (a UNION ALL b) UNION c removes
// duplicates from the whole, a UNION ALL (b UNION c) only from the right part.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateUnion(PSNonTerminalParseNode* in_node)
{
    return InParentheses(ProcessBinary(Require(in_node, PS_NT_UNION), PS_UNION_STR));
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateUnionAll(PSNonTerminalParseNode* in_node)
{
    return InParentheses(ProcessBinary(Require(in_node, PS_NT_UNION_ALL), PS_UNIONALL_STR));
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateExcept(PSNonTerminalParseNode* in_node)
{
    return ProcessBinary(Require(in_node, PS_NT_EXCEPT), PS_EXCEPT_STR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateExceptAll(PSNonTerminalParseNode* in_node)
{
    return ProcessBinary(Require(in_node, PS_NT_EXCEPT_ALL), PS_EXCEPTALL_STR);
}

// Only checks that the node has the caller's type; the text is then built the same way for every
// set function.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSetFunction(PSNonTerminalParseNode* in_node,
                                                                PSNonTerminalType in_type)
{
    return ProcessSetFunction(Require(in_node, in_type));
}

// The function name is the node's own text, not something derived from its type. Child 0 is the
// quantifier's slot and child 1 the argument, so SUM with DISTINCT and x gives SUM(DISTINCT x),
// and with an empty quantifier SUM(x).
tavro_wstring DSIExtSql92GeneratorForPivot::ProcessSetFunction(PSParseNode* in_node)
{
    tavro_wstring text(RequireNode(in_node)->ToString());
    AddWord(text, PS_LPAREN_STR);
    PSParseNode* quantifier = in_node->GetChild(0);
    if (IsPresent(quantifier))
    {
        AddWordWithSpace(text, quantifier->ToString());
    }
    // The node may have no argument slot, so the count is tested before child 1 is read. The
    // quantifier's slot above is read without such a test and must always be there.
    if (in_node->GetChildCount() > 1)
    {
        PSParseNode* argument = in_node->GetChild(1);
        if (IsPresent(argument))
        {
            AddWord(text, Render(argument));
        }
    }
    AddWord(text, PS_RPAREN_STR);
    return text;
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateAvg(PSNonTerminalParseNode* in_node)
{
    return GenerateSetFunction(in_node, PS_NT_AVG);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateCount(PSNonTerminalParseNode* in_node)
{
    return GenerateSetFunction(in_node, PS_NT_COUNT);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateMax(PSNonTerminalParseNode* in_node)
{
    return GenerateSetFunction(in_node, PS_NT_MAX);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateMin(PSNonTerminalParseNode* in_node)
{
    return GenerateSetFunction(in_node, PS_NT_MIN);
}

// The sample and population forms have separate node types, for the deviation here and for the
// variance below. Each method accepts only its own, so the two forms cannot be exchanged
// unnoticed.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateStdDev(PSNonTerminalParseNode* in_node)
{
    return GenerateSetFunction(in_node, PS_NT_STDDEV);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateStdDevPop(PSNonTerminalParseNode* in_node)
{
    return GenerateSetFunction(in_node, PS_NT_STDDEV_POP);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSum(PSNonTerminalParseNode* in_node)
{
    return GenerateSetFunction(in_node, PS_NT_SUM);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateVariance(PSNonTerminalParseNode* in_node)
{
    return GenerateSetFunction(in_node, PS_NT_VAR);
}

tavro_wstring DSIExtSql92GeneratorForPivot::GenerateVariancePop(PSNonTerminalParseNode* in_node)
{
    return GenerateSetFunction(in_node, PS_NT_VAR_POP);
}

} // namespace SQLEngine
} // namespace Tavro
