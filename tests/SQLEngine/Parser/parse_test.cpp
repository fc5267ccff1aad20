// PSParser::Parse end to end on the grammar built so far: trees, marked
// syntax errors, the stack limit and the marker limit.
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "SQLEngine/Parser/PSParser.h"
#include "ParseTreeOutline.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ParserTesting::LimitConnection;
using ParserTesting::RaisedBy;
using ParserTesting::Utf8;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// Feeds SQL text to PSParser::Parse and compares what comes back as plain text: an accepted
// statement through the outline of its tree, a refused one through the key, parameters and state
// that RaisedBy collects from the error. A LimitConnection, or a class derived from it, supplies
// the limits, keywords and messages, and no connection is shared between tests. The tests of long
// and multi-byte statements skip the parser and call MarkStatement directly, since the marker's
// place depends on the text and a byte position alone.
std::string Outline(const std::string& in_text)
{
    LimitConnection connection;
    // With false as the last argument the connection's limits and keywords are checked;
    // LimitsOfTheConnectionApply shows what true lets through.
    AutoPtr<PSRootParseNode> tree = PSParser::Parse(&connection, Utf8(in_text), false);
    // ASSERT_FALSE cannot stand in a function that returns a value, so the null tree is reported
    // here and kept from being dereferenced by the test in the return.
    EXPECT_FALSE(tree.IsNull()) << in_text;
    return tree.IsNull() ? std::string() : ParseTreeTesting::FormatParseTreeOutline(tree->GetRootNode());
}

TEST(ParseTest, SelectListsWithoutFrom)
{
    // One statement covers many rules: keywords in any case, a doubled quote folded into one,
    // markers numbered from 1 in text order, and parentheses, brackets and closing semicolons that
    // leave no node.
    const std::string outline = Outline("select DISTINCT 1, ?, 'it''s', a AS b, ([q]), ? ;;");
    // Optional parts that are absent stay as PS_DT_NULL children, so the others keep their
    // positions: an alias is the second child of its column, and the select list is child 2 of the
    // statement.
    const char* const expected =
        "PS_NT_SELECT_STATEMENT\n"
        "    PS_DT_FLAG: DISTINCT\n"
        "    PS_DT_NULL\n"
        "    PS_NT_SELECT_LIST\n"
        "        PS_NT_DERIVED_COLUMN\n"
        "            PS_DT_LITERAL: 1\n"
        "            PS_DT_NULL\n"
        "        PS_NT_DERIVED_COLUMN\n"
        "            PS_DT_PARAMETER: 1\n"
        "            PS_DT_NULL\n"
        "        PS_NT_DERIVED_COLUMN\n"
        "            PS_DT_LITERAL: 'it's'\n"
        "            PS_DT_NULL\n"
        "        PS_NT_DERIVED_COLUMN\n"
        "            PS_NT_COLUMN_REFERENCE\n"
        "                PS_DT_NULL\n"
        "                PS_DT_NULL\n"
        "                PS_DT_NULL\n"
        "                PS_DT_IDENTIFIER: a\n"
        "            PS_DT_IDENTIFIER: b\n"
        "        PS_NT_DERIVED_COLUMN\n"
        "            PS_NT_COLUMN_REFERENCE\n"
        "                PS_DT_NULL\n"
        "                PS_DT_NULL\n"
        "                PS_DT_NULL\n"
        "                PS_DT_IDENTIFIER: q\n"
        "            PS_DT_NULL\n"
        "        PS_NT_DERIVED_COLUMN\n"
        "            PS_DT_PARAMETER: 2\n"
        "            PS_DT_NULL\n"
        "    PS_DT_NULL\n"
        "    PS_DT_NULL\n"
        "    PS_DT_NULL\n"
        "    PS_DT_NULL\n";
    EXPECT_EQ(expected, outline);
    EXPECT_EQ(Outline("SELECT 1"), Outline("  SELECT 1 -- trailing"));
    // A block comment that is never closed runs to the end of the text and is no syntax error.
    EXPECT_EQ(Outline("SELECT 1"), Outline("SELECT 1 /* open"));
}

// Bracketed names keep their places: a column, a table, a qualified name
// and an alias after a blank, also written without blanks after keywords.
TEST(ParseTest, BracketedNamesStayNames)
{
    EXPECT_EQ(Outline("SELECT a AS x FROM t"), Outline("SELECT [a] [x] FROM [t]"));
    // A bracket straight after a keyword opens a name. Straight after a name, as in arr[1] among
    // the syntax errors below, it is refused.
    EXPECT_EQ(Outline("SELECT a AS x FROM t"), Outline("SELECT[a]AS[x]FROM[t]"));
    EXPECT_EQ(Outline("SELECT t.a FROM s.t WHERE a = b"), Outline("SELECT [t].[a] FROM [s].[t] WHERE [a]=[b]"));
}

