// Runs every record of the parser corpus: each statement must parse into
// exactly the outline recorded below it.
#include "SQLEngine/Parser/PSParser.h"
#include "ParseTreeOutline.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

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
    std::ifstream input(in_path);
    std::string line;
    for (int number = 1; std::getline(input, line); ++number)
    {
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
            records.back().m_outline += line + "\n";
        }
    }
    return records;
}

TEST(GrammarCorpusTest, EveryStatementGivesItsOutline)
{
    const std::vector<CorpusRecord> records = ReadCorpus(FERROW_PARSER_CORPUS);
    ASSERT_FALSE(records.empty());
    for (const CorpusRecord& record : records)
    {
        ParserTesting::LimitConnection connection;
        std::string outline;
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

} // namespace
