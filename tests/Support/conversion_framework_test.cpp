// What every conversion routine shares: the reading of length words, the
// bounded copy, powers of ten, the per-value listener and the data table of
// SQL-to-C cells.

#include "ExceptionTesting.h"
#include "conversion_testing.h"

#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"
#include "Support/TypedDataWrapper/SingleRowConversionListener.h"
#include "Support/tavro_memcpy.h"
#include "Support/tavro_pow10.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

// Checks the helpers that conversions share and then compares the SQL-to-C cell table with a
// second, separately written list of supported pairs. SupportedRows holds that list as ranges of C
// type numbers, Listed tests a number against them, and GetSqlToCCell is asked for each
// combination of SQL and C number. Later tests look at the same table from other sides: single
// cells with their flags, counts per group of sources, and the choice between helper and plain
// shapes for signed integers. A change to the table therefore usually needs matching changes in
// several tests.
constexpr int64_t MIN64 = std::numeric_limits<int64_t>::min();
constexpr int64_t MAX64 = std::numeric_limits<int64_t>::max();

// A negative word stands for its magnitude: -10 gives 10, and MIN64 + 6 gives MAX64 - 5, since its
// magnitude is 2^63 - 6. The lower words listed here are markers and give 0. MIN64 itself could
// not be negated, as 64 bits have no positive counterpart for it.
TEST(ConversionFrameworkTest, UsableLengthTakesMagnitudesAndZeroesTheMarkers)
{
    const struct
    {
        int64_t word;
        int64_t usable;
    } cases[] = {
        {0, 0},         {17, 17},       {MAX64, MAX64}, {-10, 10},  {MIN64 + 6, MAX64 - 5},
        {MIN64 + 5, 0}, {MIN64 + 4, 0}, {MIN64 + 1, 0}, {MIN64, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.usable, GetUsableLength(c.word)) << c.word;
    }
}

// 10^19 is the largest power of ten an unsigned 64-bit integer can hold, so exponents 20 and 25
// give that value again instead of wrapping around. A negative exponent raises.
TEST(ConversionFrameworkTest, PowersOfTenStopAtTheLargestThatFits)
{
    EXPECT_EQ(1u, tavro_pow10(0));
    EXPECT_EQ(10u, tavro_pow10(1));
    EXPECT_EQ(1000000000u, tavro_pow10(9));
    EXPECT_EQ(10000000000000000000ull, tavro_pow10(19));
    EXPECT_EQ(10000000000000000000ull, tavro_pow10(20));
    EXPECT_EQ(10000000000000000000ull, tavro_pow10(25));
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([] { tavro_pow10(-1); }));
}

TEST(ConversionFrameworkTest, BoundedCopyRefusesCountsOutsideTheDestination)
{
    char destination[4] = {'w', 'x', 'y', 'z'};
    tavro_memcpy(destination, 4, "abcd", 4);
    EXPECT_EQ(std::string("abcd"), std::string(destination, 4));
    // Only the given count is written: Q replaces a, and bcd stays from the copy before.
    tavro_memcpy(destination, 4, "Q", 1);
    EXPECT_EQ(std::string("Qbcd"), std::string(destination, 4));
    // Null pointers are accepted when both sizes are 0.
    tavro_memcpy(nullptr, 0, nullptr, 0);

    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { tavro_memcpy(destination, 4, "12345", 5); }));
    // The negative count has to be caught while still signed; turned into an unsigned size it
    // would be a huge one.
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { tavro_memcpy(destination, 4, "1", -1); }));
    EXPECT_EQ(std::string("Qbcd"), std::string(destination, 4)) << "a refused copy writes nothing";
}

