// The SQL-92 generator's function calls, CAST, CONVERT and EXTRACT, the CASE
// forms and procedure calls.
#include "SQLEngine/DSIExtSql92GeneratorForPivot.h"

#include "GeneratorNodes.h"

namespace Tavro {
namespace SQLEngine {

using namespace GeneratorNodes;
using Support::tavro_wstring;

namespace {

// The function node under a call: a plain function or a custom aggregate.
PSParseNode* FunctionOf(PSNonTerminalParseNode* in_call)
{
    // Child 0 of the call node holds the function node, whose own child 0 is the name and whose
    // later children hold the arguments.
    return in_call->GetChild(0);
}

// A call of CAST, CONVERT or EXTRACT by exactly that name (case matters).
PSParseNode* RequireNamedFunction(PSNonTerminalParseNode* in_call, const tavro_wstring& in_name)
{
    // A null call is rejected here, but the call's node type is not tested; the name comparison
    // below is what ties the call to CAST, CONVERT or EXTRACT.
    PSParseNode* function = FunctionOf(RequireNode(in_call));
    // The comparison is exact, so a name spelled "cast" does not match "CAST" and is refused as an
    // invalid argument.
    if (in_name != function->GetChild(0)->ToString())
    {
        SETHROW_INVALID_ARG();
    }
    return function;
}

// The argument list of CAST, CONVERT or EXTRACT: present, a parameter list,
// with at least (or, for EXTRACT, exactly) the count of arguments.
PSParseNode* RequireArguments(PSParseNode* in_function, size_t in_count, bool in_isExact)
{
    // Child 1 of a plain function node is its argument list. The kind is tested before the
    // children are counted, so a missing list or some other node raises a parse tree error instead
    // of being read as a list.
    PSParseNode* arguments = in_function->GetChild(1);
    if (!IsInnerNodeOf(arguments, PS_NT_PARAMETER_LIST))
    {
        SETHROW_INVALID_PT();
    }
    const size_t count = arguments->GetChildCount();
    // With in_count 2, four arguments pass when in_isExact is false and fail when it is true; one
    // argument fails either way.
    if ((count < in_count) || (in_isExact && (count != in_count)))
    {
        SETHROW_INVALID_PT();
    }
    return arguments;
}

} // namespace

// Writes name, opening parenthesis, arguments, closing parenthesis. The two kinds of function node
// keep their lists in different places: a custom aggregate has name, quantifier, list, while a
// plain function has name, list. The parentheses are written even without arguments, so a plain
// function F with no list becomes F().
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateScalarFn(PSNonTerminalParseNode* in_node)
{
    PSParseNode* function = FunctionOf(Require(in_node, PS_NT_SCALAR_OR_AGGR_FN));
    tavro_wstring text(function->GetChild(0)->ToString());
    AddWord(text, PS_LPAREN_STR);
    if (IsInnerNodeOf(function, PS_NT_CUSTOM_AGGR))
    {
        PSParseNode* quantifier = function->GetChild(1);
        if (IsPresent(quantifier))
        {
            // The blank separates the quantifier from the first argument, as in F(DISTINCT x).
            // Without a quantifier nothing is written, and the list follows the parenthesis
            // directly.
            AddWordWithSpace(text, quantifier->ToString());
        }
        AddWord(text, GenerateParameterList(AsInnerNode(function->GetChild(2))));
    }
    else
    {
        PSParseNode* arguments = function->GetChild(1);
        if (IsPresent(arguments))
        {
            // GenerateParameterList adds no parentheses of its own, so the pair written here is
            // the only one.
            AddWord(text, GenerateParameterList(AsInnerNode(arguments)));
        }
    }
    AddWord(text, PS_RPAREN_STR);
    return text;
}

// Collects the arguments after the value and the type, which are the type's length, precision or
// scale. For the arguments x, DECIMAL, 10, 2 the result is (10, 2). With only two arguments, or
// when the rest are absent, the result is empty, so callers can append it without a test.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateTypeParameters(PSParseNode* in_arguments)
{
    tavro_wstring text(L"");
    const size_t count = in_arguments->GetChildCount();
    // Indexes 0 and 1 are the value and the type, which the callers write themselves.
    for (size_t i = 2; i < count; ++i)
    {
        PSParseNode* parameter = in_arguments->GetChild(i);
        if (!IsPresent(parameter))
        {
            continue;
        }
        // Empty text means that no parameter has been written yet. Testing the text rather than
        // the index keeps the parenthesis and commas right when an earlier parameter is absent:
        // with index 2 absent and 5 at index 3, the result is (5).
        if (text.IsEmpty())
        {
            AddWord(text, PS_LPAREN_STR);
        }
        else
        {
            AddWordWithSpace(text, PS_COMMA_STR);
        }
        AddWord(text, parameter->ToString());
    }
    // Close only what was opened, or a type without parameters would end in a stray parenthesis.
    if (!text.IsEmpty())
    {
        AddWord(text, PS_RPAREN_STR);
    }
    return text;
}

// Turns the argument list back into the keyword form. The arguments x, DECIMAL, 10, 2 give CAST(x
// AS DECIMAL(10, 2)): the type parameters are separate arguments in the tree but belong directly
// behind the type name in the text.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateCastScalarFn(PSNonTerminalParseNode* in_node)
{
    PSParseNode* arguments = RequireArguments(RequireNamedFunction(in_node, PS_SF_CAST_STR), 2, false);
    tavro_wstring text(PS_SF_CAST_STR);
    AddWord(text, PS_LPAREN_STR);
    AddWordWithSpace(text, Render(arguments->GetChild(0)));
    AddWordWithSpace(text, PS_AS_STR);
    // A type name written bare stays bare; a delimited one stays delimited.
    PSParseNode* type = arguments->GetChild(1);
    // GenerateIdentifier delimits every name it is given, so an unquoted identifier is copied from
    // its own text instead. Inside delimiters a type name would no longer read as a keyword.
    AddWord(text, (IsIdentifier(type) && !type->IsQuoted()) ? type->ToString() : Render(type));
    AddWord(text, GenerateTypeParameters(arguments));
    AddWord(text, PS_RPAREN_STR);
    return text;
}

// Follows the same steps as CAST, but a comma stands between value and type instead of AS, and the
// type is rendered whatever kind of node it is.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateConvertScalarFn(PSNonTerminalParseNode* in_node)
{
    PSParseNode* arguments = RequireArguments(RequireNamedFunction(in_node, PS_SF_CONVERT_STR), 2, false);
    tavro_wstring text(PS_SF_CONVERT_STR);
    AddWord(text, PS_LPAREN_STR);
    AddWordWithComma(text, Render(arguments->GetChild(0)));
    AddWord(text, Render(arguments->GetChild(1)));
    AddWord(text, GenerateTypeParameters(arguments));
    AddWord(text, PS_RPAREN_STR);
    return text;
}

// EXTRACT takes a field and a source and nothing else, hence the exact count; there are no type
// parameters to append. The name is followed by a blank here, so the result has the form EXTRACT
// (YEAR FROM d).
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateExtractScalarFn(PSNonTerminalParseNode* in_node)
{
    PSParseNode* arguments = RequireArguments(RequireNamedFunction(in_node, PS_SF_EXTRACT_STR), 2, true);
    tavro_wstring text(L"");
    AddWordWithSpace(text, PS_SF_EXTRACT_STR);
    AddWord(text, PS_LPAREN_STR);
    AddWordWithSpace(text, Render(arguments->GetChild(0)));
    AddWordWithSpace(text, PS_FROM_STR);
    AddWord(text, Render(arguments->GetChild(1)));
    AddWord(text, PS_RPAREN_STR);
    return text;
}

// The operands sit in a list node of their own under the COALESCE node. A child of another kind is
// refused before ProcessList sees it.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateCoalesce(PSNonTerminalParseNode* in_node)
{
    PSParseNode* operands = Require(in_node, PS_NT_COALESCE)->GetChild(0);
    if (!IsInnerNodeOf(operands, PS_NT_COALESCE_LIST))
    {
        SETHROW_INVALID_ARG();
    }
    tavro_wstring text(PS_COALESCE_STR);
    AddWord(text, InParentheses(ProcessList(operands)));
    return text;
}

// Both operands are rendered and joined first, then wrapped as a whole, which gives NULLIF(a, b).
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateNullIf(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_NULLIF);
    tavro_wstring operands(L"");
    AddWordWithComma(operands, Render(in_node->GetChild(0)));
    AddWord(operands, Render(in_node->GetChild(1)));
    tavro_wstring text(PS_NULLIF_STR);
    AddWord(text, InParentheses(operands));
    return text;
}

// SQL-92 has no IF function, so the node is written as a searched CASE with one branch. Condition
// c with results a and b becomes CASE WHEN c THEN a ELSE b END. All three children are rendered
// without a presence test, so the else value is expected to be there.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateIf(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_IF);
    tavro_wstring text(L"");
    AddWordWithSpace(text, PS_CASE_STR);
    AddWordWithSpace(text, PS_WHEN_STR);
    AddWordWithSpace(text, Render(in_node->GetChild(0)));
    AddWordWithSpace(text, PS_THEN_STR);
    AddWordWithSpace(text, Render(in_node->GetChild(1)));
    AddWordWithSpace(text, PS_ELSE_STR);
    AddWordWithSpace(text, Render(in_node->GetChild(2)));
    AddWord(text, PS_END_STR);
    return text;
}

