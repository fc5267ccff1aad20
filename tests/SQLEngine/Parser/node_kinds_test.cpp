// The non-terminal kinds: their numbers, log names and SQL texts, the two
// maps, and the parser's constant texts.
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParserStrings.h"
#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Tavro::SQLEngine;
using Tavro::Support::tavro_wstring;

namespace {

// Made while the program is loaded, before main: the maps and the constants
// they are built from are there, whatever order the loader runs the static
// constructors of the library and of this file in.
struct MadeAtLoad
{
    // The maps come first, as the node cannot be made without them. An error raised here would end
    // the program before main, so no test would get to report it.
    MadeAtLoad()
    {
        PSNonTerminalParseNode::InitializeMaps();
        const PSNonTerminalParseNode node(PS_NT_AND);
        m_logString = node.GetLogString().GetAsUTF8();
        m_text = node.ToString().GetAsUTF8();
    }

    // Plain copies of the node's answers, kept for the test that runs much later; the node itself
    // is gone when the constructor ends.
    std::string m_logString;
    std::string m_text;
};
const MadeAtLoad s_madeAtLoad;

// The enumerator of every value, from the list the enumeration is made of.
std::map<int32_t, std::string> EnumeratorNames()
{
// The list applies the first macro to kinds that have a log name and SQL text and the second to
// those that have neither. Only number and name are used, giving entries such as {6, "PS_NT_AND"};
// the texts are dropped so that they are checked against the tables below and not against
// themselves.
#define PS_NT_TEST_NAME(value, name, logName, sqlText) {value, #name},
#define PS_NT_TEST_UNMAPPED_NAME(value, name) {value, #name},
    // A map keeps one entry per number, so two kinds sharing a number would show as a smaller size
    // in the test.
    return {PS_NON_TERMINAL_TYPE_LIST(PS_NT_TEST_NAME, PS_NT_TEST_UNMAPPED_NAME)};
#undef PS_NT_TEST_UNMAPPED_NAME
#undef PS_NT_TEST_NAME
}

// The log names that are not the kind's own name.
const std::map<int32_t, std::string> OTHER_LOG_NAMES = {
    {33, "PS_NT_DATE_LITERAL_STR"}, {117, "PS_NT_OUTER_JOIN"}, {131, "PS_NT_SET_QUANTIFIER"}};

// The SQL texts that are not the kind's log name.
// clang-format off
const std::map<int32_t, std::string> SQL_WORDS = {
    {6, "AND"}, {7, "AVG"}, {8, "BETWEEN"}, {9, "-"}, {10, "+"}, {22, "+"}, {24, "COUNT"}, {25, "CREATE INDEX"},
    {26, "CREATE TABLE"}, {27, "CREATE TABLE AS SELECT"}, {28, "CREATE VIEW"}, {29, "CROSS JOIN"},
    {30, "CUSTOM_AGGR"}, {33, "d"}, {35, "DELETE"}, {37, "/"}, {39, "DROP INDEX"}, {40, "DROP TABLE"},
    {41, "DROP VIEW"}, {42, "ELSE"}, {43, "="}, {44, "EXCEPT"}, {45, "EXCEPT ALL"}, {46, "EXISTS"},
    {47, "FULL OUTER JOIN"}, {49, "GRANT"}, {52, ">"}, {53, ">="}, {54, "GROUP BY"}, {58, "guid"}, {59, "HAVING"},
    {60, "IF"}, {61, "IN"}, {63, "INNER JOIN"}, {66, "INSERT"}, {71, "LEFT OUTER JOIN"}, {72, "<"}, {73, "<="},
    {74, "LIKE"}, {75, "LIMIT"}, {77, "MAX"}, {80, "MERGE"}, {83, "MIN"}, {84, "*"}, {87, "NOT"}, {88, "!="},
    {89, "NOT NULL"}, {90, "NULL"}, {92, "OR"}, {93, "ORDER BY"}, {97, "OJ"}, {98, "?"}, {105, "ALL PRIVILEGES"},
    {107, "CALL"}, {116, "REVOKE"}, {117, "RIGHT OUTER JOIN"}, {127, "SELECT"}, {128, "SET CATALOG"},
    {130, "SET SCHEMA"}, {138, "STDDEV"}, {139, "STDDEV_POP"}, {140, "SUM"}, {146, "VALUES"}, {147, "t"}, {148, "ts"},
    {151, "-"}, {152, "+"}, {153, "UNION"}, {154, "UNION ALL"}, {155, "UNIQUE"}, {157, "UPDATE"}, {165, "VAR"},
    {166, "VAR_POP"}, {168, "WHERE"},
};
// clang-format on

std::string Utf8(const tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

class NodeKindsTest : public ::testing::Test
{
protected:
    // Safe to call although s_madeAtLoad has already built the maps, because a second call leaves
    // them as they are.
    static void SetUpTestSuite() { PSNonTerminalParseNode::InitializeMaps(); }
};

} // namespace

TEST_F(NodeKindsTest, EveryKindButTwoHasItsLogNameAndSqlText)
{
    const std::map<int32_t, std::string> names = EnumeratorNames();
    // The numbers 0 to 168 make 169, less the unused 150. The maps hold one fewer, 167, because
    // PS_NT_UPDATE_SOURCE (158) is enumerated but has no texts.
    ASSERT_EQ(168u, names.size());
    // Catches a number entered twice in the table, where the map would silently drop the second
    // entry.
    ASSERT_EQ(74u, SQL_WORDS.size());
    EXPECT_EQ(0u, names.count(150));
    const PSNonTerminalMaps* maps = PSNonTerminalParseNode::GetMaps();
    ASSERT_NE(nullptr, maps);
    EXPECT_EQ(167u, maps->m_typesToStringMap.size());
    EXPECT_EQ(167u, maps->m_typesToSQLMap.size());
    // Runs one past each end, so that values just outside the enumeration are refused as well.
    for (int32_t value = -1; value <= 169; ++value)
    {
        SCOPED_TRACE(value);
        const PSNonTerminalType type = static_cast<PSNonTerminalType>(value);
        if ((value < 0) || (168 < value) || (150 == value) || (158 == value))
        {
            // Braces are needed: with parentheses the statement would declare a variable called
            // type instead of making a node from it.
            EXPECT_THROW(PSNonTerminalParseNode{type}, SEInvalidArgumentException);
            EXPECT_EQ(0u, maps->m_typesToStringMap.count(type));
            EXPECT_EQ(0u, maps->m_typesToSQLMap.count(type));
            // Goes on before the lookups, as names has no entry for 150 or the values outside, and
            // at() would throw.
            continue;
        }
        const std::map<int32_t, std::string>::const_iterator other = OTHER_LOG_NAMES.find(value);
        const std::string logName = (OTHER_LOG_NAMES.end() == other) ? names.at(value) : other->second;
        const std::map<int32_t, std::string>::const_iterator word = SQL_WORDS.find(value);
        // The text falls back to the log name, not to the enumerator's name. Kind 131 is in the
        // log table but has no SQL word, so both its log name and its text are
        // PS_NT_SET_QUANTIFIER. Kind 117 is in both tables: it logs PS_NT_OUTER_JOIN and writes
        // RIGHT OUTER JOIN.
        const std::string sqlText = (SQL_WORDS.end() == word) ? logName : word->second;

        const PSNonTerminalParseNode node(type);
        EXPECT_EQ(type, node.GetNonTerminalType());
        EXPECT_EQ(logName, Utf8(node.GetLogString()));
        EXPECT_EQ(sqlText, Utf8(node.ToString()));
        // The maps are checked beside the node, so a node and its map entry cannot differ
        // unnoticed.
        EXPECT_EQ(logName, Utf8(maps->m_typesToStringMap.at(type)));
        EXPECT_EQ(sqlText, Utf8(maps->m_typesToSQLMap.at(type)));
    }
}

TEST_F(NodeKindsTest, TheNumbersOtherPartsTestForAreFixed)
{
    // Written as literals because EnumeratorNames reads the same list as the enumeration and would
    // simply follow a renumbering.
    EXPECT_EQ(0, PS_NT_ACTION_LIST);
    EXPECT_EQ(6, PS_NT_AND);
    EXPECT_EQ(117, PS_NT_RIGHT_OUTER_JOIN);
    EXPECT_EQ(127, PS_NT_SELECT_STATEMENT);
    EXPECT_EQ(149, PS_NT_TOP_LEVEL_SELECT_STATEMENT);
    EXPECT_EQ(151, PS_NT_UNARY_MINUS_SIGN);
    EXPECT_EQ(158, PS_NT_UPDATE_SOURCE);
    EXPECT_EQ(161, PS_NT_UNPIVOT_COLUMN_LIST);
    EXPECT_EQ(168, PS_NT_WHERE_CLAUSE);
}

TEST_F(NodeKindsTest, MapsAreBuiltOnceAndKeptWhole)
{
    const PSNonTerminalMaps* maps = PSNonTerminalParseNode::GetMaps();
    // Must neither replace nor refill the maps: the pointer taken before has to stay the current
    // one, with the sizes unchanged.
    PSNonTerminalParseNode::InitializeMaps();
    EXPECT_EQ(maps, PSNonTerminalParseNode::GetMaps());
    EXPECT_EQ(167u, maps->m_typesToStringMap.size());
    EXPECT_EQ(167u, maps->m_typesToSQLMap.size());
    // A node made while the program was loaded already had its texts.
    EXPECT_EQ("PS_NT_AND", s_madeAtLoad.m_logString);
    EXPECT_EQ("AND", s_madeAtLoad.m_text);
}

TEST_F(NodeKindsTest, ConstantTextsHoldTheSqlWordsAndNames)
{
    // Keyed by the expected text, so two constants with equal text cannot both have a row; the
    // second would be dropped. The pointers refer to the library's constants themselves, without
    // copying them.
    const std::map<std::string, const tavro_wstring*> expected = {
        {"SELECT", &PS_SELECT_STR},
        {"'", &PS_SINGLEQUOTE_STR},
        {"''", &PS_TWO_SINGLEQUOTE_STR},
        {"\"", &PS_DOUBLEQUOTE_STR},
        {"\"\"", &PS_TWO_DOUBLEQUOTES_STR},
        {" ", &PS_SPACE_STR},
        {"? = ", &PS_RETURNVAL_STR},
        {"text", &PS_LONGVARCHAR_STR},
        {"timestamp", &PS_TIMESTAMP_STR},
        {"PS_NT_INVALID", &PS_NT_INVALID_STR},
        {"PS_NT_UPDATE_SOURCE", &PS_NT_UPDATE_SOURCE_STR},
        {"PS_NT_ACTION_LIST", &PS_NT_ACTION_LIST_STR},
        {"PS_NT_DATE_LITERAL_STR", &PS_NT_DATE_LITERAL_STR},
        {"PS_DT_INTERVAL_DATATYPE", &PS_DT_INTERVAL_DATATYPE_STR},
    };
    for (const auto& entry : expected)
    {
        EXPECT_EQ(entry.first, Utf8(*entry.second));
    }
    EXPECT_TRUE(PS_EMPTY_STR.IsEmpty());
    // Compared with each other rather than with a literal: the two constants have to hold the same
    // text.
    EXPECT_EQ(PS_PLUS_STR, PS_CONCAT_STR);
}
