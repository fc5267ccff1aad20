// The parse-tree builder's factories: marker numbering, the registry,
// interval precisions, the CAST and CONVERT target shapes and the return
// escape.
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ParserTesting::LimitConnection;
using ParserTesting::RaisedBy;
using Tavro::Support::tavro_wstring;

// gtest makes a new fixture for each test, so marker numbers start at 1 and the registry starts
// empty whatever ran before. Tests hold plain pointers to nodes that m_builder has registered, and
// use them while it lives.
class BuilderTest : public ::testing::Test
{
protected:
    BuilderTest() : m_checker(&m_connection, true, false), m_builder(m_connection, m_checker, tavro_wstring(L"x"))
    {
        PSNonTerminalParseNode::InitializeMaps();
    }

    // The cast is unchecked: pass only a node made by BuildParameterNode or
    // BuildDefaultParameterNode.
    uint16_t IndexOf(PSParseNode* in_node) { return static_cast<PSParameterParseNode*>(in_node)->GetIndex(); }

    // Reads direct children only, so the expected lists below also show that arguments were added
    // flat and not as a nested list.
    std::vector<std::string> ChildTexts(PSParseNode* in_node)
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < in_node->GetChildCount(); ++i)
        {
            texts.push_back(in_node->GetChild(i)->ToString().GetAsUTF8());
        }
        return texts;
    }

    // Declaration order matters: members are initialised in this order, the checker takes the
    // connection's address and the builder takes both.
    LimitConnection m_connection;
    PSLimitChecker m_checker;
    PSParseTreeBuilder m_builder;
};

TEST_F(BuilderTest, MarkersAreNumberedInOrderAndDefaultsKeepTheCounter)
{
    EXPECT_EQ(1, IndexOf(m_builder.BuildParameterNode()));
    EXPECT_EQ(2, IndexOf(m_builder.BuildParameterNode()));
    PSParseNode* byDefault = m_builder.BuildDefaultParameterNode();
    // 65535 is the largest uint16_t; the default marker carries it instead of taking number 3,
    // which goes to the next ordinary marker.
    EXPECT_EQ(65535, IndexOf(byDefault));
    EXPECT_TRUE(static_cast<PSParameterParseNode*>(byDefault)->IsDefaultValue());
    EXPECT_EQ(3, IndexOf(m_builder.BuildParameterNode()));
    EXPECT_EQ(4u, m_builder.GetRegisteredCount());
}

TEST_F(BuilderTest, RemoveHandsARegisteredNodeBackOnce)
{
    PSParseNode* node = m_builder.BuildNullNode();
    m_builder.BuildNullNode();
    auto removed = m_builder.Remove(*node);
    EXPECT_EQ(node, removed.Get());
    EXPECT_EQ(1u, m_builder.GetRegisteredCount());
    // removed is still in scope, so node can be dereferenced again although the builder has given
    // it up. A second removal yields null, not a second owner.
    EXPECT_TRUE(m_builder.Remove(*node).IsNull());
}

// The rows fix the accepted ranges: leading 1 and 9 pass while 0 and 10 raise, fractional 0 passes
// while 10 raises. A precision left out becomes 9, even the fractional one of a DAY interval,
// which has no seconds field.
TEST_F(BuilderTest, IntervalPrecisions)
{
    PSParseNode* absent = m_builder.BuildNullNode();
    const struct
    {
        PSIntervalDataType m_type;
        const char* m_leading; // null: none given
        const char* m_fractional;
        // An empty key means that nothing is to be raised; in rows with a key the two numbers that
        // follow are not compared, as the loop moves on first.
        const char* m_key;
        uint32_t m_leadingPrecision;
        uint32_t m_fractionalPrecision;
    } cases[] = {
        {PS_IDT_DAY, "0", nullptr, "LeadingPrecisionRangeError", 0, 0},
        {PS_IDT_DAY, "10", nullptr, "LeadingPrecisionRangeError", 0, 0},
        {PS_IDT_DAY, "9", nullptr, "", 9, 9},
        {PS_IDT_DAY, "1", nullptr, "", 1, 9},
        {PS_IDT_DAY_TO_SECOND, nullptr, "10", "FractionalPrecisionRangeError", 0, 0},
        {PS_IDT_SECOND, "2", "0", "", 2, 0},
        {PS_IDT_HOUR_TO_SECOND, nullptr, nullptr, "", 9, 9},
    };
    for (const auto& testCase : cases)
    {
        PSParseNode* leading =
            testCase.m_leading ? m_builder.BuildLiteralNode(testCase.m_leading, PS_LT_UNSIGNED_INT) : absent;
        PSParseNode* fractional =
            testCase.m_fractional ? m_builder.BuildLiteralNode(testCase.m_fractional, PS_LT_UNSIGNED_INT) : nullptr;
        PSParseNode* dataType = nullptr;
        const auto raised =
            RaisedBy([&] { dataType = m_builder.BuildIntervalDataTypeNode(testCase.m_type, leading, fractional); });
        EXPECT_EQ(testCase.m_key, raised.m_key);
        if (raised.m_raised)
        {
            EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, raised.m_state);
            EXPECT_TRUE(raised.m_parameters.empty());
            continue;
        }
        ASSERT_TRUE(dataType);
        EXPECT_EQ(PS_NT_DATA_TYPE, dataType->GetNonTerminalType());
        ASSERT_EQ(1u, dataType->GetChildCount());
        auto* interval = static_cast<PSIntervalDataTypeParseNode*>(dataType->GetChild(0));
        EXPECT_EQ(testCase.m_leadingPrecision, interval->GetLeadingFieldPrecision());
        EXPECT_EQ(testCase.m_fractionalPrecision, interval->GetFractionalSecondsPrecision());
    }
    // A precision that is no number is the converter's error.
    EXPECT_TRUE(RaisedBy([&] {
                    // The text x is labelled an unsigned integer, so it gets as far as the
                    // conversion. Which key is raised is left open.
                    m_builder.BuildIntervalDataTypeNode(PS_IDT_DAY, m_builder.BuildLiteralNode("x", PS_LT_UNSIGNED_INT),
                                                        nullptr);
                }).m_raised);
}

