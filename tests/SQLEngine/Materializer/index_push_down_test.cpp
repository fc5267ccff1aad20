// The index read the table materializer chooses for the filters offered to
// a table of the in-memory engine that declares indexes: whether an index
// is considered at all, which candidates there are and in what order they
// are used, the node built, which filters are marked pushed down, and the
// outside relations recorded as dependencies.
#include "materializer_testing.h"

#include "../Indexes/conjuncts_testing.h"
#include "MemoryTableIndex.h"

#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExtDataEnginePropertyKey.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Materializer/ETTableMaterializer.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace MaterializerTesting;

namespace {

using FerrowTest::MemoryIndexCounters;
using FerrowTest::MemoryIndexData;
using FerrowTest::MemoryTableData;
using FerrowTest::MemoryTypedRows;
using Cells = std::vector<std::vector<std::optional<int32_t>>>;

// Typed INTEGER rows, given row by row.
std::shared_ptr<MemoryTypedRows> IntegerRows(size_t in_columns, const Cells& in_rows)
{
    auto rows = std::make_shared<MemoryTypedRows>();
    rows->m_columns.resize(in_columns, FerrowTest::MemoryTypedColumn{SQL_INTEGER, sizeof(int32_t), {}, {}, {}});
    for (const auto& row : in_rows)
    {
        for (size_t column = 0; column < in_columns; ++column)
        {
            const int32_t value = row[column].value_or(0);
            rows->m_columns[column].Append(&value, sizeof(value), !row[column]);
        }
    }
    rows->m_rowCount = in_rows.size();
    return rows;
}

class IndexPushDownTest : public MaterializerTest
{
protected:
    // ixt(a, b, c) with 8 rows; ixu(k, v) with 4; columns a, b and c of ixt
    // and k of ixu are needed.
    IndexPushDownTest()
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
        MemoryTableData t{L"", L"", L"ixt", {L"a", L"b", L"c"}, {}};
        t.m_typedRows = IntegerRows(3, {{1, 10, 4},
                                        {2, 20, 4},
                                        {3, 10, 6},
                                        {4, std::nullopt, 4},
                                        {5, 30, 7},
                                        {6, 10, std::nullopt},
                                        {7, 20, 6},
                                        {8, 10, 4}});
        t.m_neededColumns = {0, 1, 2};
        m_catalog->m_tables.push_back(std::move(t));
        MemoryTableData u{L"", L"", L"ixu", {L"k", L"v"}, {}};
        u.m_typedRows = IntegerRows(2, {{4, 1}, {6, 2}, {4, 3}, {9, 4}});
        u.m_neededColumns = {0};
        m_catalog->m_tables.push_back(std::move(u));
        m_catalog->m_engineSwitches[DSIEXT_ENGINE_USE_INDEXES] = L"Y";
    }
    ~IndexPushDownTest() override
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }

    MemoryTableData& Table(const std::wstring& in_name)
    {
        for (MemoryTableData& table : m_catalog->m_tables)
        {
            if (table.m_name == in_name)
            {
                return table;
            }
        }
        throw std::invalid_argument("no such table");
    }

    MemoryIndexCounters& Counters(const std::wstring& in_table, size_t in_index)
    {
        return Table(in_table).m_indexes.at(in_index).m_state->m_counters;
    }

    // Builds the statement over an engine that takes the catalog's switches
    // as they are now, and offers the conjuncts of its WHERE clause to the
    // in_table-th table of its FROM list.
    void Build(const std::string& in_sql, size_t in_table = 0)
    {
        m_engine = Engine();
        m_engine->CreateContext();
        m_context = std::make_unique<DSIExtExecutorContext>(m_engine->GetSharedContext(),
                                                            reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get()));
        m_context->SetWarningListener(&m_warnings);
        m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
        m_statement = AEAetBuilder::Build(m_trees.back()->GetRootNode(), m_engine.get());
        m_context->SetCurrentlyMaterializingStatement(m_statement.Get());
        m_materializer = std::make_unique<ETTavroMaterializer>(m_context.get());
        m_tables.clear();
        m_filters.clear();
        m_container = std::make_unique<ETPushDownContainer>(nullptr);
        std::vector<AENode*> tables = NodesOfType(m_statement.Get(), AE_NT_RX_TABLE);
        for (AENode* table : tables)
        {
            m_tables.push_back(table->GetAsRelationalExpr()->GetAsTable());
        }
        m_table = m_tables.at(in_table);
        std::vector<AEBooleanExpr*> conjuncts;
        IndexTesting::CollectConjuncts(
            NodesOfType(m_statement.Get(), AE_NT_RX_SELECT).at(0)->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond(),
            conjuncts);
        for (AEBooleanExpr* conjunct : conjuncts)
        {
            m_filters.push_back(std::make_unique<ETPushDownFilter>(conjunct));
            m_container->AddFilter(m_filters.back().get());
        }
    }

    AutoPtr<ETRelationalExpr> PushDown()
    {
        return ETTableMaterializer(m_materializer.get()).AttemptPushDown(m_table, m_container.get());
    }

    AutoPtr<ETRelationalExpr> MaterializeTable()
    {
        return ETTableMaterializer(m_materializer.get()).Materialize(m_table, m_container.get());
    }

    // "1" for each offered conjunct marked pushed down, "0" for the others.
    std::string Marks() const
    {
        std::string marks;
        for (const auto& filter : m_filters)
        {
            marks += filter->WasPushedDown() ? "1" : "0";
        }
        return marks;
    }

    // The relational and bookmark nodes of the tree by their log strings.
    static std::string Shape(ETNode* in_node)
    {
        if (nullptr == in_node)
        {
            return "null";
        }
        const std::string logged = in_node->GetLogString().GetAsUTF8();
        const std::string text = logged.substr(0, logged.find(':'));
        if ("ETIndex" == text)
        {
            return text + ((0 == in_node->GetChildCount()) ? "" : "+seek");
        }
        // Conditions by their kind only.
        if ((std::string::npos == text.find("Bookmark")) && (std::string::npos == text.find("Table")))
        {
            return text;
        }
        std::string children;
        for (size_t child = 0; child < in_node->GetChildCount(); ++child)
        {
            const std::string shown = Shape(in_node->GetChild(child));
            if (0 == shown.rfind("ET", 0))
            {
                children += (children.empty() ? "" : ", ") + shown;
            }
        }
        return children.empty() ? text : text + "(" + children + ")";
    }

    // How many rows the node delivers from a fresh open.
    static size_t RowCount(ETRelationalExpr& io_node)
    {
        io_node.Open(ETRelationalExpr::Context());
        size_t rows = 0;
        while (io_node.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)))
        {
            ++rows;
        }
        return rows;
    }

    FerrowTest::QuietWarningListener m_warnings;
    AutoPtr<AEStatement> m_statement;
    std::unique_ptr<ETTavroMaterializer> m_materializer;
    std::vector<AETable*> m_tables;
    AETable* m_table = nullptr;
    std::vector<std::unique_ptr<ETPushDownFilter>> m_filters;
    std::unique_ptr<ETPushDownContainer> m_container;
};

