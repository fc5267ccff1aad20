// UNION ALL: the left operand's rows, then the right's; bookmarks that name
// their operand; counts, offsets and the bookmark size after the caches
// below are switched off.
#include "relational_testing.h"

#include "SQLEngine/ETree/Relational/ETUnionAll.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;

// A relation whose bookmarks go when its caches are switched off.
class CachingRelation : public FakeRelation
{
public:
    using FakeRelation::FakeRelation;
    // A size of 0 means no bookmarks. The union has to ask its operands again after passing this
    // call down, or it would go on promising bookmarks from the size it had before.
    void DisableCacheSelectivelyInSubtree() override { m_bookmarkSize = 0; }
};

std::vector<FakeRelation::Row> Values(const std::vector<int32_t>& in_values)
{
    std::vector<FakeRelation::Row> rows;
    for (const int32_t value : in_values)
    {
        rows.push_back({TestCell::Int32(value)});
    }
    return rows;
}

class UnionAllTest : public RelationalOperatorTest
{
protected:
    AutoPtr<ETUnionAll> Union(const std::vector<int32_t>& in_left, const std::vector<int32_t>& in_right)
    {
        return UnionOf(new FakeRelation({SQL_INTEGER}, Values(in_left)),
                       new FakeRelation({SQL_INTEGER}, Values(in_right)));
    }
    // The returned union owns both relations. m_left and m_right only point at them for
    // inspection: they dangle once that union is destroyed, and the next call overwrites them.
    AutoPtr<ETUnionAll> UnionOf(FakeRelation* in_left, FakeRelation* in_right)
    {
        m_left = in_left;
        m_right = in_right;
        return AutoPtr<ETUnionAll>(new ETUnionAll(AutoPtr<ETRelationalExpr>(in_left),
                                                  AutoPtr<ETRelationalExpr>(in_right), ColumnsOf({SQL_INTEGER})));
    }

    FakeRelation* m_left = nullptr;
    FakeRelation* m_right = nullptr;
};

TEST_F(UnionAllTest, TheRightRowsFollowTheLeftRows)
{
    struct Case
    {
        std::vector<int32_t> m_left;
        std::vector<int32_t> m_right;
        std::vector<std::string> m_expected;
    };
    // The value 2 stands in both operands of the first case and must come out twice, since
    // duplicates are kept. The other cases leave the left, the right or both operands empty.
    for (const Case& testCase : std::vector<Case>{{{1, 2}, {2, 3}, {"1", "2", "2", "3"}},
                                                  {{}, {5, 6}, {"5", "6"}},
                                                  {{7}, {}, {"7"}},
                                                  {{}, {}, {}}})
    {
        SCOPED_TRACE(testCase.m_expected.size());
        AutoPtr<ETUnionAll> all = Union(testCase.m_left, testCase.m_right);
        // The row limit of 4 reaches both operands undivided, as either one alone may have to
        // supply all the rows wanted.
        all->Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 4, true));
        EXPECT_EQ(4u, m_left->m_openedWith.m_rowLimit);
        EXPECT_EQ(4u, m_right->m_openedWith.m_rowLimit);
        EXPECT_TRUE(all->IsOpen());
        EXPECT_EQ(testCase.m_expected, FirstColumn(*all));
        // Past the end the right operand stays current: only it is moved.
        const size_t leftMoves = m_left->m_moveCount;
        EXPECT_FALSE(all->Move(Next()));
        EXPECT_EQ(leftMoves, m_left->m_moveCount);
        // Reset starts again from the left.
        all->Reset();
        EXPECT_EQ(testCase.m_expected, FirstColumn(*all));
        all->Close();
        EXPECT_FALSE(all->IsOpen());
    }
    AutoPtr<ETUnionAll> all = Union({1}, {2});
    EXPECT_EQ(ET_NT_RX_UNION_ALL, all->GetNodeType());
    EXPECT_EQ("ETUnionAll", all->GetLogString().GetAsUTF8());
    EXPECT_EQ(1u, all->GetColumnCount());
    EXPECT_EQ(all->GetColumns()->GetColumn(0), all->GetColumn(0));
}

TEST_F(UnionAllTest, ABookmarkNamesItsOperand)
{
    FakeRelation* left = new FakeRelation({SQL_INTEGER}, Values({10, 11}));
    FakeRelation* right = new FakeRelation({SQL_INTEGER}, Values({20}));
    // The left operand keeps the default of 8 bytes. The union takes the larger size plus one byte
    // for the operand, 12 + 1 = 13, so that byte sits at index 12 for both operands.
    right->m_bookmarkSize = 12;
    AutoPtr<ETUnionAll> all = UnionOf(left, right);
    ASSERT_EQ(13u, all->GetBookmarkSize());
    all->Open(ETRelationalExpr::Context());
    // Filled with 0xAA so that a byte the union leaves unwritten shows up in the checks below.
    std::vector<unsigned char> second(13, 0xAA);
    std::vector<unsigned char> third(13, 0xAA);
    ASSERT_TRUE(all->Move(Next()));
    ASSERT_TRUE(all->Move(Next()));
    all->GetBookmark(second.data());
    ASSERT_TRUE(all->Move(Next()));
    all->GetBookmark(third.data());
    // The last byte is 1 for the left operand and 0 for the right.
    EXPECT_EQ(1, second[12]);
    EXPECT_EQ(0, third[12]);
    // The left bookmark fills bytes 0 to 7, so index 8 is the first unused byte; it must be
    // zeroed, not left as the buffer had it.
    EXPECT_EQ(0, second[8]);

    // Back to a left row while the right operand is current.
    ASSERT_TRUE(all->GotoBookmark(second.data()));
    ETDataRequest value(SQL_INTEGER, false);
    all->RetrieveData(0, value);
    EXPECT_EQ(11, *static_cast<int32_t*>(value.GetSqlData()->GetBuffer()));
    ASSERT_TRUE(all->GotoBookmark(third.data()));
    all->RetrieveData(0, value);
    EXPECT_EQ(20, *static_cast<int32_t*>(value.GetSqlData()->GetBuffer()));
    // A bookmark the operand cannot reach leaves the current operand.
    std::vector<unsigned char> gone(13, 0);
    // The 1 sends the request to the left operand, which has no row for a bookmark of zeros. The
    // right operand must stay current, with its row 20 still readable.
    gone[12] = 1;
    EXPECT_FALSE(all->GotoBookmark(gone.data()));
    all->RetrieveData(0, value);
    EXPECT_EQ(20, *static_cast<int32_t*>(value.GetSqlData()->GetBuffer()));
}

