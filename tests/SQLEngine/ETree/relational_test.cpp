// The relational base: the open context, the closer, moves that tell the
// listeners, the reopen mark over a subtree; and the cancellation check.
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/CallTimeOut.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"

#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;

TEST(RelationalTest, TheRowLimitIsReadOnlyWhenTheContextHasOne)
{
    // A default context has no limit. Asking for one raises instead of returning a number that
    // could pass for a limit, so callers test m_hasRowLimit first.
    const ETRelationalExpr::Context none;
    EXPECT_EQ(0, none.m_cursorType);
    EXPECT_FALSE(none.m_hasRowLimit);
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetRowLimit", "ETRelationalExpr", [&] { none.GetRowLimit(); }));
    EXPECT_EQ(1u, ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 1, true).GetRowLimit());
}

TEST(RelationalTest, ACloserClosesTheNodeWhenItGoesOutOfScope)
{
    FakeRelation relation({SQL_INTEGER}, {});
    relation.Open(ETRelationalExpr::Context());
    {
        // The inner block exists for the closer's destructor: leaving it closes the relation with
        // no explicit Close.
        ETRelationalExpr::Closer closer(relation);
        EXPECT_TRUE(relation.IsOpen());
    }
    EXPECT_FALSE(relation.IsOpen());
    // By now the relation is closed, and a closer insists on an open one. The assertion ends the
    // process, which EXPECT_DEATH confines to a child process, so the tests that follow still run.
    EXPECT_DEATH(ETRelationalExpr::Closer{relation}, "Assertion Failed: in_relationalExpr.IsOpen\\(\\)");
}

TEST(RelationalTest, EveryMoveSetsTheFlagOfEveryRegisteredListener)
{
    FakeRelation relation({SQL_INTEGER}, {{TestCell::Int32(1)}});
    // Rows are counted from zero here: the first move delivers row 0, the second one, after row 1,
    // raises.
    relation.m_failAtRow = 1;
    ETCacheInvalidationListener listeners[3];
    for (ETCacheInvalidationListener& listener : listeners)
    {
        relation.RegisterCacheInvalidationListener(&listener);
        // Registering the same listener twice is accepted and must not disturb the notification.
        relation.RegisterCacheInvalidationListener(&listener);
    }
    EXPECT_TRUE(relation.HasCacheInvalidationListeners());
    const auto clearAll = [&] {
        for (ETCacheInvalidationListener& listener : listeners)
        {
            listener.SetInvalidated(false);
        }
    };
    const auto allSet = [&] {
        for (const ETCacheInvalidationListener& listener : listeners)
        {
            if (!listener.IsInvalidated())
            {
                return false;
            }
        }
        return true;
    };

    relation.Open(ETRelationalExpr::Context());
    // Cleared after Open, so that a flag found set below can come from the move alone.
    clearAll();
    EXPECT_TRUE(relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)));
    EXPECT_TRUE(allSet());

    // A move that raises tells nobody: the row it was after never came.
    clearAll();
    EXPECT_EQ("DivisionByZero",
              FerrowTest::RaisedKey([&] { relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)); }));
    EXPECT_FALSE(allSet());

    // Lifts the failure, so the next move runs into the end of the rows. It returns false but
    // still tells the listeners: values cached for the old row are stale once the relation has
    // left it.
    relation.m_failAtRow = UINT64_MAX;
    EXPECT_FALSE(relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)));
    EXPECT_TRUE(allSet());

    clearAll();
    // The notification also works when called directly, with no move involved.
    relation.NotifyCacheInvalidationListeners();
    EXPECT_TRUE(allSet());

    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETRelationalExpr.cpp",
                               [&] { relation.RegisterCacheInvalidationListener(nullptr); }));
}

// Checks the test double itself, because other tests rely on its counters, its NULLs and its
// partial reads.
TEST(RelationalTest, TheFakeRelationDeliversTypedRowsInPieces)
{
    FakeRelation relation({SQL_INTEGER, SQL_VARCHAR},
                          {{TestCell::Int32(7), TestCell::Text("abcdef")}, {TestCell::Null(), TestCell::Null()}});
    // With the count unknown, GetRowCount answers false, and the caller must not use the number
    // passed in.
    relation.m_isRowCountKnown = false;
    uint64_t count = 9;
    EXPECT_FALSE(relation.GetRowCount(count));
    EXPECT_EQ(2u, relation.GetColumnCount());

    relation.Open(ETRelationalExpr::Context());
    ASSERT_TRUE(relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)));
    ETDataRequest number(relation.GetColumnType(0), false);
    EXPECT_FALSE(relation.RetrieveData(0, number));
    EXPECT_EQ(7, *static_cast<int32_t*>(number.GetSqlData()->GetBuffer()));

    ETDataRequest text(relation.GetColumnType(1), false);
    // From "abcdef", offset 2 and at most 3 bytes give "cde". The f is still to come, so
    // RetrieveData returns true for more data.
    text.SetOffset(2);
    text.SetMaxSize(3);
    EXPECT_TRUE(relation.RetrieveData(1, text));
    EXPECT_EQ("cde", std::string(static_cast<char*>(text.GetSqlData()->GetBuffer()), text.GetSqlData()->GetLength()));

    ASSERT_TRUE(relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)));
    // The request still carries offset 2 and size 3. A NULL cell has no pieces, so the answer is
    // NULL with nothing more to fetch.
    EXPECT_FALSE(relation.RetrieveData(1, text));
    EXPECT_TRUE(text.GetSqlData()->IsNull());
    EXPECT_FALSE(relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)));
    // Two moves that found a row and one that met the end: the failed move counts as well.
    EXPECT_EQ(3u, relation.m_moveCount);
}

