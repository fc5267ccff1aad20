// The repeated-row fold: every row of its operand counted exactly as often as
// it came, rows repeated byte for byte given once while the table has room, a
// full table giving its rows and folding on, rows that do not repeat passing,
// and rows it cannot key (a value longer than its slot) passing as they stand.
#include "relational_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/ETree/Relational/ETRepeatedRowFold.h"
#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;

using Text = std::optional<std::string>;
using Number = std::optional<int32_t>;
using Row = std::pair<Text, Number>;
// A row as the oracle reads it, without its count.
using Key = std::vector<std::string>;

// Room for the first slots and a few dozen short rows.
const uint64_t SMALL_TABLE_BYTES = 10 * 1024;

class RepeatedRowFoldTest : public RelationalOperatorTest
{
protected:
    RepeatedRowFoldTest() : m_engine(Engine()) { m_engine->CreateContext(); }

    // A fold over a VARCHAR column declared in_length characters long and an
    // INTEGER column.
    AutoPtr<ETRepeatedRowFold> FoldOver(const std::vector<Row>& in_rows,
                                        uint64_t in_mostTableBytes = ETRepeatedRowFold::MOST_TABLE_BYTES,
                                        uint32_t in_length = 32)
    {
        std::vector<FakeRelation::Row> rows;
        for (const Row& row : in_rows)
        {
            rows.push_back({row.first ? TestCell::Text(*row.first) : TestCell::Null(),
                            row.second ? TestCell::Int32(*row.second) : TestCell::Null()});
        }
        AutoPtr<Tavro::DSI::DSIColumnMetadata> text(new Tavro::DSI::DSIColumnMetadata());
        text->m_charOrBinaryLength = in_length;
        m_columns.Attach(new Tavro::DSI::DSIResultSetColumns());
        m_columns->AddColumn(
            AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(TypeOf(SQL_VARCHAR), std::move(text))));
        m_columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(
            TypeOf(SQL_INTEGER), AutoPtr<Tavro::DSI::DSIColumnMetadata>(new Tavro::DSI::DSIColumnMetadata()))));
        AutoPtr<ETRepeatedRowFold> fold(
            new ETRepeatedRowFold(AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_VARCHAR, SQL_INTEGER}, rows)),
                                  *m_columns, *m_engine->GetContext(), m_cancel, in_mostTableBytes));
        fold->Open(ETRelationalExpr::Context());
        return fold;
    }

    static Key KeyOf(const Row& in_row)
    {
        return {in_row.first ? *in_row.first : "NULL", in_row.second ? std::to_string(*in_row.second) : "NULL"};
    }

    static std::map<Key, uint64_t> Expected(const std::vector<Row>& in_rows)
    {
        std::map<Key, uint64_t> counts;
        for (const Row& row : in_rows)
        {
            ++counts[KeyOf(row)];
        }
        return counts;
    }

    // Every row left, its count added to its key's.
    static std::map<Key, uint64_t> Counted(ETRepeatedRowFold& io_fold)
    {
        std::map<Key, uint64_t> counts;
        for (const FerrowTest::OracleRow& row :
             FerrowTest::ReadAllRows(io_fold, {SQL_VARCHAR, SQL_INTEGER, SQL_BIGINT}))
        {
            counts[Key(row.begin(), row.begin() + 2)] += std::stoull(row[2]);
        }
        return counts;
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    AutoPtr<Tavro::DSI::DSIResultSetColumns> m_columns;
    std::atomic<bool> m_cancel{false};
};

// in_keys values, each in_copies times, in no order.
std::vector<Row> Scattered(int32_t in_keys, int32_t in_copies)
{
    std::vector<Row> rows;
    const int32_t count = in_keys * in_copies;
    for (int32_t row = 0; row < count; ++row)
    {
        const int32_t key = (row * 7919) % in_keys;
        rows.emplace_back("value " + std::to_string(key), key % 3);
    }
    return rows;
}

