// The Arrow row-set buffer over batches written by the test server's Arrow
// writer: where sub-pages start and end, inline and from result files, the
// conversion of each type into its TColumn member with validity bitmaps,
// LZ4 frames, and the errors.
#include "driver/HiveClient/DruneArrowRowSetBuffer.h"

#include "driver/Core/DruneSettings.h"

#include "ArrowRowSetWriter.h"
#include "FakeLogger.h"
#include "SparkTypes.h"

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>
#include <lz4frame.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tavro::Drune;
using namespace FerrowTestServer;
using FerrowTest::FakeLogger;
using Tavro::Support::ErrorException;

namespace {

// A result of int32 values 0, 1, 2, ... in column "n" and their text in "s".
struct Result
{
    // The three members run in parallel: element c of types and of descriptions belongs to
    // table.columns[c]. A test that changes one of them alone, as AResultFileOfOtherTypesIsRefused
    // does with types[0], makes the data and its description disagree.
    ResultTable table;
    std::vector<SparkType> types;
    std::vector<hive::TColumnDesc> descriptions;
};

// Column n holds the row's index in the whole result, so a value read back from a batch tells
// which row of the result it is, however the rows were cut into batches.
Result Counting(std::size_t in_rows)
{
    Result result;
    result.table.columns = {{"n", "INT"}, {"s", "STRING"}};
    for (std::size_t r = 0; r < in_rows; ++r)
    {
        result.table.rows.push_back(
            {Cell::Integer(static_cast<std::int64_t>(r)), Cell::Text("row " + std::to_string(r))});
    }
    // The description is derived from the type just pushed, so the push has to come first. The
    // other way round, TypeDescOf would take the previous column's type, or the back of an empty
    // vector for the first column.
    for (const ResultColumn& column : result.table.columns)
    {
        result.types.push_back(ParseDeclaredType(column.declaredType));
        hive::TColumnDesc description;
        description.columnName = column.name;
        description.typeDesc = TypeDescOf(result.types.back());
        result.descriptions.push_back(description);
    }
    return result;
}

std::string KeyOf(const ErrorException& in_error)
{
    return in_error.GetMessageKeyOrText().GetAsUTF8();
}

// The bounds count within the current batch and the end is exclusive, while first counts in the
// whole result. {2, 4, 6} stands for rows 2 and 3 of a batch whose row 2 is row 6 of the result.
struct SubPage
{
    int64_t start;
    int64_t end;
    int32_t first;
    bool operator==(const SubPage& in_other) const
    {
        return start == in_other.start && end == in_other.end && first == in_other.first;
    }
};

std::ostream& operator<<(std::ostream& out, const SubPage& in_page)
{
    return out << "[" << in_page.start << ", " << in_page.end << ") from " << in_page.first;
}

class ArrowBufferTest : public testing::Test
{
protected:
    ArrowBufferTest()
        : m_settings(nullptr, nullptr, nullptr),
          m_buffer(DruneRowSetBuffer::CreateRowSetBuffer(nullptr, &m_settings, true))
    {
        // As a query result's pages are read: by the retrievers alone.
        m_buffer->m_isTextReadInPlace = true;
    }

    // An inline page of batches with the given row counts, the rows of the
    // result numbered on across them.
    void InlinePage(const Result& in_result, const std::vector<std::size_t>& in_batchRows, int64_t in_startRow = 0,
                    bool in_lz4 = false)
    {
        // Each message covers the table rows [at, at + rows). With the counts {0, 1, 10} the three
        // messages hold [0, 0), [0, 1) and [1, 11), and at ends as 11, which Store takes as the
        // row count of the page.
        hive::TRowSet set;
        // Filling a Thrift list directly does not mark the field as present, so the flag is set by
        // hand. The buffer tells an Arrow page by it: MissingMetadataAndPlainPages clears it to
        // get a columnar page.
        set.__isset.arrowBatches = true;
        std::size_t at = 0;
        for (std::size_t rows : in_batchRows)
        {
            hive::TSparkArrowBatch batch;
            batch.batch = ArrowRecordBatchMessage(in_result.table, in_result.types, at, at + rows, ArrowWriteOptions());
            if (in_lz4)
            {
                // Each message becomes a frame of its own, so one batch can be decoded without the
                // others.
                batch.batch = Lz4Frame(batch.batch);
            }
            batch.rowCount = static_cast<std::int64_t>(rows);
            set.arrowBatches.push_back(batch);
            at += rows;
        }
        Store(in_result, set, static_cast<int64_t>(at), in_startRow, in_lz4);
    }

