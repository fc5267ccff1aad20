// The backend connection pool over connections without a server: the order
// in which idle connections come back (the session-opening one first), the
// idle limit and its exemption, connections awaiting a late reply, idle
// connections their peer ended, reconnects, closing idle connections and
// time-outs that reach connections on loan; and the emulation decorator the
// test settings select.
#include "hive_client_testing.h"

#include "driver/HiveClient/DruneTCLIServiceTestClient.h"
#include "ThriftExtension/TEEnums.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace FerrowTest;
using Tavro::Drune::DruneHiveCxnPool;
using Tavro::Support::AutoPtr;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// One step of a scenario on named slots, each holding a wrapper or nothing.
struct PoolStep
{
    // MARK_SESSION, OUT_OF_STEP and LATE_REPLY dereference the slot's wrapper without a check, so
    // an earlier step of the scenario must have filled that slot.
    enum Kind
    {
        GET,           // the slot takes GetHS2Cxn
        GET_IDLE,      // the slot takes GetIdleHS2Cxn
        RELEASE,       // the slot's wrapper dies
        MARK_SESSION,  // the slot's connection becomes the session-opening one
        RECONNECT,     // the slot's wrapper goes through Reconnect, which may fail
        DISCARD,       // the slot's wrapper goes through Discard
        CLOSE_IDLE,    // CloseIdleConnections
        FAIL_NEXT,     // the next connection the factory makes fails
        SOCKET_TIMEOUT, // SocketTimeout becomes value, then UpdateHS2BackendCxnsSocketTimeout
        OUT_OF_STEP,    // the slot's connection is out of step, as after a call cut short
        GET_SESSION,    // the slot takes GetIdleSessionCxn
        CLEAR_SESSION,  // ClearCurrentSessionCxn
        LATE_REPLY,     // the slot's call was cut short before its reply began
        BYTES_ARRIVE    // bytes (a late reply, a close) arrive on connection number value
    };
    Kind kind;
    // Steps that act on the whole pool, such as CLOSE_IDLE, carry a slot name as well. Run makes
    // an empty slot of it if there is none yet, and an empty slot counts as connection 0.
    char slot;
    // Read by two kinds only: SOCKET_TIMEOUT takes it as seconds, BYTES_ARRIVE as a connection
    // number. The other steps carry 0.
    int value;
};

// A scenario and the state its last step must leave. Connections are known by number, counted from
// 1 in the order they are made; an open that fails uses up no number, so after FAIL_NEXT and a
// failed Get the next Get yields connection 1.
struct PoolCase
{
    const char* name;
    uint16_t maxIdle;
    std::vector<PoolStep> steps;
    // Slots left out of this map are not checked.
    std::map<char, int> held; // slot -> connection id (0: empty)
    // In the order of destruction, taken while the slots still hold their loans, so connections on
    // loan at the end do not belong here.
    std::vector<int> destroyed;
    // Counts connections ready to be lent. One waiting for its late reply, or the session's broken
    // one that is kept open unused, counts in live but not here.
    size_t idle;
    // Everything the pool still owns: idle, on loan and set aside. In the scenario where a
    // reconnect keeps the session's connection, 1 is kept unused, 2 awaits its reply, 3 is idle
    // and 4 is on loan, giving live 4 and idle 1.
    size_t live;
    int sessionCxn; // id, 0 for none
    // From connection number to its pair of time-outs in milliseconds: a SocketTimeout of 7 is
    // expected as {7000, 7000}, and 0 stays {0, 0}.
    std::map<int, std::pair<int, int>> timeouts; // checked when not empty
    bool isHttp = false; // the transport ties no session to its connection
};

// Get and Release need no value, so they fill it with 0.
PoolStep Get(char in_slot)
{
    return {PoolStep::GET, in_slot, 0};
}
PoolStep Release(char in_slot)
{
    return {PoolStep::RELEASE, in_slot, 0};
}