struct ErrorCase
{
    std::string m_text;
    // First the grammar's text, or its key where the connection has no message for it, then the
    // statement with the marker in it.
    std::vector<std::string> m_parameters;
};

TEST(ParseTest, SyntaxErrorsMarkTheStatement)
{
    // The marker follows the token that could not be accepted: in "SELECT 1 2 3" the 2 is the
    // offender and the 3 is still quoted after the marker. When the text ends too early, the
    // marker stands at its end, so an empty statement yields the marker alone.
    const std::vector<ErrorCase> cases = {
        {"SELECT @", {"syntax error", "SELECT @<<< ??? >>>"}},
        {"SELECT 1 2 3", {"syntax error", "SELECT 1 2<<< ??? >>> 3"}},
        {"SELECT 1 FROM t WHERE", {"syntax error", "SELECT 1 FROM t WHERE<<< ??? >>>"}},
        {"", {"syntax error", "<<< ??? >>>"}},
        {";", {"syntax error", ";<<< ??? >>>"}},
        {"SELECT '\xC3\xA9' @", {"syntax error", "SELECT '\xC3\xA9' @<<< ??? >>>"}},
        // A brace ends nothing here: the entry always reads vendor escapes.
        {"SELECT 1 {", {"syntax error", "SELECT 1 {<<< ??? >>>"}},
        // Spark's subscripts are no aliases: the engine refuses them, and
        // the statement goes to the server as written.
        {"SELECT arr[1] FROM t", {"syntax error", "SELECT arr[<<< ??? >>>1] FROM t"}},
        {"SELECT m['k'] FROM t", {"syntax error", "SELECT m[<<< ??? >>>'k'] FROM t"}},
        {"SELECT array(1, 2)[0]", {"syntax error", "SELECT array(1, 2)[<<< ??? >>>0]"}},
    };
    for (const ErrorCase& testCase : cases)
    {
        LimitConnection connection;
        const auto raised = RaisedBy([&] { PSParser::Parse(&connection, Utf8(testCase.m_text), false); });
        // The statement is printed with a failure because all cases share these lines, and EXPECT
        // lets the remaining cases run.
        EXPECT_EQ("ParsingFailure", raised.m_key) << testCase.m_text;
        EXPECT_EQ(testCase.m_parameters, raised.m_parameters) << testCase.m_text;
        EXPECT_EQ(Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, raised.m_state);
    }
}

// Messages of the engine's component for one key, in the connection's locale.
class OneMessageSource : public Tavro::Support::IMessageSource
{
public:
    int32_t GetNativeErrorCode(const tavro_wstring&, int32_t) override { return -1; }
    void LoadMessage(const std::string&, const tavro_wstring&, int32_t, tavro_wstring&) override {}
    // The only overload that writes its outputs. An unknown key gives an empty text and -1, which
    // makes the parser fall back to the key itself.
    void LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                     tavro_wstring& out_message, int32_t& out_nativeErrorCode) override
    {
        // Overwritten by each call, so it tells only the latest request: the locale, a bar and the
        // component id.
        m_asked = in_locale + "|" + std::to_string(in_componentId);
        const bool known = (in_key.GetAsUTF8() == "syntax error");
        // Tagged as the XML message source tags every text.
        out_message = known ? tavro_wstring(L"[Tavro][SQLEngine] (4167) unexpected word") : tavro_wstring();
        out_nativeErrorCode = known ? 4167 : -1;
    }
    void LoadMessage(const std::string&, const tavro_wstring&, int32_t, const std::vector<tavro_wstring>&,
                     tavro_wstring&) override
    {
    }
    void LoadMessage(const std::string&, const tavro_wstring&, int32_t, const std::vector<tavro_wstring>&,
                     tavro_wstring&, int32_t&) override
    {
    }

    std::string m_asked;
};

class MessagesConnection : public LimitConnection
{
public:
    Tavro::Support::SharedPtr<Tavro::Support::IMessageSource> GetMessageSource() override { return m_source; }

    // Held under its concrete type so that a test can read m_asked; GetMessageSource hands out the
    // same object as the interface.
    Tavro::Support::SharedPtr<OneMessageSource> m_source{new OneMessageSource()};
};

// The text stands inside the ParsingFailure message without its own tags:
// the message carries the engine's tag once.
TEST(ParseTest, TheGrammarsTextIsTheEnginesMessageOrTheKey)
{
    MessagesConnection connection;
    const auto raised = RaisedBy([&] { PSParser::Parse(&connection, tavro_wstring(L"SELECT @"), false); });
    // Of "[Tavro][SQLEngine] (4167) unexpected word" only the last two words remain.
    EXPECT_EQ((std::vector<std::string>{"unexpected word", "SELECT @<<< ??? >>>"}), raised.m_parameters);
    EXPECT_EQ("en-US|4", connection.m_source->m_asked);
    // "memory exhausted" has no text in this source: the key stands.
    const std::string deep = "SELECT " + std::string(20000, '(') + "1";
    // The parentheses need no closing here: the stacks run out while the opening ones are still
    // being read.
    const auto exhausted = RaisedBy([&] { PSParser::Parse(&connection, Utf8(deep), false); });
    // Stops the test if there are no parameters, since the next line reads the first one.
    ASSERT_FALSE(exhausted.m_parameters.empty());
    EXPECT_EQ("memory exhausted", exhausted.m_parameters[0]);
}

