// The bulk processors of bound columns over a result that fetches in
// segments: values, lengths and indicators of each row in its own entries,
// column-wise and row-wise, rows whose NULL has no indicator, per-row
// warnings and errors, truncations kept for one batch, and the same cells as
// a row-by-row fetch gives.
#include "ExceptionTesting.h"
#include "ODBC/BulkRowStatuses.h"
#include "ODBC/FixedWidthCellConverter.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataMultipartStrategy.h"
#include "ODBC/SqlToCBulkConverterWrapper.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/ISqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "data_transfer_testing.h"

#include <cstring>
#include <set>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CellDiagnostic;
using FerrowTest::TestCell;
using FerrowTest::TestResult;
using FerrowTest::TestResultScript;

namespace {

// The room includes the terminating zero, so seven characters fit: "v99" arrives whole, while "a
// longer value 3", 16 characters long, is cut to "a longe".
constexpr int64_t TEXT_ROOM = 8;

// Row r (from 1): INTEGER r, NULL every tenth row; VARCHAR "v<r>", too long
// for its buffer in rows 3 and 7, NULL every twenty-fifth row.
TestResultScript HundredRows(uint64_t in_segmentRows)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_VARCHAR, 64}};
    // The two NULL rules overlap in rows 50 and 100, where both cells are NULL. Rows 25 and 75 are
    // NULL in the text column alone, so a mix-up of the columns' indicators shows there.
    for (int32_t r = 1; r <= 100; ++r)
    {
        // The long text must exceed TEXT_ROOM - 1 characters. It stands in two early rows, so a
        // test can expect exactly the warning rows 3 and 7.
        const std::string text = (3 == r || 7 == r) ? "a longer value " + std::to_string(r) : "v" + std::to_string(r);
        script.m_rows.push_back({(0 == r % 10) ? TestCell::Null() : TestCell::Of<int32_t>(r),
                                 (0 == r % 25) ? TestCell::Null() : TestCell::Bytes(text)});
    }
    script.m_bulkFetchSupported = true;
    // The segment size decides how often a processor is handed a new run of rows: 60 splits the
    // hundred rows into 60 and 40, 25 into four equal runs. The rows themselves stay the same.
    script.m_segmentRows = in_segmentRows;
    return script;
}

// The same text rule as in HundredRows, so the two must change together. It knows nothing of NULL
// rows and gives "v25" for row 25; callers have to exclude every twenty-fifth row themselves.
std::string TextOfRow(int32_t in_row)
{
    return (3 == in_row || 7 == in_row) ? "a longer value " + std::to_string(in_row) : "v" + std::to_string(in_row);
}

// Builds bulk processors on the connection and the diagnostics manager of the base fixture, so an
// error posted during a BulkFetch can be read back through Diagnostics(). The wrappers get
// references to metadata, which the result and m_targets have to keep alive while the wrappers are
// in use.
class BulkWrapperTest : public FerrowTest::DataTransferTest
{
protected:
    // The index counts from 0, as the wrapper's does, whereas diagnostics number the same column
    // from 1. The reference points into the result's own columns.
    const SqlTypeMetadata& ColumnType(TestResult& in_result, uint16_t in_index)
    {
        return *in_result.GetSelectColumns()->GetColumn(in_index)->GetMetadata();
    }

    // The C metadata of a binding of the type with in_length bytes.
    SqlCTypeMetadata& CType(int16_t in_cType, int64_t in_length)
    {
        // The target has no data pointer because the wrapper is given the buffer address
        // separately. It is stored in m_targets since the caller receives a reference into its
        // metadata, which would dangle if the target were destroyed on return.
        m_targets.push_back(MakeTarget(in_cType, nullptr, in_length));
        return *m_targets.back()->GetMetadata();
    }

