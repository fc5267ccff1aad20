// The memory manager's books, on managers of the tests' own (the process's
// singleton is not touched here).
#include "DSI/IMemoryContext.h"
#include "DSI/MemoryManager.h"
#include "DSI/OperationCanceledException.h"
#include "Support/Exceptions/ErrorException.h"

#include "memory_context_testing.h"
#include "storage_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <thread>

using FerrowTest::RaisedErrorOf;
using Tavro::DSI::IMemoryContext;
using Tavro::DSI::MemoryFileBlock;
using Tavro::DSI::MemoryManager;
using Tavro::DSI::MemoryManagerSettings;

namespace {

// Sixty-four bits wide so that products stay in range: 2048 * MIB is 2^31, one more than a 32-bit
// int can hold.
const uint64_t MIB = 1048576;

using TestContext = FerrowTest::TestMemoryContext;

// Fills the settings directly instead of going through Compute, so limits and thresholds are plain
// bytes and can be as small as 1000 or 0. That keeps the sums in the tests easy to follow by hand.
// The swap quota is zero.
MemoryManagerSettings Budget(uint64_t in_limit, uint64_t in_threshold, uint16_t in_strategy = 2)
{
    MemoryManagerSettings settings;
    settings.m_strategy = in_strategy;
    settings.m_maximumMemorySize = in_limit;
    settings.m_lowMemoryThreshold = in_threshold;
    settings.m_swapDiskLimit = 0;
    return settings;
}

// Meant for tokens the manager holds a record for. Without one the expectation fails, but the test
// runs on with the zeroed usage, so later comparisons may fail too. To check that a token has no
// record, call GetTokenUsage directly. A token whose blocks were all given back with ReleaseBlock
// still has a record, with zero used.
MemoryManager::MemoryUsage UsageOf(const MemoryManager& in_manager, const void* in_token)
{
    MemoryManager::MemoryUsage usage{nullptr, 0, 0, false, 0};
    EXPECT_TRUE(in_manager.GetTokenUsage(in_token, usage));
    return usage;
}

// An unknown query reads as 0, the same as a known query that holds nothing. A test that must tell
// the two apart has to look at the result of GetQueryStatus itself.
uint64_t QueryUsage(const MemoryManager& in_manager, const IMemoryContext& in_context)
{
    MemoryManager::Status status;
    return in_manager.GetQueryStatus(in_context.GetQuerySpecificID(), status) ? status.MemUsage() : 0;
}

// Returns once the query's books show the usage: a waiting reservation counts
// for its query before it waits, under the same hold of the lock.
void AwaitQueryUsage(const MemoryManager& in_manager, const IMemoryContext& in_context, uint64_t in_usage)
{
    // The comparison is exact and there is no deadline. The awaited figure must be one that stays
    // in place until the caller acts, or the loop spins on and the test hangs.
    while (QueryUsage(in_manager, in_context) != in_usage)
    {
        std::this_thread::yield();
    }
}

// Settings ------------------------------------------------------------------------------------------

TEST(MemoryManagerSettingsTest, DefaultsAndFallBacks)
{
    // The arguments are strategy, limit in MiB, threshold in percent and swap quota in MiB, and an
    // empty one takes its default. The default limit is 2048 MiB, and 80 percent of its 2147483648
    // bytes is 1717986918.4, rounded down.
    const MemoryManagerSettings none = MemoryManagerSettings::Compute({}, {}, {}, {});
    EXPECT_EQ(2, none.m_strategy);
    EXPECT_EQ(2147483648u, none.m_maximumMemorySize);
    EXPECT_EQ(1717986918u, none.m_lowMemoryThreshold);
    EXPECT_EQ(0u, none.m_swapDiskLimit);

    // The largest MiB count whose bytes fit in 64 bits. One more would be 2^44 * 2^20 = 2^64,
    // which wraps to 0, so that value falls back to the default of 2048 MiB, as a limit of 0 does.
    const uint64_t largest = (uint64_t(1) << 44) - 1;
    EXPECT_EQ(largest * MIB, MemoryManagerSettings::Compute({}, largest, {}, {}).m_maximumMemorySize);
    EXPECT_EQ(2048 * MIB, MemoryManagerSettings::Compute({}, largest + 1, {}, {}).m_maximumMemorySize);
    EXPECT_EQ(2048 * MIB, MemoryManagerSettings::Compute({}, 0, {}, {}).m_maximumMemorySize);
    // Strategies run from 1 to 3; a value on either side of that range becomes the default, 2, and
    // is not moved to the nearest valid one.
    EXPECT_EQ(2, MemoryManagerSettings::Compute(uint16_t(4), {}, {}, {}).m_strategy);
    EXPECT_EQ(2, MemoryManagerSettings::Compute(uint16_t(0), {}, {}, {}).m_strategy);
    EXPECT_EQ(3, MemoryManagerSettings::Compute(uint16_t(3), {}, {}, {}).m_strategy);
}

TEST(MemoryManagerSettingsTest, ThresholdAndSwapQuota)
{
    // One combination of settings and the byte values expected from it. An empty optional is a
    // setting that was not given; the limit is the same 100 MiB in every case.
    struct Case
    {
        std::optional<uint16_t> strategy;
        std::optional<uint16_t> percent;
        std::optional<uint64_t> swapMiB;
        uint64_t threshold;
        uint64_t swapBytes;
    };
    const uint64_t limit = 100 * MIB;
    // A percentage of 100 or more puts the threshold at the limit itself, while 0 is taken
    // literally and gives a threshold of 0. Strategy 1 ignores both other settings: 10 percent and
    // 7 MiB still give the full limit and no swap. Strategy 3 without a percentage uses 80
    // percent. The limit divides evenly by 100, so these expectations carry no rounding.
    const Case cases[] = {
        {{}, uint16_t(100), {}, limit, 0},
        {{}, uint16_t(250), {}, limit, 0},
        {{}, uint16_t(99), {}, limit / 100 * 99, 0},
        {{}, uint16_t(0), {}, 0, 0},
        {uint16_t(1), uint16_t(10), uint64_t(7), limit, 0},
        {uint16_t(3), {}, uint64_t(7), limit / 100 * 80, 7 * MIB},
        // A quota too large for bytes saturates instead of wrapping.
        {{}, {}, uint64_t(1) << 50, limit / 100 * 80, std::numeric_limits<uint64_t>::max()},
    };
    for (const Case& c : cases)
    {
        const MemoryManagerSettings settings =
            MemoryManagerSettings::Compute(c.strategy, uint64_t(100), c.percent, c.swapMiB);
        EXPECT_EQ(c.threshold, settings.m_lowMemoryThreshold);
        EXPECT_EQ(c.swapBytes, settings.m_swapDiskLimit);
    }
    // The largest limit with a percentage below 100 does not overflow.
    const uint64_t largest = (uint64_t(1) << 44) - 1;
    // The limit is 2^64 - 2^20 bytes, so multiplying by 99 first would wrap. Dividing first loses
    // up to 99 bytes of remainder, which the second term scales separately: at most 99 * 99, far
    // from overflowing.
    EXPECT_EQ(largest * MIB / 100 * 99 + (largest * MIB % 100) * 99 / 100,
              MemoryManagerSettings::Compute({}, largest, uint16_t(99), {}).m_lowMemoryThreshold);
}

TEST(MemoryManagerTest, StrategyAnswers)
{
    struct Case
    {
        uint16_t strategy;
        bool canSwap;
        uint64_t blockCap;
    };
    // Asked about 7 blocks, strategy 2 answers 7, while strategies 1 and 3 answer 0. Strategy 1 is
    // the one that cannot swap.
    for (const Case& c : {Case{1, false, 0}, Case{2, true, 7}, Case{3, true, 0}})
    {
        MemoryManager manager(Budget(1000, 1000, c.strategy));
        EXPECT_EQ(c.strategy, manager.GetMemoryStrategy());
        EXPECT_EQ(c.canSwap, manager.CanSwap());
        EXPECT_EQ(c.blockCap, manager.ChooseBlockCount(7));
    }
    EXPECT_FALSE(MemoryManager::IsValidMemoryStrategy(0));
    EXPECT_TRUE(MemoryManager::IsValidMemoryStrategy(1));
    EXPECT_TRUE(MemoryManager::IsValidMemoryStrategy(3));
    EXPECT_FALSE(MemoryManager::IsValidMemoryStrategy(4));
}

TEST(MemoryManagerTest, WaitBudgetIsSpentFromTheStartOfTheCallAtEveryPass)
{
    // A 5-second time-out: woken after 2,000 ms the query may wait 3,000 ms
    // more; woken again 2,500 ms after the start of the call, 500 ms more.
    EXPECT_EQ(5000u, MemoryManager::ReduceWaitBudget(5000, 0));
    EXPECT_EQ(3000u, MemoryManager::ReduceWaitBudget(5000, 2000));
    EXPECT_EQ(500u, MemoryManager::ReduceWaitBudget(3000, 2500));
    // A spent budget is 1 ms, never 0, which would mean no limit.
    EXPECT_EQ(1u, MemoryManager::ReduceWaitBudget(500, 2500));
    // Time elapsed equal to the budget counts as spent as well; a plain subtraction would give 0
    // here and turn an expired wait into an endless one.
    EXPECT_EQ(1u, MemoryManager::ReduceWaitBudget(500, 500));
    // A query without a time-out keeps its 0. The floor of 1 ms must not apply to it, or an
    // unlimited wait would end almost at once.
    EXPECT_EQ(0u, MemoryManager::ReduceWaitBudget(0, 2500));
}

// Grants --------------------------------------------------------------------------------------------

TEST(MemoryManagerTest, UnreservedGrantsStopAtTheThresholdWhileBlockGrantsGoToTheLimit)
{
    // The limit is 1000 and the threshold 500, so the two kinds of grant part ways between those
    // totals.
    MemoryManager manager(Budget(1000, 500));
    TestContext context;
    const void* token = manager.GetUniqueMemoryToken();
    EXPECT_TRUE(manager.IsMemoryAvailable(499));
    // Leaves the total at 499, one byte below the threshold, so the next unreserved request is
    // still considered. Asking for 502 would make 1001 and break the limit; asking for 201 makes
    // 700 and is granted.
    EXPECT_TRUE(manager.AllocateUnreservedBlock(context, token, 499));
    // Below the threshold a grant may take the total past it, up to the limit.
    EXPECT_FALSE(manager.AllocateUnreservedBlock(context, token, 502));
    EXPECT_TRUE(manager.AllocateUnreservedBlock(context, token, 201));
    EXPECT_EQ(700u, manager.GetAllocatedMemorySize());
    // At 700 the total is past the threshold, so even one byte is refused although 300 are free
    // under the limit.
    EXPECT_FALSE(manager.IsMemoryAvailable(1));
    EXPECT_FALSE(manager.AllocateUnreservedBlock(context, token, 1));

    // Block grants look at the limit alone: 300 free bytes hold three of the five blocks asked
    // for, which brings the total to exactly 1000.
    EXPECT_EQ(3u, manager.AllocateBlocks(context, token, 5, 100, false));
    EXPECT_EQ(1000u, manager.GetAllocatedMemorySize());
    EXPECT_EQ(1000u, UsageOf(manager, token).usedMemory);
    EXPECT_EQ(1000u, QueryUsage(manager, context));
    // Releasing the token gives back everything still booked under it, whichever kind of grant it
    // came from, so no ReleaseBlock is needed first.
    manager.ReleaseMemoryToken(token);
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    manager.CleanupMemoryRecords(&context);
}

TEST(MemoryManagerTest, AllocateBlocksGrantsTheWholeBlocksThatFit)
{
    MemoryManager manager(Budget(1000, 1000));
    TestContext context;
    const void* filler = manager.GetUniqueMemoryToken();
    const void* token = manager.GetUniqueMemoryToken();
    ASSERT_TRUE(manager.AllocateUnreservedBlock(context, filler, 50));
    // 950 bytes are free, so nine blocks of 100 fit and the remaining 50 bytes stay unbooked. A
    // partial grant is a normal result, and callers have to use the returned count.
    EXPECT_EQ(9u, manager.AllocateBlocks(context, token, 10, 100, false));
    EXPECT_EQ(900u, UsageOf(manager, token).usedMemory);
    manager.ReleaseBlock(token, 900);
    // The filler now holds 901 bytes and 99 are free, one short of a block. The answer is a count
    // of 0, not an error, and the books stay as they were.
    ASSERT_TRUE(manager.AllocateUnreservedBlock(context, filler, 851));
    EXPECT_EQ(0u, manager.AllocateBlocks(context, token, 10, 100, false));
    EXPECT_EQ(0u, UsageOf(manager, token).usedMemory);
    EXPECT_EQ(901u, manager.GetAllocatedMemorySize());
    manager.ReleaseMemoryToken(token);
    manager.ReleaseMemoryToken(filler);
    manager.CleanupMemoryRecords(&context);
}

TEST(MemoryManagerTest, MemoryFileBlocksAreBookedWithTheirOverhead)
{
    MemoryManager manager(Budget(100000, 100000));
    // A file block is booked without a context or a token: it counts in the manager's total and is
    // released through its own pointer.
    MemoryFileBlock* block = manager.AllocateMemoryFileBlock(16384);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(16384u, block->GetBlockSize());
    // The first and last bytes are read to show that the data arrives zeroed and that the whole
    // block can be reached.
    EXPECT_EQ(0, block->GetData()[0]);
    EXPECT_EQ(0, block->GetData()[16383]);
    // 32 bytes more than the 16384 of data. The release has to take off the same 16416, or the
    // total would not return to 0.
    EXPECT_EQ(16416u, manager.GetAllocatedMemorySize());
    EXPECT_TRUE(manager.ReleaseBlock(block));
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    // Releasing a null block succeeds and does nothing, so a caller need not test the pointer
    // first.
    EXPECT_TRUE(manager.ReleaseBlock(static_cast<MemoryFileBlock*>(nullptr)));
}

TEST(MemoryManagerTest, ThresholdZeroRefusesUnreservedGrantsButNotReservations)
{
    MemoryManager manager(Budget(1000, 0));
    TestContext context;
    const void* token = manager.GetUniqueMemoryToken();
    // With nothing allocated the total is 0, which is not below a threshold of 0, so the very
    // first unreserved request is refused. The refusal is a null pointer or false, not an
    // exception.
    EXPECT_EQ(nullptr, manager.AllocateMemoryFileBlock(10));
    EXPECT_FALSE(manager.AllocateUnreservedBlock(context, token, 1));
    // Reservations are measured against the limit, so 200 of 1000 bytes are booked at once and can
    // then be turned into blocks.
    manager.ReserveBlocks(context, token, 2, 100);
    EXPECT_EQ(2u, manager.AllocateBlocks(context, token, 2, 100, true));
    EXPECT_EQ(200u, UsageOf(manager, token).usedMemory);
    manager.ReleaseMemoryToken(token);
    manager.CleanupMemoryRecords(&context);
}

TEST(MemoryManagerTest, ZeroSizesAreInvalidArguments)
{
    MemoryManager manager(Budget(1000, 1000));
    TestContext context;
    // A size of zero is raised as an error, not answered with false, which would look like a full
    // budget. The error carries two parameters, the first naming the class that raised it.
    const FerrowTest::RaisedError raised = RaisedErrorOf([&] { manager.IsMemoryAvailable(0); });
    EXPECT_EQ("InvalidArgument", raised.m_key);
    ASSERT_EQ(2u, raised.m_parameters.size());
    EXPECT_EQ("MemoryManager", raised.m_parameters[0]);
    EXPECT_EQ("InvalidArgument", RaisedErrorOf([&] { manager.AllocateMemoryFileBlock(0); }).m_key);
    // A zero count and a zero block size are each refused. The context's address merely fills the
    // token parameter here.
    EXPECT_EQ("InvalidArgument", RaisedErrorOf([&] { manager.AllocateBlocks(context, &context, 0, 10, false); }).m_key);
    EXPECT_EQ("InvalidArgument", RaisedErrorOf([&] { manager.AllocateBlocks(context, &context, 1, 0, false); }).m_key);
}

// Reservations --------------------------------------------------------------------------------------

TEST(MemoryManagerTest, ReservationIsTakenInPartsAndGivenBackWhenTooSmall)
{
    MemoryManager manager(Budget(1200, 1200));
    TestContext context;
    const void* token = manager.GetUniqueMemoryToken();
    // A reservation counts in the total from the moment it is made. Taking blocks from it moves
    // bytes from reserved to used, so the total stays at 1000 while 500 change sides.
    manager.ReserveBlocks(context, token, 10, 100);
    EXPECT_EQ(1000u, UsageOf(manager, token).reservedMemory);
    EXPECT_EQ(1000u, manager.GetAllocatedMemorySize());

    EXPECT_EQ(5u, manager.AllocateBlocks(context, token, 5, 100, true));
    EXPECT_EQ(500u, UsageOf(manager, token).usedMemory);
    EXPECT_EQ(500u, UsageOf(manager, token).reservedMemory);
    EXPECT_EQ(1000u, manager.GetAllocatedMemorySize());

    // 600 asked, 500 reserved: the reservation goes back and the request is
    // served like an unreserved one, up to the limit (700 free).
    EXPECT_EQ(6u, manager.AllocateBlocks(context, token, 6, 100, true));
    // The 500 used earlier plus the 600 just granted. Had the old reservation stayed booked, 200
    // bytes would have been free and two blocks granted instead of six.
    EXPECT_EQ(1100u, UsageOf(manager, token).usedMemory);
    EXPECT_EQ(0u, UsageOf(manager, token).reservedMemory);
    EXPECT_EQ(1100u, manager.GetAllocatedMemorySize());
    EXPECT_EQ(1100u, QueryUsage(manager, context));

    // 100 bytes are still free, yet the call raises an error: it asks to draw on a reservation and
    // the token has none left.
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] { manager.AllocateBlocks(context, token, 1, 100, true); }).m_key);
    manager.ReleaseMemoryToken(token);
    manager.CleanupMemoryRecords(&context);
}

