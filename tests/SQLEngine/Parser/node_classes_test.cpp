// The nine parse-node classes: what each answers and visits, the defaults
// that refuse, the flag keywords, the interval texts and type codes.
#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

#include "parse_tree_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using ParseTreeTesting::RaisedParameters;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

namespace {

// The name of the one operation a node's AcceptVisitor called, and with what.
class RecordingVisitor : public IParseTreeVisitor
{
public:
    // The names passed to Record are the ones that ClassCase::m_visit expects. Each override hands
    // on its node as a PSParseNode, so one Record serves all nine.
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override { Record("NonTerminal", in_node); }
    void VisitNullParseNode(PSNullParseNode* in_node) override { Record("Null", in_node); }
    void VisitFlagParseNode(PSFlagParseNode* in_node) override { Record("Flag", in_node); }
    void VisitIdentifierParseNode(PSIdentifierParseNode* in_node) override { Record("Identifier", in_node); }
    void VisitParameterParseNode(PSParameterParseNode* in_node) override { Record("Parameter", in_node); }
    void VisitLiteralParseNode(PSLiteralParseNode* in_node) override { Record("Literal", in_node); }
    void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node) override
    {
        Record("IntervalLiteral", in_node);
    }
    void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* in_node) override
    {
        Record("IntervalDataType", in_node);
    }
    void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* in_node) override
    {
        Record("ScalarOrAggrFn", in_node);
    }

    // Names are appended, not replaced: a node that called two operations would leave both names
    // run together, and one that called none an empty string. Neither equals an expected name.
    std::string m_calls;
    PSParseNode* m_node = nullptr;

private:
    void Record(const char* in_operation, PSParseNode* in_node)
    {
        m_calls += in_operation;
        m_node = in_node;
    }
};

// Sends a fresh visitor to the node and returns what it recorded. The node check also fails when
// no operation was called, as m_node is then still null.
std::string Visited(PSParseNode& in_node)
{
    RecordingVisitor visitor;
    in_node.AcceptVisitor(visitor);
    EXPECT_EQ(&in_node, visitor.m_node);
    return visitor.m_calls;
}

class ParseNodeTest : public ::testing::Test
{
protected:
    // Once for the whole suite is enough, because the maps belong to the process. Without them,
    // making a non-terminal node raises SEInvalidArgumentException.
    static void SetUpTestSuite() { PSNonTerminalParseNode::InitializeMaps(); }
};

struct ClassCase
{
    // Makes a new node at each call, owned by the AutoPtr it returns.
    std::function<AutoPtr<PSParseNode>()> m_make;
    PSDataType m_dataType;
    // For most classes this is the data type's name, a colon and the text. A non-terminal shows
    // just its kind's name, and interval literals add the name of their kind after a semicolon.
    std::string m_logString;
    std::string m_text;
    std::string m_visit;
    bool m_isQuoted;
};

// Only the class is named at the call; the argument types are deduced. They are taken by value, so
// what the returned function holds does not depend on the caller's variables.
template <class T, class... Args>
std::function<AutoPtr<PSParseNode>()> Maker(Args... in_args)
{
    // Captures copies, which keeps the arguments alive after Maker has returned.
    return [=] { return AutoPtr<PSParseNode>(new T(in_args...)); };
}

} // namespace