    // Strides are in bytes from one row's entry to the next: the element size for column-wise
    // arrays, sizeof(Row) for row-wise ones. When in_lengths and in_indicators are the same
    // address, a NULL shows as SQL_NULL_DATA in place of the length; when they differ, the length
    // becomes 0 and the indicator carries the NULL.
    std::unique_ptr<SqlToCBulkConverterWrapper> Wrap(TestResult& in_result, uint16_t in_index, int16_t in_cType,
                                                     void* in_data, int64_t in_elementSize, int64_t in_valueStride,
                                                     int64_t* in_lengths, int64_t* in_indicators, int64_t in_lengthStride)
    {
        return std::make_unique<SqlToCBulkConverterWrapper>(
            in_index, ColumnType(in_result, in_index), CType(in_cType, in_elementSize), in_data, in_elementSize,
            in_valueStride, in_lengths, in_indicators, in_lengthStride, *m_diag, *m_connection->GetTypeConversionInfo(),
            *m_connection->GetSqlToCBulkConverterFactory());
    }

    // Draining empties the listener's cache, so a second call gives nothing until new truncations
    // occur. The listener hands out coordinates alone; the state 01004 is added here to make them
    // comparable with posted diagnostics.
    std::vector<CellDiagnostic> Drained(SqlToCBulkConverterWrapper& in_wrapper)
    {
        std::vector<DiagManager::CellCoordinate> cells;
        in_wrapper.GetListener().DrainCachedWarnings(cells);
        std::vector<CellDiagnostic> result;
        for (const DiagManager::CellCoordinate& cell : cells)
        {
            result.push_back({"01004", cell.m_rowNumber, cell.m_columnNumber});
        }
        return result;
    }

    // Owns the targets behind the references that CType returns. Growth of the vector moves the
    // pointers, not the targets, so earlier references stay valid.
    std::vector<AutoPtr<SqlCData>> m_targets;
};

TEST_F(BulkWrapperTest, ColumnWiseSegmentsLandInTheirRowsEntries)
{
    TestResult& result = MakeResult(HundredRows(60));
    int32_t values[100] = {};
    int64_t valueLengths[100] = {};
    int64_t valueIndicators[100] = {};
    char texts[100][TEXT_ROOM] = {};
    int64_t textLengths[100] = {};
    // Length and indicator go to separate arrays here, while the strings below share one. The loop
    // therefore sees both conventions: row 10 has length 0 and indicator SQL_NULL_DATA, row 11 has
    // length 4 and indicator 0.
    auto integers = Wrap(result, 0, SQL_C_SLONG, values, sizeof(int32_t), sizeof(int32_t), valueLengths,
                         valueIndicators, sizeof(int64_t));
    auto strings = Wrap(result, 1, SQL_C_CHAR, texts, TEXT_ROOM, TEXT_ROOM, textLengths, textLengths, sizeof(int64_t));
    EXPECT_EQ(0, integers->GetColumnIndex());
    EXPECT_EQ(1, strings->GetColumnIndex());

    // Two segments, 60 rows and 40: the count is of rows, not segments.
    ASSERT_EQ(100u, result.BulkFetch(100, {integers.get(), strings.get()}));
    for (int32_t r = 1; r <= 100; ++r)
    {
        SCOPED_TRACE("row " + std::to_string(r));
        // Row 61, the first of the second segment, must be in entry 60. A processor that restarted
        // at each segment would overwrite entry 0 instead.
        const size_t i = static_cast<size_t>(r - 1);
        if (0 == r % 10)
        {
            EXPECT_EQ(0, valueLengths[i]);
            EXPECT_EQ(SQL_NULL_DATA, valueIndicators[i]);
        }
        else
        {
            EXPECT_EQ(r, values[i]);
            EXPECT_EQ(4, valueLengths[i]);
            EXPECT_EQ(0, valueIndicators[i]);
        }
        if (0 == r % 25)
        {
            EXPECT_EQ(SQL_NULL_DATA, textLengths[i]);
        }
        else
        {
            const std::string text = TextOfRow(r);
            // A cut text is still terminated inside its own entry, otherwise reading it as a
            // string would run on into the next row's entry.
            EXPECT_EQ(text.substr(0, TEXT_ROOM - 1), std::string(texts[i]));
            // The length is that of the whole value even when it was cut: row 3 reports 16
            // although seven characters were stored, which tells an application how much it
            // missed.
            EXPECT_EQ(static_cast<int64_t>(text.size()), textLengths[i]);
        }
    }
    // Truncations wait for one batch; nothing was posted yet.
    EXPECT_TRUE(Diagnostics().empty());
    EXPECT_EQ((std::set<uint64_t>{3, 7}), strings->GetListener().GetWarningRows());
    EXPECT_TRUE(strings->GetListener().GetErrorRows().empty());
    EXPECT_TRUE(integers->GetListener().GetWarningRows().empty());
    // The wrapper was built with index 1, and its cells are reported as column 2.
    EXPECT_EQ((std::vector<CellDiagnostic>{{"01004", 3, 2}, {"01004", 7, 2}}), Drained(*strings));
    EXPECT_TRUE(Drained(*strings).empty()) << "drained once";
}