TEST(MemoryManagerTest, ReservationOverTheLimitForTheQueryFailsAtOnce)
{
    MemoryManager manager(Budget(1000, 1000));
    TestContext context;
    const void* token = manager.GetUniqueMemoryToken();
    manager.ReserveBlocks(context, token, 6, 100);
    // The query holds 600 and asks for 500 more, and 1100 can't fit however much other queries
    // release. Waiting would be pointless, and in this single-threaded test it would hang. The
    // failed request leaves the earlier 600 in place.
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] { manager.ReserveBlocks(context, token, 5, 100); }).m_key);
    EXPECT_EQ(600u, manager.GetAllocatedMemorySize());
    EXPECT_EQ(600u, QueryUsage(manager, context));
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] {
                                    // Four times the largest 64-bit value wraps to 2^64 - 4, and
                                    // adding the 600 already held wraps again to 596, which would
                                    // look as if it fits. The overflow has to be caught before the
                                    // sum is compared with the limit.
                                    manager.ReserveBlocks(context, token, 4, std::numeric_limits<uint64_t>::max());
                                }).m_key);
    EXPECT_EQ(600u, QueryUsage(manager, context));
    manager.ReleaseMemoryToken(token);
    manager.CleanupMemoryRecords(&context);
}

TEST(MemoryManagerTest, ReserveMaxAddsAThirdOfTheFreeMemory)
{
    MemoryManager manager(Budget(1000, 1000));
    TestContext context;
    const void* token = manager.GetUniqueMemoryToken();
    // ReserveMax takes no context, and a token without a record is refused. The ReserveBlocks call
    // that follows ties the token to its query first.
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] { manager.ReserveMax(token); }).m_key);
    manager.ReserveBlocks(context, token, 1, 100);
    // 900 bytes are free and a third of that is 300, added to the 100 already reserved. The return
    // value is the addition, not the new reservation of 400.
    EXPECT_EQ(300u, manager.ReserveMax(token));
    EXPECT_EQ(400u, UsageOf(manager, token).reservedMemory);
    EXPECT_EQ(400u, QueryUsage(manager, context));
    const void* filler = manager.GetUniqueMemoryToken();
    // One-byte blocks bring the total to 998. A third of the 2 free bytes rounds down to 0, which
    // is returned as a count and not raised.
    ASSERT_EQ(598u, manager.AllocateBlocks(context, filler, 598, 1, false));
    EXPECT_EQ(0u, manager.ReserveMax(token));
    manager.ReleaseMemoryToken(filler);
    manager.ReleaseMemoryToken(token);
    manager.CleanupMemoryRecords(&context);
}