TEST_F(ParseNodeTest, EveryClassAnswersItsTypeLogStringTextAndVisitAndClonesAsItself)
{
    const tavro_wstring name(L"col1");
    // The two identifier rows have the same text and log string, so IsQuoted is the only answer
    // that tells them apart. A literal's text keeps its outer quotes and its doubled inner quote
    // exactly as given.
    const ClassCase cases[] = {
        {Maker<PSNonTerminalParseNode>(PS_NT_SELECT_STATEMENT), PS_DT_PARENT, "PS_NT_SELECT_STATEMENT", "SELECT",
         "NonTerminal", false},
        {Maker<PSIdentifierParseNode>(name, true), PS_DT_IDENTIFIER, "PS_DT_IDENTIFIER: col1", "col1", "Identifier",
         true},
        {Maker<PSIdentifierParseNode>(name, false), PS_DT_IDENTIFIER, "PS_DT_IDENTIFIER: col1", "col1", "Identifier",
         false},
        // No colon: a null node has nothing to show.
        {Maker<PSNullParseNode>(), PS_DT_NULL, "PS_DT_NULL", "NULL", "Null", false},
        {Maker<PSFlagParseNode>(PS_NT_SET_QUANTIFIER_OPT, PS_FLAG_DISTINCT), PS_DT_FLAG, "PS_DT_FLAG: DISTINCT",
         "DISTINCT", "Flag", false},
        {Maker<PSScalarOrAggrFnParseNode>(tavro_wstring(L"UCASE")), PS_DT_SCALARORAGGRFN, "PS_DT_SCALARORAGGRFN: UCASE",
         "UCASE", "ScalarOrAggrFn", false},
        {Maker<PSLiteralParseNode>(tavro_wstring(L"'it''s'"), PS_LT_CHAR_STR), PS_DT_LITERAL, "PS_DT_LITERAL: 'it''s'",
         "'it''s'", "Literal", false},
        // A default parameter: -1 as an unsigned 16-bit index.
        {Maker<PSParameterParseNode>(uint16_t(65535), true), PS_DT_PARAMETER, "PS_DT_PARAMETER: 65535", "?",
         "Parameter", false},
        {Maker<PSIntervalLiteralParseNode>(PS_LT_INTERVAL_YEAR, tavro_wstring(L"-1"), 2u, 0u), PS_DT_INTERVAL_LITERAL,
         "PS_DT_INTERVAL_LITERAL: -1; Year Interval", "-1", "IntervalLiteral", false},
        {Maker<PSIntervalDataTypeParseNode>(PS_IDT_DAY_TO_SECOND, 2u, 6u), PS_DT_INTERVAL_DATATYPE,
         "PS_DT_INTERVAL_DATATYPE: INTERVAL DAY(2) TO SECOND(6); ", "INTERVAL DAY(2) TO SECOND(6)", "IntervalDataType",
         false},
    };
    for (const ClassCase& entry : cases)
    {
        SCOPED_TRACE(entry.m_logString);
        AutoPtr<PSParseNode> node = entry.m_make();
        AutoPtr<PSParseNode> copy = node->Clone();
        // Original and copy go through the same checks, so a clone that lost its class or a member
        // shown here fails under the same trace. Both AutoPtrs outlive the raw pointers in this
        // list.
        for (PSParseNode* subject : {node.Get(), copy.Get()})
        {
            EXPECT_EQ(entry.m_dataType, subject->GetDataType());
            EXPECT_EQ(entry.m_logString, subject->GetLogString().GetAsUTF8());
            EXPECT_EQ(entry.m_text, subject->ToString().GetAsUTF8());
            EXPECT_EQ(entry.m_visit, Visited(*subject));
            EXPECT_EQ(entry.m_isQuoted, subject->IsQuoted());
            // Classes without children answer 0 here and do not refuse, unlike the child
            // operations in the next test. The select statement has 0 because none was added.
            EXPECT_EQ(0u, subject->GetChildCount());
        }
        // Equal answers would also come from a Clone that returned the node itself; this rules
        // that out.
        EXPECT_NE(node.Get(), copy.Get());
    }
}