TEST(ConversionFrameworkTest, SingleRowListenerKeepsOnlyTheLastOutcome)
{
    SingleRowConversionListener listener;
    EXPECT_FALSE(listener.HasResult());
    EXPECT_TRUE(listener.TakeResult().IsNull()) << "nothing posted, nothing returned";

    listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL));
    // Taking the result passes ownership to the caller and empties the listener. The truncation
    // posted first is gone by now, replaced by the second post.
    AutoPtr<ConversionResult> kept = listener.TakeResult();
    ASSERT_FALSE(kept.IsNull());
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, kept->GetConversionState());
    EXPECT_EQ(CONV_OVERFLOW_TOO_SMALL, kept->GetOverflowSpecifier());
    EXPECT_NE(&ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL), kept.Get())
        << "the caller owns a copy, never the shared outcome";
    EXPECT_FALSE(listener.HasResult());

    // A kept copy that nobody takes is freed with the listener (ASan).
    listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
}

// The supported C targets of each SQL source, written as the rows of the
// table of supported pairs; the cell table is written as groups of shape and
// state, so the two must describe the same 887 cells.
struct Row
{
    TDWType sql;
    // Ranges of C type numbers with both ends included; an entry with one number stands for that
    // number alone.
    std::vector<SqlToCCells::Types> c;
};