// Tokens, transfers, releases -----------------------------------------------------------------------

TEST(MemoryManagerTest, TokensAreReissuedLastReleasedFirst)
{
    MemoryManager manager(Budget(1000, 1000));
    const void* first = manager.GetUniqueMemoryToken();
    const void* second = manager.GetUniqueMemoryToken();
    const void* third = manager.GetUniqueMemoryToken();
    // Tokens are small numbers counted up from 1 and carried as pointers; they must not be
    // dereferenced. Null is not among them.
    EXPECT_EQ(reinterpret_cast<const void*>(1), first);
    EXPECT_EQ(reinterpret_cast<const void*>(2), second);
    EXPECT_EQ(reinterpret_cast<const void*>(3), third);
    // Released tokens are reused before a new number is drawn. After 2 and then 3 are released, 3
    // comes back first, then 2, and with none left to reuse the count goes on at 4.
    manager.ReleaseMemoryToken(second);
    manager.ReleaseMemoryToken(third);
    EXPECT_EQ(third, manager.GetUniqueMemoryToken());
    EXPECT_EQ(second, manager.GetUniqueMemoryToken());
    EXPECT_EQ(reinterpret_cast<const void*>(4), manager.GetUniqueMemoryToken());
}

TEST(MemoryManagerTest, TransferMovesAllocationsWithoutChangingTheTotal)
{
    MemoryManager manager(Budget(1000, 1000));
    TestContext sourceContext;
    TestContext targetContext;
    const void* source = manager.GetUniqueMemoryToken();
    const void* target = manager.GetUniqueMemoryToken();
    ASSERT_EQ(3u, manager.AllocateBlocks(sourceContext, source, 3, 100, false));

    // Three refusals: source and target being the same token, a source that has no allocation, and
    // one byte more than the 300 the source holds. Each must leave the books alone, since the full
    // 300 are moved afterwards.
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] {
                                    manager.TransferAllocationBetweenRequesters(source, source, targetContext, 1);
                                }).m_key);
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] {
                                    manager.TransferAllocationBetweenRequesters(target, source, targetContext, 1);
                                }).m_key);
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] {
                                    manager.TransferAllocationBetweenRequesters(source, target, targetContext, 301);
                                }).m_key);

    // The target token has no record yet, so the transfer also ties it to the target context's
    // query. The source keeps its record with zero used, and the bytes change queries as well as
    // tokens.
    manager.TransferAllocationBetweenRequesters(source, target, targetContext, 300);
    EXPECT_EQ(0u, UsageOf(manager, source).usedMemory);
    EXPECT_EQ(300u, UsageOf(manager, target).usedMemory);
    EXPECT_EQ(0u, QueryUsage(manager, sourceContext));
    EXPECT_EQ(300u, QueryUsage(manager, targetContext));
    EXPECT_EQ(300u, manager.GetAllocatedMemorySize());

    manager.ReleaseMemoryToken(source);
    manager.ReleaseMemoryToken(target);
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    manager.CleanupMemoryRecords(&sourceContext);
    manager.CleanupMemoryRecords(&targetContext);
}

