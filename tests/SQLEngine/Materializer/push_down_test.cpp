// The push-down containers: dependencies climb to the container whose scope
// holds the relation, a container takes one sort, and a requested order
// accepts only a delivered order that begins as it must.
#include "materializer_testing.h"

#include "../AETree/table_relation_testing.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Materializer/ETPushDownSort.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

using namespace MaterializerTesting;

namespace {

using Specs = std::vector<SESortSpec>;
using Relations = std::set<AERelationalExpr*>;

// The tables' columns are typed through the process's driver.
class PushDownTest : public MaterializerTest
{
protected:
    // The containers hold raw pointers and the tests compare by address, so these members own the
    // tables and keep them alive throughout each test.
    AutoPtr<AETable> m_inner = AETreeTesting::MakeTable("inner", {"a"});
    AutoPtr<AETable> m_middle = AETreeTesting::MakeTable("middle", {"a"});
    AutoPtr<AETable> m_outer = AETreeTesting::MakeTable("outer", {"a"});
};

} // namespace

TEST_F(PushDownTest, ADependencyClimbsToTheContainerWhoseScopeHoldsItAndIsForwardedOnce)
{
    // Each container takes its parent's address, so the chain is built from the top. outer is
    // local to grandparent and inner to child; parent is given no relations of its own, so
    // whatever reaches it has to climb on.
    ETPushDownContainer grandparent(nullptr, Relations{m_outer.Get()});
    ETPushDownContainer parent(&grandparent);
    ETPushDownContainer child(&parent, Relations{m_inner.Get()});

    // inner is in child's own scope, so it is neither recorded there nor passed to parent.
    child.AddSubtreeDependency(m_inner.Get());
    EXPECT_TRUE(child.GetSubTreeDependencies().empty());
    EXPECT_TRUE(parent.GetSubTreeDependencies().empty());

    // outer is foreign to child and to parent, so both record it. The climb ends at grandparent,
    // whose scope holds it and which therefore records nothing.
    child.AddSubtreeDependency(m_outer.Get());
    EXPECT_EQ(Relations{m_outer.Get()}, child.GetSubTreeDependencies());
    EXPECT_EQ(Relations{m_outer.Get()}, parent.GetSubTreeDependencies());
    EXPECT_TRUE(grandparent.GetSubTreeDependencies().empty());

    // Local nowhere: recorded all the way up, where it stops for want of a
    // parent.
    std::vector<AERelationalExpr*> twice = {m_middle.Get(), m_middle.Get()};
    // The sets still hold outer from the step above, so middle is added to it in child and parent,
    // while grandparent gets middle alone.
    child.AddSubtreeDependencies(twice.begin(), twice.end());
    EXPECT_EQ((Relations{m_outer.Get(), m_middle.Get()}), child.GetSubTreeDependencies());
    EXPECT_EQ((Relations{m_outer.Get(), m_middle.Get()}), parent.GetSubTreeDependencies());
    EXPECT_EQ(Relations{m_middle.Get()}, grandparent.GetSubTreeDependencies());
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { child.AddSubtreeDependency(nullptr); }));
}

// The dependency sets cannot show a repeated forward, because inserting the same pointer again
// changes nothing. Counting the calls that arrive at the parent does show it.
TEST_F(PushDownTest, AForwardedDependencyReachesTheParentOnlyTheFirstTime)
{
    // A parent that counts what reaches it.
    class CountingParent : public ETPushDownContainer
    {
    public:
        CountingParent() : ETPushDownContainer(nullptr) {}
        void AddSubtreeDependency(AERelationalExpr* in_relation) override
        {
            ++m_calls;
            // The base still has to run, so that the parent goes on recording as an ordinary
            // container would.
            ETPushDownContainer::AddSubtreeDependency(in_relation);
        }
        int m_calls = 0;
    };
    CountingParent parent;
    ETPushDownContainer child(&parent);
    child.AddSubtreeDependency(m_outer.Get());
    child.AddSubtreeDependency(m_outer.Get());
    // The first add is recorded in child and forwarded; the second finds the relation already
    // recorded and goes no further, so two adds make one call.
    EXPECT_EQ(1, parent.m_calls);
}

