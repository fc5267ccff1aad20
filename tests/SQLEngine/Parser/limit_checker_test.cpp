// The connection's limits on SQL text: lengths, counters, reserved keywords
// and the supported forms of the return escape.
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "parse_tree_testing.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Tavro::DSI;
using namespace Tavro::SQLEngine;
using ParserTesting::LimitConnection;
using ParserTesting::RaisedBy;
using Tavro::Support::tavro_wstring;

// One row of the table below: a connection with m_limits set, a checker made on it, and the error
// that m_operation must raise through that checker.
struct LimitCase
{
    const char* m_name;
    std::vector<std::pair<DSIConnPropertyKey, uint32_t>> m_limits;
    bool m_limitsOff;
    std::function<void(PSLimitChecker&)> m_operation;
    const char* m_key; // empty when the operation passes
    // Compared in full and in order, also for rows that pass, where both sides must be empty.
    // Errors about a text carry the text first and then the limit; those about a count or the
    // statement length carry only the limit.
    std::vector<std::string> m_parameters;
};

// An error raised by the operation leaves the loop at once. A row that runs limit + 1 times
// therefore shows only that one of the calls raised; for the select list, the row at the limit
// shows that the first two calls do not.
void Times(int in_count, const std::function<void()>& in_operation)
{
    for (int i = 0; i < in_count; ++i)
    {
        in_operation();
    }
}