TEST(MemoryManagerTest, TokensStayWithTheirQueryAndUnknownTokensAreErrors)
{
    MemoryManager manager(Budget(1000, 1000));
    TestContext context;
    TestContext other;
    const void* token = manager.GetUniqueMemoryToken();
    ASSERT_TRUE(manager.AllocateUnreservedBlock(context, token, 10));
    // 990 bytes are free, so the refusal is about ownership: the first grant tied the token to its
    // context's query, and another query can't book under it.
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] { manager.AllocateUnreservedBlock(other, token, 10); }).m_key);
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] { manager.AllocateUnreservedBlock(context, nullptr, 10); }).m_key);
    EXPECT_EQ("DSIMemAllocErr",
              RaisedErrorOf([&] { manager.ReleaseBlock(reinterpret_cast<const void*>(99), uint64_t(1)); }).m_key);

    // Dropping the resources keeps the token issued; a second drop is a no-op.
    manager.ReleaseMemoryResources(token);
    manager.ReleaseMemoryResources(token);
    MemoryManager::MemoryUsage usage;
    EXPECT_FALSE(manager.GetTokenUsage(token, usage));
    EXPECT_EQ(0u, manager.GetAllocatedMemorySize());
    MemoryManager::Status status;
    // The query's record outlives the last of its tokens' records and shows an empty user list. It
    // goes with CleanupMemoryRecords, and a second cleanup for the same query does nothing.
    ASSERT_TRUE(manager.GetQueryStatus(&context, status));
    EXPECT_TRUE(status.Users().empty());
    manager.CleanupMemoryRecords(&context);
    EXPECT_FALSE(manager.GetQueryStatus(&context, status));
    manager.CleanupMemoryRecords(&context);
}

