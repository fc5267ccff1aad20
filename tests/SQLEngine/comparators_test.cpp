// Cell comparators, key sets and the row comparator in its three modes.
#include "table_testing.h"

#include "DSI/DSIBinaryCollation.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/ETCellComparators.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/IBookmarkComparator.h"

#include <cmath>
#include <limits>
#include <optional>

namespace FerrowTest {
namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;
using Cell = std::optional<std::string>;

std::string Utf16(const std::string& in_ascii)
{
    std::string bytes;
    for (const char c : in_ascii)
    {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Two rows of one key column, compared as values, in a row block and as raw
// rows of the block's layout.
class RowComparatorTest : public ::testing::Test
{
protected:
    struct Outcome
    {
        // -1 the left row first, 1 the right one, 0 equal.
        int m_order;
        bool m_areEqual;
    };

    std::vector<Outcome> Compare(int16_t in_sqlType, const Cell& in_left, const Cell& in_right, bool in_ascending,
                                 unsigned int in_nullCollation = 0)
    {
        std::vector<AutoPtr<Tavro::DSI::IColumn>> columns;
        columns.push_back(m_maker.Make(in_sqlType, 16));
        std::unique_ptr<Tavro::DSI::DSIResultSetColumns> list = m_maker.List(std::move(columns));
        Tavro::DSI::IColumn* column = list->GetColumn(0);
        ETKeySet keys({ETColumnKeyInfo{0, column->GetMetadata(), column->GetCollation(), in_ascending}}, nullptr,
                      in_nullCollation);
        std::vector<Outcome> outcomes;

        // Value mode.
        BytesData left(column->GetMetadata());
        BytesData right(column->GetMetadata());
        Fill(left, in_left);
        Fill(right, in_right);
        const std::vector<Tavro::Support::SqlData*> leftRow{&left};
        const std::vector<Tavro::Support::SqlData*> rightRow{&right};
        ETRowComparator values(keys);
        values.SetData(&leftRow, &rightRow);
        const bool leftFirst = values(0, 1);
        values.SetData(&rightRow, &leftRow);
        const bool rightFirst = values(0, 1);
        values.SetData(&leftRow, &rightRow);
        outcomes.push_back(Outcome{leftFirst ? -1 : (rightFirst ? 1 : 0), values.AreEqual(0, 1)});

        // Block mode: the two rows in one plain block.
        Tavro::DSI::RowBlockProperties layout(list.get(), nullptr, 64, 4096, false);
        Tavro::DSI::RowBlock block(layout);
        block.PrepareWrite();
        for (const Cell& cell : {in_left, in_right})
        {
            EXPECT_TRUE(block.AppendRow());
            block.WriteData(0, cell ? cell->data() : nullptr, cell ? static_cast<uint32_t>(cell->size()) : 0);
        }
        block.PrepareRead();
        ETRowComparator blocks(keys);
        blocks.SetData(&block);
        outcomes.push_back(Outcome{blocks(0, 1) ? -1 : (blocks(1, 0) ? 1 : 0), blocks.AreEqual(0, 1)});

        // Raw rows of the layout.
        std::vector<unsigned char> rows(2 * layout.GetMaxRowSize());
        unsigned char* leftBuffer = rows.data();
        unsigned char* rightBuffer = rows.data() + layout.GetMaxRowSize();
        layout.WriteData(0, in_left ? in_left->data() : nullptr, in_left ? static_cast<uint32_t>(in_left->size()) : 0,
                         leftBuffer);
        layout.WriteData(0, in_right ? in_right->data() : nullptr,
                         in_right ? static_cast<uint32_t>(in_right->size()) : 0, rightBuffer);
        ETRowComparator raw(layout);
        raw.SetKeySet(keys);
        const bool rawLeft = raw(static_cast<const unsigned char*>(leftBuffer), rightBuffer);
        const bool rawRight = raw(static_cast<const unsigned char*>(rightBuffer), leftBuffer);
        outcomes.push_back(Outcome{rawLeft ? -1 : (rawRight ? 1 : 0), outcomes.back().m_areEqual});
        return outcomes;
    }

    // The sign of the index comparator of the type over the two cells.
    int IndexOrder(int16_t in_sqlType, const std::string& in_left, const std::string& in_right)
    {
        AutoPtr<Tavro::DSI::IColumn> column = m_maker.Make(in_sqlType, 16);
        AutoPtr<ICellComparator> comparator =
            ETIndexComparator::CreateCellComparator(*column->GetMetadata(), *column->GetColumnMetadata(), nullptr);
        const int32_t result = comparator->Compare(
            reinterpret_cast<const unsigned char*>(in_left.data()), static_cast<uint32_t>(in_left.size()),
            reinterpret_cast<const unsigned char*>(in_right.data()), static_cast<uint32_t>(in_right.size()));
        return (result > 0) - (result < 0);
    }

    static void Fill(BytesData& io_data, const Cell& in_cell)
    {
        if (in_cell)
        {
            io_data.Set(*in_cell);
        }
        else
        {
            io_data.SetNull(true);
        }
    }

    ColumnMaker m_maker;
};

struct CellCase
{
    const char* m_what;
    int16_t m_sqlType;
    std::string m_left;
    std::string m_right;
    bool m_isAscending;
    // -1 the left first, 1 the right first, 0 equal.
    int m_sortOrder;
    int m_indexOrder;
};

TEST_F(RowComparatorTest, CellEdgeCases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float nanf = std::numeric_limits<float>::quiet_NaN();
    const CellCase cases[] = {
        {"NaN after a number", SQL_DOUBLE, BytesOf(nan), BytesOf(1.0), true, 1, 0},
        {"NaN first descending", SQL_DOUBLE, BytesOf(nan), BytesOf(1.0), false, -1, 0},
        {"NaN equals NaN", SQL_DOUBLE, BytesOf(nan), BytesOf(nan), true, 0, 0},
        {"FLOAT is double", SQL_FLOAT, BytesOf(nan), BytesOf(-1e300), true, 1, 0},
        {"REAL NaN", SQL_REAL, BytesOf(nanf), BytesOf(2.0f), true, 1, 0},
        {"-0 equals +0", SQL_DOUBLE, BytesOf(-0.0), BytesOf(0.0), true, 0, 0},
        {"-0 equals +0 in REAL", SQL_REAL, BytesOf(-0.0f), BytesOf(0.0f), true, 0, 0},
        {"binary prefix", SQL_BINARY, "\x41", std::string("\x41\x00", 2), true, -1, -1},
        {"binary first byte", SQL_VARBINARY, "\x42", std::string("\x41\x00", 2), true, 1, 1},
        {"binary blanks count", SQL_BINARY, "ab", "ab  ", true, -1, -1},
        {"CHAR trailing blanks", SQL_CHAR, "abc", "abc   ", true, 0, 0},
        {"VARCHAR trailing blanks", SQL_VARCHAR, "abc", "abc   ", true, 0, 0},
        {"WCHAR trailing blanks", SQL_WCHAR, Utf16("abc"), Utf16("abc   "), true, 0, 0},
        {"VARCHAR order", SQL_VARCHAR, "abd", "abc", true, 1, 1},
        {"VARCHAR descending", SQL_VARCHAR, "abd", "abc", false, -1, 1},
        {"INTEGER", SQL_INTEGER, BytesOf(int32_t{-5}), BytesOf(int32_t{3}), true, -1, -1},
        {"BIGINT", SQL_BIGINT, BytesOf(int64_t{1} << 40), BytesOf(int64_t{-1}), true, 1, 1},
        {"TINYINT signed", SQL_TINYINT, BytesOf(int8_t{-1}), BytesOf(int8_t{1}), true, -1, -1},
        {"BIT", SQL_BIT, BytesOf(uint8_t{1}), BytesOf(uint8_t{0}), true, 1, 1},
    };
    for (const CellCase& test : cases)
    {
        SCOPED_TRACE(test.m_what);
        for (const Outcome& outcome : Compare(test.m_sqlType, test.m_left, test.m_right, test.m_isAscending))
        {
            EXPECT_EQ(test.m_sortOrder, outcome.m_order);
            EXPECT_EQ(0 == test.m_sortOrder, outcome.m_areEqual);
        }
        EXPECT_EQ(test.m_indexOrder, IndexOrder(test.m_sqlType, test.m_left, test.m_right));
    }

    // Unsigned integers compare as unsigned.
    AutoPtr<Tavro::DSI::IColumn> column = m_maker.Make(SQL_INTEGER, 0, L"u", true);
    ETKeySet keys({ETColumnKeyInfo{0, column->GetMetadata(), column->GetCollation(), true}}, nullptr, 0);
    const std::string big = BytesOf(uint32_t{0xFFFFFFFB});
    const std::string small = BytesOf(uint32_t{3});
    EXPECT_LT(0,
              keys.GetKeySet()[0].m_cellComparator->Compare(reinterpret_cast<const unsigned char*>(big.data()), 4,
                                                            reinterpret_cast<const unsigned char*>(small.data()), 4));
}

TEST_F(RowComparatorTest, NullCollations)
{
    struct NullCase
    {
        unsigned int m_nullCollation;
        bool m_firstAscending;
        bool m_firstDescending;
    };
    const NullCase cases[] = {{0, false, true}, {1, true, false}, {2, true, true}, {4, false, false}};
    const Cell one = BytesOf(int32_t{1});
    for (const NullCase& test : cases)
    {
        SCOPED_TRACE(test.m_nullCollation);
        for (const bool ascending : {true, false})
        {
            const int expected = (ascending ? test.m_firstAscending : test.m_firstDescending) ? -1 : 1;
            for (const Outcome& outcome : Compare(SQL_INTEGER, Cell(), one, ascending, test.m_nullCollation))
            {
                EXPECT_EQ(expected, outcome.m_order) << "ascending " << ascending;
                EXPECT_FALSE(outcome.m_areEqual);
            }
        }
        // Two NULLs are equal.
        for (const Outcome& outcome : Compare(SQL_INTEGER, Cell(), Cell(), true, test.m_nullCollation))
        {
            EXPECT_EQ(0, outcome.m_order);
            EXPECT_TRUE(outcome.m_areEqual);
        }
    }
    for (const unsigned int refused : {3u, 5u, 8u})
    {
        SCOPED_TRACE(refused);
        EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { Compare(SQL_INTEGER, one, one, true, refused); }));
    }
}

TEST_F(RowComparatorTest, SeveralKeysStopAtTheFirstDifference)
{
    std::vector<AutoPtr<Tavro::DSI::IColumn>> columns;
    columns.push_back(m_maker.Make(SQL_VARCHAR, 8));
    columns.push_back(m_maker.Make(SQL_INTEGER));
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> list = m_maker.List(std::move(columns));
    // Second column descending first, then the text ascending.
    ETKeySet keys({ETColumnKeyInfo{1, list->GetColumn(1)->GetMetadata(), list->GetColumn(1)->GetCollation(), false},
                   ETColumnKeyInfo{0, list->GetColumn(0)->GetMetadata(), list->GetColumn(0)->GetCollation(), true}},
                  nullptr, 1);
    BytesData text0(list->GetColumn(0)->GetMetadata());
    BytesData number0(list->GetColumn(1)->GetMetadata());
    BytesData text1(list->GetColumn(0)->GetMetadata());
    BytesData number1(list->GetColumn(1)->GetMetadata());
    const std::vector<Tavro::Support::SqlData*> row0{&text0, &number0};
    const std::vector<Tavro::Support::SqlData*> row1{&text1, &number1};
    ETRowComparator comparator(keys);
    comparator.SetData(&row0, &row1);

    text0.Set("b");
    number0.Set(BytesOf(int32_t{7}));
    text1.Set("a");
    number1.Set(BytesOf(int32_t{7}));
    EXPECT_FALSE(comparator(0, 1));
    number0.Set(BytesOf(int32_t{8}));
    EXPECT_TRUE(comparator(0, 1)) << "the more significant key decides";
    // Equal in every key: false both ways.
    number0.Set(BytesOf(int32_t{7}));
    text0.Set("a");
    EXPECT_FALSE(comparator(0, 1));
    comparator.SetData(&row1, &row0);
    EXPECT_FALSE(comparator(0, 1));
    EXPECT_TRUE(comparator.AreEqual(0, 1));
}

TEST_F(RowComparatorTest, UnknownTypesAndMissingMetadataAreRefused)
{
    AutoPtr<Tavro::DSI::IColumn> column = m_maker.Make(SQL_INTEGER);
    column->GetMetadata()->SetSqlType(0);
    std::optional<std::vector<Tavro::Support::tavro_wstring>> parameters;
    for (int form = 0; form < 2; ++form)
    {
        SCOPED_TRACE(form);
        try
        {
            if (0 == form)
            {
                ETKeySet keys({ETColumnKeyInfo{0, column->GetMetadata(), column->GetCollation(), true}}, nullptr, 0);
            }
            else
            {
                ETIndexComparator::CreateCellComparator(*column->GetMetadata(), *column->GetColumnMetadata(), nullptr);
            }
            ADD_FAILURE() << "accepted SQL type 0";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_EQ("InvalidSqlDataType", e.GetMessageKeyOrText().GetAsUTF8());
            EXPECT_EQ(3u, e.GetMessageParams().size());
        }
    }
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([] { ETKeySet keys(std::vector<ETColumnKeyInfo>(), nullptr, 0); }));
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] {
                  ETKeySet keys({ETColumnKeyInfo{0, nullptr, column->GetCollation(), true}}, nullptr, 0);
              }));
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([] { ETCharCellComparator none{AutoPtr<Tavro::DSI::ICollator>()}; }));
}