// Shared by both CASE forms, which differ only in the list and clause types they pass in. Each
// clause ends in a blank, so the text can be followed directly by another WHEN, by ELSE or by END;
// the callers rely on this and add no blank themselves.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateWhenClauses(PSParseNode* in_list, PSNonTerminalType in_listType,
                                                                PSNonTerminalType in_clauseType)
{
    // An empty list is refused too, because a CASE expression needs at least one WHEN.
    if (!IsInnerNodeOf(in_list, in_listType) || (0 == in_list->GetChildCount()))
    {
        SETHROW_INVALID_ARG();
    }
    tavro_wstring text(L"");
    PSNodeIterator clauses = in_list->GetChildren();
    while (clauses.HasMore())
    {
        PSParseNode* clause = clauses.GetNext();
        // Every clause is checked against the caller's type, so a clause of a simple CASE cannot
        // slip into a searched one or the other way round.
        if (!IsInnerNodeOf(clause, in_clauseType))
        {
            SETHROW_INVALID_ARG();
        }
        AddWordWithSpace(text, PS_WHEN_STR);
        AddWordWithSpace(text, Render(clause->GetChild(0)));
        AddWordWithSpace(text, PS_THEN_STR);
        AddWordWithSpace(text, Render(clause->GetChild(1)));
    }
    return text;
}

