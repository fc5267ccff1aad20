// The custom behaviour provider and the engine's declining defaults.
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"

#include "AETree/ae_tree_testing.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/DSIExtPivotColumnGenerator.h"
#include "SQLEngine/DSIExtSupportedConversions.h"

#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <vector>

using namespace Tavro::SQLEngine;
using namespace Tavro::Support;
using FerrowTest::Raised;

namespace {

// A driver's handler: chooses DOUBLE for every comparison.
class DoubleComparisons : public DSIExtCoercionHandler
{
public:
    // Only a reference is stored, so the connection has to outlive the handler.
    explicit DoubleComparisons(Tavro::DSI::IConnection& in_connection) : m_connection(in_connection) {}

    // The two types and the two lengths are ignored. A result that is not null is the handler's
    // decision, while a null one would leave the choice to the engine.
    TypeResult CoerceComparisonType(SqlTypeMetadata*, SqlTypeMetadata*, uint32_t, uint32_t) override
    {
        return m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_DOUBLE);
    }

private:
    Tavro::DSI::IConnection& m_connection;
};

// Overrides a single Initialize step. The remaining behaviours come from the base class, which is
// what the test of the other defaults relies on.
class DriverProvider : public DSIExtCustomBehaviorProvider
{
public:
    explicit DriverProvider(Tavro::DSI::IConnection& in_connection) : m_connection(in_connection) {}

    // Attach gives the new handler to the inherited m_coercionHandler, which owns it from then on
    // and from which GetCoercionHandler answers.
    void InitializeCoercionHandler() override { m_coercionHandler.Attach(new DoubleComparisons(m_connection)); }

private:
    Tavro::DSI::IConnection& m_connection;
};

// Creating the context is what asks the engine for its provider, so overriding this one factory
// method is enough to have the driver's behaviour used.
class DriverEngine : public FerrowTest::MemoryDataEngine
{
public:
    using MemoryDataEngine::MemoryDataEngine;

    AutoPtr<DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider() override
    {
        // The provider gets the connection of the engine's own statement, so types the handler
        // creates come from the same connection's factory.
        return AutoPtr<DSIExtCustomBehaviorProvider>(new DriverProvider(*m_statement->GetParentConnection()));
    }
};

class BehaviourTest : public FerrowTest::EngineTest
{
protected:
    // Makes a fresh type object on each call, and the caller's AutoPtr owns it.
    AutoPtr<SqlTypeMetadata> Type(int16_t in_sqlType)
    {
        return m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType);
    }
};

} // namespace

