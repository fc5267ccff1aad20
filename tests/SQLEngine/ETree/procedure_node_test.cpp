// The procedure node over a fake driver procedure: the call's return-value
// placeholder against the procedure's return value, DEFAULT arguments, the
// walk through several results and the execution once per Open.
#include "ProbeValue.h"
#include "engine_testing.h"
#include "fake_procedure_testing.h"

#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/ETree/Value/ETParameterData.h"
#include "SQLEngine/ETree/Value/ETValueList.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ETreeTesting::ProbeValue;
using ETreeTesting::TestCell;
using FerrowTest::Parameters;
using FerrowTest::Raised;
using FerrowTest::RaisesA;
using ProcedureTesting::FakeProcedure;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Strings = std::vector<std::string>;

const ETMoveRequest NEXT(Tavro::DSI::DSI_DIR_NEXT, 1);

class ProcedureNodeTest : public ::testing::Test
{
protected:
    // INTEGER types for the procedure's parameters.
    void ProcedureParameters(size_t in_count)
    {
        // Appends to what is already there, so a test calls it once, before Node. The count
        // includes the return value when the procedure has one.
        for (size_t i = 0; i < in_count; ++i)
        {
            m_metadata.TakeOwnership(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::
                                         GetInstance()
                                             ->CreateNewSqlTypeMetadata(SQL_INTEGER)
                                             .Detach());
        }
    }

    // A single cell suits one execution. The test that opens its node twice builds its own probe
    // with two cells, one for each Open.
    static SharedPtr<ETValueExpr> Value(int32_t in_value)
    {
        return SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Int32(in_value)}));
    }

    static SharedPtr<ETValueExpr> DefaultKeyword()
    {
        // The only cell is a failure, so the keyword must be recognised by its node type and not
        // by asking for its value.
        auto* value = new ProbeValue({TestCell::Failure()});
        value->m_nodeType = ET_NT_VX_DEFAULT;
        return SharedPtr<ETValueExpr>(value);
    }

    // A parameter marker, bound to the default or to the value, whose output
    // goes to m_output.
    SharedPtr<ETValueExpr> Marker(bool in_isDefault, int32_t in_value = 0)
    {
        // ETParameterData gets the address of this element. A deque keeps the addresses of its
        // elements when more are pushed at the end; a vector could move them and leave earlier
        // markers with dangling pointers.
        m_markerValues.push_back(in_value);
        // All markers write to the one m_output, so a test can follow the output of one marker at
        // a time. A default marker still has a value behind it, 0 unless given, which must not
        // reach the procedure.
        SharedPtr<ETParameterData> data(
            new ETParameterData(&m_markerValues.back(), sizeof(int32_t), in_isDefault, m_output.GetSqlData()));
        return SharedPtr<ETValueExpr>(new ETParameter(data));
    }

    // The node gets the address of the procedure, so each test declares the procedure first and
    // thereby destroys it last. The argument list is handed over to the node.
    AutoPtr<ETProcedure> Node(FakeProcedure& io_procedure, std::vector<SharedPtr<ETValueExpr>> in_arguments,
                              bool in_hasPlaceholder)
    {
        AutoPtr<ETValueList> arguments(new ETValueList());
        for (SharedPtr<ETValueExpr>& argument : in_arguments)
        {
            arguments->AppendNode(argument);
        }
        return AutoPtr<ETProcedure>(
            new ETProcedure(&io_procedure, m_metadata.GetVector(), std::move(arguments), in_hasPlaceholder));
    }

    // Reads column 0 of the row the relation stands on, so a Move must have succeeded before.
    static std::string IntAt(ETRelationalExpr& io_relation)
    {
        ETDataRequest request(SQL_INTEGER, false);
        io_relation.RetrieveData(0, request);
        int32_t value = 0;
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
        return std::to_string(value);
    }

    // Reads from the current position to the end of the current result only; it does not go on to
    // the next one. The first result gives {"1", "2"}.
    static Strings Values(ETRelationalExpr& io_relation)
    {
        Strings values;
        while (io_relation.Move(NEXT))
        {
            values.push_back(IntAt(io_relation));
        }
        return values;
    }

    // Declared first so that it is set up before the typed members below and torn down after them.
    FerrowTest::TypedDataSingletons m_typedData;
    Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> m_metadata;
    std::deque<int32_t> m_markerValues;
    ETDataRequest m_output{SQL_INTEGER, false};
};