    // A result file of in_fileRows rows in batches of in_batchRows, for a
    // link that announces in_linkRows.
    void FilePage(const Result& in_result, std::size_t in_fileRows, std::size_t in_batchRows, int64_t in_linkRows,
                  int64_t in_startRow = 0)
    {
        ArrowWriteOptions options;
        options.batchRows = in_batchRows;
        // The file has to be in place before Store, which ends by announcing the page to the
        // buffer. The row set passed along stays empty, as the rows come from this stream.
        // in_fileRows and in_linkRows may differ, to see how the buffer treats a file longer or
        // shorter than its link.
        m_buffer->m_resultFile.reset(
            new std::string(ArrowStream(in_result.table, in_result.types, 0, in_fileRows, options)));
        // Neither Store nor InlinePage clears this flag, and no test here follows a file page with
        // an inline one on the same buffer.
        m_buffer->m_isResultFileRowSet = true;
        hive::TRowSet set;
        Store(in_result, set, in_linkRows, in_startRow, false);
    }

    // The reply, the counts and the descriptions go in first and NewRowSetFetched comes last,
    // because that call works from them. It throws when a description has no Arrow type, whereas
    // faults inside a batch show up later, on the move to a sub-page.
    void Store(const Result& in_result, const hive::TRowSet& in_set, int64_t in_rows, int64_t in_startRow, bool in_lz4)
    {
        // The buffer is handed a pointer to the descriptions. They are copied into the fixture so
        // that they stay valid after the caller's Result is gone.
        m_descriptions = in_result.descriptions;
        m_buffer->m_fetchResultsResp.__set_results(in_set);
        m_buffer->m_rowCount = in_rows;
        m_buffer->m_rowSetBufferStartRowIdx = in_startRow;
        m_buffer->m_isLZ4Compressed = in_lz4;
        m_buffer->SetHS2ResultSetColsMetadata(&m_descriptions);
        m_buffer->NewRowSetFetched();
    }

    // Every sub-page as [start, end) with the value of column n at its start.
    std::vector<SubPage> SubPages()
    {
        // This consumes the page. When the loop ends, the buffer still holds the last batch it
        // served, and the LZ4 tests rely on that when they call TextAt after SubPages.
        std::vector<SubPage> pages;
        while (m_buffer->MoveToNextNonEmptySubPage())
        {
            const int64_t start = m_buffer->m_subPageStartRowIdx;
            // The start row indexes the values directly because a converted column holds its batch
            // from row 0 on, including rows before the first needed one. With a column shorter
            // than that, at() throws instead of reading past the end.
            pages.push_back({start, m_buffer->m_subPageEndRowIdx,
                             Column(0).i32Val.values.at(static_cast<std::size_t>(start))});
        }
        return pages;
    }

    const hive::TColumn& Column(std::size_t in_column) const
    {
        return m_buffer->m_fetchResultsResp.results.columns.at(in_column);
    }

    // A text cell of the current batch, read where it lies in the batch.
    std::string TextAt(std::size_t in_column, std::size_t in_row) const
    {
        // A fatal ASSERT returns without a value and so does not compile in a function that
        // returns a string. A view that is not set is therefore reported by EXPECT, and the read
        // goes on.
        EXPECT_TRUE(m_buffer->m_textViews.at(in_column).IsSet());
        return std::string(m_buffer->m_textViews.at(in_column).At(in_row));
    }

