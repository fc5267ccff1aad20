// The generic generator's value expressions: arithmetic, lists, value
// sub-queries, proxies and renames, CASE, aggregates and scalar functions.
// Each child's text is taken from the visitor and moved or appended once, so
// that a wide expression costs the length of its text.
#include "driver/SQLizer/SQLizerBase.h"
#include "Support/NarrowStringUtilities.h"

#include "SQLizerNarrowText.h"

#include "driver/SQLizer/SQLizerAETreeVisitor.h"
#include "driver/SQLizer/SQLizerKeywords.h"
#include "driver/SQLizer/SQLizerNodeClasses.h"

#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cctype>

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

namespace {

// The same text as in the class's main source, so a refusal names one source path wherever it is
// raised.
const char* const SQLIZER_BASE_SOURCE_PATH = "SQLizer/SQLizerBase";
const char* const SQLIZER_LOG_NAMESPACE = "Tavro::FerrowODBC";
const char* const SQLIZER_BASE_CLASS_NAME = "SQLizerBase";

void LogEntrance(Support::ILogger* in_logger, const char* in_function)
{
    TAVRO_TRACE(4, "Entering function");
    // A null logger is allowed. The level must be above LOG_DEBUG; a logger set to exactly
    // LOG_DEBUG gets no entrance line.
    if ((nullptr != in_logger) && (in_logger->GetLogLevel() > Support::LOG_DEBUG))
    {
        in_logger->LogFunctionEntrance(SQLIZER_LOG_NAMESPACE, SQLIZER_BASE_CLASS_NAME, in_function);
    }
}

// The node's text through the visitor.
std::string TextThrough(SQLizerAETreeVisitor& in_visitor, AENode* in_node)
{
    // Does for the free helpers here what TextOf does for members: the text is taken out of the
    // visitor and survives the next visit.
    in_node->AcceptVisitor(in_visitor);
    return in_visitor.TakeQueryString();
}

void AppendThrough(SQLizerAETreeVisitor& in_visitor, AENode* in_node, std::string& io_out)
{
    in_node->AcceptVisitor(in_visitor);
    // Read at once, because the next visit makes the visitor's query string that of another node.
    io_out += in_visitor.GetQueryString();
}

// CASE [operand] when-list [ELSE value] END.
void GenerateCaseClause(std::string& out_text, SQLizerAETreeVisitor& in_visitor, AENode* in_whenList, AENode* in_else,
                        AENode* in_operand)
{
    // Replaces out_text. A null operand gives the searched form and a null in_else leaves ELSE
    // out, so operand x with one clause and an else value reads "CASE x WHEN 1 THEN 2 ELSE 3 END".
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    out_text = keywords.PS_CASE_STR;
    out_text += ' ';
    if (nullptr != in_operand)
    {
        AppendThrough(in_visitor, in_operand, out_text);
        out_text += ' ';
    }
    AppendThrough(in_visitor, in_whenList, out_text);
    if (nullptr != in_else)
    {
        out_text += ' ';
        out_text += keywords.PS_ELSE_STR;
        out_text += ' ';
        AppendThrough(in_visitor, in_else, out_text);
    }
    out_text += ' ';
    out_text += keywords.PS_END_STR;
}

// The operand list of a WHEN condition of the form NOT (x IS NULL); null
// for any other condition.
AENode* NotNullTestedOperand(AENode* in_condition)
{
    // The child count is tested before the first child is asked for, so a NOT without a child
    // counts as another condition.
    if ((AE_NT_BX_NOT != in_condition->GetNodeType()) || (0 == in_condition->GetChildCount()))
    {
        return nullptr;
    }
    AENode* test = in_condition->GetChild(0);
    return (AE_NT_BX_NULL == test->GetNodeType()) ? test->GetChild(0) : nullptr;
}

// The argument of a function call at the position; a missing one is a tree
// of a shape the handler cannot write, refused in its name.
AENode* ArgumentAt(AEScalarFn* in_node, size_t in_index, const char* in_operation)
{
    AEValueList* arguments = in_node->GetArguments();
    // Positions start at 0: asking for index 1 of a one-argument call fails here, as 1 <= 1. A
    // null argument list is refused the same way.
    if ((nullptr == arguments) || (arguments->GetChildCount() <= in_index))
    {
        SETHROW_INVALID_OPR_IN(in_operation, SQLIZER_BASE_SOURCE_PATH);
    }
    return arguments->GetChild(in_index);
}

} // namespace