// A quoted value loses its quotes and outer blanks and then takes the sign in front: minus with '
// 5 ' gives -5. An unquoted 5 stays 5 with its sign dropped, and an empty quoted value with a
// minus leaves the bare sign.
TEST_F(BuilderTest, IntervalLiteralTexts)
{
    PSParseNode* minus = m_builder.BuildLiteralNode("-", PS_LT_KEYWORD);
    const struct
    {
        PSParseNode* m_sign;
        const char* m_value;
        const char* m_text;
    } cases[] = {
        {minus, "'  5 '", "-5"},
        {m_builder.BuildNullNode(), "'  5 '", "5"},
        {minus, "5", "5"},
        {minus, "''", "-"},
    };
    for (const auto& testCase : cases)
    {
        PSParseNode* literal = m_builder.BuildIntervalLiteralNode(
            PS_LT_INTERVAL_DAY, testCase.m_sign, m_builder.BuildLiteralNode(testCase.m_value, PS_LT_CHAR_STR),
            nullptr, nullptr);
        ASSERT_TRUE(literal);
        EXPECT_EQ(testCase.m_text, literal->ToString().GetAsUTF8()) << testCase.m_value;
    }
    // Interval literals refuse a leading precision of 0 with the same key as interval types.
    EXPECT_EQ("LeadingPrecisionRangeError",
              RaisedBy([&] {
                  m_builder.BuildIntervalLiteralNode(PS_LT_INTERVAL_DAY, nullptr,
                                                     m_builder.BuildLiteralNode("'1'", PS_LT_CHAR_STR),
                                                     m_builder.BuildLiteralNode("0", PS_LT_UNSIGNED_INT), nullptr);
              }).m_key);
}

TEST_F(BuilderTest, CastTargetsOfBothShapes)
{
    PSParseNode* toSecond = m_builder.BuildIntervalDataTypeNode(
        PS_IDT_DAY_TO_SECOND, m_builder.BuildLiteralNode("3", PS_LT_UNSIGNED_INT), nullptr);
    PSParseNode* target = m_builder.BuildNonTerminalNode(PS_NT_VALUE_LIST);
    m_builder.AdaptDataTypeNodeForCastConvertParams(target, toSecond);
    // Read from the node after the target was filled, so adapting must leave the interval node in
    // its place under toSecond. Taking the name from there keeps its spelling out of this test.
    const std::string plain = static_cast<PSIntervalDataTypeParseNode*>(toSecond->GetChild(0))
                                  ->GetPlainTypeString()
                                  .GetAsUTF8();
    EXPECT_EQ((std::vector<std::string>{plain, "3", "9"}), ChildTexts(target));
    EXPECT_EQ(PS_LT_KEYWORD, target->GetChild(0)->GetLiteralType());
    // The default 9 was in no input text, yet it has to arrive as an ordinary number literal.
    EXPECT_EQ(PS_LT_UNSIGNED_INT, target->GetChild(2)->GetLiteralType());

    PSParseNode* day = m_builder.BuildIntervalDataTypeNode(PS_IDT_DAY, nullptr, nullptr);
    PSParseNode* dayTarget = m_builder.BuildNonTerminalNode(PS_NT_VALUE_LIST);
    m_builder.AdaptDataTypeNodeForCastConvertParams(dayTarget, day);
    EXPECT_EQ(2u, dayTarget->GetChildCount());

    // Any other type: its name, then the arguments of its second child.
    PSParseNode* name = m_builder.BuildIdentifierNode("VARCHAR", false);
    PSParseNode* arguments = m_builder.BuildNonTerminalNodeAndAdd(
        PS_NT_VALUE_LIST, m_builder.BuildLiteralNode("10", PS_LT_UNSIGNED_INT),
        m_builder.BuildLiteralNode("2", PS_LT_UNSIGNED_INT));
    PSParseNode* varchar = m_builder.BuildNonTerminalNodeAndAdd(PS_NT_DATA_TYPE, name, arguments);
    PSParseNode* plainTarget = m_builder.BuildNonTerminalNode(PS_NT_VALUE_LIST);
    m_builder.AdaptDataTypeNodeForCastConvertParams(plainTarget, varchar);
    EXPECT_EQ((std::vector<std::string>{"VARCHAR", "10", "2"}), ChildTexts(plainTarget));
}