// A default declines by returning null for a type, comparator or functor, and by leaving the
// result untouched where it is handed column metadata to fill.
TEST_F(BehaviourTest, TheDefaultsDeclineEveryDecision)
{
    auto engine = Engine();
    engine->CreateContext();
    DSIExtCustomBehaviorProvider* provider = engine->GetContext()->GetCustomBehaviorProvider();
    AutoPtr<SqlTypeMetadata> smallint = Type(SQL_SMALLINT);
    AutoPtr<SqlTypeMetadata> dbl = Type(SQL_DOUBLE);
    ICoercionHandler* handler = provider->GetCoercionHandler();
    EXPECT_TRUE(handler->CoerceComparisonType(smallint.Get(), dbl.Get(), 5, 15).IsNull());
    // The IN form takes lists for its right side, with one length for each type: the DOUBLE goes
    // with 15.
    EXPECT_TRUE(handler->CoerceInType(smallint.Get(), {dbl.Get()}, 5, {15}).IsNull());
    EXPECT_TRUE(handler->CoercePlusType(smallint.Get(), dbl.Get(), 5, 15).IsNull());
    EXPECT_TRUE(handler->CoerceUnionType(smallint.Get(), dbl.Get(), 5, 15).IsNull());
    EXPECT_TRUE(handler->CoerceOtherType(smallint.Get(), dbl.Get(), 5, 15).IsNull());
    EXPECT_TRUE(handler->CoerceAggrFunctionType(static_cast<SEAggrFunctionID>(0), dbl.Get()).IsNull());
    Tavro::DSI::DSIColumnMetadata left;
    Tavro::DSI::DSIColumnMetadata right;
    Tavro::DSI::DSIColumnMetadata result;
    // These two values are markers. Had one of the three metadata calls written to the result, the
    // name or the length would no longer match below.
    result.m_name = tavro_wstring(L"sum");
    result.m_charOrBinaryLength = 7;
    handler->CoercePlusColumnMetadata(left, right, &result);
    handler->CoerceOtherColumnMetadata(left, right, &result);
    handler->CoerceLikeColumnMetadata(left, right, left, &result);
    EXPECT_EQ("sum", result.m_name.GetAsUTF8());
    EXPECT_EQ(7u, result.m_charOrBinaryLength);

    EXPECT_TRUE(provider->GetCellComparatorFactory()->MakeNewCellComparator(dbl.Get()).IsNull());
    IFunctorFactory* functors = provider->GetFunctorFactory();
    // The casts pick the first enumerator of each kind: 0 is addition here and "EQ" on the next
    // line.
    EXPECT_TRUE(functors->CreateBinaryArithmeticFunctor(static_cast<SEArithmeticExprType>(0), dbl.Get()).IsNull());
    EXPECT_TRUE(functors->CreateComparisonFunctor(static_cast<SEComparisonType>(0), dbl.Get(), left).IsNull());
    EXPECT_TRUE(functors->CreateNegationFunctor(dbl.Get()).IsNull());
    // These two behaviours have no null answer to look for, so the test checks that the default
    // classes are the ones installed.
    EXPECT_NE(nullptr, dynamic_cast<DSIExtColumnFactory*>(provider->GetColumnFactory()));
    EXPECT_NE(nullptr, dynamic_cast<DSIExtSupportedConversions*>(provider->GetSupportedConversions()));

    // A named pivot entry is named by its alias and the aggregate's.
    std::vector<PSParseNode*> values;
    // The entry has an alias and an empty value list, so its alias "first" is joined by an
    // underscore to the aggregate's "total".
    const AEPivotColumn entry(Tavro::Support::SharedPtr<AEValueList>(new AEValueList()), tavro_wstring(L"first"));
    EXPECT_EQ(
        "first_total",
        provider->GetPivotColumnGenerator()->GenerateColumnName(tavro_wstring(L"total"), entry, values).GetAsUTF8());
}

TEST_F(BehaviourTest, ASubclassReplacingOneBehaviourKeepsTheOtherDefaults)
{
    // Built directly, because the fixture's Engine() would make the ordinary in-memory engine and
    // not the driver's.
    DriverEngine engine(&m_statement, m_catalog);
    engine.CreateContext();
    DSIExtCustomBehaviorProvider* provider = engine.GetContext()->GetCustomBehaviorProvider();
    ASSERT_NE(nullptr, dynamic_cast<DriverProvider*>(provider));
    AutoPtr<SqlTypeMetadata> smallint = Type(SQL_SMALLINT);
    // Both sides are SMALLINT, so DOUBLE can only come from the driver's handler, not from the two
    // inputs.
    AutoPtr<SqlTypeMetadata> comparison =
        provider->GetCoercionHandler()->CoerceComparisonType(smallint.Get(), smallint.Get(), 5, 5);
    ASSERT_FALSE(comparison.IsNull());
    EXPECT_EQ(SQL_DOUBLE, comparison->GetSqlType());
    EXPECT_NE(nullptr, dynamic_cast<DSIExtCellComparatorFactory*>(provider->GetCellComparatorFactory()));
    EXPECT_NE(nullptr, dynamic_cast<DSIExtFunctorFactory*>(provider->GetFunctorFactory()));
    EXPECT_NE(nullptr, dynamic_cast<DSIExtColumnFactory*>(provider->GetColumnFactory()));
    EXPECT_NE(nullptr, dynamic_cast<DSIExtPivotColumnGenerator*>(provider->GetPivotColumnGenerator()));
    EXPECT_NE(nullptr, dynamic_cast<DSIExtSupportedConversions*>(provider->GetSupportedConversions()));
}