TEST(RelationalTest, TheReopenMarkReachesEveryRelationBelowOnce)
{
    // A relation over an EXISTS over another relation: the walk passes
    // through the condition.
    FakeRelation* inner = new FakeRelation({SQL_INTEGER}, {});
    // The root is a local object while the relations below it are owned by the tree; the raw
    // pointers inner and later serve to query their marks.
    FakeRelation root({SQL_INTEGER}, {});
    root.AddChild(AutoPtr<ETNode>(new ETExistsPredicate(AutoPtr<ETRelationalExpr>(inner))));
    EXPECT_FALSE(root.CanReopenAfterClose());
    root.SetCanReopenAfterClose();
    EXPECT_TRUE(root.CanReopenAfterClose());
    EXPECT_TRUE(inner->CanReopenAfterClose());

    // Once marked, the node does not walk again.
    FakeRelation* later = new FakeRelation({SQL_INTEGER}, {});
    // A marked root returns at once, so a subtree added later stays unmarked. The mark therefore
    // belongs after the tree is complete.
    root.AddChild(AutoPtr<ETNode>(new ETExistsPredicate(AutoPtr<ETRelationalExpr>(later))));
    root.SetCanReopenAfterClose();
    EXPECT_FALSE(later->CanReopenAfterClose());

    EXPECT_TRUE(root.IsRelationalExpr());
    EXPECT_FALSE(root.IsValueExpr());
    // From here on the base's default answers are checked: data is reported as needed, the node is
    // neither a join nor updatable, and asking for column metadata raises.
    EXPECT_TRUE(root.GetDataNeeded(0));
    EXPECT_FALSE(root.IsJoinExpr());
    EXPECT_FALSE(root.IsUpdatableRelationalExpr());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetColumn", "ETree/Relational/ETRelationalExpr.cpp", [&] { root.GetColumn(0); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetColumns", "ETree/Relational/ETRelationalExpr.cpp", [&] { root.GetColumns(); }));
}

TEST(RelationalTest, CancellationRaisesOperationCanceledOnceTheFlagIsSet)
{
    EXPECT_EQ("", FerrowTest::RaisedKey([] { CheckAndThrowIfCanceled(false); }));
    EXPECT_EQ("OperationCanceled", FerrowTest::RaisedKey([] { CheckAndThrowIfCanceled(true); }));
    // An atomic flag, as another thread would set it, can be passed directly and gives the same
    // result as a plain bool.
    const std::atomic<bool> canceled(true);
    EXPECT_EQ("OperationCanceled", FerrowTest::RaisedKey([&] { CheckAndThrowIfCanceled(canceled); }));
}

namespace {

// "state|key|parameters" of what the poll raises; "" when it raises nothing.
std::string PollOutcome(const std::atomic<bool>& in_canceled)
{
    try
    {
        CheckAndThrowIfCanceled(in_canceled);
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        // The state is put in front of the key so that a right message with a wrong diagnostic
        // state still fails the comparison.
        std::string text = std::to_string(e.GetStateKey()) + "|" + e.GetMessageKeyOrText().GetAsUTF8();
        for (const Tavro::Support::tavro_wstring& parameter : e.GetMessageParams())
        {
            text += "|" + parameter.GetAsUTF8();
        }
        return text;
    }
    return "";
}

} // namespace

// The query time-out of the statement call running on the thread reaches the
// same polls as the cancel flag: nothing before it passes, HYT00 with its
// seconds after, the cancel first when both hold; a nested call does not
// extend it, and the bound ends with its call.
TEST(RelationalTest, ThePollRaisesTheCallsQueryTimeOutOnceItHasPassed)
{
    // The trailing 1 is the bound of the scope opened below, in seconds, which the exception
    // carries as its parameter.
    const std::string timedOut = std::to_string(Tavro::Support::DIAG_TIMEOUT_EXPIRED) + "|EngineQueryTimeOut|1";
    const std::string canceledOutcome = std::to_string(Tavro::Support::DIAG_OPER_CANCELED) + "|OperationCanceled";
    const std::atomic<bool> running(false);
    const std::atomic<bool> canceled(true);
    {
        // Zero stands for no time-out, not for one that has already expired.
        const Tavro::Support::CallTimeOut::Scope none(0);
        EXPECT_EQ("", PollOutcome(running));
    }
    {
        const Tavro::Support::CallTimeOut::Scope call(1);
        EXPECT_EQ("", PollOutcome(running));
        // 1100 ms goes 100 ms past the one-second bound. The poll compares against passed time, so
        // a shorter sleep would make the test unreliable.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        {
            // Inside a call whose bound has passed, a nested one gets no more.
            const Tavro::Support::CallTimeOut::Scope nested(100);
            EXPECT_EQ(timedOut, PollOutcome(running));
        }
        // The end of the nested scope must leave the outer bound in force, still expired and still
        // reporting 1 second.
        EXPECT_EQ(timedOut, PollOutcome(running));
        // Both reasons hold here, the flag and the expired bound; the flag is reported.
        EXPECT_EQ(canceledOutcome, PollOutcome(canceled));
    }
    // Time has not gone back, but the scope that set the bound is gone, so the same thread polls
    // freely again.
    EXPECT_EQ("", PollOutcome(running));
}