// The parentheses keep the tree's grouping whatever the operators' precedence: an addition under a
// multiplication comes out as "((a + b) * c)". This holds for the other arithmetic handlers below
// as well.
void SQLizerBase::HandleAdd(AEAdd* in_node, std::string& io_out)
{
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), SQLizerKeywords().PS_PLUS_STR, io_out);
    SurroundWithParen(io_out);
}

// Here the parentheses matter even between equal operators: "(a - (b - c))" differs from "a - b -
// c".
void SQLizerBase::HandleSubtract(AESubtract* in_node, std::string& io_out)
{
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), SQLizerKeywords().PS_MINUS_STR, io_out);
    SurroundWithParen(io_out);
}

void SQLizerBase::HandleMultiply(AEMultiply* in_node, std::string& io_out)
{
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), SQLizerKeywords().PS_MULTIPLY_STR, io_out);
    SurroundWithParen(io_out);
}

void SQLizerBase::HandleDivide(AEDivide* in_node, std::string& io_out)
{
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), SQLizerKeywords().PS_DIVIDE_STR, io_out);
    SurroundWithParen(io_out);
}

// The operator goes in front, so x becomes "(- x)".
void SQLizerBase::HandleNegate(AENegate* in_node, std::string& io_out)
{
    GenerateUnaryExpr(in_node->GetChild(0), SQLizerKeywords().PS_MINUS_STR, true, io_out);
    SurroundWithParen(io_out);
}

void SQLizerBase::HandleValueList(AEValueList* in_node, std::string& io_out)
{
    // The WHEN clauses of a CASE are separated by a blank alone.
    const AENode* parent = in_node->GetParent();
    // The parent decides, since the same node type serves as argument list and as WHEN list; a
    // list without a parent gets commas.
    const bool isWhenList = (nullptr != parent) && ((AE_NT_VX_SIMPLECASE == parent->GetNodeType()) ||
                                                    (AE_NT_VX_SEARCHEDCASE == parent->GetNodeType()));
    const size_t count = in_node->GetChildCount();
    // Items a, b and c give "a, b, c". An empty list appends nothing, which lets a function with
    // an empty argument list end up as "NAME()".
    for (size_t index = 0; index < count; ++index)
    {
        if (0 != index)
        {
            if (!isWhenList)
            {
                io_out += ',';
            }
            io_out += ' ';
        }
        AppendTextOf(in_node->GetChild(index), io_out);
    }
}

void SQLizerBase::HandleValueSubQuery(AEValueSubQuery* in_node, std::string& io_out)
{
    io_out += '(';
    AppendTextOf(in_node->GetChild(0), io_out);
    // The blank after the parenthesis is part of the text, so a following operator is preceded by
    // two blanks.
    io_out += ") ";
}

// The wrapper has no text of its own; its child is written in its place.
void SQLizerBase::HandleBooleanValueExpr(AEBooleanValueExpr* in_node, std::string& io_out)
{
    AppendTextOf(in_node->GetChild(0), io_out);
}

void SQLizerBase::HandleProxyColumn(AEProxyColumn* in_node, std::string& io_out)
{
    AEValueExpr* standsFor = in_node->GetRefVal().Get();
    if (nullptr == standsFor)
    {
        // A bound copy names only a column of another relation, which has
        // no text of its own here.
        DefaultHandle(in_node, io_out);
    }
    // The expression goes through the visitor, so it may come out as a visible correlation name
    // instead of in full.
    io_out = TextOf(standsFor);
}

// Only the renamed expression is written here. The " AS " part comes from
// GenerateDerivedColumnAlias, which the visitor calls after this handler when in a select list
// state, so a rename elsewhere shows no alias.
void SQLizerBase::HandleRename(AERename* in_node, std::string& io_out)
{
    io_out = TextOf(in_node->GetChild(0));
}

void SQLizerBase::HandleSimpleCase(AESimpleCase* in_node, std::string& io_out)
{
    // The children are the operand, the WHEN list and, only when there are three, the ELSE value.
    AENode* elseValue = (in_node->GetChildCount() >= 3) ? in_node->GetChild(2) : nullptr;
    GenerateCaseClause(io_out, GetTreeVisitor(), in_node->GetChild(1), elseValue, in_node->GetChild(0));
}