class ReversedIntegers : public ICellComparator
{
public:
    int32_t Compare(const unsigned char* in_left, uint32_t, const unsigned char* in_right, uint32_t) const override
    {
        return Impl::ReadCell<int32_t>(in_right) - Impl::ReadCell<int32_t>(in_left);
    }
};

class ReversingFactory : public ICellComparatorFactory
{
public:
    AutoPtr<ICellComparator> MakeNewCellComparator(SqlTypeMetadata* in_type) override
    {
        return AutoPtr<ICellComparator>(SQL_INTEGER == in_type->GetSqlType() ? new ReversedIntegers() : nullptr);
    }
};

class ReversingProvider : public DSIExtCustomBehaviorProvider
{
public:
    void InitializeCellComparatorFactory() override { m_cellComparatorFactory.Attach(new ReversingFactory()); }
};

TEST_F(RowComparatorTest, ProvidersComparatorsComeFirst)
{
    ReversingProvider provider;
    provider.InitializeCellComparatorFactory();
    AutoPtr<Tavro::DSI::IColumn> number = m_maker.Make(SQL_INTEGER);
    AutoPtr<Tavro::DSI::IColumn> text = m_maker.Make(SQL_VARCHAR, 4);
    ETKeySet keys({ETColumnKeyInfo{0, number->GetMetadata(), number->GetCollation(), true},
                   ETColumnKeyInfo{1, text->GetMetadata(), text->GetCollation(), true}},
                  &provider, 0);
    EXPECT_NE(nullptr, dynamic_cast<const ReversedIntegers*>(keys.GetKeySet()[0].m_cellComparator));
    EXPECT_NE(nullptr, dynamic_cast<const ETCharCellComparator*>(keys.GetKeySet()[1].m_cellComparator));
    EXPECT_TRUE(keys.GetKeySet()[0].m_isComparatorOwned);
    AutoPtr<ICellComparator> index =
        ETIndexComparator::CreateCellComparator(*number->GetMetadata(), *number->GetColumnMetadata(), &provider);
    EXPECT_NE(nullptr, dynamic_cast<ReversedIntegers*>(index.Get()));
    AutoPtr<ICellComparator> character =
        ETIndexComparator::CreateCellComparator(*text->GetMetadata(), *text->GetColumnMetadata(), &provider);
    EXPECT_NE(nullptr, dynamic_cast<ETTrimCharCellComparator*>(character.Get()));
}

class FirstByteComparator : public IBookmarkComparator
{
public:
    int32_t Compare(const unsigned char* in_left, uint32_t, const unsigned char* in_right, uint32_t) const override
    {
        return static_cast<int32_t>(in_left[0]) - static_cast<int32_t>(in_right[0]);
    }
    uint16_t GetBookmarkSize() const override { return 1; }
};

TEST_F(RowComparatorTest, BookmarkKeySetsPutNullFirst)
{
    FirstByteComparator bookmarks;
    ETKeySet keys(&bookmarks, 2);
    ASSERT_EQ(1u, keys.GetKeySet().size());
    const ETColumnKey& key = keys.GetKeySet()[0];
    EXPECT_EQ(2u, key.m_column);
    EXPECT_EQ(&bookmarks, key.m_cellComparator);
    EXPECT_FALSE(key.m_isComparatorOwned);
    EXPECT_TRUE(key.m_isAscending);
    EXPECT_TRUE(key.m_isNullFirst);
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([] { ETKeySet none(static_cast<const IBookmarkComparator*>(nullptr), 0); }));
}

} // namespace
} // namespace FerrowTest