TEST_F(BulkWrapperTest, RowWiseBindingWithABindOffset)
{
    // All bound members of one row lie together, so every stride is sizeof(Row), including any
    // padding the compiler adds, rather than the size of the member.
    struct Row
    {
        int64_t m_valueLength;
        int32_t m_value;
        char m_text[TEXT_ROOM];
        int64_t m_textLength;
        int64_t m_textIndicator;
    };
    TestResult& result = MakeResult(HundredRows(60));
    // The application's rows start one row into its array, as a bind offset
    // of one row's size would place them.
    std::vector<Row> rows(101);
    Row* first = rows.data() + 1;
    // Length and indicator share m_valueLength, so a NULL integer is visible there as
    // SQL_NULL_DATA. The strings keep the two apart.
    auto integers = Wrap(result, 0, SQL_C_SLONG, &first->m_value, sizeof(int32_t), sizeof(Row), &first->m_valueLength,
                         &first->m_valueLength, sizeof(Row));
    auto strings = Wrap(result, 1, SQL_C_CHAR, first->m_text, TEXT_ROOM, sizeof(Row), &first->m_textLength,
                        &first->m_textIndicator, sizeof(Row));
    result.BulkFetch(100, {integers.get(), strings.get()});
    // The vector zero-initialises its rows, so a 0 here shows that nothing was written in front of
    // the bound address.
    EXPECT_EQ(0, rows[0].m_value);
    // Starts with the second segment, where a processor must already have advanced 60 whole rows.
    // None of these rows has a long text, so the texts below can be compared uncut.
    for (int32_t r = 61; r <= 100; ++r)
    {
        SCOPED_TRACE("row " + std::to_string(r));
        const Row& row = first[r - 1];
        EXPECT_EQ(0 == r % 10 ? SQL_NULL_DATA : 4, row.m_valueLength);
        if (0 != r % 10)
        {
            EXPECT_EQ(r, row.m_value);
        }
        // Separate length and indicator: a NULL has length 0.
        EXPECT_EQ(0 == r % 25 ? SQL_NULL_DATA : 0, row.m_textIndicator);
        EXPECT_EQ(0 == r % 25 ? 0 : static_cast<int64_t>(TextOfRow(r).size()), row.m_textLength);
        if (0 != r % 25)
        {
            EXPECT_EQ(TextOfRow(r), std::string(row.m_text));
        }
    }
}

TEST_F(BulkWrapperTest, ANullWithoutIndicatorFailsItsRowOnly)
{
    TestResult& result = MakeResult(HundredRows(60));
    int32_t values[100] = {};
    // With neither a length nor an indicator address, the stride of 8 has nothing to step through,
    // and a NULL cell has nowhere to be reported.
    auto integers = Wrap(result, 0, SQL_C_SLONG, values, sizeof(int32_t), sizeof(int32_t), nullptr, nullptr, 8);
    result.BulkFetch(100, {integers.get()});
    std::set<uint64_t> nullRows;
    std::vector<CellDiagnostic> expected;
    // Ten rows hold a NULL integer, 10 to 100. Each must give its own 22002 with its row number in
    // the rowset, including those from 70 on, which lie in the second segment.
    for (uint64_t r = 10; r <= 100; r += 10)
    {
        nullRows.insert(r);
        expected.push_back({"22002", static_cast<int64_t>(r), 1});
    }
    EXPECT_EQ(nullRows, integers->GetListener().GetErrorRows());
    EXPECT_EQ(expected, Diagnostics());
    // Row 99 comes after nine failed rows and is still converted, so a failed row does not stop
    // the ones behind it.
    EXPECT_EQ(99, values[98]);
}

