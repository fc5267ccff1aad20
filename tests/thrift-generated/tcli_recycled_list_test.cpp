// The string and binary column values keep their strings' buffers from page
// to page: pages decoded one after the other into the same reply hold
// exactly their own cells (empty strings, multi-byte UTF-8, zero bytes, null
// bitmaps), whatever the shape of the page before, while the cells' heap
// buffers come back from the last page's.
#include "tcli_testing.h"

#include <set>
#include <thrift/transport/TTransportException.h>

using namespace TCLITest;

namespace
{

using Strings = std::vector<std::string>;

// A cell longer than a string holds inside itself, so that it has a buffer.
std::string Long(const std::string& in_text)
{
    return in_text + std::string(40, '.');
}

template <class Member>
Member TextMember(const Strings& in_values, const std::string& in_nulls)
{
    Member member;
    member.values = in_values;
    member.nulls = in_nulls;
    return member;
}

hs2::TColumn StringColumn(const Strings& in_values, const std::string& in_nulls)
{
    hs2::TColumn column;
    column.__set_stringVal(TextMember<hs2::TStringColumn>(in_values, in_nulls));
    return column;
}

hs2::TColumn BinaryColumn(const Strings& in_values, const std::string& in_nulls)
{
    hs2::TColumn column;
    column.__set_binaryVal(TextMember<hs2::TBinaryColumn>(in_values, in_nulls));
    return column;
}

hs2::TColumn IntColumn(const std::vector<int32_t>& in_values)
{
    hs2::TColumn column;
    column.__set_i32Val(hs2::TI32Column());
    column.i32Val.values = in_values;
    return column;
}

hs2::TFetchResultsResp Page(const std::vector<hs2::TColumn>& in_columns)
{
    hs2::TFetchResultsResp reply;
    reply.status = Success();
    reply.__set_hasMoreRows(true);
    reply.__isset.results = true;
    reply.results.__set_columns(in_columns);
    return reply;
}

// The reply's image read into io_reply as the fetch code reads a page; with
// in_isPacked, as it reads a page only the column readers look at.
void Decode(const std::string& in_image, hs2::TFetchResultsResp& io_reply, bool in_isPacked = false)
{
    const ::Tavro::Thrift::PackedCells::Scope packed(in_isPacked);
    auto buffer = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(const_cast<char*>(in_image.data())),
                                                  static_cast<uint32_t>(in_image.size()), TMemoryBuffer::COPY);
    TBinaryProtocol protocol(buffer);
    io_reply.read(&protocol);
}

std::set<const char*> BuffersOf(const hs2::TRowSet& in_rows)
{
    std::set<const char*> buffers;
    for (const hs2::TColumn& column : in_rows.columns)
    {
        for (const std::string& cell : column.stringVal.values)
        {
            buffers.insert(cell.data());
        }
        for (const std::string& cell : column.binaryVal.values)
        {
            buffers.insert(cell.data());
        }
    }
    return buffers;
}

const std::string UTF8 = "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
const std::string ZEROS = std::string("\0a\0\0b", 5);

} // namespace

// One reply object decoding page after page, each page a different shape:
// every page reads back exactly as written.
TEST(TCLIRecycledList, PagesDecodedIntoOneReplyHoldTheirOwnCells)
{
    const std::vector<hs2::TFetchResultsResp> pages = {
        Page({StringColumn({Long("a"), "", Long(UTF8), UTF8}, Bytes({0x02})),
              BinaryColumn({Long(ZEROS), ZEROS, ""}, Bytes({0x04}))}),
        // More rows than before, then fewer, and no column at all.
        Page({StringColumn({"", "", Long("b"), Long("c"), Long("d"), "e"}, Bytes({0x03})),
              BinaryColumn({std::string(1, '\0')}, std::string())}),
        Page({StringColumn({UTF8}, std::string()), BinaryColumn({}, std::string())}),
        Page({}),
        // A column index that held text now holds numbers, and back.
        Page({IntColumn({1, 2}), StringColumn({Long("x"), ""}, Bytes({0x02}))}),
        Page({StringColumn({Long(UTF8), Long(ZEROS)}, std::string()), IntColumn({3, 4})}),
    };
    hs2::TFetchResultsResp reply;
    for (size_t p = 0; p < pages.size(); ++p)
    {
        SCOPED_TRACE(p);
        Decode(WriteImage(pages[p]), reply);
        EXPECT_EQ(pages[p], reply);
        ASSERT_EQ(pages[p].results.columns.size(), reply.results.columns.size());
        for (size_t c = 0; c < reply.results.columns.size(); ++c)
        {
            const hs2::TColumn& column = reply.results.columns[c];
            const hs2::TColumn& written = pages[p].results.columns[c];
            EXPECT_EQ(written.__isset.stringVal, column.__isset.stringVal);
            EXPECT_EQ(written.__isset.binaryVal, column.__isset.binaryVal);
            EXPECT_EQ(written.__isset.i32Val, column.__isset.i32Val);
            EXPECT_EQ(static_cast<const Strings&>(written.stringVal.values),
                      static_cast<const Strings&>(column.stringVal.values));
            EXPECT_EQ(written.stringVal.nulls, column.stringVal.nulls);
            EXPECT_EQ(static_cast<const Strings&>(written.binaryVal.values),
                      static_cast<const Strings&>(column.binaryVal.values));
            EXPECT_EQ(written.binaryVal.nulls, column.binaryVal.nulls);
        }
    }
}

