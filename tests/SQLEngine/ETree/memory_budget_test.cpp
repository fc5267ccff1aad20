/*
 * Runs ETMemoryManager against a small MemoryManager and compares what is reserved, what the
 * consumers are offered and what is recorded under the manager's token. The fixture owns the
 * engine, the memory manager and the executor context, and Budget wraps a test's consumers in a
 * MemScopeManager that it hands over. Allocate reserves and then makes the offers, Free ends the
 * reservation, and another Allocate is accepted only after Free. The last test uses the same
 * context to check where a materializer gets its functor factory.
 */
#include "DSI/MemoryManager.h"
#include "DSI/MemoryManagerSettings.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "TestConsumer.h"
#include "engine_testing.h"
#include "etree_testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tavro::SQLEngine;
using ETreeTesting::MIB;
using ETreeTesting::TestConsumer;
using Tavro::DSI::MemoryManager;
using Tavro::Support::AutoPtr;
using Tavro::Support::AutoVector;
using Offers = std::vector<uint64_t>;

namespace {

class MemoryBudgetTest : public FerrowTest::EngineTest
{
protected:
    MemoryBudgetTest()
        : m_engine(Engine()),
          // ReserveMax grants a third of what is free: 8 MiB once 8 MiB are held.
          m_memory(Tavro::DSI::MemoryManagerSettings::Compute(1, 32, 100, std::nullopt))
    {
        // Must come before the executor context is made, which takes the engine's shared context
        // in its constructor.
        m_engine->CreateContext();
        // Any non-null executor; the executor class comes with its issue.
        m_context = std::make_unique<DSIExtExecutorContext>(m_engine->GetSharedContext(),
                                                            reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get()));
    }

    // The consumers are passed as plain pointers and stay with the test, so they have to be
    // declared before the returned manager in order to outlive it.
    AutoPtr<ETMemoryManager> Budget(std::vector<IMemoryConsumer*> in_consumers)
    {
        AutoVector<MemScopeManager> noChildren;
        return AutoPtr<ETMemoryManager>(new ETMemoryManager(
            *m_context, AutoPtr<MemScopeManager>(new MemScopeManager(in_consumers, noChildren)), m_memory));
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    MemoryManager m_memory;
    std::unique_ptr<DSIExtExecutorContext> m_context;
};

} // namespace

TEST_F(MemoryBudgetTest, WithoutConsumersNothingIsReserved)
{
    AutoPtr<ETMemoryManager> budget = Budget({});
    budget->Allocate();
    EXPECT_EQ(0u, budget->GetReserved());
    MemoryManager::MemoryUsage usage{};
    // An empty scope leaves no entry under its token, so the lookup itself fails and does not
    // report a usage of 0.
    EXPECT_FALSE(m_memory.GetTokenUsage(budget->GetToken(), usage));
    budget->Free();
    budget->Allocate();
    EXPECT_EQ(0u, m_memory.GetAllocatedMemorySize());
}

TEST_F(MemoryBudgetTest, ReservesTheMinimumsAndWhatTheBudgetAllowsThenSharesTheSurplus)
{
    TestConsumer first(4 * MIB);
    TestConsumer second(4 * MIB);
    AutoPtr<ETMemoryManager> budget = Budget({&first, &second});
    budget->Allocate();
    // The minimums take 4 + 4 = 8 MiB and ReserveMax adds 8 more, 16 in all. A consumer is first
    // offered its minimum of 4, then half of the 8 MiB surplus, again 4.
    EXPECT_EQ(16 * MIB, budget->GetReserved());
    EXPECT_EQ((Offers{4 * MIB, 4 * MIB}), first.m_offers);
    EXPECT_EQ((Offers{4 * MIB, 4 * MIB}), second.m_offers);
    MemoryManager::MemoryUsage usage{};
    ASSERT_TRUE(m_memory.GetTokenUsage(budget->GetToken(), usage));
    EXPECT_EQ(16 * MIB, usage.reservedMemory);
    EXPECT_EQ(m_engine->GetContext()->GetQuerySpecificID(), usage.queryID);

    // A reservation is held: Free comes first.
    EXPECT_TRUE(ETreeTesting::RaisesInternal("InvalidOperation", "Allocate", "ETMemoryManager",
                                             [&] { budget->Allocate(); }));
    EXPECT_EQ(16 * MIB, budget->GetReserved());

    budget->Free();
    EXPECT_EQ(0u, budget->GetReserved());
    EXPECT_FALSE(m_memory.GetTokenUsage(budget->GetToken(), usage));
    budget->Allocate();
    // Offers pile up over both rounds, two in each.
    EXPECT_EQ(4u, first.m_offers.size());
    EXPECT_EQ(16 * MIB, budget->GetReserved());

    // The token goes back with the manager.
    const void* token = budget->GetToken();
    // Destroys the manager while it still holds the second reservation, which must vanish with it.
    // The saved token is only compared, never dereferenced.
    budget.Attach(nullptr);
    EXPECT_FALSE(m_memory.GetTokenUsage(token, usage));
    EXPECT_EQ(token, m_memory.GetUniqueMemoryToken());
}

TEST_F(MemoryBudgetTest, AMinimumBeyondTheBudgetRaisesAndAssignsNothing)
{
    TestConsumer huge(64 * MIB);
    AutoPtr<ETMemoryManager> budget = Budget({&huge});
    // Which key is raised is left open; what counts is that the failure comes before a consumer is
    // offered anything.
    EXPECT_FALSE(FerrowTest::RaisedKey([&] { budget->Allocate(); }).empty());
    EXPECT_EQ(0u, budget->GetReserved());
    EXPECT_TRUE(huge.m_offers.empty());
}

TEST_F(MemoryBudgetTest, TheMaterializerTakesTheDriversFunctorFactoryFromItsContext)
{
    ETTavroMaterializer materializer(m_context.get());
    EXPECT_EQ(m_context.get(), materializer.GetExecutorContext());
    EXPECT_EQ(m_engine->GetContext()->GetCustomBehaviorProvider()->GetFunctorFactory(),
              materializer.GetFunctorFactory());
}