    // Declared before m_buffer, which receives its address. Members are built in declaration order
    // and destroyed in reverse, so the settings exist for as long as the fixture's buffer does.
    DruneSettings m_settings;
    std::unique_ptr<DruneRowSetBuffer> m_buffer;
    std::vector<hive::TColumnDesc> m_descriptions;
};

TEST_F(ArrowBufferTest, InlineSubPagesStartAtTheFirstNeededRow)
{
    const Result result = Counting(11);
    // The second batch is row 0 alone. With row 1 as the first needed one, the empty batch and
    // that one are passed over, and the third starts at its own row 0, where n is 1.
    InlinePage(result, {0, 1, 10}, 1);
    EXPECT_EQ((std::vector<SubPage>{{0, 10, 1}}), SubPages());
    EXPECT_TRUE(m_buffer->m_isValidityBitmap);

    InlinePage(result, {0, 1, 10}, 0);
    EXPECT_EQ((std::vector<SubPage>{{0, 1, 0}, {0, 10, 1}}), SubPages());

    // The first batch ends before row 4 and is skipped. The second holds rows 4 to 7, so it starts
    // at 6 - 4 = 2, and the third starts at its row 0, which is row 8 of the result.
    InlinePage(result, {4, 4, 3}, 6);
    EXPECT_EQ((std::vector<SubPage>{{2, 4, 6}, {0, 3, 8}}), SubPages());

    InlinePage(result, {0, 0, 0}, 0);
    EXPECT_TRUE(SubPages().empty());
}

TEST_F(ArrowBufferTest, AShortBatchIsRefusedAndALongOneEndsAtTheAnnouncedRows)
{
    const Result result = Counting(5);
    hive::TRowSet set;
    set.__isset.arrowBatches = true;
    hive::TSparkArrowBatch batch;
    batch.batch = ArrowRecordBatchMessage(result.table, result.types, 0, 3, ArrowWriteOptions());
    // The message carries 3 rows and announces 5. Store stands outside the try block: the page is
    // accepted on arrival, and the difference is found when the batch is read.
    batch.rowCount = 5;
    set.arrowBatches = {batch};
    Store(result, set, 5, 0, false);
    try
    {
        m_buffer->MoveToNextNonEmptySubPage();
        ADD_FAILURE() << "a batch of 3 rows served 5";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DruneArrowRecordDeserializationError", KeyOf(e));
    }

    // The reverse case, 5 rows in the message and 3 announced, is served up to the announced
    // count. It runs on the buffer that has just failed, so an error in one page must not spoil
    // the next.
    set.arrowBatches[0].batch = ArrowRecordBatchMessage(result.table, result.types, 0, 5, ArrowWriteOptions());
    set.arrowBatches[0].rowCount = 3;
    Store(result, set, 3, 0, false);
    EXPECT_EQ((std::vector<SubPage>{{0, 3, 0}}), SubPages());
}

TEST_F(ArrowBufferTest, ResultFileSubPages)
{
    const Result result = Counting(120);
    // 120 rows for a link of 100: the third batch is cut at row 100.
    FilePage(result, 120, 40, 100);
    EXPECT_EQ((std::vector<SubPage>{{0, 40, 0}, {0, 40, 40}, {0, 20, 80}}), SubPages());

    // The first needed row in the third batch.
    FilePage(result, 30, 10, 30, 25);
    // Row 25 lies in the batch of rows 20 to 29, so the sub-page starts at 25 - 20 = 5. The two
    // batches before it yield no sub-page.
    EXPECT_EQ((std::vector<SubPage>{{5, 10, 25}}), SubPages());

    // Empty batches are passed over.
    FilePage(result, 0, 10, 5);
    // The link announces 5 rows and the file has none. That ends the page without an error, unlike
    // an inline batch with fewer rows than it announces.
    EXPECT_TRUE(SubPages().empty());
}

TEST_F(ArrowBufferTest, AResultFileOfOtherTypesIsRefused)
{
    Result result = Counting(3);
    Result other = result;
    // Only the type the file is written with changes. The descriptions given to Store still say
    // INT, so the file's schema and the expected one differ in column 0.
    other.types[0] = ParseDeclaredType("BIGINT");
    ArrowWriteOptions options;
    m_buffer->m_resultFile.reset(new std::string(ArrowStream(other.table, other.types, 0, 3, options)));
    m_buffer->m_isResultFileRowSet = true;
    Store(result, hive::TRowSet(), 3, 0, false);
    try
    {
        m_buffer->MoveToNextNonEmptySubPage();
        ADD_FAILURE() << "a file of int64 values was read as int32";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DruneArrowRecordDeserializationError", KeyOf(e));
        // The size is checked fatally because the next line indexes the second parameter, the one
        // that names the type found in the file.
        ASSERT_EQ(2u, e.GetMessageParams().size());
        EXPECT_NE(std::string::npos, e.GetMessageParams()[1].GetAsUTF8().find("int64")) << e.GetMessageParams()[1].GetAsUTF8();
    }
}

Result OfTypes(const std::vector<std::string>& in_types, const std::vector<std::vector<Cell>>& in_rows)
{
    Result result;
    for (std::size_t c = 0; c < in_types.size(); ++c)
    {
        result.table.columns.push_back({"c" + std::to_string(c), in_types[c]});
        result.types.push_back(ParseDeclaredType(in_types[c]));
        hive::TColumnDesc description;
        description.columnName = result.table.columns.back().name;
        description.typeDesc = TypeDescOf(result.types.back());
        result.descriptions.push_back(description);
    }
    result.table.rows = in_rows;
    return result;
}

TEST_F(ArrowBufferTest, ConvertsValuesAsText)
{
    // This setting and timestampAsString of the writer are switched off together. The batch then
    // carries timestamp values instead of text, and turning them into text is left to the buffer.
    m_settings.m_isArrowTimestampAsString = false;
    const Result result =
        OfTypes({"FLOAT", "TIMESTAMP", "DATE"},
                {{Cell::Real(1.5), Cell::Text("1970-01-01 00:00:00"), Cell::Text("1970-01-01")},
                 {Cell::Real(-0.25), Cell::Text("2024-02-29 23:59:58.000001"), Cell::Text("1969-12-31")}});
    hive::TRowSet set;
    set.__isset.arrowBatches = true;
    hive::TSparkArrowBatch batch;
    ArrowWriteOptions options;
    options.timestampAsString = false;
    batch.batch = ArrowRecordBatchMessage(result.table, result.types, 0, 2, options);
    batch.rowCount = 2;
    set.arrowBatches = {batch};
    Store(result, set, 2, 0, false);
    ASSERT_TRUE(m_buffer->MoveToNextNonEmptySubPage());
    // A FLOAT is widened into doubleVal. 1.5 and -0.25 have exact binary forms, so comparing for
    // equality is sound here.
    EXPECT_EQ(1.5, Column(0).doubleVal.values.at(0));
    // Written with precision 6 and a zero fraction left out.
    EXPECT_EQ("1970-01-01 00:00:00", Column(1).stringVal.values.at(0));
    EXPECT_EQ("1970-01-01", Column(2).stringVal.values.at(0));
    EXPECT_EQ(-0.25, Column(0).doubleVal.values.at(1));
    EXPECT_EQ("2024-02-29 23:59:58.000001", Column(1).stringVal.values.at(1));
    // The day before the Unix epoch, a negative day count, must not be rounded or wrapped to
    // another date.
    EXPECT_EQ("1969-12-31", Column(2).stringVal.values.at(1));
    EXPECT_TRUE(Column(1).__isset.stringVal);
}

TEST_F(ArrowBufferTest, NullsAreValidityBitmapsAndEmptyWithoutNulls)
{
    const Result result = OfTypes({"INT", "STRING", "BOOLEAN"}, {{Cell::Integer(1), Cell::Text("a"), Cell::Integer(1)},
                                                                 {Cell::Integer(2), Cell::Null(), Cell::Integer(0)},
                                                                 {Cell::Integer(3), Cell::Text("c"), Cell::Integer(1)}});
    InlinePage(result, {3});
    ASSERT_TRUE(m_buffer->MoveToNextNonEmptySubPage());
    EXPECT_TRUE(Column(0).i32Val.nulls.empty());
    // Bit r, counted from the lowest, is set when row r has a value. Rows 0 and 2 have one and row
    // 1 is NULL, which gives binary 101, or 0x05. The INT column above has no NULL and so no
    // bitmap at all.
    EXPECT_EQ(std::string(1, '\x05'), Column(1).stringVal.nulls);
    EXPECT_EQ((std::vector<bool>{true, false, true}), Column(2).boolVal.values);
    EXPECT_EQ((std::vector<std::string>{"a", "", "c"}), (std::vector<std::string>{TextAt(1, 0), TextAt(1, 1), TextAt(1, 2)}));
    // Text stays in the batch: no string per cell.
    EXPECT_TRUE(Column(1).stringVal.values.empty());
}

// The catalog and server-information readers take the reply's lists
// themselves: for them the text is copied there, NULLs as empty strings.
TEST_F(ArrowBufferTest, TextIsCopiedIntoTheListsForReadersOfTheLists)
{
    m_buffer->m_isTextReadInPlace = false;
    const Result result = OfTypes({"STRING", "BINARY"}, {{Cell::Text("a"), Cell::Text("x")},
                                                         {Cell::Null(), Cell::Text("yz")},
                                                         {Cell::Text("c"), Cell::Null()}});
    InlinePage(result, {3});
    ASSERT_TRUE(m_buffer->MoveToNextNonEmptySubPage());
    EXPECT_FALSE(m_buffer->m_textViews.at(0).IsSet());
    EXPECT_EQ((std::vector<std::string>{"a", "", "c"}), Column(0).stringVal.values);
    EXPECT_EQ((std::vector<std::string>{"x", "yz", ""}), Column(1).binaryVal.values);
    EXPECT_EQ(std::string(1, '\x05'), Column(0).stringVal.nulls);
}

TEST_F(ArrowBufferTest, Lz4BatchesDecodeTheirFirstFrameOnly)
{
    const Result result = Counting(4);
    // The trailing frame is appended after the page was stored. It still takes part because a
    // batch is decoded on the move to it, not when the page arrives.
    InlinePage(result, {4}, 0, true);
    // A second frame after the first is not read.
    m_buffer->m_fetchResultsResp.results.arrowBatches[0].batch += Lz4Frame("trailing bytes");
    EXPECT_EQ((std::vector<SubPage>{{0, 4, 0}}), SubPages());
    EXPECT_EQ("row 3", TextAt(1, 3));
}

// An LZ4 frame that states its content size, as liblz4 writes on request.
std::string SizedLz4Frame(const std::string& in_content)
{
    LZ4F_preferences_t preferences = LZ4F_INIT_PREFERENCES;
    preferences.frameInfo.contentSize = in_content.size();
    // The string is first given the worst-case size of a frame. LZ4F_compressFrame returns the
    // bytes it wrote, and the resize cuts the string to them, so that no zero bytes trail the
    // frame.
    std::string frame(LZ4F_compressFrameBound(in_content.size(), &preferences), '\0');
    frame.resize(LZ4F_compressFrame(&frame[0], frame.size(), in_content.data(), in_content.size(), &preferences));
    return frame;
}

// Buffers pass their decompression contexts on: every batch decodes alike,
// whatever an earlier buffer's batches left unfinished.
TEST_F(ArrowBufferTest, Lz4BatchesDecodeAfterAnEarlierBufferLeftAFrameUnfinished)
{
    const Result result = Counting(6);
    // Each round goes from a broken frame to a good page, so from the second round on the broken
    // frame also follows buffers that finished normally.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        InlinePage(result, {6}, 0, true);
        std::string& cut = m_buffer->m_fetchResultsResp.results.arrowBatches[0].batch;
        cut = SizedLz4Frame(ArrowRecordBatchMessage(result.table, result.types, 0, 6, ArrowWriteOptions()));
        // Half the frame still has its header but not its end, so decoding stops in the middle and
        // the context is left with an open frame.
        cut.resize(cut.size() / 2);
        try
        {
            SubPages();
            ADD_FAILURE() << "half a batch was read";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("DruneArrowRecordDeserializationError", KeyOf(e));
        }

        // The argument of reset is evaluated first: the new buffer is constructed while the failed
        // one still exists, and the failed one is destroyed before the next page is stored.
        m_buffer.reset(DruneRowSetBuffer::CreateRowSetBuffer(nullptr, &m_settings, true));
        m_buffer->m_isTextReadInPlace = true;
        InlinePage(result, {2, 3, 1}, 0, true);
        EXPECT_EQ((std::vector<SubPage>{{0, 2, 0}, {0, 3, 2}, {0, 1, 5}}), SubPages());
        EXPECT_EQ("row 5", TextAt(1, 0));
        m_buffer.reset(DruneRowSetBuffer::CreateRowSetBuffer(nullptr, &m_settings, true));
        m_buffer->m_isTextReadInPlace = true;
    }
}