TEST(ParseTest, TheMarkerStaysInsideTheTextAndOnCharacterBoundaries)
{
    // Eleven bytes: eight up to the opening quote, two for the character, one closing quote.
    // Positions count bytes from 1 and the marker goes before the byte named, so 9 is just before
    // the character and 12 is the end. Lower and higher values are drawn to 1 and 12.
    const std::string text = "SELECT '\xC3\xA9'";
    const struct
    {
        int32_t m_position;
        std::string m_marked;
    } cases[] = {
        {0, "<<< ??? >>>" + text},
        {1, "<<< ??? >>>" + text},
        {-5, "<<< ??? >>>" + text},
        {9, "SELECT '<<< ??? >>>\xC3\xA9'"},
        // Inside the two bytes of the character: after it.
        {10, "SELECT '\xC3\xA9<<< ??? >>>'"},
        {12, text + "<<< ??? >>>"},
        {400, text + "<<< ??? >>>"},
    };
    for (const auto& testCase : cases)
    {
        EXPECT_EQ(testCase.m_marked, PSAbstractParseTreeBuilder::MarkStatement(text, testCase.m_position))
            << testCase.m_position;
    }
}

// A message quotes at most 200 bytes of a long statement, 150 of them
// before the marker, whole characters only; "..." shows each cut end.
TEST(ParseTest, ALongStatementIsQuotedAroundTheMarker)
{
    const std::string text = std::string(300, 'a') + std::string(700, 'b');
    const std::string marker = "<<< ??? >>>";
    // The 100 bytes before the marker fit within 150 and are all kept, which leaves 200 - 100 =
    // 100 for the part after it.
    EXPECT_EQ(std::string(100, 'a') + marker + std::string(100, 'a') + "...",
              PSAbstractParseTreeBuilder::MarkStatement(text, 101));
    // Here 300 bytes precede the marker: the last 150 are kept, and 50 remain for the part after
    // it.
    EXPECT_EQ("..." + std::string(150, 'a') + marker + std::string(50, 'b') + "...",
              PSAbstractParseTreeBuilder::MarkStatement(text, 301));
    // With nothing after the marker the part before it still stops at 150; the unused 50 bytes are
    // not handed over.
    EXPECT_EQ("..." + std::string(150, 'b') + marker, PSAbstractParseTreeBuilder::MarkStatement(text, 1001));
    // A text of exactly 200 bytes is quoted whole, so the bound of 150 applies only to longer
    // ones.
    EXPECT_EQ(std::string(200, 'a') + marker, PSAbstractParseTreeBuilder::MarkStatement(std::string(200, 'a'), 201));
    // Characters of two, three and four bytes: the quoted parts are pieces
    // of the text that begin and end at a character's bounds.
    const auto isInner = [](char in_byte) { return 0x80 == (static_cast<unsigned char>(in_byte) & 0xC0); };
    for (const std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"})
    {
        std::string wide;
        // 250 characters make 500, 750 or 1000 bytes, so each text is long enough to be cut.
        for (int i = 0; i < 250; ++i)
        {
            wide += character;
        }
        // The step of 7 has no factor in common with 2, 3 or 4, so the positions fall on every
        // byte of a character in turn. The last bound, size + 1, allows for the end of the text.
        for (int32_t position = 1; position <= static_cast<int32_t>(wide.size()) + 1; position += 7)
        {
            std::string quoted = PSAbstractParseTreeBuilder::MarkStatement(wide, position);
            const size_t at = quoted.find(marker);
            ASSERT_NE(std::string::npos, at) << position;
            std::string before = quoted.substr(0, at);
            std::string after = quoted.substr(at + marker.size());
            // The texts hold no dots of their own, so leading or trailing dots can only be the
            // sign of a cut and are removed before the sizes are checked.
            before = (0 == before.find("...")) ? before.substr(3) : before;
            after = (after.size() >= 3 && after.substr(after.size() - 3) == "...") ? after.substr(0, after.size() - 3)
                                                                                     : after;
            EXPECT_GE(150u, before.size()) << position;
            EXPECT_GE(200u, before.size() + after.size()) << position;
            // Searching for both parts joined proves that nothing was lost at the marker. In a
            // repeated character the first match starts at the same offset within a character as
            // the quoted piece, so the checks on start and stop hold for any match.
            const size_t start = wide.find(before + after);
            ASSERT_NE(std::string::npos, start) << position;
            const size_t stop = start + before.size() + after.size();
            EXPECT_FALSE(isInner(wide[start])) << position;
            // At the very end of the text there is no next byte to look at.
            EXPECT_TRUE(stop == wide.size() || !isInner(wide[stop])) << position;
            EXPECT_TRUE(before.size() == 0 || after.size() == 0 || !isInner(after[0])) << position;
        }
    }
}

TEST(ParseTest, LimitsOfTheConnectionApply)
{
    LimitConnection connection;
    // The statements are sized to break one rule at a time: "SELECT 1,2,3" has three columns but
    // exactly 12 characters, while "SELECT 1, 234" has two columns and 13 characters.
    connection.SetLimit(Tavro::DSI::DSI_CONN_MAX_COLUMNS_IN_SELECT, 2);
    connection.SetLimit(Tavro::DSI::DSI_CONN_MAX_STATEMENT_LEN, 12);
    connection.SetText(Tavro::DSI::DSI_CONN_KEYWORDS, "KEY2,BAR");
    EXPECT_FALSE(PSParser::Parse(&connection, tavro_wstring(L"SELECT 1, 2"), false).IsNull());
    EXPECT_EQ("MaxColumnsInSelectExceeded",
              RaisedBy([&] { PSParser::Parse(&connection, tavro_wstring(L"SELECT 1,2,3"), false); }).m_key);
    EXPECT_EQ("MaxStatementLenExceeded",
              RaisedBy([&] { PSParser::Parse(&connection, tavro_wstring(L"SELECT 1, 234"), false); }).m_key);
    EXPECT_EQ("ReservedKeywordUsed",
              RaisedBy([&] { PSParser::Parse(&connection, tavro_wstring(L"SELECT bar"), false); }).m_key);
    // Quoted names are no keywords; with limits off nothing but identifier
    // lengths is checked.
    EXPECT_FALSE(PSParser::Parse(&connection, tavro_wstring(L"SELECT \"bar\""), false).IsNull());
    // Breaks all three rules at once, with a keyword as a name, four columns and 19 characters,
    // and still parses.
    EXPECT_FALSE(PSParser::Parse(&connection, tavro_wstring(L"SELECT bar, 1, 2, 3"), true).IsNull());
}

TEST(ParseTest, DeepNestingExhaustsTheStacks)
{
    LimitConnection connection;
    const std::string text = "SELECT " + std::string(20000, '(') + "1" + std::string(20000, ')');
    const auto raised = RaisedBy([&] { PSParser::Parse(&connection, Utf8(text), false); });
    EXPECT_EQ("ParsingFailure", raised.m_key);
    ASSERT_EQ(2u, raised.m_parameters.size());
    EXPECT_EQ("memory exhausted", raised.m_parameters[0]);
    // The message quotes the text around the place the stacks ran out.
    EXPECT_GE(200u + std::strlen("......<<< ??? >>>"), raised.m_parameters[1].size());
    EXPECT_NE(std::string::npos, raised.m_parameters[1].find("((<<< ??? >>>(("));
    // Deep, but within the stacks.
    const std::string deep = "SELECT " + std::string(3000, '(') + "1" + std::string(3000, ')');
    EXPECT_FALSE(PSParser::Parse(&connection, Utf8(deep), false).IsNull());
}

// Builds a select list of in_count markers: 3 gives "SELECT ?,?,?". The first is already in the
// text, so the loop starts at 1, and 0 gives one marker as well.
std::string Markers(size_t in_count)
{
    std::string text = "SELECT ?";
    for (size_t i = 1; i < in_count; ++i)
    {
        text += ",?";
    }
    return text;
}

TEST(ParseTest, NoMarkerTakesTheDefaultParametersIndex)
{
    LimitConnection connection;
    AutoPtr<PSRootParseNode> tree = PSParser::Parse(&connection, Utf8(Markers(65534)), false);
    ASSERT_FALSE(tree.IsNull());
    PSParseNode* list = tree->GetRootNode()->GetChild(2);
    ASSERT_EQ(65534u, list->GetChildCount());
    // The cast is unchecked and relies on the first child of a column being its expression, here a
    // bare marker.
    auto* last = static_cast<PSParameterParseNode*>(list->GetChild(65533)->GetChild(0));
    EXPECT_EQ(65534, last->GetIndex());

    // One marker more is refused, with the count as the only parameter.
    const auto raised = RaisedBy([&] { PSParser::Parse(&connection, Utf8(Markers(65535)), false); });
    EXPECT_EQ("InvalidNumberParameters", raised.m_key);
    EXPECT_EQ(std::vector<std::string>{"65535"}, raised.m_parameters);
}

} // namespace
