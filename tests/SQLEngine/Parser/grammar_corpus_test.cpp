// Runs every record of the parser corpus: each statement must parse into
// exactly the outline recorded below it.
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParser.h"
#include "ParseTreeOutline.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// One statement of the corpus and the outline it must give. The outline is collected line by line
// with a line feed after each, which is how the log visitor ends its lines, so the two strings can
// be compared whole. m_line counts from 1 and serves the failure messages.
struct CorpusRecord
{
    int m_line = 0;
    std::string m_statement;
    std::string m_outline;
};

// A record starts with a line "> statement"; the outline follows up to the
// next record. Lines starting with '#' and blank lines are ignored.
std::vector<CorpusRecord> ReadCorpus(const std::string& in_path)
{
    std::vector<CorpusRecord> records;
    // A file that cannot be opened raises nothing here: the first getline fails and the list comes
    // back empty, which the caller has to check.
    std::ifstream input(in_path);
    std::string line;
    for (int number = 1; std::getline(input, line); ++number)
    {
        // Only a '#' in the first column marks a comment. Skipped lines still count, because the
        // number is raised in the loop header, so m_line matches the file.
        if (line.empty() || ('#' == line[0]))
        {
            continue;
        }
        if (0 == line.compare(0, 2, "> "))
        {
            records.push_back(CorpusRecord{number, line.substr(2), std::string()});
        }
        else if (!records.empty())
        {
            // Text before the first record belongs to no statement and is dropped.
            records.back().m_outline += line + "\n";
        }
    }
    return records;
}

TEST(GrammarCorpusTest, EveryStatementGivesItsOutline)
{
    const std::vector<CorpusRecord> records = ReadCorpus(FERROW_PARSER_CORPUS);
    // Without this an empty or unreadable corpus would pass, as the loop would have nothing to
    // run.
    ASSERT_FALSE(records.empty());
    for (const CorpusRecord& record : records)
    {
        ParserTesting::LimitConnection connection;
        std::string outline;
        // The outline is written inside the lambda, while the tree is alive, so an error raised by
        // the writing is caught like one from the parser. The outline then stays empty, and the
        // loop still goes on to the next record.
        const auto raised = ParserTesting::RaisedBy([&] {
            AutoPtr<PSRootParseNode> tree = PSParser::Parse(
                &connection,
                tavro_wstring(record.m_statement.c_str(), static_cast<int32_t>(record.m_statement.size()),
                              Tavro::Support::ENC_UTF_8),
                false);
            outline = ParseTreeTesting::FormatParseTreeOutline(tree->GetRootNode());
        });
        EXPECT_FALSE(raised.m_raised) << "line " << record.m_line << ": " << record.m_statement << " raised "
                                      << raised.m_key;
        EXPECT_EQ(record.m_outline, outline) << "line " << record.m_line << ": " << record.m_statement;
    }
}

// The node kinds of a tree in pre-order, flags as their kind and value, for
// trees holding flags that have no text and so cannot be logged.
void WriteShape(PSParseNode* in_node, std::string& io_shape)
{
    // Tested before the other leaves, which are written by their text; a flag has none.
    if (PS_DT_FLAG == in_node->GetDataType())
    {
        io_shape += "flag(" + std::to_string(in_node->GetNonTerminalType()) + "," +
                    std::to_string(in_node->GetFlagValue()) + ")";
        return;
    }
    if (PS_DT_PARENT != in_node->GetDataType())
    {
        // A null node is spelled out so that an absent part still holds its place among the
        // children.
        io_shape += (PS_DT_NULL == in_node->GetDataType()) ? std::string("null") : in_node->ToString().GetAsUTF8();
        return;
    }
    // A table name without qualifiers, for example, comes out as K[S[null null] t], where K and S
    // are the numbers of the two kinds.
    io_shape += std::to_string(in_node->GetNonTerminalType()) + "[";
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        io_shape += (0 == index) ? "" : " ";
        WriteShape(in_node->GetChild(index), io_shape);
    }
    io_shape += "]";
}

// Errors are not caught here: a statement the parser refuses ends the calling test, and gtest
// reports the exception as a failure.
std::string Shape(const char* in_statement)
{
    ParserTesting::LimitConnection connection;
    AutoPtr<PSRootParseNode> tree = PSParser::Parse(&connection, tavro_wstring(in_statement), false);
    std::string shape;
    WriteShape(tree->GetRootNode(), shape);
    return shape;
}

// Uses the enumerator's number, as WriteShape does, so the expected shapes still match when
// enumerators are renumbered.
std::string Kind(PSNonTerminalType in_kind)
{
    return std::to_string(in_kind);
}

// Must give the same spelling as the flag branch of WriteShape.
std::string Flag(PSNonTerminalType in_kind, PSFlagValue in_flag)
{
    return "flag(" + std::to_string(in_kind) + "," + std::to_string(in_flag) + ")";
}

std::string TableT()
{
    return Kind(PS_NT_TABLE_NAME) + "[" + Kind(PS_NT_SCHEMA_NAME) + "[null null] t]";
}