TEST_F(IndexPushDownTest, WithIndexUseOffNoIndexIsConsidered)
{
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2})};
    for (const wchar_t* value : {L"N", L"y", L""})
    {
        m_catalog->m_engineSwitches[DSIEXT_ENGINE_USE_INDEXES] = value;
        Build("SELECT a FROM ixt WHERE c = 4");
        AutoPtr<ETRelationalExpr> node = MaterializeTable();
        EXPECT_EQ("ETTable", Shape(node.Get()));
        EXPECT_EQ("0", Marks());
        EXPECT_EQ(0u, Counters(L"ixt", 0).m_seekCount + Counters(L"ixt", 0).m_openCount);
    }
}

TEST_F(IndexPushDownTest, ATableWithoutIndexesMarksNothingAndRecordsNoDependency)
{
    Build("SELECT ixt.a FROM ixu, ixt WHERE ixt.c = ixu.k AND ixt.a > 2", 1);
    EXPECT_EQ("null", Shape(PushDown().Get()));
    EXPECT_EQ("00", Marks());
    EXPECT_TRUE(m_container->GetSubTreeDependencies().empty());
    EXPECT_EQ("ETTable", Shape(MaterializeTable().Get()));
}

TEST_F(IndexPushDownTest, ASeekOnOneIndexReadsTheTableByItsBookmarks)
{
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2})};
    Build("SELECT a FROM ixt WHERE c = 4 AND a > 1");
    AutoPtr<ETRelationalExpr> node = MaterializeTable();
    EXPECT_EQ("ETIndexedTable(ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek)))", Shape(node.Get()));
    // The range on a has no index: it stays for the selection above.
    EXPECT_EQ("10", Marks());
    EXPECT_EQ(m_table->GetMaterializedExpr(), node.Get());
    EXPECT_EQ(4u, RowCount(*node));
    EXPECT_EQ(1u, Counters(L"ixt", 0).m_seekCount);
}

