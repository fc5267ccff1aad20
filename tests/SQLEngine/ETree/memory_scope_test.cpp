/*
 * Checks how MemScopeManager divides a scope's memory among its consumers. Assign fixes the total,
 * the consumers' minimums plus an equal share for each, and Allocate offers the minimums first and
 * then the surplus. What a consumer declines stays available, and what it gives back is offered to
 * the consumers still in the turn. TestConsumer records its offers, so the expected vectors show
 * both the amounts and the rounds.
 */
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "TestConsumer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::AutoVector;
using Offers = std::vector<uint64_t>;

namespace {

// Keeps the empty child list next to the manager built from it; the list must stay declared first,
// because the manager's constructor uses it.
struct Scope
{
    explicit Scope(std::vector<IMemoryConsumer*> in_consumers) : m_manager(in_consumers, m_noChildren) {}

    AutoVector<MemScopeManager> m_noChildren;
    MemScopeManager m_manager;
};

} // namespace

TEST(MemScopeManagerTest, TwoGreedyConsumersShareThreeMiBEqually)
{
    TestConsumer first(0);
    TestConsumer second(0);
    Scope scope({&first, &second});
    scope.m_manager.Assign(3 * MIB / 2);
    EXPECT_EQ(3 * MIB, scope.m_manager.GetTotal());
    scope.m_manager.Allocate();
    // Each gets its minimum (0), then half of the 3 MiB.
    EXPECT_EQ((Offers{0, 1572864}), first.m_offers);
    EXPECT_EQ((Offers{0, 1572864}), second.m_offers);
    EXPECT_EQ(0u, scope.m_manager.GetAvailable());
}

TEST(MemScopeManagerTest, AConsumerTakingLessThanItsMinimumIsOfferedNothingMore)
{
    // The minimum is 2 MiB but the consumer takes only 1.
    TestConsumer shortOne(2 * MIB, MIB);
    TestConsumer greedy(MIB);
    Scope scope({&shortOne, &greedy});
    scope.m_manager.Assign(MIB);
    scope.m_manager.Allocate();
    EXPECT_EQ((Offers{2 * MIB}), shortOne.m_offers);
    // The total is 2 + 1 minimum plus 2 x 1 assigned, 5 MiB. After 1 MiB is taken by either
    // consumer, 3 remain, and greedy gets them whole since the other has dropped out.
    EXPECT_EQ((Offers{MIB, 3 * MIB}), greedy.m_offers);
    EXPECT_EQ(0u, scope.m_manager.GetAvailable());
}

TEST(MemScopeManagerTest, OffersGoInWholeMiBWhenLessThanOneEachIsLeftAndTheRestToOneTaker)
{
    // 2.5 MiB over three consumers: 1 MiB to two of them, then the half MiB
    // to the next that takes anything (the third, full, declines and leaves).
    TestConsumer first(0);
    TestConsumer second(0);
    TestConsumer full(0, 0);
    Scope scope({&first, &second, &full});
    // The integer division rounds down to 873813, and three shares make 2621439, one byte short of
    // 2.5 MiB. The test therefore works with GetTotal instead of a fixed figure, and the last
    // offer is 524287 bytes.
    scope.m_manager.Assign(5 * MIB / 6);
    const uint64_t total = scope.m_manager.GetTotal();
    scope.m_manager.Allocate();
    EXPECT_EQ((Offers{0, MIB, total - 2 * MIB}), first.m_offers);
    EXPECT_EQ((Offers{0, MIB}), second.m_offers);
    EXPECT_EQ((Offers{0, total - 2 * MIB}), full.m_offers);
    EXPECT_EQ(0u, scope.m_manager.GetAvailable());
}

TEST(MemScopeManagerTest, RequireIsAllOrNothing)
{
    TestConsumer consumer(MIB, MIB);
    Scope scope({&consumer});
    scope.m_manager.Assign(2 * MIB);
    scope.m_manager.Allocate();
    // The full consumer declined the extra 2 MiB, which stay available.
    ASSERT_EQ(2 * MIB, scope.m_manager.GetAvailable());
    // One byte more than is available yields 0 and takes nothing, so the exact amount can still be
    // had afterwards.
    EXPECT_EQ(0u, consumer.m_agent->Require(2 * MIB + 1));
    EXPECT_EQ(2 * MIB, scope.m_manager.GetAvailable());
    EXPECT_EQ(2 * MIB, consumer.m_agent->Require(2 * MIB));
    EXPECT_EQ(0u, scope.m_manager.GetAvailable());
}