TEST(LimitCheckerTest, LengthsAndCounters)
{
    // Plain ASCII, so its length is 5 in UTF-16 units and in UTF-8 bytes alike. The lambdas below
    // hold it by reference, so it has to live as long as the table.
    const tavro_wstring five(L"abcde");
    // The quotes count towards a literal's length: 'abc' is 3 + 2 = 5 and passes a limit of 5,
    // 'abcd' is 6 and fails. The accented letter takes two bytes in UTF-8, so with its quotes it
    // is exactly 4. A length equal to the limit passes; only a longer one raises.
    const std::vector<LimitCase> cases = {
        {"literal at limit", {{DSI_CONN_MAX_CHAR_LITERAL_LEN, 5}}, false,
         [](PSLimitChecker& c) { c.CheckMaxCharLiteralLen("'abc'"); }, "", {}},
        {"literal over", {{DSI_CONN_MAX_CHAR_LITERAL_LEN, 5}}, false,
         [](PSLimitChecker& c) { c.CheckMaxCharLiteralLen("'abcd'"); }, "MaxCharLiteralLenExceeded", {"'abcd'", "5"}},
        {"literal in UTF-8 bytes", {{DSI_CONN_MAX_CHAR_LITERAL_LEN, 4}}, false,
         [](PSLimitChecker& c) { c.CheckMaxCharLiteralLen("'\xC3\xA9'"); }, "", {}},
        {"statement over", {{DSI_CONN_MAX_STATEMENT_LEN, 10}}, false,
         [](PSLimitChecker& c) { c.CheckMaxStatementLen(11); }, "MaxStatementLenExceeded", {"10"}},
        {"catalog at limit", {{DSI_CONN_MAX_CATALOG_NAME_LEN, 5}}, false,
         [&](PSLimitChecker& c) { c.CheckMaxCatalogNameLen(five); }, "", {}},
        {"catalog over", {{DSI_CONN_MAX_CATALOG_NAME_LEN, 4}}, false,
         [&](PSLimitChecker& c) { c.CheckMaxCatalogNameLen(five); }, "MaxCatalogNameLenExceeded", {"abcde", "4"}},
        {"column over", {{DSI_CONN_MAX_COLUMN_NAME_LEN, 4}}, false,
         [&](PSLimitChecker& c) { c.CheckMaxColumnNameLen(five); }, "MaxColumnNameLenExceeded", {"abcde", "4"}},
        {"schema over", {{DSI_CONN_MAX_SCHEMA_NAME_LEN, 4}}, false,
         [&](PSLimitChecker& c) { c.CheckMaxSchemaNameLen(five); }, "MaxSchemaNameLenExceeded", {"abcde", "4"}},
        {"table over", {{DSI_CONN_MAX_TABLE_NAME_LEN, 4}}, false,
         [&](PSLimitChecker& c) { c.CheckMaxTableNameLen(five); }, "MaxTableNameLenExceeded", {"abcde", "4"}},
        {"procedure over", {{DSI_CONN_MAX_PROCEDURE_NAME_LEN, 4}}, false,
         [&](PSLimitChecker& c) { c.CheckMaxProcedureNameLen(five); }, "MaxProcedureNameLenExceeded",
         {"abcde", "4"}},
        // Names count UTF-16 units, identifiers UTF-8 bytes.
        {"name in UTF-16 units", {{DSI_CONN_MAX_TABLE_NAME_LEN, 1}}, false,
         [](PSLimitChecker& c) { c.CheckMaxTableNameLen(tavro_wstring(L"\u00E9")); }, "", {}},
        {"identifier in bytes", {{DSI_CONN_MAX_IDENTIFIER_LEN, 1}}, false,
         [](PSLimitChecker& c) { c.CheckMaxIdentifierLen("\xC3\xA9"); }, "MaxIdentifierLenExceeded",
         {"\xC3\xA9", "1"}},
        {"0 limit is none", {{DSI_CONN_MAX_TABLE_NAME_LEN, 0}, {DSI_CONN_MAX_COLUMNS_IN_SELECT, 0}}, false,
         [&](PSLimitChecker& c) {
             // Five units against a limit of 0: an ordinary comparison would raise here.
             c.CheckMaxTableNameLen(five);
             // 70000 is more than the 65535 that 16 bits can count, so the count runs past that
             // range too without an error.
             Times(70000, [&] { c.IncrementSelectListColumnsCount(); });
         },
         "", {}},
        {"0 identifier limit fails every identifier", {{DSI_CONN_MAX_IDENTIFIER_LEN, 0}}, false,
         [](PSLimitChecker& c) { c.CheckMaxIdentifierLen("a"); }, "MaxIdentifierLenExceeded", {"a", "0"}},
        {"limits off but identifiers", {{DSI_CONN_MAX_TABLE_NAME_LEN, 1}, {DSI_CONN_MAX_IDENTIFIER_LEN, 2}}, true,
         [&](PSLimitChecker& c) {
             // With limits on, 5 units against a limit of 1 would raise MaxTableNameLenExceeded.
             // The row expects the identifier's key instead, so this call has to return quietly.
             c.CheckMaxTableNameLen(five);
             // Three bytes against a limit of 2 raise although the checker was made with limits
             // off.
             c.CheckMaxIdentifierLen("abc");
         },
         "MaxIdentifierLenExceeded", {"abc", "2"}},
        {"select items at limit", {{DSI_CONN_MAX_COLUMNS_IN_SELECT, 2}}, false,
         [](PSLimitChecker& c) { Times(2, [&] { c.IncrementSelectListColumnsCount(); }); }, "", {}},
        {"select items over", {{DSI_CONN_MAX_COLUMNS_IN_SELECT, 2}}, false,
         [](PSLimitChecker& c) { Times(3, [&] { c.IncrementSelectListColumnsCount(); }); },
         "MaxColumnsInSelectExceeded", {"2"}},
        {"order by over", {{DSI_CONN_MAX_COLUMNS_IN_ORDER_BY, 1}}, false,
         [](PSLimitChecker& c) { Times(2, [&] { c.IncrementOrderByColumnsCount(); }); },
         "MaxColumnsInOrderByExceeded", {"1"}},
        {"group by over", {{DSI_CONN_MAX_COLUMNS_IN_GROUP_BY, 1}}, false,
         [](PSLimitChecker& c) { Times(2, [&] { c.IncrementGroupByColumnsCount(); }); },
         "MaxColumnsInGroupByExceeded", {"1"}},
        {"tables over", {{DSI_CONN_MAX_TABLES_IN_SELECT, 1}}, false,
         [](PSLimitChecker& c) { Times(2, [&] { c.IncrementTablesInSelectCount(); }); }, "MaxTablesInSelectExceeded",
         {"1"}},
        {"reset starts the counters again", {{DSI_CONN_MAX_COLUMNS_IN_SELECT, 2}}, false,
         [](PSLimitChecker& c) {
             // Takes the count up to its limit of 2; one more increment without the reset would
             // raise.
             Times(2, [&] { c.IncrementSelectListColumnsCount(); });
             c.Reset();
             // Passes only if the count went back to 0: going on from 2, the first of these would
             // already be the third item.
             Times(2, [&] { c.IncrementSelectListColumnsCount(); });
         },
         "", {}},
        {"a copy counts from 0", {{DSI_CONN_MAX_COLUMNS_IN_SELECT, 2}}, false,
         [](PSLimitChecker& c) {
             // Fills the original's count, so that a copy which took it over would start at 2
             // rather than 0.
             Times(2, [&] { c.IncrementSelectListColumnsCount(); });
             PSLimitChecker copy(c);
             // This tells the two possible behaviours apart. A copy starting at 2 would raise the
             // same key on its first increment below, and the row's expected error alone would not
             // show it.
             EXPECT_EQ(0, copy.GetCount(PSLimitChecker::COUNT_SELECT_LIST));
             // The first two increments pass and the third raises, which shows that the copy has
             // the limit of 2 even though it does not have the count.
             Times(3, [&] { copy.IncrementSelectListColumnsCount(); });
         },
         "MaxColumnsInSelectExceeded", {"2"}},
    };
    for (const LimitCase& testCase : cases)
    {
        // A new connection for each row, so that no limit set for one row reaches the next.
        LimitConnection connection;
        for (const auto& limit : testCase.m_limits)
        {
            connection.SetLimit(limit.first, limit.second);
        }
        // Made after the limits are set, so the row holds whether the checker reads them when it
        // is constructed or when it checks.
        PSLimitChecker checker(&connection, true, testCase.m_limitsOff);
        const auto raised = RaisedBy([&] { testCase.m_operation(checker); });
        // An expectation that does not stop the loop: the remaining rows still run, and the name
        // in the message tells which one failed.
        EXPECT_EQ(testCase.m_key, raised.m_key) << testCase.m_name;
        EXPECT_EQ(testCase.m_parameters, raised.m_parameters) << testCase.m_name;
    }
}