TEST_F(IndexPushDownTest, ACoveringIndexIsScannedAloneOnlyWithIndexSelectionOn)
{
    // t_ab holds c too, but reads no table bookmarks.
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_ab", {0, 1}, {2})};
    Table(L"ixt").m_indexes[0].m_canProduceTableBookmarks = false;
    m_catalog->m_engineSwitches[DSIEXT_ENGINE_INDEX_SELECTION] = L"N";
    Build("SELECT a FROM ixt WHERE c + b > 3");
    EXPECT_EQ("null", Shape(PushDown().Get()));
    m_catalog->m_engineSwitches[DSIEXT_ENGINE_INDEX_SELECTION] = L"Y";
    Build("SELECT a FROM ixt WHERE c + b > 3");
    AutoPtr<ETRelationalExpr> node = PushDown();
    EXPECT_EQ("ETIndex", Shape(node.Get()));
    // A whole-index scan guarantees no filter.
    EXPECT_EQ("0", Marks());
    EXPECT_EQ(8u, RowCount(*node));
}

TEST_F(IndexPushDownTest, ACoveringIndexWithASeekIsReadAloneWhenNoCandidateGivesBookmarks)
{
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2}, {0, 1})};
    Table(L"ixt").m_indexes[0].m_canProduceTableBookmarks = false;
    Build("SELECT a FROM ixt WHERE c = 4");
    AutoPtr<ETRelationalExpr> node = PushDown();
    EXPECT_EQ("ETIndex+seek", Shape(node.Get()));
    EXPECT_EQ("1", Marks());
    EXPECT_EQ(4u, RowCount(*node));
}

TEST_F(IndexPushDownTest, AnIndexLackingANeededColumnAndBookmarksIsNeverACandidate)
{
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2}, {0})};
    Table(L"ixt").m_indexes[0].m_canProduceTableBookmarks = false;
    m_catalog->m_engineSwitches[DSIEXT_ENGINE_INDEX_SELECTION] = L"Y";
    Build("SELECT a FROM ixt WHERE c = 4");
    EXPECT_EQ("null", Shape(PushDown().Get()));
    EXPECT_EQ("0", Marks());
}

TEST_F(IndexPushDownTest, TheIndexCoveringMoreKeysIsUsedFirstAndTheOtherAddsNothing)
{
    // Listed first, t_b seeks one key; t_cb seeks two and takes both
    // filters, so t_b has nothing new to seek.
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_b", {1}), MemoryIndexData::Useable(L"t_cb", {2, 1})};
    Build("SELECT a FROM ixt WHERE b = 10 AND c = 4");
    AutoPtr<ETRelationalExpr> node = PushDown();
    EXPECT_EQ("ETIndexedTable(ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek)))", Shape(node.Get()));
    EXPECT_EQ("11", Marks());
    EXPECT_EQ(2u, RowCount(*node));
    EXPECT_EQ(0u, Counters(L"ixt", 0).m_seekCount);
    EXPECT_EQ(1u, Counters(L"ixt", 1).m_seekCount);
}

TEST_F(IndexPushDownTest, SortedBookmarksComeFirstAndNeedNoSort)
{
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_cb", {2, 1}), MemoryIndexData::Useable(L"t_a", {0})};
    Table(L"ixt").m_indexes[1].m_isInBookmarkOrder = true;
    Build("SELECT a FROM ixt WHERE b = 10 AND c = 4 AND a = 8");
    AutoPtr<ETRelationalExpr> node = PushDown();
    EXPECT_EQ("ETIndexedTable(ETBookmarkSourceIntersection(ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek)), "
              "ETIndexBookmarkSource(ETIndex+seek)))",
              Shape(node.Get()));
    EXPECT_EQ("111", Marks());
    EXPECT_EQ(1u, RowCount(*node));
}