void SQLizerBase::HandleSearchedCase(AESearchedCase* in_node, std::string& io_out)
{
    // With no operand the positions shift by one against the simple form: the WHEN list is child 0
    // and the ELSE value child 1.
    AENode* whenList = in_node->GetChild(0);
    AENode* elseValue = (in_node->GetChildCount() >= 2) ? in_node->GetChild(1) : nullptr;
    // The tree builder writes COALESCE(a, b) as CASE WHEN NOT (a IS NULL)
    // THEN a ...; that shape is written back as COALESCE. With an ELSE the
    // CASE form stays: COALESCE has no place for the ELSE value.
    if (nullptr == elseValue)
    {
        // Collects the arguments while the clauses are checked. WHEN NOT (a IS NULL) THEN a,
        // followed by the same for b, leaves "a, b" here and gives "COALESCE(a, b)". One clause of
        // another shape discards it all and the CASE form is written.
        std::string coalesced;
        bool isCoalesce = true;
        const size_t count = whenList->GetChildCount();
        for (size_t index = 0; isCoalesce && (index < count); ++index)
        {
            // Child 0 of a clause is its condition, child 1 its THEN value.
            AENode* clause = whenList->GetChild(index);
            AENode* tested = NotNullTestedOperand(clause->GetChild(0));
            if (nullptr == tested)
            {
                isCoalesce = false;
                break;
            }
            std::string testedText = TextOf(tested);
            // The two are compared by their generated text, not as nodes. WHEN NOT (a IS NULL)
            // THEN b fails here, because COALESCE would return a and not b. The first text is held
            // in its own string while the second is made.
            isCoalesce = (testedText == TextOf(clause->GetChild(1)));
            coalesced += (0 == index) ? "" : ", ";
            coalesced += testedText;
        }
        if (isCoalesce)
        {
            io_out = "COALESCE(";
            io_out += coalesced;
            io_out += ')';
            return;
        }
    }
    // Also reached after a failed COALESCE attempt; the children are then visited again and the
    // texts made above are dropped.
    GenerateCaseClause(io_out, GetTreeVisitor(), whenList, elseValue, nullptr);
}

// Shared by both kinds of CASE: child 0 is a condition in the searched form and a value to compare
// with in the simple form, and the layout "WHEN x THEN y" is the same. The text replaces io_out.
void SQLizerBase::GenerateWhenClause(AENode* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    io_out = keywords.PS_WHEN_STR + " ";
    AppendTextOf(in_node->GetChild(0), io_out);
    io_out += ' ';
    io_out += keywords.PS_THEN_STR;
    io_out += ' ';
    AppendTextOf(in_node->GetChild(1), io_out);
}

void SQLizerBase::HandleSearchedWhenClause(AESearchedWhenClause* in_node, std::string& io_out)
{
    GenerateWhenClause(in_node, io_out);
}

void SQLizerBase::HandleSimpleWhenClause(AESimpleWhenClause* in_node, std::string& io_out)
{
    GenerateWhenClause(in_node, io_out);
}

// Each known function sets io_out to its name, then the quantifier and the single operand follow,
// as in "SUM(DISTINCT x)". An unknown function throws before its operand is visited.
void SQLizerBase::HandleAggrFunction(AEAggrFunction* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    switch (in_node->GetFunctionID())
    {
    case SE_FUNCT_AVG:
        io_out = keywords.PS_AVG_STR;
        break;
    case SE_FUNCT_COUNT:
        io_out = keywords.PS_COUNT_STR;
        break;
    case SE_FUNCT_MAX:
        io_out = keywords.PS_MAX_STR;
        break;
    case SE_FUNCT_MIN:
        io_out = keywords.PS_MIN_STR;
        break;
    case SE_FUNCT_SUM:
        io_out = keywords.PS_SUM_STR;
        break;
    default:
        SETHROW_INVALID_OPR_IN("SQLizerBase::HandleAggrFunction", SQLIZER_BASE_SOURCE_PATH);
    }
    io_out += '(';
    GenerateSetQuantifier(in_node->GetSetQuantifier(), io_out);
    AppendTextOf(in_node->GetChild(0), io_out);
    io_out += ')';
}

// COUNT(*) has neither quantifier nor operand to visit, so it does not go through
// HandleAggrFunction.
void SQLizerBase::HandleCountStarAggrFunction(AECountStarAggrFunction*, std::string& io_out)
{
    io_out = SQLizerKeywords().PS_COUNT_STR + "(*)";
}