// The list is split at commas and nothing is trimmed: "FOO, BAR" reserves " BAR" with its leading
// blank, so the name "Bar" is free and " bar" is not. Case does not matter.
TEST(LimitCheckerTest, ReservedKeywordsKeepTheirBlanks)
{
    struct KeywordCase
    {
        const char* m_keywords;
        bool m_limitsOff;
        const wchar_t* m_name;
        bool m_reserved;
    };
    // Two rows reserve nothing: the one with limits off, where the same list otherwise catches
    // "Bar", and the empty list. In the accented rows folding changes case only; the accent stays,
    // so "cafe" does not match.
    const std::vector<KeywordCase> cases = {
        {"FOO,bar", false, L"Bar", true},   {"FOO,bar", false, L"foo", true},
        {"FOO, BAR", false, L"Bar", false}, {"FOO, BAR", false, L" bar", true},
        {"FOO,bar", true, L"Bar", false},   {"", false, L"x", false},
        // A name beyond ASCII folds as the list does.
        {"CAF\xC3\x89", false, L"caf\u00e9", true}, {"CAF\xC3\x89", false, L"cafe", false},
    };
    for (const KeywordCase& testCase : cases)
    {
        LimitConnection connection;
        connection.SetText(DSI_CONN_KEYWORDS, testCase.m_keywords);
        PSLimitChecker checker(&connection, true, testCase.m_limitsOff);
        const auto raised = RaisedBy([&] { checker.CheckKeywordViolation(tavro_wstring(testCase.m_name)); });
        EXPECT_EQ(testCase.m_reserved ? "ReservedKeywordUsed" : "", raised.m_key) << testCase.m_keywords;
        if (testCase.m_reserved)
        {
            // The error carries the name as it was checked, in its own case, and not the list's
            // spelling: "Bar" against the keyword "bar" reports "Bar".
            EXPECT_EQ(std::vector<std::string>{tavro_wstring(testCase.m_name).GetAsUTF8()}, raised.m_parameters);
        }
    }
}

// Return escapes around the statements the builder makes of the grammar.
class ReturnEscapeTest : public ::testing::Test
{
protected:
    // Non-terminal nodes cannot be made before the maps exist, and every helper below makes some.
    // This runs for each test; a repeated call keeps the maps already built.
    ReturnEscapeTest() { PSNonTerminalParseNode::InitializeMaps(); }

    // Builds the escape with its column name list as first child and the statement as second. The
    // list is the same for all cases, so the outcome depends on the statement and the mask alone.
    PSParseNode* Escape(PSParseNode* in_statement)
    {
        return m_nodes.NonTerminal(PS_NT_RETURN_ESCAPE,
                                   {m_nodes.NonTerminal(PS_NT_COLUMN_NAME_LIST, {m_nodes.Identifier("id")}),
                                    in_statement});
    }

    PSParseNode* InsertOf(PSParseNode* in_insertList)
    {
        return m_nodes.NonTerminal(PS_NT_INSERT_STATEMENT, {m_nodes.Identifier("t"), in_insertList});
    }