TEST_F(BulkWrapperTest, ConversionErrorsArePostedForTheirRows)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}};
    // A signed tiny integer holds -128 to 127: 5 and -7 fit, 300 and -200 are beyond either end.
    script.m_rows = {{TestCell::Of<int32_t>(5)}, {TestCell::Of<int32_t>(300)}, {TestCell::Of<int32_t>(-7)},
                     {TestCell::Of<int32_t>(-200)}};
    script.m_bulkFetchSupported = true;
    // Three rows to a segment put -200 first in the second segment. Its error must name row 4, not
    // row 1.
    script.m_segmentRows = 3;
    TestResult& result = MakeResult(script);
    int8_t values[4] = {};
    int64_t lengths[4] = {};
    auto tiny = Wrap(result, 0, SQL_C_STINYINT, values, 1, 1, lengths, lengths, 8);
    result.BulkFetch(4, {tiny.get()});
    EXPECT_EQ((std::set<uint64_t>{2, 4}), tiny->GetListener().GetErrorRows());
    // Range errors are already posted when BulkFetch returns, unlike truncations, which stay in
    // the listener until they are drained.
    EXPECT_EQ((std::vector<CellDiagnostic>{{"22003", 2, 1}, {"22003", 4, 1}}), Diagnostics());
    EXPECT_EQ(5, values[0]);
    EXPECT_EQ(-7, values[2]);
}