TEST_F(ArrowBufferTest, ColumnsWithoutArrowTypeFailWhenTheFirstPageArrives)
{
    for (const hive::TTypeId::type type : {hive::TTypeId::NULL_TYPE, hive::TTypeId::INTERVAL_YEAR_MONTH_TYPE,
                                           hive::TTypeId::INTERVAL_DAY_TIME_TYPE, hive::TTypeId::TIMESTAMPLOCALTZ_TYPE})
    {
        std::unique_ptr<DruneRowSetBuffer> buffer(DruneRowSetBuffer::CreateRowSetBuffer(nullptr, &m_settings, true));
        Result result = Counting(1);
        // Column 0 stays a valid INT, so the failure comes from the second column. No row count is
        // set and no batch is added: the types alone decide.
        result.descriptions[1].typeDesc.types[0].primitiveEntry.type = type;
        hive::TRowSet set;
        set.__isset.arrowBatches = true;
        buffer->m_fetchResultsResp.__set_results(set);
        buffer->SetHS2ResultSetColsMetadata(&result.descriptions);
        try
        {
            buffer->NewRowSetFetched();
            ADD_FAILURE() << type;
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("DruneServerReturnedUnknownDataTypeInRowSet", KeyOf(e));
            EXPECT_EQ(hive::_TTypeId_VALUES_TO_NAMES.at(type), e.GetMessageParams().at(0).GetAsUTF8());
        }
    }
}

