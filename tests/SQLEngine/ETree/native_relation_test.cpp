// The native relation over a fake native result set whose executions answer
// tables of the in-memory engine.
#include "ProbeValue.h"
#include "engine_testing.h"
#include "native_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETNativeRelationalExpr.h"
#include "SQLEngine/ETree/Value/ETValueList.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ETreeTesting::ProbeValue;
using ETreeTesting::TestCell;
using FerrowTest::Parameters;
using FerrowTest::Raised;
using FerrowTest::RaisesA;
using NativeTesting::FakeNativeResultSet;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Strings = std::vector<std::string>;

// Drives the native relation through opening, moving, reading, bookmarks, rewinding and closing,
// and checks what reaches the driver. MakeNode builds the algebraic node and Node builds the
// executable node from it, so MakeNode has to come first. The fake reads its settings when the
// node's Open executes the query, so a test sets them before Open and afterwards inspects the
// recorded calls and the last table. Unless a test fills m_rows, the rows are the parameter values
// themselves, which lets one check cover both the values sent and the rows returned.
const ETMoveRequest NEXT(Tavro::DSI::DSI_DIR_NEXT, 1);

AutoPtr<Tavro::Support::SqlTypeMetadata> IntegerType()
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(SQL_INTEGER);
}

// GoogleTest builds a new fixture for each test, so the fake's settings, counters and recorded
// calls start afresh.
class NativeRelationTest : public ::testing::Test
{
protected:
    // Uses m_setup's connection in the initializer, which works only because m_setup is declared
    // before m_native.
    NativeRelationTest() : m_native(new FakeNativeResultSet(m_setup.m_connection))
    {
        m_fake = static_cast<FakeNativeResultSet*>(m_native.Get());
    }

    // The algebraic node of a query of INTEGER columns "a" and "b" with
    // INTEGER parameters named p0, p1, ...; in_names gives other names.
    void MakeNode(size_t in_parameters, std::vector<uint16_t> in_needed = {0, 1},
                  const std::vector<std::string>* in_names = nullptr)
    {
        AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns());
        for (const char* name : {"a", "b"})
        {
            AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
            metadata->m_name = Tavro::Support::tavro_wstring(name);
            columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(
                new Tavro::DSI::DSIResultSetColumn(IntegerType(), std::move(metadata))));
        }
        Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> metadata;
        std::vector<Tavro::Support::tavro_wstring> names;
        for (size_t i = 0; i < in_parameters; ++i)
        {
            // Detach gives up the temporary's ownership so that the vector becomes the sole owner
            // of the metadata.
            metadata.TakeOwnership(IntegerType().Detach());
            names.emplace_back("p" + std::to_string(i));
        }
        if (nullptr != in_names)
        {
            // Replaces the generated names outright, so the number of names may differ from the
            // number of parameter types. The test of mismatched counts depends on this.
            names.clear();
            for (const std::string& name : *in_names)
            {
                names.emplace_back(name);
            }
        }
        // The algebraic value list stays empty even when there are parameters, since the values to
        // send are supplied later through Node. Attaching again replaces the node of an earlier
        // MakeNode call.
        m_aeNode.Attach(new AENativeRelationalExpr(m_native, AutoPtr<AEValueList>(new AEValueList()), metadata, names,
                                                   std::move(columns)));
        // Columns left out of in_needed are not marked: {0} requests "a" alone, while the default
        // requests both.
        for (const uint16_t column : in_needed)
        {
            m_aeNode->SetDataNeeded(column, true);
        }
    }

    // The node over parameter values that deliver the scripts, one cell per
    // execution.
    AutoPtr<ETNativeRelationalExpr> Node(const std::vector<std::vector<int32_t>>& in_scripts)
    {
        // The outer list is the parameters and the inner one the successive values: {{5}, {9}}
        // makes two parameters, while {{5, 6}} makes one that gives 5 to the first execution and 6
        // to the second.
        AutoPtr<ETValueList> parameters(new ETValueList());
        for (const std::vector<int32_t>& script : in_scripts)
        {
            std::vector<TestCell> cells;
            for (const int32_t value : script)
            {
                cells.push_back(TestCell::Int32(value));
            }
            parameters->AppendNode(SharedPtr<ETValueExpr>(new ProbeValue(cells)));
        }
        return AutoPtr<ETNativeRelationalExpr>(new ETNativeRelationalExpr(*m_aeNode, std::move(parameters)));
    }

    // Expects the relation to be on a row and the cell to be a non-null INTEGER, because four
    // bytes are copied from the buffer without looking at the null flag.
    static std::string IntAt(ETRelationalExpr& io_relation, uint16_t in_column = 0)
    {
        ETDataRequest request(SQL_INTEGER, false);
        io_relation.RetrieveData(in_column, request);
        int32_t value = 0;
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
        return std::to_string(value);
    }

    static Strings Values(ETRelationalExpr& io_relation, size_t in_limit = SIZE_MAX)
    {
        Strings values;
        // The limit is tested before the move, so a limited read stops on the last row it
        // returned. With a limit of 2 the cursor stays on row 2 and row 3 is still to come.
        while (values.size() < in_limit && io_relation.Move(NEXT))
        {
            values.push_back(IntAt(io_relation));
        }
        return values;
    }

    FerrowTest::TypedDataSingletons m_typedData;
    FerrowTest::CatalogSetup m_setup;
    // Declared after m_setup, so it is released before the connection it was built on.
    SharedPtr<DSIExtNativeResultSet> m_native;
    // The same object as m_native, seen as the fake. It owns nothing and has to be set again
    // whenever m_native is replaced.
    FakeNativeResultSet* m_fake;
    AutoPtr<AENativeRelationalExpr> m_aeNode;
};