TEST_F(IndexPushDownTest, AnEqualityAndAnInListOnOneKeyUseTheIndexTwiceIntersected)
{
    // Entries without columns: the IN list cannot be screened on them.
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2})};
    Table(L"ixt").m_indexes[0].m_entriesHoldColumns = false;
    Build("SELECT a FROM ixt WHERE c = 4 AND c IN (4, 6)");
    AutoPtr<ETRelationalExpr> node = PushDown();
    EXPECT_EQ("ETIndexedTable(ETBookmarkSourceIntersection(ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek)), "
              "ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek))))",
              Shape(node.Get()));
    EXPECT_EQ("11", Marks());
    EXPECT_EQ(4u, RowCount(*node));
    EXPECT_EQ(2u, Counters(L"ixt", 0).m_seekCount);
}

TEST_F(IndexPushDownTest, ScreeningPredicatesOnIndexRowsAreSatisfied)
{
    {
        // The IN list is screened on the entries of the equality's seek.
        Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2})};
        Build("SELECT a FROM ixt WHERE c = 4 AND c IN (4, 6)");
        AutoPtr<ETRelationalExpr> node = PushDown();
        EXPECT_EQ("ETIndexedTable(ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek, ETOr)))", Shape(node.Get()));
        EXPECT_EQ("11", Marks());
        EXPECT_EQ(4u, RowCount(*node));
        EXPECT_EQ(1u, Counters(L"ixt", 0).m_seekCount);
    }
    // t_c holds a: the range on a is screened on each entry of the seek.
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2}, {0})};
    Build("SELECT a FROM ixt WHERE c = 4 AND a > 1");
    AutoPtr<ETRelationalExpr> node = PushDown();
    EXPECT_EQ("ETIndexedTable(ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek, ETComparison)))",
              Shape(node.Get()));
    EXPECT_EQ("11", Marks());
    EXPECT_EQ(3u, RowCount(*node));
}

TEST_F(IndexPushDownTest, APrefixLessSelectiveThanItsLikeIsUsedButNotMarked)
{
    // ixs(a INTEGER, s VARCHAR(20)) with an index on s taking prefixes; the
    // table is only planned here, never sought.
    MemoryTableData strings{L"", L"", L"ixs", {L"a", L"s"}, {}, {{SQL_INTEGER}, {SQL_VARCHAR, 20}}};
    auto rows = std::make_shared<MemoryTypedRows>();
    rows->m_columns = {FerrowTest::MemoryTypedColumn{SQL_INTEGER, sizeof(int32_t), {}, {}, {}},
                       FerrowTest::MemoryTypedColumn{SQL_VARCHAR, 0, {}, {}, {}}};
    strings.m_typedRows = rows;
    strings.m_neededColumns = {0, 1};
    strings.m_indexes = {MemoryIndexData::Useable(L"s_s", {1})};
    strings.m_indexes[0].m_conditions = DSIEXT_COND_PREFIX;
    m_catalog->m_tables.push_back(std::move(strings));
    struct Case
    {
        std::string m_like;
        std::string m_marks;
    };
    for (const Case& test : std::vector<Case>{{"'k1%'", "1"}, {"'k1%x'", "0"}})
    {
        Build("SELECT a FROM ixs WHERE s LIKE " + test.m_like);
        EXPECT_EQ("ETIndexedTable(ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek)))",
                  Shape(PushDown().Get()))
            << test.m_like;
        EXPECT_EQ(test.m_marks, Marks()) << test.m_like;
    }
}