const std::vector<Row>& SupportedRows()
{
    // The gaps matter as much as the ranges. Most numeric rows hold 0 to 17 and 21 to 33, which
    // makes 18 + 13 = 31 cells; SINTEGER leaves out 29 and has 30. VARCHAR leaves out 15, which
    // CHAR has. All rows together give the 887 checked below.
    static const std::vector<Row> rows = {
        {TDW_SQL_CHAR, {{0, 34}}},
        {TDW_SQL_VARCHAR, {{0, 14}, {16, 34}}},
        {TDW_SQL_LONGVARCHAR, {{0, 34}}},
        {TDW_SQL_WCHAR, {{0, 14}, {16, 34}}},
        {TDW_SQL_WVARCHAR, {{0, 14}, {16, 34}}},
        {TDW_SQL_WLONGVARCHAR, {{0, 14}, {16, 34}}},
        {TDW_SQL_BIT, {{0, 17}, {21, 33}}},
        {TDW_SQL_BINARY, {{0}, {2, 3}}},
        {TDW_SQL_VARBINARY, {{0}, {2, 3}}},
        {TDW_SQL_LONGVARBINARY, {{0}, {2, 3}}},
        {TDW_SQL_NUMERIC, {{0, 17}, {21, 33}}},
        {TDW_SQL_DECIMAL, {{0, 17}, {21, 33}}},
        {TDW_SQL_STINYINT, {{0, 17}, {21, 33}}},
        {TDW_SQL_UTINYINT, {{0, 17}, {21, 33}}},
        {TDW_SQL_SSMALLINT, {{0, 17}, {21, 33}}},
        {TDW_SQL_USMALLINT, {{0, 17}, {21, 33}}},
        {TDW_SQL_SINTEGER, {{0, 17}, {21, 28}, {30, 33}}},
        {TDW_SQL_UINTEGER, {{0, 17}, {21, 33}}},
        {TDW_SQL_SBIGINT, {{0, 17}, {21, 33}}},
        {TDW_SQL_UBIGINT, {{0, 17}, {21, 33}}},
        {TDW_SQL_REAL, {{0, 17}, {21, 33}}},
        {TDW_SQL_FLOAT, {{0, 17}, {21, 33}}},
        {TDW_SQL_DOUBLE, {{0, 17}, {21, 33}}},
        {TDW_SQL_TYPE_DATE, {{0}, {2, 3}, {18}, {20}}},
        {TDW_SQL_TYPE_TIME, {{0}, {2, 3}, {19, 20}}},
        {TDW_SQL_TYPE_TIMESTAMP, {{0}, {2, 3}, {18, 20}}},
        {TDW_SQL_INTERVAL_DAY, {{0}, {2, 15}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, {{0}, {2, 3}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_DAY_TO_MINUTE, {{0}, {2, 3}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, {{0}, {2, 3}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_HOUR, {{0}, {2, 15}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, {{0}, {2, 3}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_HOUR_TO_SECOND, {{0}, {2, 3}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_MINUTE, {{0}, {2, 6}, {8, 15}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_MINUTE_TO_SECOND, {{0}, {2, 3}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_MONTH, {{0}, {2, 15}, {30}, {32, 33}}},
        {TDW_SQL_INTERVAL_SECOND, {{0}, {2, 15}, {21, 29}, {31}}},
        {TDW_SQL_INTERVAL_YEAR, {{0}, {2, 15}, {30}, {32, 33}}},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, {{0}, {2, 3}, {30}, {32, 33}}},
        {TDW_SQL_GUID, {{0}, {2, 3}, {34}}},
    };
    return rows;
}

bool Listed(const std::vector<SqlToCCells::Types>& in_types, int32_t in_c)
{
    for (const SqlToCCells::Types& types : in_types)
    {
        // A negative last marks a single type, so {18} is read as 18 to 18. Without this step the
        // test against last would fail for it and the type would count as unsupported.
        const int32_t last = types.last < 0 ? types.first : types.last;
        if (types.first <= in_c && in_c <= last)
        {
            return true;
        }
    }
    return false;
}

TEST(ConversionFrameworkTest, CellTableHoldsExactlyTheSupportedPairs)
{
    // The grid starts as all false, so a source without a row, such as a C type used as the SQL
    // index, is expected to have no cells at all.
    std::vector<std::vector<bool>> expected(TDW_TYPE_COUNT, std::vector<bool>(TDW_TYPE_COUNT, false));
    for (const Row& row : SupportedRows())
    {
        for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            expected[row.sql][c] = Listed(row.c, c);
        }
    }
    int32_t count = 0;
    for (int32_t sql = 0; sql < TDW_TYPE_COUNT; ++sql)
    {
        for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            const bool present = SqlToCShape::NONE != GetSqlToCCell(sql, c).shape;
            // ASSERT stops at the first wrong cell, because one shifted range could otherwise
            // report a long run of failures.
            ASSERT_EQ(expected[sql][c], present) << "first wrong cell: SQL " << sql << " to C " << c;
            count += present ? 1 : 0;
        }
    }
    EXPECT_EQ(887, count);
    EXPECT_EQ(887, SqlToCCells::CELL_COUNT);
}

TEST(ConversionFrameworkTest, CellsNameTheirFamilyShapeAndState)
{
    // The character-to-character cells share one builder; every other cell
    // belongs to its source's family.
    EXPECT_EQ(SqlToCShape::CHARACTER_COPY, GetSqlToCCell(TDW_SQL_WLONGVARCHAR, TDW_C_WCHAR).shape);
    EXPECT_EQ(SqlToCFamily::CHARACTER_COPY, GetSqlToCCell(TDW_SQL_CHAR, TDW_C_CHAR).family);
    EXPECT_EQ(SqlToCFamily::CHARACTER_PARSE, GetSqlToCCell(TDW_SQL_VARCHAR, TDW_C_SLONG).family);
    EXPECT_EQ(SqlToCFamily::BIT_AND_INTEGER, GetSqlToCCell(TDW_SQL_BIT, TDW_C_CHAR).family);
    EXPECT_EQ(SqlToCFamily::INTERVAL, GetSqlToCCell(TDW_SQL_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND).family);
    EXPECT_EQ(SqlToCFamily::BINARY_AND_GUID, GetSqlToCCell(TDW_SQL_GUID, TDW_C_GUID).family);

    const SqlToCCell charToInterval = GetSqlToCCell(TDW_SQL_CHAR, TDW_C_INTERVAL_DAY_TO_SECOND);
    EXPECT_EQ(SqlToCShape::PLAIN, charToInterval.shape);
    // The flags are compared as a whole, so one too many fails the test just as one too few does.
    EXPECT_EQ(SQL_TO_C_C_LEADING_PRECISION | SQL_TO_C_C_PRECISION | SQL_TO_C_INTERVAL_PARSER, charToInterval.members);
    // An interval into a C interval keeps both leading precisions.
    EXPECT_EQ(SQL_TO_C_SQL_LEADING_PRECISION | SQL_TO_C_C_LEADING_PRECISION_OR_2,
              GetSqlToCCell(TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR).members);
    EXPECT_EQ(SQL_TO_C_SQL_LEADING_PRECISION | SQL_TO_C_C_LEADING_PRECISION,
              GetSqlToCCell(TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_HOUR).members);
    // SBIGINT into the narrower SLONG takes the helper shape, while the same width and sign on the
    // next line stays plain.
    EXPECT_EQ(SqlToCShape::HELPER, GetSqlToCCell(TDW_SQL_SBIGINT, TDW_C_SLONG).shape);
    EXPECT_EQ(SqlToCShape::PLAIN, GetSqlToCCell(TDW_SQL_SBIGINT, TDW_C_SBIGINT).shape);

    // Pairs the table leaves out, beside neighbours it has.
    EXPECT_EQ(SqlToCShape::NONE, GetSqlToCCell(TDW_SQL_SINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND).shape);
    EXPECT_NE(SqlToCShape::NONE, GetSqlToCCell(TDW_SQL_UINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND).shape);
    EXPECT_EQ(SqlToCShape::NONE, GetSqlToCCell(TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT).shape);
    EXPECT_NE(SqlToCShape::NONE, GetSqlToCCell(TDW_SQL_INTERVAL_HOUR, TDW_C_TINYINT).shape);
    EXPECT_EQ(SqlToCShape::NONE, GetSqlToCCell(TDW_SQL_VARCHAR, TDW_C_LONG).shape);
    EXPECT_NE(SqlToCShape::NONE, GetSqlToCCell(TDW_SQL_CHAR, TDW_C_LONG).shape);
    EXPECT_EQ(SqlToCShape::NONE, GetSqlToCCell(TDW_SQL_CHAR, TDW_C_DEFAULT).shape);
    EXPECT_EQ(SqlToCShape::NONE, GetSqlToCCell(TDW_SQL_NOTYPE, TDW_C_CHAR).shape);
    // An index outside the table gives an empty cell and no exception, so callers can test the
    // shape without checking the range first.
    EXPECT_EQ(SqlToCShape::NONE, GetSqlToCCell(-1, TDW_C_CHAR).shape);
}

// Counts the cells of the given rows that are character copies, or those that are not, as the flag
// says. Empty cells are left out in both cases, so the two counts of a row add up to its number of
// supported targets.
int32_t CellsOfRows(std::initializer_list<TDWType> in_sources, bool in_characterCopies)
{
    int32_t count = 0;
    for (TDWType sql : in_sources)
    {
        for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            const SqlToCShape shape = GetSqlToCCell(sql, c).shape;
            count +=
                (SqlToCShape::NONE != shape && (SqlToCShape::CHARACTER_COPY == shape) == in_characterCopies) ? 1 : 0;
        }
    }
    return count;
}

// The same cells counted by source family, and the rows that behave as
// another row.
TEST(ConversionFrameworkTest, CellsPerSourceFamily)
{
    // Eight of these nine rows have 31 cells and SINTEGER has 30: 8 * 31 + 30 = 278.
    EXPECT_EQ(278, CellsOfRows({TDW_SQL_NUMERIC, TDW_SQL_DECIMAL, TDW_SQL_STINYINT, TDW_SQL_SSMALLINT, TDW_SQL_SINTEGER,
                                TDW_SQL_SBIGINT, TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE},
                               false));
    int32_t intervalAndGuid = 0;
    // Relies on the interval types and GUID being consecutive in TDWType. A type inserted between
    // them would be counted as well and change the 223, of which GUID supplies 4.
    for (int32_t sql = TDW_SQL_INTERVAL_DAY; sql <= TDW_SQL_GUID; ++sql)
    {
        intervalAndGuid += CellsOfRows({static_cast<TDWType>(sql)}, false);
    }
    EXPECT_EQ(223, intervalAndGuid);
    // The full rows are 35 + 35 + 31 + 3 + 3 = 107 cells. CHAR and LONGVARCHAR have two character
    // copies each, which splits them into 103 and 4.
    const std::initializer_list<TDWType> characterBitBinary = {TDW_SQL_CHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_BIT,
                                                               TDW_SQL_BINARY, TDW_SQL_LONGVARBINARY};
    EXPECT_EQ(103, CellsOfRows(characterBitBinary, false));
    EXPECT_EQ(4, CellsOfRows(characterBitBinary, true));
    EXPECT_EQ(12, CellsOfRows({TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR,
                               TDW_SQL_WLONGVARCHAR},
                              true));

    for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
    {
        // Both rows of each pair must agree for each C type, empty cells included. Only shape and
        // members are compared, not the family.
        const SqlToCCell text = GetSqlToCCell(TDW_SQL_CHAR, c);
        const SqlToCCell longText = GetSqlToCCell(TDW_SQL_LONGVARCHAR, c);
        EXPECT_TRUE(text.shape == longText.shape && text.members == longText.members) << "C " << c;
        const SqlToCCell bytes = GetSqlToCCell(TDW_SQL_BINARY, c);
        const SqlToCCell longBytes = GetSqlToCCell(TDW_SQL_LONGVARBINARY, c);
        EXPECT_TRUE(bytes.shape == longBytes.shape && bytes.members == longBytes.members) << "C " << c;
    }
}

// Signed integer sources into the integer C types: a helper-based functor
// for every unsigned target, every target narrower than the source and the
// plain TINYINT type, a plain one for the others.
TEST(ConversionFrameworkTest, SignedIntegerCellsOfTheHelperShape)
{
    const struct
    {
        TDWType sql;
        // Targets that take the helper shape. The ranges follow the order of the TDWType
        // enumerators, so reordering the C integers would change what {TDW_C_UBIGINT, TDW_C_SHORT}
        // covers.
        std::vector<SqlToCCells::Types> helpers;
    } rows[] = {
        {TDW_SQL_STINYINT, {{TDW_C_UTINYINT, TDW_C_TINYINT}, {TDW_C_UBIGINT}, {TDW_C_USHORT}, {TDW_C_ULONG}}},
        {TDW_SQL_SSMALLINT, {{TDW_C_STINYINT, TDW_C_TINYINT}, {TDW_C_UBIGINT}, {TDW_C_USHORT}, {TDW_C_ULONG}}},
        {TDW_SQL_SINTEGER, {{TDW_C_STINYINT, TDW_C_TINYINT}, {TDW_C_UBIGINT, TDW_C_SHORT}, {TDW_C_ULONG}}},
        {TDW_SQL_SBIGINT, {{TDW_C_STINYINT, TDW_C_TINYINT}, {TDW_C_UBIGINT, TDW_C_LONG}}},
    };
    for (const auto& row : rows)
    {
        // Runs over the block of C integer types from STINYINT to LONG; a target missing from
        // helpers must be plain, not merely different.
        for (int32_t c = TDW_C_STINYINT; c <= TDW_C_LONG; ++c)
        {
            const SqlToCCell cell = GetSqlToCCell(row.sql, c);
            EXPECT_EQ(Listed(row.helpers, c) ? SqlToCShape::HELPER : SqlToCShape::PLAIN, cell.shape)
                << "SQL " << row.sql << " to C " << c;
            // Neither shape may carry flags for integer targets.
            EXPECT_EQ(SQL_TO_C_NO_MEMBERS, cell.members) << "SQL " << row.sql << " to C " << c;
        }
    }
}

} // namespace