TEST_F(ArrowBufferTest, TheSchemaIsBuiltOncePerBuffer)
{
    const Result result = Counting(2);
    // A schema that failed on its second column is built again whole.
    Result unknown = result;
    unknown.descriptions[1].typeDesc.types[0].primitiveEntry.type = hive::TTypeId::NULL_TYPE;
    // The exception comes out of Store, from NewRowSetFetched. The next call uses the same buffer,
    // so a schema left half built by the failure must not be kept.
    EXPECT_THROW(InlinePage(unknown, {2}), ErrorException);
    InlinePage(result, {2});
    EXPECT_EQ(1u, SubPages().size());
    // Descriptions that could not make a schema do not matter any more.
    Result changed = result;
    changed.descriptions[1].typeDesc.types[0].primitiveEntry.type = hive::TTypeId::NULL_TYPE;
    InlinePage(changed, {2});
    EXPECT_EQ((std::vector<SubPage>{{0, 2, 0}}), SubPages());
}

// Which member of a column holds the values of each declared type.
enum class Member
{
    BOOL,
    BYTE,
    I16,
    I32,
    I64,
    DOUBLE,
    STRING,
    BINARY
};

struct MemberState
{
    bool isSet;
    std::size_t values;
    std::string nulls;
};

MemberState StateOf(const hive::TColumn& in_column, Member in_member)
{
    // A generic lambda, because each member of TColumn has a Thrift type of its own; they share
    // just the names values and nulls.
    const auto state = [](bool in_isSet, const auto& in_values) {
        return MemberState{in_isSet, in_values.values.size(), in_values.nulls};
    };
    switch (in_member)
    {
    case Member::BOOL:
        return state(in_column.__isset.boolVal, in_column.boolVal);
    case Member::BYTE:
        return state(in_column.__isset.byteVal, in_column.byteVal);
    case Member::I16:
        return state(in_column.__isset.i16Val, in_column.i16Val);
    case Member::I32:
        return state(in_column.__isset.i32Val, in_column.i32Val);
    case Member::I64:
        return state(in_column.__isset.i64Val, in_column.i64Val);
    case Member::DOUBLE:
        return state(in_column.__isset.doubleVal, in_column.doubleVal);
    case Member::STRING:
        return state(in_column.__isset.stringVal, in_column.stringVal);
    case Member::BINARY:
        return state(in_column.__isset.binaryVal, in_column.binaryVal);
    }
    // Reached only with a value outside the enumeration, since each enumerator returns from the
    // switch.
    return MemberState{};
}