// Waiting -------------------------------------------------------------------------------------------

// Fills the budget under a query of its own, so that reservations wait.
class WaitingTest : public ::testing::Test
{
protected:
    // The token is drawn from m_manager in the initialiser list, so m_manager has to stay declared
    // before m_filler. The ten blocks bring the total to the limit and the threshold alike.
    WaitingTest() : m_manager(Budget(1000, 1000)), m_filler(m_manager.GetUniqueMemoryToken())
    {
        EXPECT_EQ(10u, m_manager.AllocateBlocks(m_fillerContext, m_filler, 10, 100, false));
    }

    // Releases whatever the filler still holds, so a test may give back any part of the 1000
    // bytes. The records go while m_fillerContext is still alive.
    ~WaitingTest() override
    {
        m_manager.ReleaseMemoryToken(m_filler);
        m_manager.CleanupMemoryRecords(&m_fillerContext);
    }

    MemoryManager m_manager;
    TestContext m_fillerContext;
    const void* m_filler;
};

TEST_F(WaitingTest, ReservationWaitsUntilEnoughIsReleased)
{
    TestContext context;
    const void* token = m_manager.GetUniqueMemoryToken();
    std::thread waiter([&] { m_manager.ReserveBlocks(context, token, 3, 100); });
    // Without this pause the releases below could run before the reservation, which would then be
    // granted without waiting and prove nothing.
    AwaitQueryUsage(m_manager, context, 300);
    // Not enough yet: the waiter goes back to waiting.
    m_manager.ReleaseBlock(m_filler, 200);
    // 200 free bytes were too few for the 300 asked; this release makes up the rest. The waiter
    // takes all of it, so the total ends at 1000 again: 700 for the filler and 300 reserved.
    m_manager.ReleaseBlock(m_filler, 100);
    waiter.join();
    EXPECT_EQ(300u, UsageOf(m_manager, token).reservedMemory);
    EXPECT_EQ(1000u, m_manager.GetAllocatedMemorySize());
    m_manager.ReleaseMemoryToken(token);
    // The fixture's manager outlives this local context, so its query record is dropped before the
    // context goes out of scope.
    m_manager.CleanupMemoryRecords(&context);
}