TEST_F(BulkWrapperTest, ResetStartsTheNextRowsetAtRowOne)
{
    // The first rowset of 60 takes two whole segments and ten rows of the third. The remaining 15
    // rows of that segment must open the next rowset, not be lost.
    TestResult& result = MakeResult(HundredRows(25));
    char texts[60][TEXT_ROOM] = {};
    int64_t lengths[60] = {};
    auto strings = Wrap(result, 1, SQL_C_CHAR, texts, TEXT_ROOM, TEXT_ROOM, lengths, lengths, 8);
    // Segments of 25 rows: the rowset ends inside the third one.
    EXPECT_EQ(60u, result.BulkFetch(60, {strings.get()}));
    EXPECT_EQ(2u, Drained(*strings).size());

    // The same buffers are bound again. Without the reset the processor would go on at entry 60,
    // past the end of both arrays.
    strings->Reset(texts, TEXT_ROOM, TEXT_ROOM, lengths, lengths, 8);
    EXPECT_TRUE(strings->GetListener().GetWarningRows().empty());
    // The result ends 40 rows into this rowset.
    ASSERT_EQ(40u, result.BulkFetch(60, {strings.get()}));
    // Row r of the result is now entry r - 61: row 61 is entry 0, row 75 entry 14 and row 99 entry
    // 38.
    EXPECT_EQ("v61", std::string(texts[0]));
    EXPECT_EQ("v99", std::string(texts[38]));
    EXPECT_EQ(SQL_NULL_DATA, lengths[14]) << "row 75";
    EXPECT_TRUE(Drained(*strings).empty());

    // Past the end nothing is delivered and the buffers keep the last rowset.
    strings->Reset(texts, TEXT_ROOM, TEXT_ROOM, lengths, lengths, 8);
    EXPECT_EQ(0u, result.BulkFetch(60, {strings.get()}));
    EXPECT_EQ("v61", std::string(texts[0]));
    EXPECT_FALSE(result.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
}

TEST_F(BulkWrapperTest, APairWithoutBulkConverterCannotBeBuilt)
{
    TestResultScript script;
    // No rows are needed, because the missing converter is raised while the wrapper is being
    // constructed, before any fetch.
    script.m_columns = {{SQL_DOUBLE}, {SQL_VARCHAR}};
    TestResult& result = MakeResult(script);
    double value = 0;
    int64_t length = 0;
    EXPECT_EQ("DataConvAlgorithmNotSupported", FerrowTest::RaisedKey([&] {
                  Wrap(result, 0, SQL_C_SLONG, &value, 4, 4, &length, &length, 8);
              }));
    EXPECT_EQ("DataConvAlgorithmNotSupported", FerrowTest::RaisedKey([&] {
                  Wrap(result, 1, SQL_C_WCHAR, &value, 8, 8, &length, &length, 8);
              }));
}

// The connection's real factory has no bulk cell for DECIMAL into
// TDW_C_LONG: the wrapper raises, naming both types, so the fetch falls
// back; the INTEGER beside it into SQL_C_SLONG has one. (SQLBindCol's
// SQL_C_LONG is TDW_C_SLONG, so the type is set on the metadata.)
TEST_F(BulkWrapperTest, DecimalIntoLongHasNoBulkConverterInTheRealFactory)
{
    TestResultScript script;
    script.m_columns = {{SQL_DECIMAL}, {SQL_INTEGER}};
    TestResult& result = MakeResult(script);
    // The factory choice is static and must be set before the connection is asked for its factory
    // below. The last line puts the tests' own factory back, as later tests share the setting.
    FerrowTest::TestDriverScript::s_bulkFactory = FerrowTest::TestDriverScript::DSI_BULK_FACTORY;
    int32_t value = 0;
    int64_t length = 0;
    std::string parameters;
    std::string key;
    // Caught by hand because RaisedKey gives just the message key, and the parameters are needed
    // here too.
    try
    {
        SqlCTypeMetadata& target = CType(SQL_C_LONG, 4);
        target.SetTDWType(TDW_C_LONG);
        SqlToCBulkConverterWrapper wrapper(0, ColumnType(result, 0), target, &value, 4, 4, &length, &length, 8,
                                           *m_diag, *m_connection->GetTypeConversionInfo(),
                                           *m_connection->GetSqlToCBulkConverterFactory());
    }
    catch (const ErrorException& in_error)
    {
        key = in_error.GetMessageKeyOrText().GetAsUTF8();
        for (const tavro_wstring& parameter : in_error.GetMessageParams())
        {
            parameters += parameter.GetAsUTF8() + "|";
        }
    }
    EXPECT_EQ("DataConvAlgorithmNotSupported", key);
    EXPECT_NE(std::string::npos, parameters.find("DECIMAL")) << parameters;
    EXPECT_NE(std::string::npos, parameters.find("LONG")) << parameters;
    // What counts is that the construction does not raise: the factory refuses a pair of types,
    // not every bulk conversion.
    EXPECT_NE(nullptr, Wrap(result, 1, SQL_C_SLONG, &value, 4, 4, &length, &length, 8));
    FerrowTest::TestDriverScript::s_bulkFactory = FerrowTest::TestDriverScript::TEST_BULK_CONVERTERS;
}

TEST_F(BulkWrapperTest, ProcessorsDeliverWhatTheRowByRowPathDelivers)
{
    TestResult& bulk = MakeResult(HundredRows(60));
    int32_t values[100] = {};
    int64_t valueLengths[100] = {};
    char texts[100][TEXT_ROOM] = {};
    int64_t textLengths[100] = {};
    auto integers = Wrap(bulk, 0, SQL_C_SLONG, values, 4, 4, valueLengths, valueLengths, 8);
    auto strings = Wrap(bulk, 1, SQL_C_CHAR, texts, TEXT_ROOM, TEXT_ROOM, textLengths, textLengths, 8);
    bulk.BulkFetch(100, {integers.get(), strings.get()});

    TestResult& single = MakeResult(HundredRows(60));
    // This converter takes the column number from 1, where Wrap takes the index from 0; both mean
    // the INTEGER column.
    FixedWidthCellConverter integer(*m_connection, single, m_diag.get(), 1);
    int32_t value = 0;
    AutoPtr<SqlCData> valueTarget = MakeTarget(SQL_C_SLONG, &value, 4);
    integer.SetTarget(valueTarget.Get());
    AutoPtr<OutputDataMultipartConverter> text =
        OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(*m_connection, m_diag.get(), 2, single, true);
    // The strategy for the C type has to exist before GetStrategy is used to give it a target.
    text->InitializeStrategy(SQL_C_CHAR);
    char buffer[TEXT_ROOM];
    AutoPtr<SqlCData> textTarget = MakeTarget(SQL_C_CHAR, buffer, TEXT_ROOM);
    text->GetStrategy()->SetTarget(textTarget.Get());
    // One value and one buffer are reused for all rows, in contrast to the bulk arrays, so each
    // row must be compared before the next Move.
    for (size_t i = 0; single.Move(Tavro::DSI::DSI_DIR_NEXT, 0); ++i)
    {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        int64_t length = 0;
        integer.ConvertFixedWidthType(&length, &length, static_cast<int64_t>(i + 1));
        EXPECT_EQ(valueLengths[i], length);
        // A NULL leaves no value to compare; the variable may still hold that of an earlier row.
        if (SQL_NULL_DATA != length)
        {
            EXPECT_EQ(values[i], value);
        }
        // Each row brings a new value, so the strategy is reset before it converts. Rows 3 and 7
        // are cut on both paths and must agree in the stored "a longe" as well as in the full
        // length.
        text->GetStrategy()->ResetForNewValue();
        text->GetStrategy()->Convert(&length, &length);
        EXPECT_EQ(textLengths[i], length);
        if (SQL_NULL_DATA != length)
        {
            EXPECT_STREQ(texts[i], buffer);
        }
    }
}

TEST_F(BulkWrapperTest, AnErrorInAnyColumnFailsTheRowWhateverAnotherWarned)
{
    TestResultScript script;
    script.m_columns = {{SQL_VARCHAR, 64}, {SQL_INTEGER}};
    for (int32_t r = 1; r <= 8; ++r)
    {
        // Text too long for its buffer in rows 3 and 7; a number too large
        // for a tiny integer in rows 3 and 5.
        script.m_rows.push_back({TestCell::Bytes((3 == r || 7 == r) ? "much too long" : "short"),
                                 TestCell::Of<int32_t>((3 == r || 5 == r) ? 1000 : r)});
    }
    script.m_bulkFetchSupported = true;
    TestResult& result = MakeResult(script);
    char texts[8][TEXT_ROOM] = {};
    int64_t textLengths[8] = {};
    int8_t tiny[8] = {};
    int64_t tinyLengths[8] = {};
    auto strings = Wrap(result, 0, SQL_C_CHAR, texts, TEXT_ROOM, TEXT_ROOM, textLengths, textLengths, 8);
    auto numbers = Wrap(result, 1, SQL_C_STINYINT, tiny, 1, 1, tinyLengths, tinyLengths, 8);
    result.BulkFetch(8, {strings.get(), numbers.get()});

    uint16_t statuses[8] = {};
    std::vector<DiagManager::CellCoordinate> truncations;
    // Merges what the listeners of both columns recorded into one status per row and collects the
    // truncated cells for posting. It has to run after the fetch that fills the listeners.
    const BulkRowOutcome outcome = SettleBulkRowStatuses({strings.get(), numbers.get()}, statuses, 8, truncations);
    // Row 3 has both a truncation and a range error, and the error wins. Row 5 has the error
    // alone, row 7 the truncation alone, hence SQL_ROW_SUCCESS_WITH_INFO.
    const uint16_t expected[8] = {SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS,
                                  SQL_ROW_ERROR,   SQL_ROW_SUCCESS, SQL_ROW_SUCCESS_WITH_INFO, SQL_ROW_SUCCESS};
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(expected[i], statuses[i]) << "row " << i + 1;
    }
    // Rows are counted, 3 and 5. The warning flag is set beside them, so errors do not hide that
    // something was truncated.
    EXPECT_EQ(2u, outcome.m_errorRows);
    EXPECT_TRUE(outcome.m_hasWarnings);
    m_diag->PostTruncationWarnings(truncations.data(), truncations.size());
    // The truncations are posted last, yet the records come out by row, and within row 3 the error
    // in column 2 stands before the warning in column 1.
    EXPECT_EQ((std::vector<CellDiagnostic>{{"22003", 3, 2}, {"01004", 3, 1}, {"22003", 5, 2}, {"01004", 7, 1}}),
              Diagnostics());
}

} // namespace