// A page like the last one reuses the last one's cell buffers: no cell is
// allocated anew.
TEST(TCLIRecycledList, APageReusesTheLastPagesBuffers)
{
    Strings first;
    Strings second;
    for (int i = 0; i < 100; ++i)
    {
        first.push_back(Long("first " + std::to_string(i)));
        second.push_back(Long("second " + std::to_string(i)));
    }
    // Both images first: nothing else of this thread lets cells go between
    // the two pages.
    const std::string firstImage =
        WriteImage(Page({StringColumn(first, std::string()), BinaryColumn(first, std::string())}));
    const std::string secondImage =
        WriteImage(Page({StringColumn(second, std::string()), BinaryColumn(second, std::string())}));
    hs2::TFetchResultsResp reply;
    Decode(firstImage, reply);
    const std::set<const char*> before = BuffersOf(reply.results);
    ASSERT_EQ(200u, before.size());
    Decode(secondImage, reply);
    EXPECT_EQ(before, BuffersOf(reply.results));
    EXPECT_EQ(second, static_cast<const Strings&>(reply.results.columns[0].stringVal.values));
    EXPECT_EQ(second, static_cast<const Strings&>(reply.results.columns[1].binaryVal.values));
}

// A grown list's new cells are empty, never a recycled cell's old text; a
// shrunk list keeps its first cells.
TEST(TCLIRecycledList, GrownCellsAreEmptyAndShrunkListsKeepTheirHead)
{
    {
        ::Tavro::Thrift::RecycledList<std::string> old{Long("stale 1"), Long("stale 2"), "short"};
    }
    ::Tavro::Thrift::RecycledList<std::string> list;
    list.resize(5);
    for (const std::string& cell : list)
    {
        EXPECT_TRUE(cell.empty());
    }
    list[0] = Long("kept");
    list[1] = "also kept";
    list.resize(2);
    EXPECT_EQ((Strings{Long("kept"), "also kept"}), static_cast<const Strings&>(list));
    list.clear();
    EXPECT_TRUE(list.empty());
    list.resize(3);
    EXPECT_EQ(Strings(3), static_cast<const Strings&>(list));
}

// A truncated or malformed page is refused as before, and the reply that
// refused it decodes the next page whole.
class TCLIRecycledListReads : public testing::TestWithParam<bool>
{
};

TEST_P(TCLIRecycledListReads, BrokenPagesAreRefusedAndTheNextPageReadsWhole)
{
    const bool packed = GetParam();
    const hs2::TFetchResultsResp good = Page({StringColumn({Long("a"), UTF8, ""}, Bytes({0x04}))});
    const std::string image = WriteImage(good);
    hs2::TFetchResultsResp reply;
    for (size_t cut : {image.size() - 1, image.size() / 2, size_t{12}})
    {
        SCOPED_TRACE(cut);
        EXPECT_THROW(Decode(image.substr(0, cut), reply, packed), apache::thrift::transport::TTransportException);
        Decode(image, reply, packed);
        EXPECT_EQ(good, reply);
    }
    // A negative string length in the middle of the values.
    std::string negative = image;
    const std::string cell = Long("a");
    const size_t at = negative.find(cell);
    ASSERT_NE(std::string::npos, at);
    negative.replace(at - 4, 4, Bytes({0xFF, 0xFF, 0xFF, 0xF0}));
    EXPECT_THROW(Decode(negative, reply, packed), TProtocolException);
    Decode(image, reply, packed);
    EXPECT_EQ(good, reply);
}