// Buffers made one after the other, as the results of a statement run again
// and again are: each buffer's columns are those of a new buffer, whatever
// the buffers before it held (other types, more columns, nulls, copied
// text, more rows).
TEST_F(ArrowBufferTest, EachBufferStartsWithColumnsOfItsOwn)
{
    // types, members and the cells of each row run in parallel: members[c] names the TColumn
    // member that must hold column c.
    struct Case
    {
        std::vector<std::string> types;
        std::vector<Member> members;
        std::vector<std::vector<Cell>> rows;
        bool isTextReadInPlace;
        bool isLz4;
    };
    // Longer than idle storage keeps.
    std::vector<std::vector<Cell>> manyRows;
    for (int r = 0; r < 100; ++r)
    {
        manyRows.push_back({Cell::Integer(r), r % 3 == 0 ? Cell::Null() : Cell::Text(std::to_string(r))});
    }
    const std::vector<Case> cases = {
        {{"INT", "STRING", "BOOLEAN", "DOUBLE", "BINARY"},
         {Member::I32, Member::STRING, Member::BOOL, Member::DOUBLE, Member::BINARY},
         {{Cell::Null(), Cell::Text("a"), Cell::Integer(1), Cell::Real(0.5), Cell::Null()},
          {Cell::Integer(2), Cell::Null(), Cell::Null(), Cell::Real(1.5), Cell::Text("b")},
          {Cell::Integer(3), Cell::Text("c"), Cell::Integer(0), Cell::Null(), Cell::Text("d")}},
         false,
         true},
        {{"BIGINT"}, {Member::I64}, {{Cell::Integer(7)}}, true, true},
        {{"STRING", "TINYINT"}, {Member::STRING, Member::BYTE}, {{Cell::Text("x"), Cell::Integer(1)}}, true, false},
        {{"SMALLINT", "STRING", "INT"},
         {Member::I16, Member::STRING, Member::I32},
         {{Cell::Integer(1), Cell::Text("y"), Cell::Integer(5)}, {Cell::Integer(2), Cell::Text("z"), Cell::Integer(6)}},
         false,
         false},
        {{"INT"}, {Member::I32}, {{Cell::Integer(9)}}, true, true},
        {{"BIGINT", "STRING"}, {Member::I64, Member::STRING}, manyRows, false, true},
        {{"STRING"}, {Member::STRING}, {{Cell::Text("w")}}, false, false},
    };
    const std::vector<Member> allMembers = {Member::BOOL, Member::BYTE,   Member::I16,    Member::I32,
                                            Member::I64,  Member::DOUBLE, Member::STRING, Member::BINARY};
    // The second round lets the first case follow the last one as well, so that its five columns
    // are built after a buffer with a single one.
    for (int round = 0; round < 2; ++round)
    {
        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            SCOPED_TRACE(testing::Message() << "round " << round << ", case " << k);
            const Case& test = cases[k];
            m_buffer.reset(DruneRowSetBuffer::CreateRowSetBuffer(nullptr, &m_settings, true));
            m_buffer->m_isTextReadInPlace = test.isTextReadInPlace;
            const Result result = OfTypes(test.types, test.rows);
            InlinePage(result, {test.rows.size()}, 0, test.isLz4);
            ASSERT_TRUE(m_buffer->MoveToNextNonEmptySubPage());
            ASSERT_EQ(test.types.size(), m_buffer->m_fetchResultsResp.results.columns.size());
            for (std::size_t c = 0; c < test.types.size(); ++c)
            {
                SCOPED_TRACE(test.types[c]);
                const bool isText = Member::STRING == test.members[c] || Member::BINARY == test.members[c];
                bool hasNull = false;
                for (const std::vector<Cell>& row : test.rows)
                {
                    hasNull = hasNull || row[c].IsNull();
                }
                for (Member member : allMembers)
                {
                    const MemberState state = StateOf(Column(c), member);
                    // The seven other members must look untouched: not marked as set, without
                    // values and without a bitmap. Anything found here would stem from a buffer of
                    // an earlier case.
                    if (member != test.members[c])
                    {
                        EXPECT_FALSE(state.isSet);
                        EXPECT_EQ(0u, state.values);
                        EXPECT_EQ("", state.nulls);
                        continue;
                    }
                    EXPECT_TRUE(state.isSet);
                    // For text read in place the member is marked as set and has its null bitmap,
                    // but no values. The same column copied into the lists has one value per row.
                    EXPECT_EQ(isText && test.isTextReadInPlace ? 0u : test.rows.size(), state.values);
                    EXPECT_EQ(hasNull, !state.nulls.empty());
                }
                EXPECT_EQ(isText && test.isTextReadInPlace, m_buffer->m_textViews.at(c).IsSet());
            }
            EXPECT_FALSE(m_buffer->MoveToNextNonEmptySubPage());
        }
    }
}

