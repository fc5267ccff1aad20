// Parse trees for the SQL-92 generator's tests: statements parsed by the
// real parser, and trees made by hand for the shapes that the grammar never
// gives (malformed nodes, kinds out of place).
#pragma once

#include "SQLEngine/DSIExtSql92GeneratorForPivot.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "parse_tree_testing.h"
#include "parser_testing.h"

#include <initializer_list>
#include <string>

namespace GeneratorTesting {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

inline tavro_wstring Wide(const std::string& in_text)
{
    return tavro_wstring(in_text.c_str(), static_cast<int32_t>(in_text.size()), Tavro::Support::ENC_UTF_8);
}

inline AutoPtr<PSRootParseNode> Parse(const std::string& in_sql)
{
    ParserTesting::LimitConnection connection;
    return PSParser::Parse(&connection, Wide(in_sql), false);
}

// The statement's text as the generator writes it through SetRootNode.
inline std::string GenerateStatement(const std::string& in_sql, bool in_useLimitForm)
{
    AutoPtr<PSRootParseNode> tree = Parse(in_sql);
    DSIExtSql92GeneratorForPivot generator(true, in_useLimitForm);
    generator.SetRootNode(tree.Get());
    return generator.GenerateSqlStatement().GetAsUTF8();
}

// The statement's text, or the key of what parsing or writing it raised.
inline std::string StatementOrKey(const std::string& in_sql, bool in_useLimitForm = false)
{
    std::string text;
    const ParserTesting::Raised raised =
        ParserTesting::RaisedBy([&] { text = GenerateStatement(in_sql, in_useLimitForm); });
    return raised.m_raised ? "raises " + raised.m_key : text;
}

// A hand-made tree: the registry owns every node it makes.
class TreeMaker : public ParseTreeTesting::NodeRegistry
{
public:
    TreeMaker() { PSNonTerminalParseNode::InitializeMaps(); }

    PSNonTerminalParseNode* N(PSNonTerminalType in_type, std::initializer_list<PSParseNode*> in_children = {})
    {
        return NonTerminal(in_type, in_children);
    }

    PSParseNode* Absent() { return Make<PSNullParseNode>(); }

    PSParseNode* Flag(PSNonTerminalType in_type, PSFlagValue in_flag)
    {
        return Make<PSFlagParseNode>(in_type, in_flag);
    }

    PSParseNode* Literal(const char* in_text, PSLiteralType in_kind = PS_LT_UNSIGNED_INT)
    {
        return Make<PSLiteralParseNode>(tavro_wstring(in_text), in_kind);
    }

    PSParseNode* Parameter() { return Make<PSParameterParseNode>(uint16_t(1), false); }

    PSParseNode* Interval(PSLiteralType in_kind, const char* in_text, uint32_t in_leading, uint32_t in_fraction)
    {
        return Make<PSIntervalLiteralParseNode>(in_kind, tavro_wstring(in_text), in_leading, in_fraction);
    }

    // A column by name alone.
    PSNonTerminalParseNode* Column(const char* in_name)
    {
        return N(PS_NT_COLUMN_REFERENCE, {Absent(), Absent(), Absent(), Identifier(in_name)});
    }

    // A call of a function: the name node and the argument list (none when
    // the list is empty).
    PSNonTerminalParseNode* Call(const char* in_name, std::initializer_list<PSParseNode*> in_arguments)
    {
        PSParseNode* arguments = (0 == in_arguments.size()) ? Absent() : N(PS_NT_PARAMETER_LIST, in_arguments);
        return N(PS_NT_SCALAR_OR_AGGR_FN,
                 {N(PS_NT_FUNC, {Make<PSScalarOrAggrFnParseNode>(tavro_wstring(in_name)), arguments})});
    }

    // A one-table SELECT of one item, with its row limit.
    PSNonTerminalParseNode* Select(PSParseNode* in_item, PSParseNode* in_limit)
    {
        PSNonTerminalParseNode* table =
            N(PS_NT_TABLE_REFERENCE, {N(PS_NT_TABLE_NAME, {Absent(), Identifier("t")}), Absent(), Absent()});
        return N(PS_NT_SELECT_STATEMENT, {Absent(), in_limit, N(PS_NT_SELECT_LIST, {in_item}),
                                          N(PS_NT_TABLE_REFERENCE_LIST, {table}), Absent(), Absent(), Absent()});
    }
};

// The text of a fragment, or the key of what writing it raised.
inline std::string FragmentOrKey(PSParseNode* in_node, bool in_useLimitForm = false)
{
    DSIExtSql92GeneratorForPivot generator(true, in_useLimitForm);
    std::string text;
    const ParserTesting::Raised raised =
        ParserTesting::RaisedBy([&] { text = generator.GenerateSqlFragment(in_node).GetAsUTF8(); });
    return raised.m_raised ? "raises " + raised.m_key : text;
}

} // namespace GeneratorTesting