TEST_F(BuilderTest, ReturnEscapesParseTheirStatementAndDoNotNest)
{
    PSParseNode* columns =
        m_builder.BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_NAME_LIST, m_builder.BuildIdentifierNode("id", false));
    const size_t before = m_builder.GetRegisteredCount();
    // The nested statement is parsed and its nodes belong to this builder;
    // a SELECT is no form of the return escape.
    const auto nested = RaisedBy([&] {
        m_builder.BuildReturnEscapeNode(columns, m_builder.BuildLiteralNode("'SELECT ?'", PS_LT_CHAR_STR));
    });
    EXPECT_EQ("InvalidParseTree", nested.m_key);
    // One of the new nodes is the quoted literal; more than two means that the escape itself added
    // at least two, and that they stay registered although the call raised.
    EXPECT_LT(before + 2, m_builder.GetRegisteredCount());

    // A nested statement's own syntax error names the nested text.
    const auto bad = RaisedBy([&] {
        m_builder.BuildReturnEscapeNode(columns, m_builder.BuildLiteralNode("'SELECT @'", PS_LT_CHAR_STR));
    });
    EXPECT_EQ("ParsingFailure", bad.m_key);
    // The marked text is the content of the literal without its quotes, not the x the outer
    // builder was made with.
    EXPECT_EQ((std::vector<std::string>{"syntax error", "SELECT @<<< ??? >>>"}), bad.m_parameters);

    PSLimitChecker copy(m_checker);
    // inner plays the builder of a nested statement: it is made from the outer builder and works
    // with its own copy of the checker.
    PSParseSubTreeBuilder inner(m_builder, copy, tavro_wstring(L"SELECT 1"));
    EXPECT_TRUE(inner.IsNested());
    const auto twice = RaisedBy([&] {
        inner.BuildReturnEscapeNode(columns, inner.BuildLiteralNode("'SELECT 1'", PS_LT_CHAR_STR));
    });
    EXPECT_EQ("ParsingFailure", twice.m_key);
    // The key is the one a syntax error has; the empty parameter list is what tells a refused
    // nesting apart.
    EXPECT_TRUE(twice.m_parameters.empty());
    EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, twice.m_state);
}

// The name has five characters but six bytes, as its accented letter takes two in UTF-8. The
// second hex escape ends where it should because the s after it is no hex digit.
TEST_F(BuilderTest, ColumnWidthsOfNodesCountUtf8Bytes)
{
    // Moves back from an error count what the lexer counted: bytes.
    EXPECT_EQ(6, PSAbstractParseTreeBuilder::GetColumnWidth(*m_builder.BuildIdentifierNode("caf\xC3\xA9s", false)));
    EXPECT_EQ(1, PSAbstractParseTreeBuilder::GetColumnWidth(*m_builder.BuildLiteralNode("7", PS_LT_UNSIGNED_INT)));
}

TEST_F(BuilderTest, ScratchBuffersAreZeroFilled)
{
    char* small = m_builder.AllocateUTF8Buffer(16);
    char* next = m_builder.AllocateUTF8Buffer(3);
    char* large = m_builder.AllocateUTF8Buffer(100000);
    ASSERT_TRUE(small && next && large);
    // The lengths are explicit because a string built from the pointer alone would stop at the
    // first zero byte and come out empty.
    EXPECT_EQ(std::string(16, '\0'), std::string(small, 16));
    EXPECT_EQ(std::string(100000, '\0'), std::string(large, 100000));
    // Pieces of one block never overlap.
    EXPECT_GE(next, small + 16);
}

} // namespace
