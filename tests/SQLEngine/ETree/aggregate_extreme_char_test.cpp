// MIN and MAX over character values under the binary collation, and over
// byte strings.
#include "aggregate_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeCharAggrFn.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::DSI::DSIColumnMetadata;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

// One group, then the result read in pieces of at most in_piece bytes (-1:
// whole) from growing offsets; none for NULL. Two full reads must agree.
std::optional<std::string> GroupResult(ETAggregateFn& io_node, size_t in_rows, SqlTypeMetadata& in_result,
                                       int64_t in_piece = ETDataRequest::RETRIEVE_ALL_DATA, size_t* out_pieces = nullptr)
{
    // Reset opens a new group on the node but leaves the operand where it stands, so a second call
    // on the same node reads the rows after those the first call consumed.
    io_node.Reset();
    for (size_t row = 0; row < in_rows; ++row)
    {
        io_node.Update();
    }
    std::optional<std::string> reads[2];
    for (auto& read : reads)
    {
        std::string value;
        size_t pieces = 0;
        bool more = true;
        while (more)
        {
            ETDataRequest request(&in_result, false);
            request.SetOffset(static_cast<int64_t>(value.size()));
            request.SetMaxSize(in_piece);
            request.GetSqlData()->SetNull(false);
            more = io_node.RetrieveData(request);
            ++pieces;
            if (request.GetSqlData()->IsNull())
            {
                EXPECT_FALSE(more);
                break;
            }
            const char* bytes = static_cast<const char*>(request.GetSqlData()->GetBuffer());
            value.append(bytes, request.GetSqlData()->GetLength());
            // Assigned on each non-NULL piece, even an empty one, so an empty string yields a
            // present value of length 0 while NULL leaves the slot without one.
            read = value;
            EXPECT_LT(pieces, 1000u) << "no end of the value";
            // EXPECT_LT only records the failure; this break is what ends the loop when the node
            // keeps reporting more data.
            if (1000u <= pieces)
            {
                break;
            }
        }
        if (out_pieces)
        {
            *out_pieces = pieces;
        }
    }
    EXPECT_EQ(reads[0], reads[1]) << "a second read differs";
    return reads[0];
}

std::vector<TestCell> Texts(const std::vector<std::optional<std::string>>& in_values)
{
    std::vector<TestCell> cells;
    for (const auto& value : in_values)
    {
        cells.push_back(value ? TestCell::Text(*value) : TestCell::Null());
    }
    return cells;
}

// Runs all values as one group through a node for functor F. One metadata object describes both
// operand and result, and in_octets is the length it declares, which may be smaller than the
// values: the buffer tests pass 8 with 600 bytes.
template <class F>
std::optional<std::string> ExtremeOf(int16_t in_sqlType, const std::vector<std::optional<std::string>>& in_values,
                                     uint64_t in_octets = 0)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(in_sqlType);
    type->SetOctetLength(in_octets);
    DSIColumnMetadata column(DSIColumnMetadata::GetDefaultCollation());
    ETExtremeCharAggrFn<F> node(Probe(Texts(in_values)), type.Get(), column);
    EXPECT_EQ(F::FUNCTION, node.GetAggregationType());
    return GroupResult(node, in_values.size(), *type);
}

std::optional<std::string> MaxText(const std::vector<std::optional<std::string>>& in_values, uint64_t in_octets = 0)
{
    return ExtremeOf<ETMaxCharFunctor>(SQL_VARCHAR, in_values, in_octets);
}

std::optional<std::string> MinText(const std::vector<std::optional<std::string>>& in_values)
{
    return ExtremeOf<ETMinCharFunctor>(SQL_VARCHAR, in_values);
}

TEST(ExtremeCharTest, TheBinaryCollationDecidesByBytesAndTheFirstOfEqualValuesStays)
{
    EXPECT_EQ("abd", MaxText({"abc", "abd"}));
    EXPECT_EQ("abc", MaxText({"ab", "abc"}));
    // Byte order puts 'a' (0x61) above 'B' (0x42), where an order that ignores case would pick B.
    EXPECT_EQ("a", MaxText({"B", "a"}));
    EXPECT_EQ("B", MinText({"a", "B"}));
    // Trailing blanks do not count, so both values are equal and the one read first is kept; the
    // next line swaps them and gets the other.
    EXPECT_EQ("abc ", MaxText({"abc ", "abc"}));
    EXPECT_EQ("abc", MaxText({"abc", "abc "}));
    // The shorter value compares as if filled up with blanks: the tab (0x09) is below the blank
    // (0x20), so the longer value is the smaller.
    EXPECT_EQ("abc\t", MinText({"abc\t", "abc"}));
    EXPECT_EQ("b", MaxText({std::nullopt, "b", std::nullopt, "a"}));
}

TEST(ExtremeCharTest, EmptyStringsStayEmptyAndGroupsWithoutValuesAreNull)
{
    EXPECT_EQ(std::string(), MaxText({std::string()}));
    EXPECT_EQ(std::string(), MinText({std::nullopt, std::string()}));
    EXPECT_EQ(std::nullopt, MaxText({}));
    EXPECT_EQ(std::nullopt, MinText({std::nullopt, std::nullopt}));
}