TEST_F(RepeatedRowFoldTest, EachRowIsGivenOnceWithTheTimesItCame)
{
    // Trailing blanks and case tell rows apart here: the grouping above
    // compares them as its collation does.
    const std::vector<Row> rows = {{"ab", 1},  {"ab ", 1},         {"ab", 1},        {"AB", 1},       {Text(), 1},
                                   {"ab", 1},  {Text(), Number()}, {"ab", Number()}, {Text(), 1},     {"", 1},
                                   {"ab ", 1}, {"ab", 2},          {"", Number()},   {"ab", Number()}};
    AutoPtr<ETRepeatedRowFold> fold = FoldOver(rows);
    EXPECT_EQ(Expected(rows), Counted(*fold));
    EXPECT_EQ(rows.size(), fold->GetRowsRead());
    EXPECT_EQ(Expected(rows).size(), fold->GetRowsGiven());
    EXPECT_EQ(2u, fold->GetRepeatColumn());
    EXPECT_EQ(3u, fold->GetColumnCount());
    EXPECT_EQ(SQL_BIGINT, fold->GetColumn(2)->GetMetadata()->GetSqlType());

    // Read again after a reset, the rows are the same.
    fold->Reset();
    EXPECT_EQ(Expected(rows), Counted(*fold));
    EXPECT_EQ(Expected(rows).size(), fold->GetRowsGiven());
}

TEST_F(RepeatedRowFoldTest, AFullTableGivesItsRowsAndFoldsOn)
{
    // Thirty keys first, then fifty others: the small table (some sixty
    // rows) holds the first thirty and some, fills on the others, and folds
    // on.
    std::vector<Row> rows = Scattered(30, 40);
    for (const Row& row : Scattered(50, 40))
    {
        rows.emplace_back("other " + *row.first, row.second);
    }
    AutoPtr<ETRepeatedRowFold> fold = FoldOver(rows, SMALL_TABLE_BYTES);
    EXPECT_EQ(Expected(rows), Counted(*fold));
    EXPECT_EQ(rows.size(), fold->GetRowsRead());
    // The table held fewer rows than there are keys, and folded all along.
    EXPECT_LT(Expected(rows).size(), fold->GetRowsGiven());
    EXPECT_GT(rows.size() / 4, fold->GetRowsGiven());
}

TEST_F(RepeatedRowFoldTest, RowsThatDoNotRepeatPassOnceAFullTableFoldedTooLittle)
{
    std::vector<Row> rows = Scattered(3000, 1);
    // Once the rows pass, a row that does repeat passes too: each of these is
    // given, where a table still folding would give it once.
    rows.insert(rows.end(), 200, Row{"again", 7});
    AutoPtr<ETRepeatedRowFold> fold = FoldOver(rows, SMALL_TABLE_BYTES);
    EXPECT_EQ(Expected(rows), Counted(*fold));
    EXPECT_EQ(rows.size(), fold->GetRowsRead());
    EXPECT_EQ(rows.size(), fold->GetRowsGiven());
}

TEST_F(RepeatedRowFoldTest, ARowWithAValueLongerThanItsSlotPassesAsItStands)
{
    const std::string longValue(200, 'x');
    const std::vector<Row> rows = {{"ab", 1}, {longValue, 1}, {"ab", 1}, {longValue, 1}, {"ab", 1}};
    AutoPtr<ETRepeatedRowFold> fold = FoldOver(rows, ETRepeatedRowFold::MOST_TABLE_BYTES, 4);
    EXPECT_EQ(Expected(rows), Counted(*fold));
    // Both long rows, and "ab" once.
    EXPECT_EQ(3u, fold->GetRowsGiven());
}

TEST_F(RepeatedRowFoldTest, ACancelStopsTheFolding)
{
    AutoPtr<ETRepeatedRowFold> fold = FoldOver(Scattered(10, 10));
    m_cancel = true;
    EXPECT_THROW(fold->Move(Next()), Tavro::SQLEngine::SESqlEngineException);
}

} // namespace