// Used by HandleScalarFn alone among the handlers here; HandleCustomScalarFn and HandleExtract
// read the name from the node themselves, so a change to this method does not reach them.
void SQLizerBase::GenerateScalarFnName(AEScalarFn* in_node, std::string& out_text)
{
    out_text = NarrowText(in_node->GetScalarFnName());
}

void SQLizerBase::HandleScalarFn(AEScalarFn* in_node, std::string& io_out)
{
    GenerateScalarFnName(in_node, io_out);
    io_out += '(';
    // A call may have no argument list at all; it is then written as "NAME()". The commas come
    // from HandleValueList.
    if (AEValueList* arguments = in_node->GetArguments())
    {
        AppendTextOf(arguments, io_out);
    }
    io_out += ')';
}

void SQLizerBase::HandleCustomScalarFn(AECustomScalarFn* in_node, std::string& io_out)
{
    io_out = NarrowText(in_node->GetScalarFnName());
    io_out += '(';
    if (AEValueList* arguments = in_node->GetArguments())
    {
        AppendTextOf(arguments, io_out);
    }
    io_out += ')';
}

// Writes the keyword form of the call, with FROM between the arguments instead of a comma: a field
// 'year' and a source d give "(YEAR FROM d)" after the function's name.
void SQLizerBase::HandleExtract(AEScalarFn* in_node, std::string& io_out)
{
    io_out = NarrowText(in_node->GetScalarFnName());
    std::string field = TextOf(ArgumentAt(in_node, 0, "SQLizerBase::HandleExtract"));
    // The field may arrive as a quoted literal, but this syntax takes a bare word, so every single
    // quote is removed before the text is put in upper case.
    field.erase(std::remove(field.begin(), field.end(), '\''), field.end());
    Support::StrToUpper(field);
    const std::string source = TextOf(ArgumentAt(in_node, 1, "SQLizerBase::HandleExtract"));
    io_out += '(';
    io_out += field;
    io_out += " FROM ";
    io_out += source;
    io_out += ')';
}

namespace {

// " NAME(first,second) ", both texts made before anything is written.
void AppendTwoArgumentCall(SQLizerAETreeVisitor& in_visitor, AEScalarFn* in_node, const char* in_name,
                           const char* in_operation, std::string& io_out)
{
    // Both calls use the same visitor, so the first text is kept in its own string. A missing
    // argument throws before io_out is changed.
    const std::string first = TextThrough(in_visitor, ArgumentAt(in_node, 0, in_operation));
    const std::string second = TextThrough(in_visitor, ArgumentAt(in_node, 1, in_operation));
    io_out += ' ';
    io_out += in_name;
    io_out += '(';
    io_out += first;
    io_out += ',';
    io_out += second;
    io_out += ") ";
}

} // namespace

// The name is fixed here and not read from the node, unlike in HandleScalarFn. Arguments y and x
// give " ATAN2(y,x) ", with a blank on either side and none after the comma.
void SQLizerBase::HandleAtan2(AEScalarFn* in_node, std::string& io_out)
{
    LogEntrance(GetLogger(), "HandleAtan2");
    AppendTwoArgumentCall(GetTreeVisitor(), in_node, "ATAN2", "SQLizerBase::HandleAtan2", io_out);
}

// The source text comes first and the length second, in the order of the node's arguments: "
// LEFT(s,3) ".
void SQLizerBase::HandleLeft(AEScalarFn* in_node, std::string& io_out)
{
    LogEntrance(GetLogger(), "HandleLeft");
    AppendTwoArgumentCall(GetTreeVisitor(), in_node, "LEFT", "SQLizerBase::HandleLeft", io_out);
}

void SQLizerBase::HandleRight(AEScalarFn* in_node, std::string& io_out)
{
    LogEntrance(GetLogger(), "HandleRight");
    AppendTwoArgumentCall(GetTreeVisitor(), in_node, "RIGHT", "SQLizerBase::HandleRight", io_out);
}

// Follows the pattern of the two-argument calls with one argument: its text is made first, so a
// refusal leaves io_out as it was, and 65 gives " CHAR(65) ".
void SQLizerBase::HandleChar(AEScalarFn* in_node, std::string& io_out)
{
    LogEntrance(GetLogger(), "HandleChar");
    const std::string argument = TextOf(ArgumentAt(in_node, 0, "SQLizerBase::HandleChar"));
    io_out += " CHAR(";
    io_out += argument;
    io_out += ") ";
}

} // namespace SQLizer
} // namespace Tavro