// An answer is a list of rows and an optional count. Without a count it is a result set, with one
// it is a row count: here two rows, then the count 7, then one row.
const std::vector<FakeProcedure::Answer> THREE_RESULTS = {{{1, 2}, std::nullopt}, {{}, 7}, {{3}, std::nullopt}};

TEST_F(ProcedureNodeTest, TheNodeAnswersItsKind)
{
    FakeProcedure procedure(0, false, THREE_RESULTS);
    auto node = Node(procedure, {}, false);
    EXPECT_EQ(ET_NT_RX_PROCEDURE, node->GetNodeType());
    EXPECT_EQ("ETProcedure: s.p", node->GetLogString().GetAsUTF8());
    EXPECT_EQ(0u, node->GetBookmarkSize());
    EXPECT_FALSE(node->IsOffsetSupported());
    // A missing procedure and a missing argument list are each refused on construction. An empty
    // list is accepted, as the node above shows.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETProcedure none(nullptr, m_metadata.GetVector(), AutoPtr<ETValueList>(new ETValueList()), false); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETProcedure none(&procedure, m_metadata.GetVector(), AutoPtr<ETValueList>(), false); }));
}

// The procedure has two parameters, the first being its return value, but the call gives only one
// argument. The default put in front makes two of each, so 5 lands on the second parameter. The
// fake records that leading default as R.
TEST_F(ProcedureNodeTest, AReturnValueWithoutPlaceholderIsPassedAsADefaultFirst)
{
    ProcedureParameters(2);
    FakeProcedure procedure(2, true, THREE_RESULTS);
    auto node = Node(procedure, {Value(5)}, false);
    node->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Strings{"R 5"}, procedure.m_values);
}

// Here the call has one argument more than the procedure has parameters. The placeholder is taken
// off before matching, so 99 never arrives and 7 is the first value.
TEST_F(ProcedureNodeTest, APlaceholderWithoutReturnValueGetsNull)
{
    ProcedureParameters(1);
    FakeProcedure procedure(1, false, THREE_RESULTS);
    auto node = Node(procedure, {Marker(false, 99), Value(7)}, true);
    // Cleared first, so that the null found after Open can only have been set by the node.
    m_output.GetSqlData()->SetNull(false);
    node->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Strings{"7"}, procedure.m_values);
    EXPECT_TRUE(m_output.GetSqlData()->IsNull());
}

// With both a placeholder and a return value, two arguments meet two parameters and nothing is
// added or taken off. The placeholder's 99 is passed in the place of the return value.
TEST_F(ProcedureNodeTest, APlaceholderAndAReturnValueMatchOneForOne)
{
    ProcedureParameters(2);
    FakeProcedure procedure(2, true, THREE_RESULTS);
    auto node = Node(procedure, {Marker(false, 99), Value(4)}, true);
    m_output.GetSqlData()->SetNull(false);
    node->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Strings{"99 4"}, procedure.m_values);
    EXPECT_FALSE(m_output.GetSqlData()->IsNull()) << "the procedure's own return value is its to fill";
}

// The two ways to ask for a default arrive alike, as D. The failing cell of the keyword and the 0
// behind the default marker are not used, while the marker bound to 3 passes its value.
TEST_F(ProcedureNodeTest, DefaultKeywordsAndDefaultMarkersTakeTheParametersDefault)
{
    ProcedureParameters(4);
    FakeProcedure procedure(4, false, THREE_RESULTS);
    auto node = Node(procedure, {DefaultKeyword(), Marker(true), Marker(false, 3), Value(8)}, false);
    node->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Strings{"D D 3 8"}, procedure.m_values);
}

// One argument cannot cover two parameters, and there is no return value to account for the
// difference. The error comes before the procedure runs, and the node stays closed.
TEST_F(ProcedureNodeTest, ArgumentsThatDoNotCoverTheParametersAreALogicError)
{
    ProcedureParameters(2);
    FakeProcedure procedure(2, false, THREE_RESULTS);
    auto node = Node(procedure, {Value(1)}, false);
    EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { node->Open(ETRelationalExpr::Context()); }));
    EXPECT_FALSE(node->IsOpen());
    EXPECT_EQ(0u, procedure.m_executions);
}