// The rows are run in turn, each on a new pool. Take the one where the session's connection is
// lent first, with a limit of 1: a is 1 and b is 2, and 2 is marked. Releasing a fills the limit,
// yet 2 is kept as well. Get c then takes 2, so GET_SESSION finds nothing for d; after c is
// released, e gets 2. Connection 1 is left idle, hence idle 1 and live 2.
const PoolCase POOL_CASES[] = {
    {"the last released connection comes back first",
     5,
     {Get('a'), Get('b'), Get('c'), Release('a'), Release('c'), Get('x'), Get('y')},
     {{'x', 3}, {'y', 1}, {'b', 2}},
     {},
     0,
     3,
     0,
     {}},
    {"above the idle limit a released connection is closed",
     1,
     {Get('a'), Get('b'), Release('a'), Release('b'), Get('c')},
     {{'c', 1}},
     {2},
     0,
     1,
     0,
     {}},
    {"a connection out of step is given up when released; the session-opening one is kept open, unused",
     5,
     {Get('a'), Get('b'), {PoolStep::MARK_SESSION, 'b', 0}, {PoolStep::OUT_OF_STEP, 'a', 0},
      {PoolStep::OUT_OF_STEP, 'b', 0}, Release('a'), Release('b'), Get('c'), {PoolStep::GET_SESSION, 'd', 0}},
     {{'c', 3}, {'d', 0}},
     {1},
     0,
     2,
     2,
     {}},
    {"the session-opening connection is lent first and kept beyond the idle limit",
     1,
     {Get('a'), Get('b'), {PoolStep::MARK_SESSION, 'b', 0}, Release('a'), Release('b'), Get('c'),
      {PoolStep::GET_SESSION, 'd', 0}, Release('c'), {PoolStep::GET_SESSION, 'e', 0}},
     {{'c', 0}, {'d', 0}, {'e', 2}},
     {},
     1,
     2,
     2,
     {}},
    {"over HTTP the session-opening connection is lent like the others, and stays idle beyond the limit",
     1,
     {Get('a'), Get('b'), {PoolStep::MARK_SESSION, 'b', 0}, Release('a'), Release('b'), Get('c'),
      {PoolStep::GET_SESSION, 'd', 0}},
     {{'c', 2}, {'d', 0}},
     {},
     1,
     2,
     2,
     {},
     true},
    {"a session-opening connection taken from the idle list is lent first from then on",
     5,
     {Get('a'), Get('y'), Release('a'), {PoolStep::GET_IDLE, 'x', 0}, {PoolStep::MARK_SESSION, 'x', 0},
      Release('y'), Release('x'), Get('b')},
     {{'b', 1}},
     {},
     1,
     2,
     1,
     {}},
    {"a connection cut before its reply waits apart, and serves again once its late reply has come",
     5,
     {Get('a'), {PoolStep::LATE_REPLY, 'a', 0}, Release('a'), Get('b'), {PoolStep::BYTES_ARRIVE, 'a', 1},
      Release('b'), Get('c')},
     {{'c', 1}},
     {},
     1,
     2,
     0,
     {}},
    {"the session's connection cut before its reply is lent first again once its late reply is read",
     5,
     {Get('a'), {PoolStep::MARK_SESSION, 'a', 0}, {PoolStep::LATE_REPLY, 'a', 0}, Release('a'), Get('b'),
      {PoolStep::GET_SESSION, 's', 0}, Release('b'), {PoolStep::BYTES_ARRIVE, 'a', 1}, Get('c')},
     {{'b', 0}, {'s', 0}, {'c', 1}},
     {},
     1,
     2,
     1,
     {}},
    {"the session's close takes its connection once its late reply is read",
     5,
     {Get('a'), {PoolStep::MARK_SESSION, 'a', 0}, {PoolStep::LATE_REPLY, 'a', 0}, Release('a'),
      {PoolStep::GET_SESSION, 'd', 0}, {PoolStep::BYTES_ARRIVE, 'a', 1}, {PoolStep::GET_SESSION, 'e', 0}},
     {{'d', 0}, {'e', 1}},
     {},
     0,
     1,
     1,
     {}},
    {"an idle connection its peer or the network ended is replaced before a call is sent on it",
     5,
     {Get('a'), {PoolStep::MARK_SESSION, 'a', 0}, Release('a'), {PoolStep::BYTES_ARRIVE, 'a', 1}, Get('b')},
     {{'b', 2}},
     {1},
     0,
     1,
     0,
     {}},
    {"closing idle connections closes those awaiting a late reply",
     5,
     {Get('a'), {PoolStep::LATE_REPLY, 'a', 0}, Release('a'), {PoolStep::CLOSE_IDLE, 'a', 0}},
     {},
     {1},
     0,
     0,
     0,
     {}},
    {"once the session's record is cleared its connection is an ordinary idle one",
     5,
     {Get('a'), {PoolStep::MARK_SESSION, 'a', 0}, Release('a'), {PoolStep::CLEAR_SESSION, 'a', 0}, Get('b'),
      {PoolStep::GET_SESSION, 'c', 0}},
     {{'b', 1}, {'c', 0}},
     {},
     0,
     1,
     0,
     {}},
    {"a reconnect destroys the broken connection",
     5,
     {Get('a'), {PoolStep::OUT_OF_STEP, 'a', 0}, {PoolStep::RECONNECT, 'a', 0}, Release('a'), Get('b')},
     {{'b', 2}},
     {1},
     0,
     1,
     0,
     {}},
    {"a reconnect keeps the session's broken connection open, unused, and a connection awaiting its late reply",
     5,
     {Get('a'), Get('c'), {PoolStep::MARK_SESSION, 'a', 0}, {PoolStep::OUT_OF_STEP, 'a', 0},
      {PoolStep::RECONNECT, 'a', 0}, {PoolStep::LATE_REPLY, 'c', 0}, {PoolStep::RECONNECT, 'c', 0}, Release('a'),
      Release('c'), Get('b')},
     {{'b', 4}},
     {},
     1,
     4,
     1,
     {}},
    {"a discarded connection is destroyed, never idle, and nothing is opened for it",
     5,
     {Get('a'), Get('b'), {PoolStep::MARK_SESSION, 'a', 0}, {PoolStep::DISCARD, 'a', 0}, Release('b'), Get('c'),
      Get('d')},
     {{'a', 0}, {'c', 2}, {'d', 3}},
     {1},
     0,
     2,
     0,
     {}},
    {"a failed reconnect leaves no connection",
     5,
     {Get('a'), {PoolStep::FAIL_NEXT, 'a', 0}, {PoolStep::RECONNECT, 'a', 0}},
     {{'a', 0}},
     {1},
     0,
     0,
     0,
     {}},
    {"a failed open adds nothing",
     5,
     {{PoolStep::FAIL_NEXT, 'a', 0}, Get('a'), Get('b')},
     {{'a', 0}, {'b', 1}},
     {},
     0,
     1,
     0,
     {}},
    {"closing idle connections keeps those on loan, closes the session's and drops the record",
     5,
     {Get('a'), Get('b'), Get('c'), {PoolStep::MARK_SESSION, 'a', 0}, Release('a'), Release('b'),
      {PoolStep::CLOSE_IDLE, 'a', 0}},
     {{'c', 3}},
     {1, 2},
     0,
     1,
     0,
     {}},
    {"an idle get on an empty pool opens nothing",
     5,
     {{PoolStep::GET_IDLE, 'a', 0}},
     {{'a', 0}},
     {},
     0,
     0,
     0,
     {}},
    {"a new socket time-out reaches idle connections and those on loan",
     5,
     {Get('a'), Get('b'), Release('b'), {PoolStep::SOCKET_TIMEOUT, 'a', 7}},
     {{'a', 1}},
     {},
     1,
     2,
     0,
     {{1, {7000, 7000}}, {2, {7000, 7000}}}},
    {"a socket time-out of 0 means none",
     5,
     {Get('a'), {PoolStep::SOCKET_TIMEOUT, 'a', 9}, {PoolStep::SOCKET_TIMEOUT, 'a', 0}},
     {{'a', 1}},
     {},
     0,
     1,
     0,
     {{1, {0, 0}}}},
};