// The provider stands alone here, without an engine or a context, so no behaviour exists until its
// Initialize method is called.
TEST_F(BehaviourTest, InitializingTwiceLeavesTheNewerObjectAndAskingFirstIsAFault)
{
    DSIExtCustomBehaviorProvider provider;
    const auto early = Raised([&] { provider.GetFunctorFactory(); });
    ASSERT_TRUE(early);
    EXPECT_EQ("InvalidOperation", early->GetMessageKeyOrText().GetAsUTF8());
    // Position 0 means that the first message parameter is the name of the method that was called
    // too early.
    EXPECT_EQ(0u, FerrowTest::Parameters(*early).find("GetFunctorFactory|"));

    // The object before is deleted (the sanitizer build would see a leak).
    provider.InitializeSupportedConversions();
    provider.InitializeSupportedConversions();
    ASSERT_NE(nullptr, provider.GetSupportedConversions());
    EXPECT_TRUE(provider.GetSupportedConversions()->IsSupportedConversion(SQL_INTEGER, SQL_CHAR));
    // Null is accepted as the argument, and a factory is still created.
    provider.InitializeColumnFactory(nullptr);
    EXPECT_NE(nullptr, provider.GetColumnFactory());
}

TEST_F(BehaviourTest, TheMemoryEnginesHandlerDeclinesUntilSwitchedAndArithmeticAsksItFirst)
{
    auto engine = Engine();
    engine->CreateContext();
    FerrowTest::MemoryCoercionHandler* handler = engine->GetMemoryCoercionHandler();
    ASSERT_NE(nullptr, handler);
    // Kept in a variable because the test changes this operand's type later, after the node has
    // been built on it.
    SharedPtr<AEValueExpr> left = AETreeTesting::Typed("l", SQL_INTEGER);
    // While the handler declines, the engine's own table decides, and INTEGER plus INTEGER gives
    // DOUBLE.
    AEAdd declined(handler, left, AETreeTesting::Typed("r", SQL_INTEGER));
    EXPECT_EQ(SQL_DOUBLE, declined.GetMetadata()->GetSqlType());

    // From here the handler answers REAL with the label "driver". The node already built keeps its
    // DOUBLE until it is updated.
    handler->AnswerArithmetic(SQL_REAL, "driver");
    AEAdd answered(handler, AETreeTesting::Typed("a", SQL_INTEGER), AETreeTesting::Typed("b", SQL_INTEGER));
    EXPECT_EQ(SQL_REAL, answered.GetMetadata()->GetSqlType());
    EXPECT_EQ("driver", answered.GetColumnMetadata()->m_label.GetAsUTF8());

    // After the parameters' types are bound, UpdateMetadata recomputes a node
    // whose table result changed; the handler, answering now, decides again.
    static_cast<AETreeTesting::TypedLeaf*>(left.Get())->Typed(SQL_DECIMAL);
    // The table now gives DECIMAL where the node holds DOUBLE, so the node is recomputed and the
    // handler's REAL wins.
    EXPECT_TRUE(declined.UpdateMetadata(engine->GetContext()));
    EXPECT_EQ(SQL_REAL, declined.GetMetadata()->GetSqlType());
    const SqlTypeMetadata* recomputed = declined.GetMetadata();
    // The comparison is between the table's result and the type the node holds. DECIMAL and REAL
    // still differ, so a second update builds new metadata even though no operand changed.
    EXPECT_TRUE(declined.UpdateMetadata(engine->GetContext()));
    EXPECT_NE(recomputed, declined.GetMetadata()) << "the table's DECIMAL differs from the handler's REAL";
    // With the handler declining again, the next update falls back to the table, and the node ends
    // as DECIMAL.
    handler->Decline();
    EXPECT_TRUE(declined.UpdateMetadata(engine->GetContext()));
    EXPECT_EQ(SQL_DECIMAL, declined.GetMetadata()->GetSqlType());
}