TEST_F(ProcedureNodeTest, ThreeResultsAreWalkedAndThenNoneIsCurrent)
{
    FakeProcedure procedure(0, false, THREE_RESULTS);
    auto node = Node(procedure, {}, false);
    // The cursor type is a marked value that the log must show again, once for each of the two
    // result sets.
    node->Open(ETRelationalExpr::Context(static_cast<Tavro::DSI::DSICursorType>(2), 0, false));
    EXPECT_TRUE(node->IsOpen());
    // Every result set takes the cursor type, the row count does not.
    EXPECT_EQ((std::vector<Tavro::DSI::DSICursorType>(2, static_cast<Tavro::DSI::DSICursorType>(2))),
              procedure.m_log.m_cursorTypes);
    // Open already makes the first result current, so its rows are read without a
    // MoveToNextResult.
    EXPECT_EQ((Strings{"1", "2"}), Values(*node));
    ASSERT_TRUE(node->MoveToNextResult());
    uint64_t count = 0;
    ASSERT_TRUE(node->GetRowCount(count));
    EXPECT_EQ(7u, count);
    ASSERT_TRUE(node->MoveToNextResult());
    EXPECT_EQ(Strings{"3"}, Values(*node));
    EXPECT_FALSE(node->MoveToNextResult());
    // Asked again past the end, the node keeps answering false and does not start over.
    EXPECT_FALSE(node->MoveToNextResult());
    EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { node->GetCurrentResult(); }));
    EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { node->GetColumnCount(); }));
    const auto move = Raised([&] { node->Move(NEXT); });
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ("DoMove", Parameters(*move).substr(0, 6));
}

TEST_F(ProcedureNodeTest, ResetMakesTheFirstResultCurrentWithoutExecutingAgain)
{
    FakeProcedure procedure(0, false, THREE_RESULTS);
    auto node = Node(procedure, {}, false);
    node->Open(ETRelationalExpr::Context());
    // Kept to show that Reset, called two results later, returns to the very same object: the
    // results of the one execution are retained, not fetched anew.
    Tavro::DSI::IResult* first = node->GetCurrentResult();
    ASSERT_TRUE(node->MoveToNextResult());
    ASSERT_TRUE(node->MoveToNextResult());
    node->Reset();
    EXPECT_EQ(first, node->GetCurrentResult());
    EXPECT_EQ(1u, procedure.m_executions);
    // A second Open of an executed node changes nothing.
    node->Open(ETRelationalExpr::Context());
    EXPECT_EQ(1u, procedure.m_executions);
}

TEST_F(ProcedureNodeTest, CloseThenOpenExecutesAgainFromTheFirstResult)
{
    ProcedureParameters(1);
    FakeProcedure procedure(1, false, THREE_RESULTS);
    // Arguments are evaluated at each execution: the first Open takes 5, the second takes 6.
    auto node = Node(procedure, {SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Int32(5), TestCell::Int32(6)}))},
                     false);
    node->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(node->MoveToNextResult());
    // Closed while the second result is current. Both result sets are closed all the same,
    // including the third answer, which was never reached; the row count has no cursor to close.
    node->Close();
    EXPECT_FALSE(node->IsOpen());
    EXPECT_EQ(2u, procedure.m_log.m_closes) << "every result set's cursor is closed";
    EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { node->GetCurrentResult(); }));
    node->Open(ETRelationalExpr::Context());
    EXPECT_EQ((Strings{"5", "6"}), procedure.m_values);
    EXPECT_EQ((Strings{"1", "2"}), Values(*node));
}

// Even with no answers there is one current result after Open, a row count without a number.
// GetRowCount then returns false, which a caller must tell apart from a count of 0.
TEST_F(ProcedureNodeTest, AProcedureWithoutResultsOfItsOwnHasAnUnknownRowCount)
{
    FakeProcedure procedure(0, false, {});
    auto node = Node(procedure, {}, false);
    node->Open(ETRelationalExpr::Context());
    ASSERT_EQ(Tavro::DSI::ROW_COUNT, node->GetCurrentResult()->GetResultType());
    EXPECT_FALSE(node->GetCurrentResult()->HasRowCount()) << "the count is unknown";
    uint64_t count = 0;
    EXPECT_FALSE(node->GetRowCount(count));
    EXPECT_FALSE(node->MoveToNextResult());
}

} // namespace