// Run changes m_settings between steps and the pool must see the change, so the pool has to work
// on the fixture's own settings rather than on a snapshot taken when it was made.
class HiveCxnPoolTest : public ServerConnectionTest
{
protected:
    // Gives 0 both for an empty slot and for a wrapper without a connection, which is how
    // PoolCase::held writes an empty slot. The reference cast throws std::bad_cast when the
    // connection is not the fake one, so this serves only pools without the emulation decorator.
    int IdOf(const AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>& in_wrapper)
    {
        if (in_wrapper.IsNull() || nullptr == in_wrapper->GetCxn())
        {
            return 0;
        }
        return dynamic_cast<FakeHS2Cxn&>(*in_wrapper->GetCxn()).Id();
    }

    // Carries out one step. A transport failure in GET or RECONNECT is swallowed, because the
    // scenario judges it by the state it leaves; an exception of another type still fails the
    // test.
    void Run(DruneHiveCxnPool& io_pool, CxnLedger& io_ledger, const PoolStep& in_step,
             std::map<char, AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>>& io_slots)
    {
        // operator[] creates the slot when the step is the first to name it.
        AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>& slot = io_slots[in_step.slot];
        // Recorded before the step as well as after it, since the step may take the wrapper out of
        // the slot, and a later BYTES_ARRIVE must still find its connection by number.
        Remember(slot);
        switch (in_step.kind)
        {
        case PoolStep::GET:
            // When the open throws, the assignment does not happen and the slot keeps what it
            // held, which is nothing in the scenarios here.
            try
            {
                slot = io_pool.GetHS2Cxn();
            }
            catch (const apache::thrift::transport::TTransportException&)
            {
            }
            break;
        case PoolStep::GET_IDLE:
            slot = io_pool.GetIdleHS2Cxn();
            break;
        case PoolStep::RELEASE:
            // Dropping the wrapper is what returns its connection; the pool then decides whether
            // to keep it idle, set it aside or close it.
            slot.Attach(nullptr);
            break;
        case PoolStep::MARK_SESSION:
            io_pool.SetSessionOpeningCxn(*slot->GetCxn());
            break;
        case PoolStep::DISCARD:
            // The wrapper is moved out, so the slot must read as 0 afterwards.
            io_pool.Discard(std::move(slot));
            break;
        case PoolStep::RECONNECT:
            // The old wrapper is handed over before the new connection is opened. If that open
            // throws, nothing is assigned back and the slot ends empty, as the scenario of the
            // failed reconnect expects.
            try
            {
                // The emulation test below passes true instead and then finds one forced discovery
                // counted by the factory.
                slot = io_pool.Reconnect(std::move(slot), false);
            }
            catch (const apache::thrift::transport::TTransportException&)
            {
            }
            break;
        case PoolStep::CLOSE_IDLE:
            io_pool.CloseIdleConnections();
            break;
        case PoolStep::FAIL_NEXT:
            // One unit makes one open fail: after a single FAIL_NEXT the first Get fails and the
            // second succeeds.
            ++io_ledger.m_failures;
            break;
        case PoolStep::OUT_OF_STEP:
            dynamic_cast<FakeHS2Cxn&>(*slot->GetCxn()).PutOutOfStep();
            break;
        case PoolStep::GET_SESSION:
            // The slot ends empty when the session's connection is on loan, still awaits its
            // reply, is out of step, or is no longer on record.
            slot = io_pool.GetIdleSessionCxn(std::chrono::milliseconds(1));
            break;
        case PoolStep::LATE_REPLY:
            dynamic_cast<FakeHS2Cxn&>(*slot->GetCxn()).PutLateReplyDue();
            break;
        case PoolStep::BYTES_ARRIVE:
            // By number because the connection is back in the pool and no slot leads to it. What
            // the bytes mean depends on the steps before: after LATE_REPLY they are the awaited
            // reply and the connection serves again; on a plainly idle connection they mark it as
            // ended, and the next Get replaces it. at() throws if no slot ever held that number.
            m_made.at(in_step.value)->PutBytesWaiting();
            break;
        case PoolStep::CLEAR_SESSION:
            // Only the record goes. The connection stays open, and the next Get may lend it like
            // any other idle one.
            io_pool.ClearCurrentSessionCxn();
            break;
        case PoolStep::SOCKET_TIMEOUT:
            // The setting must change before the update call, which passes the current value on to
            // the connections.
            m_settings.m_socketTimeout = in_step.value;
            io_pool.UpdateHS2BackendCxnsSocketTimeout();
            break;
        }
        Remember(slot);
    }