TEST_F(NativeRelationTest, TheNodeAnswersItsKindAndItsChildrenAreTheParameters)
{
    MakeNode(1);
    auto node = Node({{5}});
    EXPECT_EQ(ET_NT_RX_NATIVE, node->GetNodeType());
    EXPECT_EQ("ETNativeRelationalExpr", node->GetLogString().GetAsUTF8());
    ASSERT_EQ(1u, node->GetChildCount());
    EXPECT_EQ(ET_NT_VX_LITERAL, node->GetChild(0)->GetNodeType());
    EXPECT_EQ(2u, node->GetColumnCount());
    // Compares pointers: the executable node hands out the algebraic node's own column object, not
    // an equal copy.
    EXPECT_EQ(m_aeNode->GetColumn(1), node->GetColumn(1));
}

TEST_F(NativeRelationTest, AQueryWithoutParametersTakesAnEmptyListButNotANullOne)
{
    MakeNode(0);
    m_fake->m_columnCount = 2;
    m_fake->m_rows = {7, 8};
    auto node = Node({});
    node->Open(ETRelationalExpr::Context());
    // One execution without parameters is recorded as one empty string. No execution at all would
    // leave the list empty.
    EXPECT_EQ(Strings{""}, m_fake->m_calls);
    EXPECT_EQ((Strings{"7", "8"}), Values(*node));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETNativeRelationalExpr none(*m_aeNode, AutoPtr<ETValueList>()); }));
    // Two names against one parameter type. MakeNode accepts the mismatch, and the refusal comes
    // when the executable node is built.
    const std::vector<std::string> twoNames = {"x", "y"};
    MakeNode(1, {0, 1}, &twoNames);
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { Node({{1}}); }));
}

TEST_F(NativeRelationTest, TheParametersGoByNameAndTheRowsComeFromTheDriversResultSet)
{
    MakeNode(2);
    m_fake->m_columnCount = 2;
    auto node = Node({{5}, {9}});
    node->Open(ETRelationalExpr::Context());
    EXPECT_TRUE(node->IsOpen());
    // Each value is paired with its name in parameter order. With m_rows empty, the same 5 and 9
    // become the two rows read below.
    EXPECT_EQ(Strings{"p0=5,p1=9"}, m_fake->m_calls);
    EXPECT_EQ((Strings{"5", "9"}), Values(*node));
    uint64_t count = 0;
    ASSERT_TRUE(node->GetRowCount(count));
    EXPECT_EQ(2u, count);
}

TEST_F(NativeRelationTest, OpeningTwiceIsALogicError)
{
    MakeNode(1);
    m_fake->m_columnCount = 2;
    auto node = Node({{5}});
    node->Open(ETRelationalExpr::Context());
    EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { node->Open(ETRelationalExpr::Context()); }));
    // The second Open has to be refused before the query reaches the driver, so the count stays at
    // one.
    EXPECT_EQ(1u, m_fake->m_executions);
}