TEST(ExtremeCharTest, ALongValueGrowsTheBufferAndALaterShorterWinnerKeepsItsLength)
{
    const std::string longValue(600, 'a');
    EXPECT_EQ(longValue, MaxText({"0", longValue}, 8));
    // The single byte replaces 600 stored ones, so a length left over from the earlier winner
    // would show up as trailing bytes.
    EXPECT_EQ("b", MaxText({longValue, "b"}, 8));
    EXPECT_EQ("b", MaxText({longValue, "0", "b", std::string(700, 'a')}));
    // Long operands take part whole, beyond the 256 bytes a temporary table
    // keeps in its rows: values alike that far still differ.
    const std::string prefix(256, 'x');
    EXPECT_EQ(prefix + "b", ExtremeOf<ETMaxCharFunctor>(SQL_LONGVARCHAR, {prefix + "a", prefix + "b"}));
    EXPECT_EQ(prefix + "a", ExtremeOf<ETMinCharFunctor>(SQL_LONGVARCHAR, {prefix + "b", prefix + "a"}));
}

TEST(ExtremeCharTest, ALargeResultIsReadInPiecesAndASecondGroupStartsClean)
{
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
    type->SetOctetLength(10240);
    std::string big;
    for (size_t i = 0; i < 10240; ++i)
    {
        // The pattern repeats every 26 bytes and 1024 is no multiple of 26, so adjacent pieces
        // start on different letters ('a', then 'k') and a repeated or swapped piece is noticed.
        big.push_back(static_cast<char>('a' + i % 26));
    }
    DSIColumnMetadata column(DSIColumnMetadata::GetDefaultCollation());
    ETExtremeCharAggrFn<ETMaxCharFunctor> node(Probe(Texts({big, "a", "0"})), type.Get(), column);
    size_t pieces = 0;
    EXPECT_EQ(big, GroupResult(node, 1, *type, 1024, &pieces));
    // 10240 / 1024 is exactly 10, so the last full piece must already report that nothing follows;
    // an extra empty read would make it 11.
    EXPECT_EQ(10u, pieces);
    // Each later value is smaller than the one before it, so a maximum kept from the previous
    // group would win and be seen here.
    EXPECT_EQ("a", GroupResult(node, 1, *type));
    EXPECT_EQ("0", GroupResult(node, 1, *type));
    EXPECT_EQ("ETExtremeCharAggrFn", node.GetLogString().GetAsUTF8());
}

TEST(ExtremeCharTest, WideValuesCompareTheirUtf16Bytes)
{
    // Writes the low byte of each unit first, matching the UTF-16LE encoding set below: U+0101
    // becomes 01 01, and 'b' becomes 62 00.
    const auto utf16 = [](const std::u16string& in_text) {
        std::string bytes;
        for (char16_t unit : in_text)
        {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        return bytes;
    };
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_WVARCHAR);
    type->SetEncoding(Tavro::Support::ENC_UTF_16LE);
    DSIColumnMetadata column(DSIColumnMetadata::GetDefaultCollation());
    // In little-endian bytes U+0101 (01 01) is below U+00FF (FF 00), against
    // code-unit order; a trailing wide blank is ignored, so the first of the
    // equal "b"s stays.
    const std::vector<std::optional<std::string>> values = {utf16(u"\u00FF"), utf16(u"\u0101"), utf16(u"b "),
                                                            utf16(u"b")};
    ETExtremeCharAggrFn<ETMaxCharFunctor> max(Probe(Texts(values)), type.Get(), column);
    EXPECT_EQ(utf16(u"\u00FF"), GroupResult(max, values.size(), *type));
    const std::vector<std::optional<std::string>> blanks = {utf16(u"c"), utf16(u"b "), utf16(u"b")};
    ETExtremeCharAggrFn<ETMinCharFunctor> min(Probe(Texts(blanks)), type.Get(), column);
    EXPECT_EQ(utf16(u"b "), GroupResult(min, blanks.size(), *type));
}

TEST(ExtremeCharTest, ByteStringsCompareEveryByteThenTheLength)
{
    // Bytes compare as unsigned: 0x80 beats 0x7F on the first byte, though it would be negative as
    // a signed char, and the longer length of the other operand does not matter.
    EXPECT_EQ(std::string("\x80", 1), ExtremeOf<ETMaxBinaryFunctor>(SQL_VARBINARY, {std::string("\x7F\xFF", 2),
                                                                                       std::string("\x80", 1)}));
    // Unlike in text, a trailing blank counts here: after an equal prefix the longer value is the
    // greater.
    EXPECT_EQ(std::string("ab "), ExtremeOf<ETMaxBinaryFunctor>(SQL_VARBINARY, {std::string("ab"),
                                                                                   std::string("ab ")}));
    EXPECT_EQ(std::string("ab"), ExtremeOf<ETMinBinaryFunctor>(SQL_BINARY, {std::string("ab "), std::string("ab")}));
    EXPECT_EQ(std::string(1, '\0'), ExtremeOf<ETMinBinaryFunctor>(SQL_VARBINARY, {std::string("\x01", 1),
                                                                                     std::string(1, '\0')}));
    std::string whole(1000, '\x20');
    // The last byte is below a blank, so blank padding would make this value the smaller one;
    // comparing the length makes it the greater.
    whole[999] = '\x01';
    EXPECT_EQ(whole, ExtremeOf<ETMaxBinaryFunctor>(SQL_VARBINARY, {std::string(999, '\x20'), whole}, 16));
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_VARBINARY);
    DSIColumnMetadata column(DSIColumnMetadata::GetDefaultCollation());
    EXPECT_EQ("ETExtremeBinaryAggrFn",
              ETExtremeCharAggrFn<ETMinBinaryFunctor>(Probe({}), type.Get(), column).GetLogString().GetAsUTF8());
}

} // namespace