    // Every connection a slot held, by number, for steps on connections
    // back in the pool.
    void Remember(const AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>& in_slot)
    {
        // An empty slot leaves the map as it was, so earlier entries survive a release.
        if (!in_slot.IsNull() && nullptr != in_slot->GetCxn())
        {
            auto& cxn = dynamic_cast<FakeHS2Cxn&>(*in_slot->GetCxn());
            m_made[cxn.Id()] = &cxn;
        }
    }

    // Plain pointers that own nothing; the pool owns the connections. An entry dangles once its
    // connection is destroyed, so BYTES_ARRIVE may only name a connection that is still alive.
    std::map<int, FakeHS2Cxn*> m_made;
};

TEST_F(HiveCxnPoolTest, Scenarios)
{
    for (const PoolCase& scenario : POOL_CASES)
    {
        SCOPED_TRACE(scenario.name);
        // Declared before the pool so that it outlives it, and new for each scenario so that
        // numbers begin at 1 again.
        CxnLedger ledger;
        m_settings.m_maxNumIdleCxns = scenario.maxIdle;
        m_settings.m_transportMode =
            scenario.isHttp ? Tavro::ThriftExtension::TE_TRANSPORT_HTTP : Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
        std::unique_ptr<DruneHiveCxnPool> pool = FakePool(ledger);
        // Declared after the pool, so that even when a step throws, the wrappers die first and can
        // still give their connections back.
        std::map<char, AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>> slots;
        // The numbers start over with the new ledger, and the pointers left from the previous
        // scenario are dead.
        m_made.clear();
        for (const PoolStep& step : scenario.steps)
        {
            Run(*pool, ledger, step, slots);
        }
        for (const auto& expected : scenario.held)
        {
            EXPECT_EQ(expected.second, IdOf(slots[expected.first])) << "slot " << expected.first;
        }
        // Must come before slots.clear(), which returns the loans and may close more connections.
        EXPECT_EQ(scenario.destroyed, ledger.DestroyedIds());
        EXPECT_EQ(scenario.idle, pool->GetIdleHS2CxnCount());
        EXPECT_EQ(scenario.live, pool->GetHS2CxnCount());
        // The pool keeps the record while the session's connection is lent or set aside, so this
        // can name a connection that is not idle.
        const int session = nullptr == pool->GetCurrentSessionCxn()
                                ? 0
                                : dynamic_cast<FakeHS2Cxn&>(*pool->GetCurrentSessionCxn()).Id();
        EXPECT_EQ(scenario.sessionCxn, session);
        if (!scenario.timeouts.empty())
        {
            EXPECT_EQ(scenario.timeouts, ledger.Timeouts());
        }
        // The wrappers return their connections to a pool that must still exist, so the slots go
        // first.
        slots.clear();
        pool.reset();
        // The pool destroys every connection it made, idle or on loan.
        EXPECT_EQ(static_cast<size_t>(ledger.CreatedCount()), ledger.DestroyedIds().size());
    }
}

