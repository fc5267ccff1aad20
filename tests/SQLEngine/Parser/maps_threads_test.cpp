// A program of its own, so that the maps are first built here: threads that
// start at once build them once between them and all see them whole.
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::SQLEngine;

TEST(NodeKindMapsThreadsTest, ThreadsBuildingTheMapsAtOnceShareOneWholeSet)
{
    ASSERT_EQ(nullptr, PSNonTerminalParseNode::GetMaps());
    const size_t THREADS = 16;
    std::atomic<size_t> waiting(THREADS);
    std::vector<const PSNonTerminalMaps*> seen(THREADS, nullptr);
    std::vector<std::string> texts(THREADS);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < THREADS; ++i)
    {
        threads.emplace_back([&, i] {
            // Every thread is running before any asks for the maps.
            --waiting;
            while (0 != waiting.load())
            {
                std::this_thread::yield();
            }
            PSNonTerminalParseNode::InitializeMaps();
            seen[i] = PSNonTerminalParseNode::GetMaps();
            for (int32_t kind = 0; kind <= PS_NT_WHERE_CLAUSE; ++kind)
            {
                if ((150 != kind) && (PS_NT_UPDATE_SOURCE != kind))
                {
                    const PSNonTerminalParseNode node(static_cast<PSNonTerminalType>(kind));
                    texts[i] += node.GetLogString().GetAsUTF8() + "=" + node.ToString().GetAsUTF8() + ";";
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    ASSERT_NE(nullptr, seen[0]);
    EXPECT_EQ(167u, seen[0]->m_typesToStringMap.size());
    EXPECT_EQ(167u, seen[0]->m_typesToSQLMap.size());
    EXPECT_NE(std::string::npos, texts[0].find(";PS_NT_AND=AND;"));
    for (size_t i = 1; i < THREADS; ++i)
    {
        EXPECT_EQ(seen[0], seen[i]);
        EXPECT_EQ(texts[0], texts[i]);
    }
}
