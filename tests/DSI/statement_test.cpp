/*
 * Checks how a DSIStatement stores its properties, tests values against limits that are themselves
 * stored as properties, and copies the whole set out. A test builds a LoggingConnection first and
 * then a TestStatement on it, passing true to start from the defaults or false to start empty.
 * Native wraps plain numbers for SetProperty, while Supported and Similar reduce the two limit
 * queries to a bool and a signed number. The statement keeps a pointer to its connection, so the
 * connection is declared first and destroyed last.
 */
#include "DSI/DSIStatement.h"

#include "DSI/IDataEngine.h"

#include "../Support/exceptions_fakes.h"
#include "ExceptionTesting.h"
#include "dsi_test_doubles.h"

#include <gtest/gtest.h>

using namespace Tavro::DSI;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using Tavro::Support::ErrorException;

namespace {

// Owns the logger it hands out, so a test can compare the statement's GetLog result with the
// address of m_log.
class LoggingConnection : public FerrowTest::BareConnection
{
public:
    Tavro::Support::ILogger* GetLog() override { return &m_log; }
    FerrowTest::FakeLogger m_log{Tavro::Support::LOG_ERROR};
};

// Makes the base class constructible. The data engine it creates is a null pointer, so no test on
// it may go as far as using an engine.
class TestStatement : public DSIStatement
{
public:
    TestStatement(IConnection* in_connection, bool in_setDefaults) : DSIStatement(in_connection, in_setDefaults) {}
    AutoPtr<IDataEngine> CreateDataEngine() override { return AutoPtr<IDataEngine>(); }
};

AutoPtr<AttributeData> Native(uint64_t in_value)
{
    return AttributeData::MakeNewUIntNativeAttributeData(in_value);
}

bool Supported(DSIStatement& in_statement, DSIStmtPropertyKey in_key, uint64_t in_value)
{
    // The temporary AutoPtr lives until the end of the full expression, so the raw pointer is
    // valid during the call and no longer.
    return in_statement.IsValueSupported(in_key, Native(in_value).Get());
}

// The similar value offered, or -1 for none.
int64_t Similar(DSIStatement& in_statement, DSIStmtPropertyKey in_key, uint64_t in_value)
{
    AutoPtr<AttributeData> similar = in_statement.GetNewSimilarValue(in_key, Native(in_value).Get());
    // The cast keeps -1 free as the marker for none only while offered values stay below 2^63. The
    // largest one expected here is 4294967295.
    return similar.IsNull() ? -1 : static_cast<int64_t>(similar->GetUIntNativeValue());
}

TEST(DSIStatement, NewStatementHoldsTheDefaults)
{
    LoggingConnection connection;
    TestStatement statement(&connection, true);
    DSIStmtPropertyMap copy;
    statement.ClonePropertyMap(copy);
    EXPECT_EQ(15u, copy.size());
    EXPECT_EQ(4294967295u, statement.GetProperty(DSI_STMT_MAX_LENGTH_MAX_LIMIT)->GetUIntNativeValue());
    EXPECT_EQ(1u, statement.GetProperty(DSI_STMT_ROWSET_SIZE)->GetUIntNativeValue());
    EXPECT_EQ(&connection, statement.GetParentConnection());
    EXPECT_EQ(&connection.m_log, statement.GetLog());
}

TEST(DSIStatement, ValuesAreCheckedAgainstTheLimits)
{
    LoggingConnection connection;
    TestStatement statement(&connection, true);

    // 5000000000 is above the default maximum of 4294967295, so it is refused and the maximum
    // itself is offered. The maximum is inclusive, and a value already in range, such as 100, gets
    // no substitute.
    EXPECT_FALSE(Supported(statement, DSI_STMT_MAX_LENGTH, 5000000000ull));
    EXPECT_EQ(4294967295, Similar(statement, DSI_STMT_MAX_LENGTH, 5000000000ull));
    EXPECT_TRUE(Supported(statement, DSI_STMT_MAX_LENGTH, 4294967295ull));
    EXPECT_EQ(-1, Similar(statement, DSI_STMT_MAX_LENGTH, 100));

    // A maximum of 0 is no upper limit.
    EXPECT_TRUE(Supported(statement, DSI_STMT_MAX_ROWS, UINT64_MAX));
    EXPECT_EQ(-1, Similar(statement, DSI_STMT_MAX_ROWS, UINT64_MAX));

    // These two properties have no limit keys and are checked as flags: 0 and 1 pass, 2 is
    // refused. With no limit to fall back on, a refused flag has no similar value either.
    for (uint64_t value : {0, 1})
    {
        EXPECT_TRUE(Supported(statement, DSI_STMT_RETRIEVE_DATA, value));
        EXPECT_TRUE(Supported(statement, DSI_STMT_NOSCAN, value));
    }
    EXPECT_FALSE(Supported(statement, DSI_STMT_RETRIEVE_DATA, 2));
    EXPECT_FALSE(Supported(statement, DSI_STMT_NOSCAN, 2));
    EXPECT_EQ(-1, Similar(statement, DSI_STMT_RETRIEVE_DATA, 2)) << "no limits, no similar value";
}

TEST(DSIStatement, EqualLimitsAcceptOnlyThatValue)
{
    LoggingConnection connection;
    TestStatement statement(&connection, true);
    // With both limits at 30 the property is fixed. 60 is refused but 30 is not offered in its
    // place, unlike in a real range, where a value past the maximum gets the maximum.
    statement.SetProperty(DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, Native(30));
    statement.SetProperty(DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT, Native(30));
    EXPECT_TRUE(Supported(statement, DSI_STMT_QUERY_TIMEOUT, 30));
    EXPECT_FALSE(Supported(statement, DSI_STMT_QUERY_TIMEOUT, 60));
    EXPECT_FALSE(Supported(statement, DSI_STMT_QUERY_TIMEOUT, 10));
    EXPECT_EQ(-1, Similar(statement, DSI_STMT_QUERY_TIMEOUT, 60));
}

TEST(DSIStatement, AMinimumOffersItselfForSmallerValues)
{
    LoggingConnection connection;
    TestStatement statement(&connection, true);
    // The range is 10 to 100: 5 is raised to 10, 500 is lowered to 100, and 50 passes as it is.
    statement.SetProperty(DSI_STMT_ROWSET_SIZE_MIN_LIMIT, Native(10));
    statement.SetProperty(DSI_STMT_ROWSET_SIZE_MAX_LIMIT, Native(100));
    EXPECT_FALSE(Supported(statement, DSI_STMT_ROWSET_SIZE, 5));
    EXPECT_EQ(10, Similar(statement, DSI_STMT_ROWSET_SIZE, 5));
    EXPECT_TRUE(Supported(statement, DSI_STMT_ROWSET_SIZE, 50));
    EXPECT_EQ(100, Similar(statement, DSI_STMT_ROWSET_SIZE, 500));
}

TEST(DSIStatement, MissingLimitsCountAsAbsent)
{
    LoggingConnection connection;
    // Without defaults the map has no limit entries. The check must treat them as no limit and not
    // raise, although GetProperty raises for a missing key. With defaults, the same UINT64_MAX
    // would be refused.
    TestStatement statement(&connection, false);
    EXPECT_TRUE(Supported(statement, DSI_STMT_MAX_LENGTH, UINT64_MAX));
    EXPECT_EQ(-1, Similar(statement, DSI_STMT_MAX_LENGTH, UINT64_MAX));
}

TEST(DSIStatement, UnknownPropertiesAndCustomPropertiesRaise)
{
    LoggingConnection connection;
    TestStatement statement(&connection, false);

    try
    {
        // A missing entry raises; no null pointer comes back. FAIL ends the test if the call
        // returns after all.
        statement.GetProperty(DSI_STMT_MAX_ROWS);
        FAIL() << "a property without value was read";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DSIStmtPropNotFound", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("2", e.GetMessageParams()[0].GetAsUTF8());
    }

    // This key has neither limit keys nor a flag rule, so the check raises where it might be
    // expected to answer false.
    EXPECT_EQ("DSIStmtPropLimitNotFound",
              FerrowTest::RaisedKey([&] { Supported(statement, DSI_STMT_ADVANCED_CURSOR_TYPES, 0); }));

    try
    {
        statement.GetCustomProperty(1234);
        FAIL() << "a custom property was read";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("CustomPropNotFound", e.GetMessageKeyOrText().GetAsUTF8());
        // Custom properties raise with a different diagnostic state than the missing standard
        // property above, so the two cases stay distinguishable for callers.
        EXPECT_EQ(Tavro::Support::DIAG_INVALID_ATTR_OPT_IDENT, e.GetStateKey());
        EXPECT_EQ("1234", e.GetMessageParams()[0].GetAsUTF8());
    }
    EXPECT_EQ("CustomPropNotFound", FerrowTest::RaisedKey([&] { statement.GetCustomPropertyType(7); }));
    EXPECT_EQ("CustomPropNotFound", FerrowTest::RaisedKey([&] { statement.SetCustomProperty(7, Native(1)); }));
    // Asking whether a key is custom answers false without raising, unlike the three custom
    // property calls above.
    EXPECT_FALSE(statement.IsCustomProperty(7));
}

TEST(DSIStatement, CloneReplacesWhatTheTargetHeld)
{
    LoggingConnection connection;
    TestStatement statement(&connection, false);
    statement.SetProperty(DSI_STMT_MAX_ROWS, Native(25));

    // The target starts with one key the statement lacks and one it shares under another value. A
    // merge would leave two entries, and keeping existing entries would leave 3 under
    // DSI_STMT_MAX_ROWS. Detach gives up the AutoPtr's ownership, because the map takes it over.
    DSIStmtPropertyMap target;
    target.TakeOwnership(DSI_STMT_NOSCAN, Native(1).Detach());
    target.TakeOwnership(DSI_STMT_MAX_ROWS, Native(3).Detach());
    statement.ClonePropertyMap(target);
    ASSERT_EQ(1u, target.size());
    EXPECT_EQ(25u, target.find(DSI_STMT_MAX_ROWS)->second->GetUIntNativeValue());
    // Compares pointers, not values: the clone must hold its own object, so that each side can
    // delete what it owns.
    EXPECT_NE(statement.GetProperty(DSI_STMT_MAX_ROWS), target.find(DSI_STMT_MAX_ROWS)->second) << "a copy";
}

TEST(DSIStatement, SetPropertyReplacesTheStoredValue)
{
    LoggingConnection connection;
    TestStatement statement(&connection, true);
    statement.SetProperty(DSI_STMT_MAX_ROWS, Native(5));
    statement.SetProperty(DSI_STMT_MAX_ROWS, Native(6));
    EXPECT_EQ(6u, statement.GetProperty(DSI_STMT_MAX_ROWS)->GetUIntNativeValue());
}

// Every key, the few read at each statement as the rest, reads the value set
// last, and the map holds that same value.
TEST(DSIStatement, EachKeyReadsTheValueItWasLastGiven)
{
    const DSIStmtPropertyKey keys[] = {DSI_STMT_ALL,
                                       DSI_STMT_MAX_LENGTH,
                                       DSI_STMT_MAX_ROWS,
                                       DSI_STMT_QUERY_TIMEOUT,
                                       DSI_STMT_ADVANCED_CURSOR_TYPES,
                                       DSI_STMT_RETRIEVE_DATA,
                                       DSI_STMT_ROWSET_SIZE,
                                       DSI_STMT_MAX_LENGTH_MAX_LIMIT,
                                       DSI_STMT_ROWSET_SIZE_MIN_LIMIT,
                                       DSI_STMT_NOSCAN};
    // With defaults the first SetProperty can meet an existing entry; without them it has to add
    // one. Both ways must end in the same state.
    for (const bool withDefaults : {true, false})
    {
        LoggingConnection connection;
        TestStatement statement(&connection, withDefaults);
        for (const DSIStmtPropertyKey key : keys)
        {
            // Adding the key makes each value unique, so a value stored under the wrong key is
            // noticed. SetProperty does not check limits: DSI_STMT_RETRIEVE_DATA takes a value
            // above 2000 here, though IsValueSupported refuses 2.
            statement.SetProperty(key, Native(1000 + static_cast<uint64_t>(key)));
            statement.SetProperty(key, Native(2000 + static_cast<uint64_t>(key)));
        }
        // GetProperty and the cloned map are compared separately, so a value updated in one place
        // but not in the other fails the test.
        DSIStmtPropertyMap copy;
        statement.ClonePropertyMap(copy);
        for (const DSIStmtPropertyKey key : keys)
        {
            SCOPED_TRACE(testing::Message() << "key " << key << (withDefaults ? " with defaults" : ""));
            EXPECT_EQ(2000 + static_cast<uint64_t>(key), statement.GetProperty(key)->GetUIntNativeValue());
            EXPECT_EQ(2000 + static_cast<uint64_t>(key), copy.find(key)->second->GetUIntNativeValue());
        }
    }
}

} // namespace
