// Statements parsed on many threads at once share nothing but the node-kind
// maps and the connection they only read.
#include "SQLEngine/Parser/PSParser.h"
#include "ParseTreeOutline.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;

// Checks that parses running at once do not disturb one another, by comparing each threaded result
// with a tree parsed beforehand on the main thread. Sixteen threads share one connection, and in
// each of fifty rounds parse a good and a bad statement, so that errors are raised while other
// threads build trees. Threads only count deviations; the main thread joins them all before it
// checks the counts.
TEST(ParseThreadsTest, SixteenThreadsParseAtOnce)
{
    ParserTesting::LimitConnection connection;
    connection.SetLimit(Tavro::DSI::DSI_CONN_MAX_COLUMNS_IN_SELECT, 40);
    const Tavro::Support::tavro_wstring good(L"SELECT 1, ?, 'a', b, (?)");
    const Tavro::Support::tavro_wstring bad(L"SELECT 1 @");
    std::string expected;
    {
        auto tree = PSParser::Parse(&connection, good, false);
        expected = ParseTreeTesting::FormatParseTreeOutline(tree->GetRootNode());
    }
    // One slot for each thread, allocated before any starts, so the counting needs no lock.
    std::vector<int> mismatches(16, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t)
    {
        // The loop changes t while threads run, so it is copied; the rest outlives them because of
        // the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round)
            {
                auto tree = PSParser::Parse(&connection, good, false);
                if (ParseTreeTesting::FormatParseTreeOutline(tree->GetRootNode()) != expected)
                {
                    ++mismatches[t];
                }
                if ("ParsingFailure" != ParserTesting::RaisedBy([&] { PSParser::Parse(&connection, bad, false); }).m_key)
                {
                    ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(std::vector<int>(16, 0), mismatches);
}

} // namespace