    // Makes the insert list of a VALUES insert: a null node first, then the rows as second child,
    // where the insert from a select has its select statement.
    PSParseNode* InsertRows(int in_rows)
    {
        PSNonTerminalParseNode* rows = m_nodes.NonTerminal(PS_NT_TABLE_VALUE_LIST);
        for (int row = 0; row < in_rows; ++row)
        {
            // The rows stay empty, since the cases differ only in how many there are.
            rows->AddChild(m_nodes.NonTerminal(PS_NT_ROW_VALUE_LIST));
        }
        return InsertOf(m_nodes.NonTerminal(PS_NT_INSERT_LIST, {m_nodes.Make<PSNullParseNode>(), rows}));
    }

    // Gives the key of the error raised, or an empty string when the escape is accepted. Each call
    // makes its own connection, checker and escape node, so a statement can be checked again under
    // another mask.
    std::string Check(PSParseNode* in_statement, uint32_t in_mask)
    {
        LimitConnection connection;
        connection.SetLimit(DSI_CONN_RETURN_ESCAPE_CLAUSE, in_mask);
        PSLimitChecker checker(&connection, true, false);
        return RaisedBy([&] { checker.CheckReturnEscape(*Escape(in_statement)); }).m_key;
    }

    // The helpers pass its nodes around as raw pointers and nothing in the fixture deletes them.
    ParseTreeTesting::NodeRegistry m_nodes;
};

// The masks here use five bits: 0x1 single row, 0x4 several rows, 0x10 insert from select, 0x40
// update, 0x100 delete, together 0x155. Most refusals use 0x155 without the bit in question, as
// 0x155 - 0x40 = 0x115 for update, so no other bit can stand in for it.
TEST_F(ReturnEscapeTest, EachFormNeedsItsBit)
{
    // Here the insert list is itself a flag node with no children. It is held to the same bit, and
    // refused with the same error, as an insert of a single row.
    PSParseNode* defaults = InsertOf(m_nodes.Make<PSFlagParseNode>(PS_NT_INSERT_LIST, PS_FLAG_DEFAULT));
    PSParseNode* single = InsertRows(1);
    PSParseNode* multiple = InsertRows(2);
    PSParseNode* select = InsertOf(m_nodes.NonTerminal(
        PS_NT_INSERT_LIST, {m_nodes.Make<PSNullParseNode>(), m_nodes.NonTerminal(PS_NT_SELECT_STATEMENT)}));
    // Update and delete have no children, as the expected results follow from the statement's
    // kind.
    PSParseNode* update = m_nodes.NonTerminal(PS_NT_UPDATE_STATEMENT_SEARCHED);
    PSParseNode* remove = m_nodes.NonTerminal(PS_NT_DELETE_STATEMENT_SEARCHED);
    // Several rows need two bits: 0x4 alone is refused just as 0x1 alone is, and only 0x5 passes.
    // Select and merge raise InvalidParseTree even with all five bits set, because no bit stands
    // for them.
    const struct
    {
        PSParseNode* m_statement;
        uint32_t m_mask;
        const char* m_key;
    } cases[] = {
        {defaults, 0x1, ""},
        {defaults, 0x154, "RECSingleValueInsertNotSupported"},
        {single, 0x1, ""},
        {single, 0x4, "RECSingleValueInsertNotSupported"},
        {multiple, 0x1, "RECMultipleValueInsertNotSupported"},
        {multiple, 0x4, "RECMultipleValueInsertNotSupported"},
        {multiple, 0x5, ""},
        {select, 0x10, ""},
        {select, 0x145, "RECInsertSelectNotSupported"},
        {update, 0x40, ""},
        {update, 0x115, "RECUpdateNotSupported"},
        {remove, 0x100, ""},
        {remove, 0x55, "RECDeleteNotSupported"},
        {m_nodes.NonTerminal(PS_NT_SELECT_STATEMENT), 0x155, "InvalidParseTree"},
        {m_nodes.NonTerminal(PS_NT_MERGE_STATEMENT), 0x155, "InvalidParseTree"},
    };
    for (const auto& testCase : cases)
    {
        // The message shows the kind as a number and the mask in decimal, so 0x154 appears as 340.
        EXPECT_EQ(testCase.m_key, Check(testCase.m_statement, testCase.m_mask))
            << testCase.m_statement->GetNonTerminalType() << " mask " << testCase.m_mask;
    }
}

} // namespace