TEST(GrammarCorpusTest, AccessControlAndDropBehaviourKeepTheirFlags)
{
    const std::string cascade = Flag(PS_NT_DROP_BEHAVIOR, PS_FLAG_CASCADE);
    const std::string restrict = Flag(PS_NT_DROP_BEHAVIOR, PS_FLAG_RESTRICT);
    const std::string publicGrantee = Flag(PS_NT_GRANTEE, PS_FLAG_PUBLIC);
    EXPECT_EQ(Kind(PS_NT_DROP_VIEW_STATEMENT) + "[" + TableT() + " " + cascade + "]", Shape("DROP VIEW t CASCADE"));
    EXPECT_EQ(Kind(PS_NT_DROP_VIEW_STATEMENT) + "[" + TableT() + " " + restrict + "]", Shape("DROP VIEW t RESTRICT"));
    // The grant options are read and leave no trace.
    const std::string grantAll = Kind(PS_NT_GRANT_STATEMENT) + "[" + Flag(PS_NT_PRIVILEGES, PS_FLAG_ALL_PRIVILEGES) +
                                 " " + TableT() + " " + Kind(PS_NT_GRANTEE_LIST) + "[" + publicGrantee + "]]";
    EXPECT_EQ(grantAll, Shape("GRANT ALL PRIVILEGES ON t TO PUBLIC WITH GRANT OPTION"));
    EXPECT_EQ(grantAll, Shape("GRANT ALL PRIVILEGES ON TABLE t TO PUBLIC"));
    // SELECT, DELETE and USAGE are flags. INSERT and REFERENCES hold the column list given in
    // brackets, and UPDATE without one keeps its own node with a null child in the list's place.
    const std::string actions =
        Kind(PS_NT_ACTION_LIST) + "[" + Flag(PS_NT_ACTION_TYPE, PS_FLAG_SELECT) + " " + Kind(PS_NT_INSERT_ACTION) +
        "[" + Kind(PS_NT_COLUMN_NAME_LIST) + "[a b]] " + Kind(PS_NT_UPDATE_ACTION) + "[null] " +
        Flag(PS_NT_ACTION_TYPE, PS_FLAG_DELETE) + " " + Flag(PS_NT_ACTION_TYPE, PS_FLAG_USAGE) + " " +
        Kind(PS_NT_REFERENCES_ACTION) + "[" + Kind(PS_NT_COLUMN_NAME_LIST) + "[c]]]";
    // A named grantee is a node around the name, whereas PUBLIC is a flag of the same kind.
    const std::string users = Kind(PS_NT_GRANTEE_LIST) + "[" + Kind(PS_NT_GRANTEE) + "[u1] " + Kind(PS_NT_GRANTEE) +
                              "[u2]]";
    EXPECT_EQ(Kind(PS_NT_GRANT_STATEMENT) + "[" + actions + " " + TableT() + " " + users + "]",
              Shape("GRANT SELECT, INSERT (a, b), UPDATE, DELETE, USAGE, REFERENCES (c) ON t TO u1, u2"));
    const std::string revoke = Kind(PS_NT_REVOKE_STATEMENT) + "[" + Kind(PS_NT_ACTION_LIST) + "[" +
                               Flag(PS_NT_ACTION_TYPE, PS_FLAG_SELECT) + "] " + TableT() + " " +
                               Kind(PS_NT_GRANTEE_LIST) + "[" + publicGrantee + "] " + cascade + "]";
    EXPECT_EQ(revoke, Shape("REVOKE GRANT OPTION FOR SELECT ON t FROM PUBLIC CASCADE"));
    EXPECT_EQ(revoke, Shape("REVOKE SELECT ON t FROM PUBLIC CASCADE"));
}

// The two escape brackets, and the words of escapes in any case, give the
// same tree.
TEST(GrammarCorpusTest, EscapesGiveTheSameTreeInBothBrackets)
{
    // Opens the comment form and ends in a blank; each use adds the escape and the closing bracket
    // itself.
    const char* const VENDOR = "--(* vendor(Microsoft), product(ODBC) ";
    const std::vector<std::pair<std::string, std::string>> twins = {
        {"SELECT {fn UCASE('a')}", std::string("SELECT ") + VENDOR + "fn UCASE('a') *)--"},
        {"SELECT {d '2020-01-01'}", std::string("SELECT ") + VENDOR + "d '2020-01-01' *)--"},
        {"SELECT {D '2020-01-01'}", "SELECT {d '2020-01-01'}"},
        {"SELECT {ts '2020-01-01 10:00:00'}", std::string("SELECT ") + VENDOR + "TS '2020-01-01 10:00:00' *)--"},
        {"SELECT {guid 'a'}", std::string("SELECT ") + VENDOR + "GUID 'a' *)--"},
        {"SELECT a FROM {oj a LEFT OUTER JOIN b ON a.x = b.x}, c",
         std::string("SELECT a FROM ") + VENDOR + "OJ a LEFT OUTER JOIN b ON a.x = b.x *)--, c"},
        {"{? = call s.p(1, ?)}", std::string(VENDOR) + "? = call s.p(1, ?) *)--"},
        {"{call p(,)}", "--(* VENDOR(microsoft), PRODUCT(odbc) call p(,) *)--"},
        {"SELECT {fn UCASE('a')}", "SELECT {FN UCASE('a')}"},
    };
    for (const auto& twin : twins)
    {
        // Only sameness is checked: a wrong tree that both spellings share would pass here.
        EXPECT_EQ(Shape(twin.first.c_str()), Shape(twin.second.c_str())) << twin.second;
    }
}

} // namespace
