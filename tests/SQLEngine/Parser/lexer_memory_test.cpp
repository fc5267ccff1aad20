// The scanner when its memory runs out: the parse fails with the lexer's
// error and the application goes on (flex on its own would end it).
//
// This program replaces the non-throwing allocation functions, which the
// scanner alone uses here, so that a test can make them fail.
#include "SQLEngine/Parser/PSLexer.h"
#include "SQLEngine/Parser/PSParserException.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_failAllocations{false};
} // namespace

void* operator new(std::size_t in_size, const std::nothrow_t&) noexcept
{
    return g_failAllocations ? nullptr : std::malloc(in_size ? in_size : 1);
}

void operator delete(void* in_block, const std::nothrow_t&) noexcept
{
    std::free(in_block);
}

namespace {

using Tavro::SQLEngine::PSLexer;

class FailingAllocations
{
public:
    FailingAllocations() { g_failAllocations = true; }
    ~FailingAllocations() { g_failAllocations = false; }
};

TEST(LexerMemoryTest, AScannerThatCannotBeMadeIsTheLexersError)
{
    const auto raised = ParserTesting::RaisedBy([] {
        FailingAllocations failing;
        PSLexer lexer;
    });
    EXPECT_EQ("LexerScannerInitFail", raised.m_key);
}

TEST(LexerMemoryTest, AnInputBufferThatCannotBeMadeRaisesInsteadOfEndingTheApplication)
{
    PSLexer lexer;
    const auto raised = ParserTesting::RaisedBy([&] {
        FailingAllocations failing;
        lexer.SetStringToParse("SELECT 1");
    });
    EXPECT_EQ("LexerScannerInitFail", raised.m_key);
    EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, raised.m_state);
    // The lexer is whole again once memory is back.
    lexer.SetStringToParse("SELECT 1");
}

} // namespace
