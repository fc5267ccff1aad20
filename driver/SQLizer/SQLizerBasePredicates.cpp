// The generic generator's search conditions: AND, OR, NOT, TRUE and the
// predicates. A predicate writes a NOT that stands directly above it in its
// own form, so NOT itself adds only what no predicate below can write.
#include "driver/SQLizer/SQLizerBase.h"

#include "driver/SQLizer/SQLizerKeywords.h"
#include "driver/SQLizer/SQLizerNodeClasses.h"

#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SEQuantifierType.h"
#include "SQLEngine/SESqlEngineException.h"

#include <vector>

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

namespace {

const char* const SQLIZER_BASE_SOURCE_PATH = "SQLizer/SQLizerBase";

bool IsParentOfType(const AENode* in_node, AENodeType in_type)
{
    const AENode* parent = in_node->GetParent();
    return (nullptr != parent) && (in_type == parent->GetNodeType());
}

// The node types whose handlers write the NOT above them themselves.
bool WritesItsOwnNot(AENodeType in_type)
{
    switch (in_type)
    {
    case AE_NT_BX_AND:
    case AE_NT_BX_OR:
    case AE_NT_BX_COMPARISON:
    case AE_NT_BX_QUANTIFIEDCOMPARISON:
    case AE_NT_BX_EXISTS:
    case AE_NT_BX_IN:
    case AE_NT_BX_LIKE:
    case AE_NT_BX_NULL:
        return true;
    default:
        return false;
    }
}

// Whether the AND or OR below a node of the same connective joins more terms
// than a chain the parser leaves unbalanced. Written flat, the terms of a
// long list would nest as deep as the list is long in the server's parser;
// each such group goes between parentheses, so a balanced list nests as
// deep as its tree.
bool IsLongGroup(AENode* in_node)
{
    const AENodeType connective = in_node->GetNodeType();
    size_t terms = 0;
    std::vector<AENode*> pending{in_node};
    while (!pending.empty() && (terms <= PSAbstractParseTreeBuilder::LONGEST_UNBALANCED_CHAIN))
    {
        AENode* node = pending.back();
        pending.pop_back();
        if (connective != node->GetNodeType())
        {
            ++terms;
            continue;
        }
        pending.push_back(node->GetChild(0));
        pending.push_back(node->GetChild(1));
    }
    return terms > PSAbstractParseTreeBuilder::LONGEST_UNBALANCED_CHAIN;
}

} // namespace

void SQLizerBase::HandleAnd(AEAnd* in_node, std::string& io_out)
{
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), SQLizerKeywords().PS_AND_STR, io_out);
    const bool isInList = IsParentOfType(in_node, AE_NT_BX_AND) || IsParentOfType(in_node, AE_NT_BX_OR);
    if (!isInList || (IsParentOfType(in_node, AE_NT_BX_AND) && IsLongGroup(in_node)))
    {
        SurroundWithParen(io_out);
    }
    PrependNOT(in_node, io_out);
}

void SQLizerBase::HandleOr(AEOr* in_node, std::string& io_out)
{
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), SQLizerKeywords().PS_OR_STR, io_out);
    if (!IsParentOfType(in_node, AE_NT_BX_OR) || IsLongGroup(in_node))
    {
        SurroundWithParen(io_out);
    }
    PrependNOT(in_node, io_out);
}

void SQLizerBase::HandleNot(AENot* in_node, std::string& io_out)
{
    AENode* operand = in_node->GetChild(0);
    if (WritesItsOwnNot(operand->GetNodeType()))
    {
        AppendTextOf(operand, io_out);
        return;
    }
    // A NOT over a NOT, or over TRUE, which writes no NOT of its own: left
    // bare, TRUE would stand for the opposite of the condition.
    io_out += SQLizerKeywords().PS_NOT_STR;
    io_out += ' ';
    AppendTextOf(operand, io_out);
    SurroundWithParen(io_out);
}

void SQLizerBase::HandleBooleanTrue(AEBooleanTrue*, std::string& io_out)
{
    io_out = "TRUE";
}

void SQLizerBase::HandleComparison(AEComparison* in_node, std::string& io_out)
{
    std::string comparison;
    GenerateComparisonOperator(in_node->GetComparisonOp(), comparison);
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), comparison, io_out);
    SurroundWithParen(io_out);
    PrependNOT(in_node, io_out);
}

void SQLizerBase::HandleQuantifiedComparison(AEQuantifiedComparison* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    std::string comparison;
    GenerateComparisonOperator(in_node->GetComparisonOp(), comparison);
    comparison += ' ';
    switch (in_node->GetQuantifierType())
    {
    case SE_QUANT_ANY:
        comparison += keywords.PS_ANY_STR;
        break;
    case SE_QUANT_ALL:
        comparison += keywords.PS_ALL_STR;
        break;
    default:
        SETHROW_INVALID_OPR_IN("SQLizerBase::HandleQuantifiedComparison", SQLIZER_BASE_SOURCE_PATH);
    }
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), comparison, io_out);
    SurroundWithParen(io_out);
    PrependNOT(in_node, io_out);
}

void SQLizerBase::HandleExistsPredicate(AEExistsPredicate* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    if (IsParentOfType(in_node, AE_NT_BX_NOT))
    {
        io_out = keywords.PS_NOT_STR + " ";
    }
    io_out += keywords.PS_EXISTS_STR;
    io_out += " (";
    AppendTextOf(in_node->GetChild(0), io_out);
    io_out += ')';
}

void SQLizerBase::HandleInPredicate(AEInPredicate* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    AppendTextOf(in_node->GetChild(0), io_out);
    io_out += ' ';
    if (IsParentOfType(in_node, AE_NT_BX_NOT))
    {
        io_out += keywords.PS_NOT_STR;
        io_out += ' ';
    }
    io_out += keywords.PS_IN_STR;
    io_out += " (";
    AppendTextOf(in_node->GetChild(1), io_out);
    io_out += ')';
}

void SQLizerBase::HandleLikePredicate(AELikePredicate* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    std::string escape;
    if (in_node->HasEscapeCharacter())
    {
        escape = TextOf(in_node->GetEscapeCharacter());
    }
    std::string like;
    if (IsParentOfType(in_node, AE_NT_BX_NOT))
    {
        like = keywords.PS_NOT_STR + " ";
    }
    like += keywords.PS_LIKE_STR;
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), like, io_out);
    if (!escape.empty())
    {
        io_out += ' ';
        io_out += keywords.PS_ESCAPE_STR;
        io_out += ' ';
        io_out += escape;
    }
    SurroundWithParen(io_out);
}

void SQLizerBase::HandleNullPredicate(AENullPredicate* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    std::string test = keywords.PS_IS_STR + " ";
    if (IsParentOfType(in_node, AE_NT_BX_NOT))
    {
        test += keywords.PS_NOT_STR;
        test += ' ';
    }
    test += keywords.PS_NULL_STR;
    test += ' ';
    GenerateUnaryExpr(in_node->GetChild(0), test, false, io_out);
    SurroundWithParen(io_out);
}

} // namespace SQLizer
} // namespace Tavro