TEST_F(PushDownTest, FiltersKeepTheirOrderAndAContainerTakesOneSort)
{
    ETPushDownContainer container(nullptr);
    AutoPtr<AEBooleanExpr> first(new AEBooleanTrue());
    AutoPtr<AEBooleanExpr> second(new AEBooleanTrue());
    ETPushDownFilter firstFilter(first.Get());
    ETPushDownFilter secondFilter(second.Get());
    // Second goes in before first, so the expected list shows that filters come back in the order
    // they were added.
    std::vector<IPushDownFilter*> filters = {&secondFilter, &firstFilter};
    container.AddFilters(filters.begin(), filters.end());
    EXPECT_EQ(filters, container.GetFilters());
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { container.AddFilter(nullptr); }));
    EXPECT_EQ(filters, container.GetFilters());

    EXPECT_FALSE(firstFilter.WasPushedDown());
    // The mark belongs to the single filter: setting it on one leaves the other filter of the same
    // container unmarked.
    firstFilter.SetIsPushedDown();
    EXPECT_TRUE(firstFilter.WasPushedDown());
    EXPECT_FALSE(secondFilter.WasPushedDown());
    EXPECT_EQ(first.Get(), firstFilter.GetFilter());
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { ETPushDownFilter unset(nullptr); }));

    EXPECT_EQ(nullptr, container.GetSort());
    ETPushDownSort sort(Specs{SESortSpec(1, true)}, false, false);
    ETPushDownSort other(Specs{SESortSpec(2, true)}, false, false);
    // A null sort is refused without using up the container's one place, since the real sort is
    // still accepted right after.
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { container.SetSort(nullptr); }));
    container.SetSort(&sort);
    // The second sort is an error even though it is valid in itself, and the sort set first stays
    // in place.
    EXPECT_EQ("InvalidOperation|SetSort|ETPushDownContainer",
              RaisedWithParameters([&] { container.SetSort(&other); }));
    EXPECT_EQ(&sort, container.GetSort());
}

// The requested order [(2, asc), (5, desc)] and what may be delivered.
TEST_F(PushDownTest, ARequestedOrderAcceptsOnlyDeliveriesThatBeginWithIt)
{
    const Specs requested = {SESortSpec(2, true), SESortSpec(5, false)};
    struct Case
    {
        Specs m_delivered;
        // Whether a delivery that covers only the leading requested keys may be accepted.
        bool m_prefixAllowed;
        bool m_accepted;
        // Whether the delivery covers the whole request. With a prefix allowed, [(2, asc)] is
        // accepted but not full, as rows equal in column 2 are not yet ordered by column 5.
        bool m_full;
    };
    // Extra keys after the requested ones do no harm, so a delivery going on to (7, true) is full
    // with or without the prefix flag. A shorter one must start at the first key: (5, false) alone
    // is refused even when a prefix is allowed, and so is an empty delivery.
    const std::vector<Case> cases = {
        {{SESortSpec(2, true), SESortSpec(5, false), SESortSpec(7, true)}, false, true, true},
        {{SESortSpec(2, true), SESortSpec(5, false), SESortSpec(7, true)}, true, true, true},
        {{SESortSpec(2, true), SESortSpec(5, false)}, false, true, true},
        {{SESortSpec(2, true)}, false, false, false},
        {{SESortSpec(2, true)}, true, true, false},
        {{SESortSpec(5, false)}, false, false, false},
        {{SESortSpec(5, false)}, true, false, false},
        // The direction counts as much as the column.
        {{SESortSpec(2, true), SESortSpec(5, true)}, false, false, false},
        {{SESortSpec(2, false), SESortSpec(5, false)}, true, false, false},
        {{}, true, false, false},
    };
    for (const Case& testCase : cases)
    {
        // A sort takes a delivered order only once, so each case needs a fresh one.
        ETPushDownSort sort(requested, true, testCase.m_prefixAllowed);
        const std::string raised = RaisedKey([&] { sort.SetPushedDownSort(testCase.m_delivered); });
        // The row number for failure messages comes from the element's address, which works only
        // while the loop variable is a reference into the vector.
        const size_t index = static_cast<size_t>(&testCase - cases.data());
        EXPECT_EQ(testCase.m_accepted ? "" : "InvalidArgument", raised) << index;
        EXPECT_EQ(testCase.m_full, sort.WasFullyPushedDown()) << index;
        if (testCase.m_accepted)
        {
            ASSERT_NE(nullptr, sort.GetPushedDownSort()) << index;
            EXPECT_EQ(testCase.m_delivered, *sort.GetPushedDownSort()) << index;
        }
        else
        {
            // A refused delivery leaves nothing behind: no stored order, and not marked as fully
            // pushed down.
            EXPECT_EQ(nullptr, sort.GetPushedDownSort()) << index;
        }
    }
}

TEST_F(PushDownTest, AnOrderIsDeliveredOnceAndNoRowLimitIsKnown)
{
    const Specs requested = {SESortSpec(2, true), SESortSpec(5, false)};
    ETPushDownSort sort(requested, true, false);
    EXPECT_EQ(requested, sort.GetSortSpecs());
    EXPECT_TRUE(sort.CanTakeAdvantageOfTotalSort());
    EXPECT_FALSE(sort.CanPushDownSortPrefix());
    sort.SetPushedDownSort(requested);
    // Repeating even the identical order is refused, and as InvalidOperation, not the
    // InvalidArgument given for an order that does not match.
    EXPECT_EQ("InvalidOperation|SetPushedDownSort|ETPushDownSort",
              RaisedWithParameters([&] { sort.SetPushedDownSort(requested); }));
    EXPECT_TRUE(sort.WasFullyPushedDown());

    // The variable starts at a recognisable value so that a write to it would show: the call must
    // return false and leave 42 as it was.
    uint64_t limit = 42;
    EXPECT_FALSE(sort.GetTopRowCount(limit));
    EXPECT_EQ(42u, limit);
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { ETPushDownSort empty(Specs{}, false, false); }));
}
