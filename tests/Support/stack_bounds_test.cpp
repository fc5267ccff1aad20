// What a thread learns of its stack: the bytes left shrink as calls go
// deeper, stay within the stack the thread was given, and are known on the
// main thread too.
#include "../common/ThreadStackTesting.h"
#include "Support/StackBounds.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

using Tavro::Support::StackBounds;

namespace {

using FerrowTest::OnStackOf;

// The bytes left at in_levels calls below the caller, each with a frame of
// at least 1 KiB.
__attribute__((noinline)) size_t RemainingBelow(int in_levels)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(in_levels);
    const size_t remaining = (0 == in_levels) ? StackBounds::RemainingBytes() : RemainingBelow(in_levels - 1);
    return remaining + static_cast<size_t>(frame[0] - frame[0]);
}

TEST(StackBounds, ASmallThreadsStackIsMeasuredAndShrinksWithDepth)
{
    const size_t size = 256 * 1024;
    size_t top = 0;
    size_t deeper = 0;
    bool isLowWithTheWholeStack = false;
    bool isLowWithNoMargin = true;
    OnStackOf(size, [&] {
        top = StackBounds::RemainingBytes();
        deeper = RemainingBelow(64);
        isLowWithTheWholeStack = StackBounds::IsLow(size);
        isLowWithNoMargin = StackBounds::IsLow(0);
    });
    EXPECT_LT(top, size);
    EXPECT_GT(top, size / 2);
    EXPECT_LE(deeper + 64 * 1024, top);
    EXPECT_TRUE(isLowWithTheWholeStack);
    EXPECT_FALSE(isLowWithNoMargin);
}

TEST(StackBounds, TheMainThreadKnowsItsStack)
{
    const size_t remaining = StackBounds::RemainingBytes();
    EXPECT_GT(remaining, StackBounds::SAFE_MARGIN);
    // Known, not the answer for a stack of unknown bounds.
    EXPECT_LT(remaining, size_t(1) << 40);
    EXPECT_GT(remaining, RemainingBelow(16));
}

} // namespace