TEST_F(ParseNodeTest, WhatAClassDoesNotCarryIsRefusedNamingTheOperationAndTheSourceFile)
{
    // These are declared before the parent node further down, which is given the address of one of
    // them, so they are destroyed after it.
    PSIdentifierParseNode identifier(tavro_wstring(L"a"), false);
    PSLiteralParseNode literal(tavro_wstring(L"1"), PS_LT_UNSIGNED_INT);
    PSNullParseNode null;
    PSFlagParseNode flag(PS_NT_DROP_BEHAVIOR, PS_FLAG_CASCADE);
    struct RefusedCase
    {
        std::string m_operation;
        std::function<void()> m_call;
    };
    // Each of these raises with two parameters, the operation's name and PSParseNode. They are the
    // base class's own answers, reached because the node's class does not provide the operation.
    const RefusedCase operations[] = {
        {"AddChild", [&] { identifier.AddChild(&literal); }},
        {"AddChildren", [&] { literal.AddChildren(&identifier); }},
        {"SetChild", [&] { null.SetChild(0, &literal); }},
        {"TakeChild", [&] { null.TakeChild(0); }},
        {"GetFlagValue", [&] { identifier.GetFlagValue(); }},
        {"GetIntervalDataType", [&] { literal.GetIntervalDataType(); }},
        {"GetLiteralType", [&] { flag.GetLiteralType(); }},
        {"GetNonTerminalType", [&] { literal.GetNonTerminalType(); }},
        {"GetAsNonTerminalParseNode", [&] { flag.GetAsNonTerminalParseNode(); }},
    };
    for (const RefusedCase& entry : operations)
    {
        // The extra parentheses are needed: the preprocessor does not group by braces and would
        // take the comma in the list for one between macro arguments.
        EXPECT_EQ((std::vector<std::string>{entry.m_operation, "PSParseNode"}),
                  RaisedParameters<SEInvalidOperationException>(entry.m_call));
    }

    // One child only, so index 1 is the first that is out of range.
    PSNonTerminalParseNode parent(PS_NT_SELECT_LIST);
    parent.AddChild(&identifier);
    struct ArgumentCase
    {
        std::string m_file;
        std::function<void()> m_call;
    };
    // These raise the other exception, which names only the source file. GetChild on a leaf
    // belongs here: it is an index out of range, not a refused operation. SetChild(1) on a parent
    // with one child is refused too, so it cannot be used to append. The flag fails because
    // CASCADE has no text, which both ToString and GetLogString need.
    const ArgumentCase arguments[] = {
        {"PSParseNode", [&] { identifier.GetChild(0); }},
        {"PSNonTerminalParseNode", [&] { parent.GetChild(1); }},
        {"PSNonTerminalParseNode", [&] { parent.SetChild(1, &literal); }},
        {"PSNonTerminalParseNode", [&] { parent.AddChild(nullptr); }},
        {"PSNonTerminalParseNode", [&] { parent.AddChildren(nullptr); }},
        {"PSNonTerminalParseNode", [&] { PSNonTerminalParseNode unnamed(static_cast<PSNonTerminalType>(150)); }},
        {"PSFlagParseNode", [&] { flag.ToString(); }},
        {"PSFlagParseNode", [&] { flag.GetLogString(); }},
    };
    for (const ArgumentCase& entry : arguments)
    {
        EXPECT_EQ(std::vector<std::string>{entry.m_file}, RaisedParameters<SEInvalidArgumentException>(entry.m_call));
    }
    // Nothing was changed by the refusals.
    ASSERT_EQ(1u, parent.GetChildCount());
    // The refused SetChild neither replaced the first child nor added a second.
    EXPECT_EQ(&identifier, parent.GetChild(0));
    // A non-terminal answers with itself, where the flag node above refused.
    EXPECT_EQ(&parent, parent.GetAsNonTerminalParseNode());
}

TEST_F(ParseNodeTest, FlagsAnswerTheirKeywordOrRefuseTheText)
{
    // By value; null where the flag has no text.
    const char* const texts[] = {
        "ALL",      "",        "AND", "ANY",     "AS",  "ASC",      "",       "DEFAULT", "DELETE", "DESC",
        "DISTINCT", "EXCLUDE", "IS",  "INCLUDE", "NOT", "NOT NULL", "NULL",   "OR",      "PERCENT", "PRIMARY KEY",
        "? = ",     "",        "",    "SELECT",  "",    "*",        "UNIQUE", "",        "USER"};
    // Keeps the table and the bounds used below in step: with a text missing, the last index, 28,
    // would read past the end.
    static_assert(29 == std::size(texts), "one text per flag value");
    // Starts one below the first value and ends one past the last, so both ends are tried.
    for (int32_t value = -1; value <= 29; ++value)
    {
        SCOPED_TRACE(value);
        const PSFlagParseNode flag(PS_NT_ACTION_TYPE, static_cast<PSFlagValue>(value));
        // The constructor takes any value, even -1 and 29, and gives it back unchanged; only
        // asking for the text is refused.
        EXPECT_EQ(value, flag.GetFlagValue());
        EXPECT_EQ(PS_NT_ACTION_TYPE, flag.GetNonTerminalType());
        // The range has to be tested before the table is read, since -1 and 29 are no valid index.
        // An empty entry marks a flag without text.
        const bool hasText = (0 <= value) && (value < 29) && ('\0' != *texts[value]);
        if (hasText)
        {
            EXPECT_EQ(texts[value], flag.ToString().GetAsUTF8());
            EXPECT_EQ(std::string("PS_DT_FLAG: ") + texts[value], flag.GetLogString().GetAsUTF8());
        }
        else
        {
            EXPECT_THROW(flag.ToString(), SEInvalidArgumentException);
            EXPECT_THROW(flag.GetLogString(), SEInvalidArgumentException);
        }
    }
    // A flag without text still keeps its value and its kind, and so does its clone as far as the
    // kind goes.
    const PSFlagParseNode cascade(PS_NT_DROP_BEHAVIOR, PS_FLAG_CASCADE);
    EXPECT_EQ(PS_FLAG_CASCADE, cascade.GetFlagValue());
    EXPECT_EQ(PS_NT_DROP_BEHAVIOR, cascade.GetNonTerminalType());
    EXPECT_EQ(PS_NT_DROP_BEHAVIOR, cascade.Clone()->GetNonTerminalType());
}