TEST_F(WaitingTest, CancellationEndsOnlyTheCancelledWait)
{
    TestContext cancelled;
    TestContext patient;
    const void* cancelledToken = m_manager.GetUniqueMemoryToken();
    const void* patientToken = m_manager.GetUniqueMemoryToken();
    std::atomic<bool> wasCanceled(false);
    std::thread first([&] {
        // The exception has to be caught inside the thread, since one that leaves a thread's
        // function ends the whole process. The result goes out through the atomic flag.
        try
        {
            m_manager.ReserveBlocks(cancelled, cancelledToken, 1, 100);
        }
        catch (const Tavro::DSI::OperationCanceledException& e)
        {
            wasCanceled = ("OperationCanceled" == e.GetMessageKeyOrText().GetAsUTF8());
        }
    });
    std::thread second([&] { m_manager.ReserveBlocks(patient, patientToken, 1, 100); });
    // Both requests must be in the books before the cancellation, so that the second waiter is
    // there to be woken and left waiting.
    AwaitQueryUsage(m_manager, cancelled, 100);
    AwaitQueryUsage(m_manager, patient, 100);

    // The context is cancelled before the waiters are woken. The other way round, a waiter could
    // wake, find nothing cancelled and go back to waiting.
    cancelled.Cancel();
    m_manager.NotifyCancellation();
    first.join();
    EXPECT_TRUE(wasCanceled);
    // The cancelled request is out of its query's books, nothing was booked.
    EXPECT_EQ(0u, QueryUsage(m_manager, cancelled));
    MemoryManager::MemoryUsage usage;
    EXPECT_FALSE(m_manager.GetTokenUsage(cancelledToken, usage));

    // Enough for one request. The cancelled one no longer competes for it, so the patient query
    // gets the 100 bytes.
    m_manager.ReleaseBlock(m_filler, 100);
    second.join();
    EXPECT_EQ(100u, UsageOf(m_manager, patientToken).reservedMemory);
    m_manager.ReleaseMemoryToken(patientToken);
    // The token was issued but nothing was ever booked under it; releasing it is still valid and
    // returns its number for reuse.
    m_manager.ReleaseMemoryToken(cancelledToken);
    m_manager.CleanupMemoryRecords(&cancelled);
    m_manager.CleanupMemoryRecords(&patient);
}