TEST_F(NativeRelationTest, ResultSetsTheQueryDoesNotFitAreLogicErrors)
{
    struct Case
    {
        std::string m_name;
        std::function<void(FakeNativeResultSet&)> m_setUp;
        // Whether the node still counts as open after the failed Open. Without a result set there
        // is nothing to hold; in the other cases the node already holds a table, which Close has
        // to release.
        bool m_staysOpen;
    };
    const std::vector<Case> cases = {
        {"no result set", [](FakeNativeResultSet& io_fake) { io_fake.m_answersNothing = true; }, false},
        {"another bookmark size",
         [](FakeNativeResultSet& io_fake) {
             io_fake.m_columnCount = 2;
             // The announced size stays 0, so a table with 8-byte bookmarks contradicts it.
             io_fake.m_bookmarkSize = 8;
         },
         true},
        {"too few columns", [](FakeNativeResultSet& io_fake) { io_fake.m_columnCount = 1; }, true}};
    for (const Case& test : cases)
    {
        // A new fake for each case keeps settings and counts from carrying over. MakeNode has to
        // follow, because the algebraic node is built on m_native.
        m_native = SharedPtr<DSIExtNativeResultSet>(new FakeNativeResultSet(m_setup.m_connection));
        m_fake = static_cast<FakeNativeResultSet*>(m_native.Get());
        MakeNode(1);
        test.m_setUp(*m_fake);
        auto node = Node({{5}});
        EXPECT_TRUE(RaisesA<SELogicErrorException>([&] { node->Open(ETRelationalExpr::Context()); })) << test.m_name;
        EXPECT_EQ(test.m_staysOpen, node->IsOpen()) << test.m_name;
        // Close has to be accepted in the cases where Open left the node closed, too.
        node->Close();
        EXPECT_FALSE(node->IsOpen()) << test.m_name;
        if (test.m_staysOpen)
        {
            EXPECT_EQ(1u, m_fake->m_lastTable->m_closeCount) << test.m_name;
        }
    }
}

TEST_F(NativeRelationTest, ADriverFailureLeavesTheNodeClosed)
{
    MakeNode(1);
    m_fake->m_fails = true;
    auto node = Node({{5}});
    EXPECT_TRUE(RaisesA<SESqlErrorException>([&] { node->Open(ETRelationalExpr::Context()); }));
    EXPECT_FALSE(node->IsOpen());
    // The fake reads the parameter before it raises, so this checks that the failed Open also
    // closes the parameter values again.
    EXPECT_FALSE(static_cast<ETValueExpr*>(node->GetChild(0))->IsOpen());
}

TEST_F(NativeRelationTest, ExtraColumnsAreMarkedNotNeeded)
{
    MakeNode(1, {0});
    m_fake->m_columnCount = 4;
    auto node = Node({{5}});
    node->Open(ETRelationalExpr::Context());
    std::vector<bool> needed;
    for (uint16_t column = 0; column < 4; ++column)
    {
        needed.push_back(m_fake->m_lastTable->GetDataNeeded(column));
    }
    // Of the four delivered columns, 0 is requested, 1 belongs to the query but is not requested,
    // and 2 and 3 lie beyond the query's two columns.
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), needed);
}

TEST_F(NativeRelationTest, TheAnnouncedBookmarkSizeIsKnownBeforeOpen)
{
    MakeNode(1);
    // The announced size and the size of the table's bookmarks have to agree, or Open raises.
    m_fake->m_announcedBookmarkSize = 8;
    m_fake->m_bookmarkSize = 8;
    m_fake->m_columnCount = 2;
    m_fake->m_rows = {1, 2, 3};
    auto node = Node({{5}});
    EXPECT_EQ(8u, node->GetBookmarkSize());
    node->Open(ETRelationalExpr::Context());
    // Stops on row 2, so the bookmark below denotes the row with value 2. The next call to Values
    // then runs off the end, so that returning to the bookmark is a real move.
    Values(*node, 2);
    unsigned char bookmark[8];
    node->GetBookmark(bookmark);
    Values(*node);
    ASSERT_TRUE(node->GotoBookmark(bookmark));
    EXPECT_EQ("2", IntAt(*node));
}

