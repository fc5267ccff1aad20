// The return escape end to end: the quoted statement is parsed on its own
// and checked against the forms the connection declares it supports.
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParser.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ParserTesting::LimitConnection;
using ParserTesting::RaisedBy;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// The bits of the connection's mask: single-row insert, multiple-row insert,
// INSERT ... SELECT, UPDATE, DELETE.
constexpr uint32_t SINGLE = 0x1;
constexpr uint32_t MULTIPLE = 0x4;
constexpr uint32_t INSERT_SELECT = 0x10;
constexpr uint32_t UPDATE = 0x40;
constexpr uint32_t DELETE = 0x100;

struct ReturnEscapeCase
{
    const char* m_inner; // the quoted statement, quotes doubled
    uint32_t m_mask;
    const char* m_key; // empty when the escape is accepted
};

ParserTesting::Raised ParseUnder(const std::string& in_text, uint32_t in_mask, AutoPtr<PSRootParseNode>* out_tree)
{
    LimitConnection connection;
    connection.SetLimit(Tavro::DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE, in_mask);
    return RaisedBy([&] {
        AutoPtr<PSRootParseNode> tree = PSParser::Parse(&connection, tavro_wstring(in_text.c_str()), false);
        if (out_tree)
        {
            *out_tree = std::move(tree);
        }
    });
}

TEST(GrammarReturnEscapeTest, EachStatementNeedsItsFormInTheConnectionsMask)
{
    const std::vector<ReturnEscapeCase> cases = {
        {"INSERT INTO t VALUES (1), (2)", SINGLE, "RECMultipleValueInsertNotSupported"},
        {"INSERT INTO t VALUES (1), (2)", MULTIPLE, "RECMultipleValueInsertNotSupported"},
        {"INSERT INTO t VALUES (1), (2)", SINGLE | MULTIPLE, ""},
        {"INSERT INTO t VALUES (1)", SINGLE, ""},
        {"INSERT INTO t VALUES (1)", MULTIPLE, "RECSingleValueInsertNotSupported"},
        {"INSERT INTO t DEFAULT VALUES", SINGLE, ""},
        {"INSERT INTO t DEFAULT VALUES", MULTIPLE | INSERT_SELECT | UPDATE | DELETE,
         "RECSingleValueInsertNotSupported"},
        {"INSERT INTO t SELECT a FROM s", INSERT_SELECT, ""},
        {"INSERT INTO t SELECT a FROM s", SINGLE | MULTIPLE, "RECInsertSelectNotSupported"},
        {"UPDATE t SET a = ''x'' WHERE b = 1", UPDATE, ""},
        {"UPDATE t SET a = 1", DELETE, "RECUpdateNotSupported"},
        {"DELETE FROM t WHERE a = 1", DELETE, ""},
        {"DELETE FROM t", UPDATE, "RECDeleteNotSupported"},
        // A query returns rows of its own: the tree is not one the escape
        // may hold, whatever the mask.
        {"SELECT a FROM t", 0x1FF, "InvalidParseTree"},
        // The escape does not nest.
        {"{return a from ''INSERT INTO t VALUES (1)''}", 0x1FF, "ParsingFailure"},
    };
    for (const ReturnEscapeCase& testCase : cases)
    {
        const std::string text = std::string("{return a, b from '") + testCase.m_inner + "'}";
        const auto raised = ParseUnder(text, testCase.m_mask, nullptr);
        EXPECT_EQ(testCase.m_key, raised.m_key) << text << " under " << testCase.m_mask;
    }
}

// The escape's node holds the column names and the inner statement's own
// tree, whose markers are numbered from 1.
TEST(GrammarReturnEscapeTest, TheInnerStatementIsATreeOfItsOwnWithItsOwnMarkers)
{
    AutoPtr<PSRootParseNode> tree;
    const auto raised = ParseUnder("{return id from 'INSERT INTO t (a, b) VALUES (?, ?)'}", SINGLE, &tree);
    ASSERT_FALSE(raised.m_raised) << raised.m_key;
    PSParseNode* escape = tree->GetRootNode();
    ASSERT_EQ(PS_NT_RETURN_ESCAPE, escape->GetNonTerminalType());
    ASSERT_EQ(2u, escape->GetChildCount());
    EXPECT_EQ(PS_NT_COLUMN_NAME_LIST, escape->GetChild(0)->GetNonTerminalType());
    EXPECT_EQ("id", escape->GetChild(0)->GetChild(0)->ToString().GetAsUTF8());
    PSParseNode* insert = escape->GetChild(1);
    ASSERT_EQ(PS_NT_INSERT_STATEMENT, insert->GetNonTerminalType());
    PSParseNode* row = insert->GetChild(1)->GetChild(1)->GetChild(0);
    ASSERT_EQ(2u, row->GetChildCount());
    EXPECT_EQ(PS_DT_PARAMETER, row->GetChild(0)->GetDataType());
    EXPECT_EQ(1u, static_cast<PSParameterParseNode*>(row->GetChild(0))->GetIndex());
    EXPECT_EQ(2u, static_cast<PSParameterParseNode*>(row->GetChild(1))->GetIndex());
}

TEST(GrammarReturnEscapeTest, ExistsOnlyInBraces)
{
    const auto raised =
        ParseUnder("--(* vendor(Microsoft), product(ODBC) return a from 'DELETE FROM t' *)--", 0x1FF, nullptr);
    EXPECT_EQ("ParsingFailure", raised.m_key);
    ASSERT_EQ(2u, raised.m_parameters.size());
    EXPECT_EQ("syntax error", raised.m_parameters[0]);
}

} // namespace