TEST_F(ArrowBufferTest, MissingMetadataAndPlainPages)
{
    hive::TRowSet set;
    set.__isset.arrowBatches = true;
    m_buffer->m_fetchResultsResp.__set_results(set);
    try
    {
        m_buffer->NewRowSetFetched();
        ADD_FAILURE() << "an Arrow page without column descriptions was opened";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DruneResultSetMetadataNotAvailableForDeserialization", KeyOf(e));
    }

    // A columnar page is one sub-page from the first needed row, as in the base.
    m_buffer->m_fetchResultsResp.results.__isset.arrowBatches = false;
    // With the flag cleared the same reply counts as columnar. Such a page opens although this
    // buffer never received column descriptions, and its bounds, 5 to 7, count in the whole page.
    m_buffer->m_rowCount = 7;
    m_buffer->m_rowSetBufferStartRowIdx = 5;
    m_buffer->NewRowSetFetched();
    EXPECT_FALSE(m_buffer->m_isValidityBitmap);
    ASSERT_TRUE(m_buffer->MoveToNextNonEmptySubPage());
    EXPECT_EQ(5, m_buffer->m_subPageStartRowIdx);
    EXPECT_EQ(7, m_buffer->m_subPageEndRowIdx);
    EXPECT_FALSE(m_buffer->MoveToNextNonEmptySubPage());
}