// Returns empty text when there is no ELSE, and otherwise text ending in a blank, so END can
// follow in both cases. A node that is present but is no ELSE clause is an error, not an absent
// one.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateElseClause(PSParseNode* in_else)
{
    tavro_wstring text(L"");
    if (IsPresent(in_else))
    {
        if (!IsInnerNodeOf(in_else, PS_NT_ELSE_CLAUSE))
        {
            SETHROW_INVALID_ARG();
        }
        AddWordWithSpace(text, PS_ELSE_STR);
        AddWordWithSpace(text, Render(in_else->GetChild(0)));
    }
    return text;
}

// Child 0 is the WHEN list and child 1 the optional ELSE. One branch without ELSE gives CASE WHEN
// c THEN a END, where the blank before END comes from the clause text.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSearchedCase(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_SEARCHED_CASE);
    tavro_wstring text(L"");
    AddWordWithSpace(text, PS_CASE_STR);
    AddWord(text,
            GenerateWhenClauses(in_node->GetChild(0), PS_NT_SEARCHED_WHEN_CLAUSE_LIST, PS_NT_SEARCHED_WHEN_CLAUSE));
    AddWord(text, GenerateElseClause(in_node->GetChild(1)));
    AddWord(text, PS_END_STR);
    return text;
}

// The operand compared with each WHEN value comes first, so the list and the ELSE sit one child
// later than in a searched CASE.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateSimpleCase(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_SIMPLE_CASE);
    tavro_wstring text(L"");
    AddWordWithSpace(text, PS_CASE_STR);
    AddWordWithSpace(text, Render(in_node->GetChild(0)));
    AddWord(text, GenerateWhenClauses(in_node->GetChild(1), PS_NT_SIMPLE_WHEN_CLAUSE_LIST, PS_NT_SIMPLE_WHEN_CLAUSE));
    AddWord(text, GenerateElseClause(in_node->GetChild(2)));
    AddWord(text, PS_END_STR);
    return text;
}

// Writes the call in the ODBC escape form, enclosed in braces. Child 0 tells whether a return
// value is wanted; child 1 holds the procedure name and its optional parameters.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateProcedureCall(PSNonTerminalParseNode* in_node)
{
    Require(in_node, PS_NT_PROCEDURE_CALL);
    tavro_wstring text(PS_LBRACE_STR);
    if (IsPresent(in_node->GetChild(0)))
    {
        // The marker ends in a blank, and one more stands before CALL.
        AddWordWithSpace(text, PS_RETURNVAL_STR);
    }
    AddWordWithSpace(text, PS_PROCEDURECALL_STR);
    PSParseNode* procedure = in_node->GetChild(1);
    AddWordWithSpace(text, GenerateProcedureName(AsInnerNode(procedure->GetChild(0))));
    PSParseNode* arguments = procedure->GetChild(1);
    // Without a parameter list no parentheses are written at all, unlike a scalar function, which
    // keeps an empty pair.
    if (IsPresent(arguments))
    {
        AddWordWithSpace(text, GenerateProcedureParamList(AsInnerNode(arguments)));
    }
    AddWord(text, PS_RBRACE_STR);
    return text;
}

// ProcessQualifiedName accepts table names as well, so the narrower check has to happen here.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateProcedureName(PSNonTerminalParseNode* in_node)
{
    return ProcessQualifiedName(Require(in_node, PS_NT_PROCEDURE_NAME));
}

// The parentheses are added here, whereas GenerateParameterList leaves them to its caller.
tavro_wstring DSIExtSql92GeneratorForPivot::GenerateProcedureParamList(PSNonTerminalParseNode* in_node)
{
    return InParentheses(ProcessList(RequireNode(in_node)));
}

} // namespace SQLEngine
} // namespace Tavro