TEST_F(ParseNodeTest, IntervalDataTypesWriteTheirFieldsPrecisionsAndTypeCodes)
{
    struct IntervalCase
    {
        PSIntervalDataType m_type;
        uint32_t m_leading;
        uint32_t m_fractional;
        const char* m_text;
        // The same text with every precision left out.
        const char* m_plainText;
        // Single fields have the codes 101 to 106 and the ranges 107 to 113, so the codes do not
        // run in the order of the rows.
        int16_t m_sqlType;
    };
    // The leading precision follows the first field and the fractional one follows SECOND. A
    // precision with no place in the text is left out, as the 5 of the MONTH row. A fractional
    // precision of 0 is still written, as SECOND(0).
    const IntervalCase cases[] = {
        {PS_IDT_YEAR, 4, 0, "INTERVAL YEAR(4)", "INTERVAL YEAR", 101},
        {PS_IDT_YEAR_TO_MONTH, 3, 0, "INTERVAL YEAR(3) TO MONTH", "INTERVAL YEAR TO MONTH", 107},
        {PS_IDT_MONTH, 2, 5, "INTERVAL MONTH(2)", "INTERVAL MONTH", 102},
        {PS_IDT_DAY, 2, 0, "INTERVAL DAY(2)", "INTERVAL DAY", 103},
        {PS_IDT_DAY_TO_HOUR, 2, 0, "INTERVAL DAY(2) TO HOUR", "INTERVAL DAY TO HOUR", 108},
        {PS_IDT_DAY_TO_MINUTE, 5, 0, "INTERVAL DAY(5) TO MINUTE", "INTERVAL DAY TO MINUTE", 109},
        {PS_IDT_DAY_TO_SECOND, 2, 6, "INTERVAL DAY(2) TO SECOND(6)", "INTERVAL DAY TO SECOND", 110},
        {PS_IDT_HOUR, 2, 0, "INTERVAL HOUR(2)", "INTERVAL HOUR", 104},
        {PS_IDT_HOUR_TO_MINUTE, 2, 0, "INTERVAL HOUR(2) TO MINUTE", "INTERVAL HOUR TO MINUTE", 111},
        {PS_IDT_HOUR_TO_SECOND, 9, 9, "INTERVAL HOUR(9) TO SECOND(9)", "INTERVAL HOUR TO SECOND", 112},
        {PS_IDT_MINUTE, 2, 0, "INTERVAL MINUTE(2)", "INTERVAL MINUTE", 105},
        {PS_IDT_MINUTE_TO_SECOND, 2, 0, "INTERVAL MINUTE(2) TO SECOND(0)", "INTERVAL MINUTE TO SECOND", 113},
        // The only field is the seconds: its precision is the fractional one.
        {PS_IDT_SECOND, 7, 3, "INTERVAL SECOND(3)", "INTERVAL SECOND", 106},
    };
    for (const IntervalCase& entry : cases)
    {
        SCOPED_TRACE(entry.m_text);
        PSIntervalDataTypeParseNode node(entry.m_type, entry.m_leading, entry.m_fractional);
        EXPECT_EQ(entry.m_text, node.ToString().GetAsUTF8());
        EXPECT_EQ(entry.m_plainText, node.GetPlainTypeString().GetAsUTF8());
        EXPECT_EQ(entry.m_sqlType, node.GetSqlType());
        EXPECT_EQ(entry.m_type, node.GetIntervalDataType());
        // Both precisions are kept as given even when the text does not show them: the SECOND row
        // still answers 7 here, though its text has only the 3.
        EXPECT_EQ(entry.m_leading, node.GetLeadingFieldPrecision());
        EXPECT_EQ(entry.m_fractional, node.GetFractionalSecondsPrecision());
        // A copy builds its texts anew from the type and precisions.
        node.SetString(tavro_wstring(L"changed"));
        // The changed text is what gives this check its force: a clone that copied the string
        // would now read "changed".
        AutoPtr<PSParseNode> copy = node.Clone();
        EXPECT_EQ(entry.m_text, copy->ToString().GetAsUTF8());
        // Clone returns the base class, so the pointer is cast back to reach the plain text.
        EXPECT_EQ(entry.m_plainText,
                  static_cast<PSIntervalDataTypeParseNode*>(copy.Get())->GetPlainTypeString().GetAsUTF8());
    }
}