TEST_F(HiveCxnPoolTest, WrappersRememberTheServerTheyWereMadeFor)
{
    m_settings.m_host = "first.example";
    m_settings.m_port = 10001;
    std::unique_ptr<DruneHiveCxnPool> pool = FakePool();
    AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> first = pool->GetHS2Cxn();
    // The first wrapper is still on loan, so the next get cannot reuse its connection and has to
    // make one from the changed settings. The first wrapper must nonetheless keep its old host.
    m_settings.m_host = "second.example";
    AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> second = pool->GetHS2Cxn();
    EXPECT_EQ("first.example", first->GetHost());
    EXPECT_EQ(10001, first->GetPort());
    EXPECT_EQ("second.example", second->GetHost());
}

TEST_F(HiveCxnPoolTest, HiveServer1ConnectionsComeBackLastInFirstOutUpToTheLimit)
{
    m_settings.m_maxNumIdleCxns = 1;
    std::unique_ptr<DruneHiveCxnPool> pool = FakePool();
    AutoPtr<DruneHiveCxnPool::HS1CxnWrapper> a = pool->GetHS1Cxn();
    AutoPtr<DruneHiveCxnPool::HS1CxnWrapper> b = pool->GetHS1Cxn();
    // Connection 1 goes idle and fills the limit of 1, so releasing 2 right after closes it. In
    // the other order 1 would be the one destroyed.
    a.Attach(nullptr);
    b.Attach(nullptr);
    EXPECT_EQ(std::vector<int>{2}, m_ledger.DestroyedIds());
    AutoPtr<DruneHiveCxnPool::HS1CxnWrapper> c = pool->GetHS1Cxn();
    EXPECT_EQ(1, dynamic_cast<FakeHS1Cxn&>(*c->GetCxn()).Id());
    // Makes connection 3 and destroys 1, which the ledger lists after 2.
    c = pool->Reconnect(std::move(c));
    EXPECT_EQ(3, dynamic_cast<FakeHS1Cxn&>(*c->GetCxn()).Id());
    EXPECT_EQ((std::vector<int>{2, 1}), m_ledger.DestroyedIds());
    // Released first because closing idle connections spares those on loan; the count of 0 would
    // not be reached otherwise.
    c.Attach(nullptr);
    pool->CloseIdleConnections();
    EXPECT_EQ(0u, pool->GetHS1CxnCount());
}