// Packed, a page's text and bytes lists hold their cells in one buffer each,
// their vectors empty; each cell reads back as written, page after page of
// every shape, and a reply read without packing holds lists again.
TEST(TCLIRecycledList, PackedPagesHoldTheirCellsInOneBufferPerColumn)
{
    const std::vector<hs2::TFetchResultsResp> pages = {
        Page({StringColumn({Long("a"), "", Long(UTF8), UTF8}, Bytes({0x02})),
              BinaryColumn({Long(ZEROS), ZEROS, ""}, Bytes({0x04}))}),
        Page({StringColumn({"", "", Long("b"), "e"}, Bytes({0x03})), BinaryColumn({}, std::string())}),
        Page({IntColumn({1, 2}), StringColumn({Long("x"), ""}, Bytes({0x02}))}),
        Page({}),
    };
    hs2::TFetchResultsResp reply;
    for (size_t p = 0; p < pages.size(); ++p)
    {
        SCOPED_TRACE(p);
        Decode(WriteImage(pages[p]), reply, true);
        EXPECT_EQ(pages[p], reply);
        for (size_t c = 0; c < reply.results.columns.size(); ++c)
        {
            const hs2::TColumn& written = pages[p].results.columns[c];
            const hs2::TColumn& column = reply.results.columns[c];
            const auto check = [](const ::Tavro::Thrift::RecycledList<std::string>& in_written,
                                  const ::Tavro::Thrift::RecycledList<std::string>& in_read, bool in_isSet) {
                // A list without cells has nothing to pack.
                EXPECT_EQ(in_isSet && !in_written.empty(), in_read.IsPacked());
                EXPECT_TRUE(in_read.empty());
                ASSERT_EQ(in_written.size(), in_read.CellCount());
                for (size_t i = 0; i < in_written.size(); ++i)
                {
                    EXPECT_EQ(in_written[i], in_read.Cell(i)) << "cell " << i;
                    EXPECT_EQ(in_read.PackedBytes() + in_read.PackedOffsets()[i], in_read.Cell(i).data());
                }
            };
            check(written.stringVal.values, column.stringVal.values, written.__isset.stringVal);
            check(written.binaryVal.values, column.binaryVal.values, written.__isset.binaryVal);
        }
    }
    const hs2::TFetchResultsResp& last = pages.front();
    Decode(WriteImage(last), reply, false);
    EXPECT_FALSE(reply.results.columns[0].stringVal.values.IsPacked());
    EXPECT_EQ(static_cast<const Strings&>(last.results.columns[0].stringVal.values),
              static_cast<const Strings&>(reply.results.columns[0].stringVal.values));
    // A reply whose packed page is moved carries its cells along.
    Decode(WriteImage(last), reply, true);
    const hs2::TFetchResultsResp moved = std::move(reply);
    EXPECT_EQ(last, moved);
    EXPECT_TRUE(moved.results.columns[0].stringVal.values.IsPacked());
}

// Packed and unpacked lists are equal exactly when their cells are.
TEST(TCLIRecycledList, PackedListsCompareByTheirCells)
{
    const hs2::TFetchResultsResp page = Page({StringColumn({Long("a"), "", UTF8}, std::string())});
    const hs2::TFetchResultsResp other = Page({StringColumn({Long("a"), "", UTF8 + "!"}, std::string())});
    hs2::TFetchResultsResp packed;
    Decode(WriteImage(page), packed, true);
    hs2::TFetchResultsResp packedOther;
    Decode(WriteImage(other), packedOther, true);
    EXPECT_EQ(page, packed);
    EXPECT_EQ(packed, page);
    EXPECT_FALSE(other == packed);
    EXPECT_FALSE(packedOther == packed);
}

INSTANTIATE_TEST_SUITE_P(ListsAndPacked, TCLIRecycledListReads, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& in_info) { return in_info.param ? "Packed" : "Lists"; });