TEST_F(UnionAllTest, OperandBookmarkSizesDecideTheUnionsSize)
{
    struct Case
    {
        uint32_t m_left;
        uint32_t m_right;
        uint32_t m_expected;
    };
    // The size is the larger operand size plus 1, or 0 when either operand has no bookmarks. 65533
    // + 1 = 65534 is still accepted, while 65534 + 1 = 65535 gives 0 rather than an error.
    for (const Case& testCase :
         std::vector<Case>{{8, 12, 13}, {12, 8, 13}, {0, 8, 0}, {8, 0, 0}, {65533, 8, 65534}, {65534, 8, 0}})
    {
        SCOPED_TRACE(testCase.m_left);
        FakeRelation* left = new FakeRelation({SQL_INTEGER}, {});
        FakeRelation* right = new FakeRelation({SQL_INTEGER}, {});
        left->m_bookmarkSize = testCase.m_left;
        right->m_bookmarkSize = testCase.m_right;
        EXPECT_EQ(testCase.m_expected, UnionOf(left, right)->GetBookmarkSize());
    }
    FakeRelation* refused = new FakeRelation({SQL_INTEGER}, {});
    // An operand that itself reports 65535 is refused by the constructor, unlike 65534 above,
    // which only costs the union its bookmarks.
    refused->m_bookmarkSize = 65535;
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETUnionAll.cpp",
                               [&] { UnionOf(refused, new FakeRelation({SQL_INTEGER}, {})); }));
    FakeRelation* left = new FakeRelation({SQL_INTEGER}, {});
    left->m_bookmarkSize = 0;
    AutoPtr<ETUnionAll> none = UnionOf(left, new FakeRelation({SQL_INTEGER}, {}));
    unsigned char bookmark[16];
    // Asking for a bookmark when the size is 0 ends the process, so callers must look at
    // GetBookmarkSize first. The test needs a build in which that check is active.
    EXPECT_DEATH(none->GetBookmark(bookmark), "BOOKMARK_NOT_SUPPORTED != m_bookmarkSize");

    // Switching the caches off below takes the right operand's bookmarks.
    AutoPtr<ETUnionAll> cached = UnionOf(new FakeRelation({SQL_INTEGER}, {}),
                                         new CachingRelation({SQL_INTEGER}, std::vector<FakeRelation::Row>{}));
    EXPECT_EQ(9u, cached->GetBookmarkSize());
    cached->DisableCacheSelectivelyInSubtree();
    EXPECT_EQ(0u, cached->GetBookmarkSize());
}

TEST_F(UnionAllTest, CountsAddUpWhileTheyFitAndColumnsMustAgree)
{
    AutoPtr<ETUnionAll> all = Union({1, 2, 3}, {4, 5, 6, 7});
    uint64_t count = 0;
    EXPECT_TRUE(all->GetRowCount(count));
    EXPECT_EQ(7u, count);
    // The left operand has 3 rows, so UINT64_MAX - 3 is the largest right count whose sum fits.
    // One more would wrap round to 0, and GetRowCount returns false instead.
    m_right->m_reportedRowCount = UINT64_MAX - 3;
    EXPECT_TRUE(all->GetRowCount(count));
    EXPECT_EQ(UINT64_MAX, count);
    m_right->m_reportedRowCount = UINT64_MAX - 2;
    EXPECT_FALSE(all->GetRowCount(count));
    m_right->m_reportedRowCount = UINT64_MAX;
    m_left->m_isRowCountKnown = false;
    EXPECT_FALSE(all->GetRowCount(count));
    EXPECT_FALSE(all->IsOffsetSupported());

    FakeRelation* wide = new FakeRelation({SQL_INTEGER, SQL_INTEGER}, {});
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETUnionAll.cpp", [&] {
        ETUnionAll(AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})), AutoPtr<ETRelationalExpr>(wide),
                   ColumnsOf({SQL_INTEGER}));
    }));
    // The operands' column counts agree here, so only the missing column description can cause the
    // refusal.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETUnionAll.cpp", [&] {
        ETUnionAll(AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})),
                   AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})), AutoPtr<Tavro::DSI::IColumns>());
    }));
}

} // namespace