TEST_F(HiveCxnPoolTest, ErrorEmulationWrapsEachNewConnectionAndPassesCallsOn)
{
    // Set before the first get, as the decorator is put round a connection when it is made.
    m_settings.m_errorEmulationSettings.m_enableErrorEmulation = true;
    std::unique_ptr<DruneHiveCxnPool> pool = FakePool();
    AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> cxn = pool->GetHS2Cxn();
    auto* emulation = dynamic_cast<Tavro::Drune::DruneTCLIServiceTestClient*>(cxn->GetCxn());
    ASSERT_NE(nullptr, emulation);
    // The decorator reaches the inner connection's socket for time-outs.
    ASSERT_NE(nullptr, cxn->GetCxn()->GetTSocketPtrRef());
    apache::hive::service::cli::thrift::TGetInfoResp response;
    cxn->GetCxn()->GetInfo(response, apache::hive::service::cli::thrift::TGetInfoReq());
    // The ledger writes each call as number:name, so this shows that the call went through the
    // decorator to connection 1.
    EXPECT_EQ(std::vector<std::string>{"1:GetInfo"}, m_ledger.Calls());
    m_settings.m_socketTimeout = 3;
    pool->UpdateHS2BackendCxnsSocketTimeout();
    EXPECT_EQ(3000, m_ledger.Timeouts()[1].first);

    cxn = pool->Reconnect(std::move(cxn), true);
    // Cast afresh, because Reconnect has replaced the connection that the earlier pointer came
    // from.
    EXPECT_NE(nullptr, dynamic_cast<Tavro::Drune::DruneTCLIServiceTestClient*>(cxn->GetCxn()));
    EXPECT_EQ(std::vector<int>{1}, m_ledger.DestroyedIds());
    // The new decorator wraps the new connection.
    cxn->GetCxn()->GetInfo(response, apache::hive::service::cli::thrift::TGetInfoReq());
    EXPECT_EQ((std::vector<std::string>{"1:GetInfo", "2:GetInfo"}), m_ledger.Calls());
    EXPECT_EQ(1, m_fakeFactory->m_forcedDiscoveries);
}

} // namespace