// Reading a page logs the entrance of each step of the buffer at the trace
// level, and nothing below it.
TEST_F(ArrowBufferTest, EntrancesAreLoggedAtTheTraceLevelOnly)
{
    const Result result = Counting(3);
    const std::string arrow = "Tavro::FerrowODBC|DruneArrowRowSetBuffer|";
    const std::string base = "Tavro::FerrowODBC|DruneRowSetBuffer|";
    const std::vector<std::string> moveSteps = {
        base + "MoveToNextNonEmptySubPage", arrow + "HandleMoveToNextNonEmptySubPage",
        arrow + "MoveToNextNonEmptySubPageInternal", arrow + "MoveToNextNonEmptySubPageArrowBasedSet"};
    // The order follows InlinePage and SubPages: construction, descriptions, arrival of the page,
    // then the moves. Five entries and twice four make 13.
    std::vector<std::string> traced = {arrow + "DruneArrowRowSetBuffer", base + "SetHS2ResultSetColsMetadata",
                                       base + "NewRowSetFetched", arrow + "HandleNewRowSetFetched",
                                       arrow + "InitializeArrowSchema"};
    // The one sub-page, then the move that finds none left.
    for (int move = 0; move < 2; ++move)
    {
        traced.insert(traced.end(), moveSteps.begin(), moveSteps.end());
    }
    for (const Tavro::Support::LogLevel level : {Tavro::Support::LOG_TRACE, Tavro::Support::LOG_DEBUG})
    {
        SCOPED_TRACE(testing::Message() << "log level " << level);
        FakeLogger log(level);
        m_buffer.reset(DruneRowSetBuffer::CreateRowSetBuffer(&log, &m_settings, true));
        m_buffer->m_isTextReadInPlace = true;
        InlinePage(result, {3});
        EXPECT_EQ((std::vector<SubPage>{{0, 3, 0}}), SubPages());
        // The buffer keeps using the log, which ends with this iteration, so the buffer is
        // destroyed first.
        m_buffer.reset();
        std::vector<std::string> entered;
        for (const FakeLogger::Record& record : log.Snapshot())
        {
            if ("LogFunctionEntrance" == record.operation)
            {
                entered.push_back(record.where);
            }
        }
        EXPECT_EQ(Tavro::Support::LOG_TRACE == level ? traced : std::vector<std::string>(), entered);
    }
}

} // namespace