// The wait ends as the query's time-out: HYT00, not the memory error.
TEST_F(WaitingTest, WaitEndsWithTheQueryTimeOut)
{
    // The context carries a time-out. Nothing is released in this test, so the time-out is what
    // ends the wait.
    TestContext context(1);
    const void* token = m_manager.GetUniqueMemoryToken();
    std::string key;
    // Starts at a different state from the expected one, so the test also fails if the reservation
    // returns without an exception.
    Tavro::Support::DiagState state = Tavro::Support::DIAG_GENERAL_ERROR;
    try
    {
        m_manager.ReserveBlocks(context, token, 1, 100);
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        key = e.GetMessageKeyOrText().GetAsUTF8();
        state = e.GetStateKey();
    }
    EXPECT_EQ("DSIMemWaitTimeOut", key);
    EXPECT_EQ(Tavro::Support::DIAG_TIMEOUT_EXPIRED, state);
    // The request was counted for its query while it waited and has to be taken off again when the
    // wait fails.
    EXPECT_EQ(0u, QueryUsage(m_manager, context));
    EXPECT_EQ(1000u, m_manager.GetAllocatedMemorySize());
    m_manager.ReleaseMemoryToken(token);
    m_manager.CleanupMemoryRecords(&context);
}

// A context outside the budget is granted its reservation and a store's
// blocks asked for at once while the budget is full, booked beside the
// limit; the blocks it grows by come from the limit as anyone's do. Its
// releases give back the limit's bytes first, and the bytes beside the limit
// follow the blocks it hands to another token.
TEST_F(WaitingTest, MemoryOutsideTheBudgetIsGrantedAtOnceAndBookedBesideTheLimit)
{
    TestContext outside(0, true);
    const void* token = m_manager.GetUniqueMemoryToken();
    const void* other = m_manager.GetUniqueMemoryToken();
    m_manager.ReserveBlocks(outside, token, 4, 100);
    EXPECT_EQ(400u, UsageOf(m_manager, token).reservedMemory);
    // The outside figure is a share of the token's bytes, not an addition to them: the same 400
    // are reserved and outside. It stays at 400 when the reservation becomes used blocks.
    EXPECT_EQ(400u, UsageOf(m_manager, token).outsideMemory);
    EXPECT_EQ(400u, QueryUsage(m_manager, outside));
    EXPECT_EQ(1000u, m_manager.GetAllocatedMemorySize());
    EXPECT_EQ(4u, m_manager.AllocateBlocks(outside, token, 4, 100, true));
    EXPECT_EQ(400u, UsageOf(m_manager, token).usedMemory);
    // ReserveMax works from the free part of the budget even for this context, and a full budget
    // gives 0.
    EXPECT_EQ(0u, m_manager.ReserveMax(token));

    // A store's blocks asked for at once, granted whole while the budget is full.
    EXPECT_EQ(2u, m_manager.AllocateBlocks(outside, other, 2, 100, false));
    EXPECT_EQ(200u, UsageOf(m_manager, other).outsideMemory);
    EXPECT_EQ(600u, QueryUsage(m_manager, outside));
    EXPECT_EQ(1000u, m_manager.GetAllocatedMemorySize());
    // A single unreserved block gets no exemption: the total is at the threshold, so it is
    // refused.
    EXPECT_FALSE(m_manager.AllocateUnreservedBlock(outside, token, 100));

    // With room in the budget it grows within the limit.
    m_manager.ReleaseBlock(m_filler, 500);
    // The filler's 500 plus this 100 give 600. The token now uses 500 bytes, of which 400 are
    // beside the limit and 100 within it.
    EXPECT_TRUE(m_manager.AllocateUnreservedBlock(outside, token, 100));
    EXPECT_EQ(600u, m_manager.GetAllocatedMemorySize());
    EXPECT_EQ(500u, UsageOf(m_manager, token).usedMemory);
    EXPECT_EQ(400u, UsageOf(m_manager, token).outsideMemory);

    // A release gives the limit its bytes back first.
    m_manager.ReleaseBlock(token, 200);
    // Of the 200 released, the first 100 come off the limit (600 to 500) and the other 100 off the
    // outside share (400 to 300).
    EXPECT_EQ(500u, m_manager.GetAllocatedMemorySize());
    EXPECT_EQ(300u, UsageOf(m_manager, token).outsideMemory);
    // A transfer moves bytes beside the limit with the blocks.
    m_manager.TransferAllocationBetweenRequesters(token, other, outside, 100);
    // All 300 bytes left to the token are outside ones, so the 100 transferred are too: 200 stay
    // here and the other token's 200 become 300. The total within the limit, now the filler's 500
    // alone, does not move.
    EXPECT_EQ(200u, UsageOf(m_manager, token).outsideMemory);
    EXPECT_EQ(300u, UsageOf(m_manager, other).outsideMemory);
    EXPECT_EQ(500u, m_manager.GetAllocatedMemorySize());
    EXPECT_EQ(500u, QueryUsage(m_manager, outside));
    m_manager.ReleaseMemoryToken(token);
    m_manager.ReleaseMemoryToken(other);
    EXPECT_EQ(0u, QueryUsage(m_manager, outside));
    EXPECT_EQ(500u, m_manager.GetAllocatedMemorySize());
    m_manager.CleanupMemoryRecords(&outside);

    // Within the budget, a reservation too small for a grant goes back to
    // where it was booked: beside the limit for a context outside it.
    const void* small = m_manager.GetUniqueMemoryToken();
    // The cleanup above dropped this query's record; the reservation starts a new one. Its 100
    // bytes are booked beside the limit although 500 are free within it.
    m_manager.ReserveBlocks(outside, small, 1, 100);
    EXPECT_EQ(3u, m_manager.AllocateBlocks(outside, small, 3, 100, true));
    EXPECT_EQ(300u, UsageOf(m_manager, small).usedMemory);
    // The request for 300 exceeds the 100 reserved, so the outside reservation is given up and the
    // whole grant comes from the limit: 500 + 300 = 800. Taking those 100 off the limit's total
    // instead would leave it at 700.
    EXPECT_EQ(0u, UsageOf(m_manager, small).outsideMemory);
    EXPECT_EQ(800u, m_manager.GetAllocatedMemorySize());
    m_manager.ReleaseMemoryToken(small);
    EXPECT_EQ(500u, m_manager.GetAllocatedMemorySize());
    m_manager.CleanupMemoryRecords(&outside);
}

} // namespace