TEST_F(ParseNodeTest, AnIntervalDataTypeBeyondTheLastEndsTheProcess)
{
    // In this style the child process starts the test program again and runs this test from its
    // beginning, including the suite's set-up, rather than going on from a fork in mid-test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process ends instead of raising, so EXPECT_THROW could not catch it. The text is matched
    // against what the dying process writes to its error output.
    EXPECT_DEATH(PSIntervalDataTypeParseNode(static_cast<PSIntervalDataType>(13), 2, 6), "Invalid enum value 13");
}

TEST_F(ParseNodeTest, IntervalLiteralsLogTheNameOfTheirKind)
{
    const char* const names[] = {"Year Interval",        "Year-Month Interval", "Month Interval",
                                 "Day Interval",         "Day-Hour Interval",   "Day-Minute Interval",
                                 "Day-Second Interval",  "Hour Interval",       "Hour-Minute Interval",
                                 "Hour-Second Interval", "Minute Interval",     "Minute-Second Interval",
                                 "Second Interval"};
    // Relies on the interval kinds having consecutive numbers in the order of the names: the first
    // gives index 0 and the last index 12. A kind added between them needs its name added at the
    // same place, or the lookup shifts and runs past the table.
    for (int32_t kind = PS_LT_INTERVAL_YEAR; kind <= PS_LT_INTERVAL_SECOND; ++kind)
    {
        const PSIntervalLiteralParseNode node(static_cast<PSLiteralType>(kind), tavro_wstring(L"'1'"), 2, 6);
        EXPECT_EQ(std::string("PS_DT_INTERVAL_LITERAL: '1'; ") + names[kind - PS_LT_INTERVAL_YEAR],
                  node.GetLogString().GetAsUTF8());
        EXPECT_EQ(kind, node.GetLiteralType());
    }
    // Any other kind has no name to show.
    const PSIntervalLiteralParseNode other(PS_LT_CHAR_STR, tavro_wstring(L"'1'"), 2, 6);
    // The separator stays, with nothing after it, and no error is raised, unlike a flag without
    // text.
    EXPECT_EQ("PS_DT_INTERVAL_LITERAL: '1'; ", other.GetLogString().GetAsUTF8());
    EXPECT_EQ(2u, other.GetLeadingFieldPrecision());
    EXPECT_EQ(6u, other.GetFractionalSecondsPrecision());
}

TEST_F(ParseNodeTest, ParametersAndTextsKeepWhatTheyWereGiven)
{
    // The index is seen only through GetIndex and the log string, as a parameter's text is "?"
    // whatever its index.
    const PSParameterParseNode parameter(3, false);
    EXPECT_EQ(3, parameter.GetIndex());
    EXPECT_FALSE(parameter.IsDefaultValue());
    EXPECT_EQ("PS_DT_PARAMETER: 3", parameter.GetLogString().GetAsUTF8());
    const PSParameterParseNode byDefault(65535, true);
    EXPECT_EQ(65535, byDefault.GetIndex());
    // Asked separately because the log string shows the index alone and does not say that the
    // parameter is a default one.
    EXPECT_TRUE(byDefault.IsDefaultValue());

    PSLiteralParseNode literal(tavro_wstring(L"1.5"), PS_LT_DECIMAL);
    EXPECT_EQ(PS_LT_DECIMAL, literal.GetLiteralType());
    // Replaces the text, and with it the log string, which follows the current text. The literal
    // type stays as it was given, and a clone made afterwards has it too.
    literal.SetString(tavro_wstring(L"2.5"));
    EXPECT_EQ("2.5", literal.ToString().GetAsUTF8());
    EXPECT_EQ("PS_DT_LITERAL: 2.5", literal.GetLogString().GetAsUTF8());
    EXPECT_EQ(PS_LT_DECIMAL, literal.Clone()->GetLiteralType());
}