TEST(MemScopeManagerTest, RecyclingActiveConsumerLeavesTheTurnAndHandsItsBytesToTheOthers)
{
    TestConsumer first(MIB);
    TestConsumer second(MIB);
    Scope scope({&first, &second});
    scope.m_manager.Assign(MIB);
    scope.m_manager.Allocate();
    ASSERT_EQ((Offers{MIB, MIB}), first.m_offers);
    ASSERT_EQ((Offers{MIB, MIB}), second.m_offers);

    // Each holds 2 MiB of the 4. The returned 1 MiB goes to second, and first is not offered its
    // own bytes again.
    first.GiveBack(MIB);
    EXPECT_EQ((Offers{MIB, MIB}), first.m_offers);
    EXPECT_EQ((Offers{MIB, MIB, MIB}), second.m_offers);
    EXPECT_EQ(0u, scope.m_manager.GetAvailable());

    // The last active consumer gives back: nobody is left to offer it to.
    second.GiveBack(MIB / 2);
    EXPECT_EQ(MIB / 2, scope.m_manager.GetAvailable());
    first.GiveBack(MIB);
    EXPECT_EQ(3 * MIB / 2, scope.m_manager.GetAvailable());
    EXPECT_EQ(3u, second.m_offers.size());
    EXPECT_EQ(2u, first.m_offers.size());
}

TEST(MemScopeManagerTest, ChildScopesCountInTheTreeAndGetTheSameShare)
{
    TestConsumer rootConsumer(MIB);
    TestConsumer childFirst(2 * MIB);
    TestConsumer childSecond(3 * MIB);
    AutoVector<MemScopeManager> grandChildren;
    AutoVector<MemScopeManager> children;
    children.TakeOwnership(new MemScopeManager({&childFirst, &childSecond}, grandChildren));
    // Fetched before root is built, because root takes the child over and leaves a null entry in
    // the vector. The pointer is good only as long as root lives.
    MemScopeManager* child = children[0];
    MemScopeManager root({&rootConsumer}, children);
    EXPECT_EQ(nullptr, children[0]);

    EXPECT_EQ(6 * MIB, root.GetRequiredMemory());
    EXPECT_EQ(3u, root.GetNumConsumer());
    // Assign reaches the child as well, with 1 MiB per consumer: root has 1 + 1 = 2 MiB, the child
    // 5 + 2 x 1 = 7.
    root.Assign(MIB);
    EXPECT_EQ(2 * MIB, root.GetTotal());
    EXPECT_EQ(7 * MIB, child->GetTotal());

    // The child's consumers are not served by the root's allocation.
    root.Allocate();
    EXPECT_EQ((Offers{MIB, MIB}), rootConsumer.m_offers);
    EXPECT_TRUE(childFirst.m_offers.empty());
    child->Allocate();
    EXPECT_EQ((Offers{2 * MIB, MIB}), childFirst.m_offers);
    EXPECT_EQ((Offers{3 * MIB, MIB}), childSecond.m_offers);
}

TEST(MemScopeManagerDeathTest, AllocatingAgainBeforeTheConsumersGaveBackIsAnInternalFault)
{
    TestConsumer consumer(MIB);
    Scope scope({&consumer});
    // With no share the total is the 1 MiB minimum, so an allocation makes a single offer and has
    // no surplus round.
    scope.m_manager.Assign(0);
    scope.m_manager.Allocate();
    // The death check runs in a separate process, so the scope here is unchanged and can go on
    // once the consumer has given its 1 MiB back.
    EXPECT_DEATH(scope.m_manager.Allocate(), "m_available == m_total");
    consumer.GiveBack(MIB);
    scope.m_manager.Allocate();
    EXPECT_EQ((Offers{MIB, MIB}), consumer.m_offers);
}