TEST_F(NativeRelationTest, ResetRewindsWithoutExecutingAgain)
{
    MakeNode(1);
    m_fake->m_columnCount = 2;
    m_fake->m_rows = {1, 2, 3};
    // A second value is scripted so that a repeated execution could still be served; the execution
    // count shows that it is not used.
    auto node = Node({{5, 6}});
    node->Open(ETRelationalExpr::Context());
    EXPECT_EQ((Strings{"1", "2"}), Values(*node, 2));
    node->Reset();
    EXPECT_EQ((Strings{"1", "2", "3"}), Values(*node));
    EXPECT_EQ(1u, m_fake->m_executions);
    EXPECT_EQ(1u, m_fake->m_lastTable->m_rewindCount);
}

TEST_F(NativeRelationTest, CloseThenOpenRunsTheQueryWithTheParametersEvaluatedAnew)
{
    MakeNode(1);
    m_fake->m_columnCount = 2;
    auto node = Node({{5, 6}});
    node->Open(ETRelationalExpr::Context());
    // Stays valid after Close because the fake keeps a reference to each result set it has
    // returned.
    FerrowTest::MemoryTable* first = m_fake->m_lastTable;
    node->Close();
    EXPECT_FALSE(node->IsOpen());
    EXPECT_EQ(1u, first->m_closeCount);
    node->Open(ETRelationalExpr::Context());
    EXPECT_EQ((Strings{"p0=5", "p0=6"}), m_fake->m_calls);
    // m_rows is empty, so the single row is the parameter value of the second execution.
    EXPECT_EQ(Strings{"6"}, Values(*node));
}

TEST_F(NativeRelationTest, EveryDirectionGoesToTheDriver)
{
    MakeNode(1);
    m_fake->m_columnCount = 2;
    auto node = Node({{5}});
    node->Open(ETRelationalExpr::Context());
    // The in-memory table moves forward only: the refusal is the driver's.
    const auto raised = Raised([&] { node->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_PRIOR, 1)); });
    // Stops the test here if nothing was raised, since the next line reads the exception.
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("ResultSetTraverseDirNotSupported", raised->GetMessageKeyOrText().GetAsUTF8());
}

TEST_F(NativeRelationTest, WhileClosedReadsAreRefusedByNameAndTheRestAreLogicErrors)
{
    MakeNode(1);
    auto node = Node({{5}});
    ETDataRequest request(SQL_INTEGER, false);
    const std::vector<std::pair<std::string, std::function<void()>>> named = {
        {"RetrieveData", [&] { node->RetrieveData(0, request); }},
        {"MarkCell", [&] { node->MarkCell(0); }},
        {"DoMove", [&] { node->Move(NEXT); }}};
    for (const auto& call : named)
    {
        EXPECT_TRUE(RaisesA<SEInvalidOperationException>(call.second)) << call.first;
        // Runs the call a second time to get at the exception's parameters, which works because a
        // refused call leaves the node closed.
        const auto raised = Raised(call.second);
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ(call.first, Parameters(*raised).substr(0, call.first.size()));
    }
    unsigned char bookmark[8] = {};
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { node->Reset(); }, [&] { node->GetBookmark(bookmark); }, [&] { node->GotoBookmark(bookmark); },
             [&] { node->IsOffsetSupported(); }})
    {
        EXPECT_TRUE(RaisesA<SELogicErrorException>(call));
    }
    uint64_t count = 0;
    // Unlike the calls above, the row count reports that it is unknown by returning false and does
    // not raise.
    EXPECT_FALSE(node->GetRowCount(count));
    node->Close();
}

TEST_F(NativeRelationTest, TheDriverNamesTheTypesItDeliversTheColumnsIn)
{
    MakeNode(0);
    auto plain = Node({});
    EXPECT_FALSE(plain->UpdateColMetadata());
    EXPECT_EQ((std::vector<int16_t>{SQL_INTEGER, SQL_INTEGER}), m_fake->m_columnTypesSeen);
    ASSERT_EQ(2u, plain->GetExpectedColMetadata().size());
    // A null entry means that the driver delivers the column in the type the query expects.
    EXPECT_EQ(nullptr, plain->GetExpectedColMetadata()[0]);

    m_fake->m_firstColumnDeliveredAs = SQL_BIGINT;
    auto retyped = Node({});
    EXPECT_TRUE(retyped->UpdateColMetadata());
    ASSERT_NE(nullptr, retyped->GetExpectedColMetadata()[0]);
    EXPECT_EQ(SQL_BIGINT, retyped->GetExpectedColMetadata()[0]->GetSqlType());
    // Only the first column is retyped, so the second keeps its null entry.
    EXPECT_EQ(nullptr, retyped->GetExpectedColMetadata()[1]);
}

} // namespace