TEST_F(IndexPushDownTest, AScreeningPredicateOnAProxyOfTheTableIsRefused)
{
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2}, {0, 1})};
    Build("SELECT a FROM ixt WHERE c = 4");
    // a > (a proxy of b of the same table), offered beside the equality.
    AutoPtr<AEValueList> left(new AEValueList());
    left->AddNode(SharedPtr<AEValueExpr>(new AEColumn(m_table, 0)));
    AutoPtr<AEValueList> right(new AEValueList());
    SharedPtr<AEValueExpr> b(new AEColumn(m_table, 1));
    right->AddNode(SharedPtr<AEValueExpr>(new AEProxyColumn(b, m_scope.Get(), m_table, 1)));
    AutoPtr<AEBooleanExpr> proxied(
        new AEComparison(m_engine->GetContext(), SE_COMP_GT, std::move(left), std::move(right)));
    m_filters.push_back(std::make_unique<ETPushDownFilter>(proxied.Get()));
    m_container->AddFilter(m_filters.back().get());
    EXPECT_EQ("InvalidOperation|MaterializeScreeningPredicates|ETTableMaterializer",
              RaisedWithParameters([&] { PushDown(); }));
    // What was chosen before the error still stands.
    EXPECT_EQ("00", Marks());
}

TEST_F(IndexPushDownTest, DmlTargetsTakeOnlyIndexesTheirSupportValuesAllow)
{
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2}), MemoryIndexData::Useable(L"t_b", {1})};
    struct Case
    {
        uint32_t m_firstSupport;
        uint32_t m_secondSupport;
        std::string m_shape;
        std::string m_marks;
    };
    const std::string one = "ETIndexedTable(ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek)))";
    const std::vector<Case> cases = {
        {0, 0, "null", "00"},
        {1, 0, one, "10"},
        // A further index needs the bit of value 2 to be combined.
        {1, 1, one, "10"},
        {1, 2, "ETIndexedTable(ETBookmarkSourceIntersection(ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek)), "
               "ETSortedBookmarkSource(ETIndexBookmarkSource(ETIndex+seek))))",
         "11"},
    };
    for (const Case& test : cases)
    {
        Table(L"ixt").m_indexes[0].m_deleteSupport = test.m_firstSupport;
        Table(L"ixt").m_indexes[1].m_deleteSupport = test.m_secondSupport;
        Build("SELECT a FROM ixt WHERE c = 4 AND b = 10");
        m_table->SetIsDelete();
        EXPECT_EQ(test.m_shape, Shape(PushDown().Get())) << test.m_firstSupport << test.m_secondSupport;
        EXPECT_EQ(test.m_marks, Marks()) << test.m_firstSupport << test.m_secondSupport;
    }
}

TEST_F(IndexPushDownTest, AnOuterRelationOfASeekIsADependencyAndItsMovesRefreshTheSeek)
{
    Table(L"ixt").m_indexes = {MemoryIndexData::Useable(L"t_c", {2}, {0, 1})};
    Table(L"ixt").m_indexes[0].m_canProduceTableBookmarks = false;
    // u is read first, as the outer side of a join would read it.
    Build("SELECT ixt.a FROM ixu, ixt WHERE ixt.c = ixu.k", 1);
    AutoPtr<ETRelationalExpr> outer = ETTableMaterializer(m_materializer.get()).Materialize(m_tables.at(0), nullptr);
    AutoPtr<ETRelationalExpr> inner = PushDown();
    EXPECT_EQ("ETIndex+seek", Shape(inner.Get()));
    EXPECT_EQ("1", Marks());
    EXPECT_EQ(std::set<AERelationalExpr*>{m_tables.at(0)}, m_container->GetSubTreeDependencies());

    // u's keys are 4, 6, 4, 9: each new key seeks, the same key again only
    // rewinds.
    outer->Open(ETRelationalExpr::Context());
    inner->Open(ETRelationalExpr::Context());
    std::vector<size_t> matches;
    while (outer->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)))
    {
        inner->Reset();
        size_t rows = 0;
        while (inner->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)))
        {
            ++rows;
        }
        matches.push_back(rows);
        // Seek the same key twice in a row.
        inner->Reset();
        EXPECT_TRUE(inner->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)) == (0 != rows));
    }
    EXPECT_EQ((std::vector<size_t>{4, 2, 4, 0}), matches);
    EXPECT_EQ(4u, Counters(L"ixt", 0).m_seekCount);
    EXPECT_EQ(4u, Counters(L"ixt", 0).m_rewindCount);
}

} // namespace
