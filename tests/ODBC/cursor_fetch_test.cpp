// Rowsets fetched by the forward-only cursor into the ARD's buffers: the
// edges of a result (no columns, no rows, a short last rowset, row limits),
// column- and row-wise binding with a bind offset, converters kept while the
// binding stays, row statuses and truncation warnings in batches.
#include "cursor_testing.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <cstring>
#include <functional>
#include <string>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

// No ODBC row status has this value, so an element the fetch left alone can be told from one it
// wrote.
constexpr uint16_t UNTOUCHED = 99;

// A result of in_rows rows; with a column, an INTEGER holding 10 times the
// row number.
TestResultScript Numbers(int in_rows, bool in_withColumn = true)
{
    TestResultScript script;
    if (in_withColumn)
    {
        script.m_columns = {{SQL_INTEGER}};
    }
    for (int row = 1; row <= in_rows; ++row)
    {
        // Without a column the row is an empty list of cells but still counts as a row. Both
        // branches name the vector type because a braced list cannot be an operand of the
        // conditional operator.
        script.m_rows.push_back(in_withColumn ? std::vector<TestCell>{TestCell::Of<int32_t>(10 * row)}
                                              : std::vector<TestCell>{});
    }
    return script;
}

// A result of one VARCHAR column in the application's encoding.
TestResultScript Texts(const std::vector<std::string>& in_values)
{
    TestResultScript script;
    script.m_columns = {{SQL_VARCHAR, 100}};
    for (const std::string& value : in_values)
    {
        script.m_rows.push_back({TestCell::Bytes(value)});
    }
    return script;
}

// What one fetch of a sequence should give. The length of m_values also decides how many buffer
// elements are compared, so an empty list compares none.
struct FetchStep
{
    int16_t m_rc;
    uint64_t m_fetched;
    // The whole status array after the fetch; UNTOUCHED where not written.
    std::vector<uint16_t> m_statuses;
    // The values of the rows fetched.
    std::vector<int32_t> m_values;
};

// Runs each result through several fetches, since the status array at the end depends on what came
// before. A fetch that finds no row where the last rowset was full leaves the statuses untouched,
// and the next one marks them SQL_ROW_NOROW. A short rowset has already met the end: after 3 rows
// of 5 the following fetch marks all five at once. When the row limit ends the result, the
// statuses stay untouched, even after the short rowset of rows 9 and 10.
TEST_F(CursorTest, FetchesAtTheEdgesOfAResult)
{
    const struct
    {
        const char* m_name;
        TestResultScript m_script;
        uint64_t m_rowsetSize;
        // 0 sets no limit.
        uint64_t m_maxRows;
        std::vector<FetchStep> m_steps;
    } cases[] = {
        {"no columns: rows move, nothing converts",
         Numbers(2, false),
         1,
         0,
         {{SQL_SUCCESS, 1, {0}, {}},
          {SQL_SUCCESS, 1, {0}, {}},
          {SQL_NO_DATA, 0, {UNTOUCHED}, {}},
          {SQL_NO_DATA, 0, {SQL_ROW_NOROW}, {}}}},
        {"empty result",
         Numbers(0),
         3,
         0,
         {{SQL_NO_DATA, 0, {UNTOUCHED, UNTOUCHED, UNTOUCHED}, {}},
          {SQL_NO_DATA, 0, {SQL_ROW_NOROW, SQL_ROW_NOROW, SQL_ROW_NOROW}, {}}}},
        {"rowset 5 with 3 rows left",
         Numbers(3),
         5,
         0,
         {{SQL_SUCCESS, 3, {0, 0, 0, SQL_ROW_NOROW, SQL_ROW_NOROW}, {10, 20, 30}},
          {SQL_NO_DATA, 0, {SQL_ROW_NOROW, SQL_ROW_NOROW, SQL_ROW_NOROW, SQL_ROW_NOROW, SQL_ROW_NOROW}, {}}}},
        {"max rows 10 with rowset 4",
         Numbers(12),
         4,
         10,
         {{SQL_SUCCESS, 4, {0, 0, 0, 0}, {10, 20, 30, 40}},
          {SQL_SUCCESS, 4, {0, 0, 0, 0}, {50, 60, 70, 80}},
          {SQL_SUCCESS, 2, {0, 0, SQL_ROW_NOROW, SQL_ROW_NOROW}, {90, 100}},
          {SQL_NO_DATA, 0, {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED}, {}}}},
        {"max rows of exactly the rows",
         Numbers(2),
         2,
         2,
         {{SQL_SUCCESS, 2, {0, 0}, {10, 20}}, {SQL_NO_DATA, 0, {UNTOUCHED, UNTOUCHED}, {}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Set for each case, 0 included, so that a limit from the case before cannot carry over.
        SetMaxRows(c.m_maxRows);
        Open(c.m_script);
        // Eight elements cover the largest rowset in the table, 5.
        int32_t values[8] = {};
        int64_t lengths[8] = {};
        // The result without columns has nothing to bind, and its rows must still be counted.
        if (!c.m_script.m_columns.empty())
        {
            Bind(1, SQL_C_SLONG, values, 0, lengths, lengths);
        }
        for (size_t step = 0; step < c.m_steps.size(); ++step)
        {
            SCOPED_TRACE("fetch " + std::to_string(step + 1));
            const FetchStep& expected = c.m_steps[step];
            std::vector<uint16_t> statuses(c.m_rowsetSize, UNTOUCHED);
            // A count no case expects, so a 0 at the end of the result must have been written by
            // the fetch.
            uint64_t fetched = 12345;
            // Wipes the previous step's values, which could otherwise pass for freshly fetched
            // ones.
            std::fill(std::begin(values), std::end(values), -1);
            EXPECT_EQ(expected.m_rc, Fetch(c.m_rowsetSize, statuses.data(), &fetched));
            EXPECT_EQ(expected.m_fetched, fetched);
            EXPECT_EQ(expected.m_statuses, statuses);
            EXPECT_EQ(expected.m_values, std::vector<int32_t>(values, values + expected.m_values.size()));
        }
        EXPECT_TRUE(Diagnostics().empty());
        // The buffers end with this iteration while the descriptor lives on, so the binding must
        // go before the next case fetches.
        ARD().DropRecord(1);
    }
}

// Three limits compete: the result has 6 rows, the statement allows 5 and the driver 3. The lowest
// wins, so the fetches of two give rows 1 and 2, then row 3 alone, then nothing.
TEST_F(CursorTest, TheDriversRowLimitEndsTheResultAndIsReported)
{
    TestDriverScript::s_rowLimit = 3;
    SetMaxRows(5);
    Open(Numbers(6));
    uint64_t fetched = 0;
    uint16_t statuses[2] = {};
    EXPECT_EQ(SQL_SUCCESS, Fetch(2, statuses, &fetched));
    EXPECT_EQ(SQL_SUCCESS, Fetch(2, statuses, &fetched));
    EXPECT_EQ(1u, fetched);
    EXPECT_EQ(SQL_ROW_NOROW, statuses[1]);
    // Row 3 has been delivered, but the limit is reported only by the fetch that finds no row
    // left.
    EXPECT_EQ(0, TestDriverScript::s_rowLimitReached);
    EXPECT_EQ(SQL_NO_DATA, Fetch(2, statuses, &fetched));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(1, TestDriverScript::s_rowLimitReached);
    // The script is static, so the limit would otherwise still be set when this test ends.
    TestDriverScript::Reset();
}

TEST_F(CursorTest, OnlyForwardFetchesAndOnlyWhereTheDriverAllowsSkipping)
{
    // This driver's cursors fetch the next rowset only.
    Open(Numbers(20));
    // Row 7 lies ahead of the cursor, yet even a forward skip is refused while the driver is
    // strict.
    const Raised strict = Raises([&] { Fetch(1, nullptr, nullptr, SQL_FETCH_ABSOLUTE, 7); });
    EXPECT_EQ(DIAG_FETCH_TYPE_OUT_OF_RANGE, strict.m_state);
    EXPECT_EQ("FetchTypeNotSupported", strict.m_key);

    // The result is opened anew after this switch, so the steps below start before row 1.
    TestDriverScript::s_strictForwardOnly = false;
    Open(Numbers(20));
    int32_t value = 0;
    int64_t length = 0;
    Bind(1, SQL_C_SLONG, &value, 0, &length, &length);
    // Each step starts where the last accepted one ended: absolute 7 gives 70, relative 3 goes to
    // row 10, relative 1 to row 11. The refused steps in between leave the cursor there: relative
    // 0 and -1 do not move forward, absolute 5 lies behind, and first, prior and last are refused
    // outright. Next then gives row 12 and absolute 15 gives 150.
    const struct
    {
        uint16_t m_orientation;
        int64_t m_offset;
        int32_t m_value; // 0: refused with HY106
    } steps[] = {
        {SQL_FETCH_ABSOLUTE, 7, 70},  {SQL_FETCH_RELATIVE, 3, 100}, {SQL_FETCH_RELATIVE, 1, 110},
        {SQL_FETCH_RELATIVE, 0, 0},   {SQL_FETCH_RELATIVE, -1, 0},  {SQL_FETCH_ABSOLUTE, 5, 0},
        {SQL_FETCH_FIRST, 1, 0},      {SQL_FETCH_PRIOR, 1, 0},      {SQL_FETCH_LAST, 1, 0},
        {SQL_FETCH_NEXT, 0, 120},     {SQL_FETCH_ABSOLUTE, 15, 150},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.m_orientation) + " " + std::to_string(step.m_offset));
        // Must survive a refused step, which shows that the refusal wrote nothing into the bound
        // buffer.
        value = -1;
        const Raised raised = Raises([&] { Fetch(1, nullptr, nullptr, step.m_orientation, step.m_offset); });
        if (0 == step.m_value)
        {
            EXPECT_EQ("FetchTypeNotSupported", raised.m_key);
            EXPECT_EQ(-1, value);
        }
        else
        {
            EXPECT_FALSE(raised.m_raised) << raised.m_key;
            EXPECT_EQ(step.m_value, value);
        }
    }
    // From here relative 30 aims at row 45 of a result of 20.
    EXPECT_EQ(15u, m_cursor->GetCurrentRow());
    // Skipping past the end leaves nothing to fetch.
    EXPECT_EQ(SQL_NO_DATA, Fetch(1, nullptr, nullptr, SQL_FETCH_RELATIVE, 30));
    TestDriverScript::Reset();
}

// One row of row-wise bound buffers.
struct BoundRow
{
    // In row-wise binding each bound address advances by the size of this whole struct, padding
    // included, from one row to the next. The name's length and indicator are separate members so
    // that the test can tell which one the cursor writes.
    int32_t m_id;
    int64_t m_idLength;
    char m_name[6];
    int64_t m_nameLength;
    int64_t m_nameIndicator;
};

TEST_F(CursorTest, RowAndColumnWiseBuffersWithABindOffset)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_VARCHAR, 20}};
    script.m_rows = {{TestCell::Of<int32_t>(1), TestCell::Bytes("a")},
                     {TestCell::Null(), TestCell::Bytes("bb")},
                     {TestCell::Of<int32_t>(3), TestCell::Null()},
                     {TestCell::Of<int32_t>(4), TestCell::Bytes("dddd")},
                     {TestCell::Of<int32_t>(5), TestCell::Bytes("eeeee")},
                     {TestCell::Of<int32_t>(6), TestCell::Bytes("ffffff")}};

    // Row-wise, shifted one row on by the bind offset.
    Open(script);
    BoundRow rows[4];
    // A pattern no fetched value has, so that the skipped first element can be recognised.
    std::memset(rows, 0x5A, sizeof(rows));
    // In bytes, and added to each bound address: the pointers name rows[0], so the first fetched
    // row lands in rows[1]. That is why three rows need four elements.
    int64_t bindOffset = sizeof(BoundRow);
    ARD().GetHeader().SetBindType(sizeof(BoundRow));
    ARD().GetHeader().SetBindOffsetPtr(&bindOffset);
    // Length and indicator share one address, so it holds 4 for a number and SQL_NULL_DATA for a
    // null.
    Bind(1, SQL_C_SLONG, &rows[0].m_id, 0, &rows[0].m_idLength, &rows[0].m_idLength);
    Bind(2, SQL_C_CHAR, rows[0].m_name, sizeof(rows[0].m_name), &rows[0].m_nameLength, &rows[0].m_nameIndicator);
    uint16_t statuses[3] = {};
    EXPECT_EQ(SQL_SUCCESS, Fetch(3, statuses));
    EXPECT_EQ(0x5A5A5A5A, rows[0].m_id) << "the bind offset skips the first row";
    EXPECT_EQ(1, rows[1].m_id);
    EXPECT_EQ(4, rows[1].m_idLength);
    EXPECT_STREQ("a", rows[1].m_name);
    EXPECT_EQ(1, rows[1].m_nameLength);
    // With an indicator of its own, a value that is not null sets it to 0 and puts its length in
    // the other buffer.
    EXPECT_EQ(0, rows[1].m_nameIndicator);
    EXPECT_EQ(SQL_NULL_DATA, rows[2].m_idLength);
    EXPECT_STREQ("bb", rows[2].m_name);
    EXPECT_EQ(3, rows[3].m_id);
    EXPECT_EQ(SQL_NULL_DATA, rows[3].m_nameIndicator);

    // Column-wise, the next rowset of the same result after a rebind.
    ARD().GetHeader().SetBindType(SQL_BIND_BY_COLUMN);
    // The descriptor keeps the address of this variable, so changing the variable is enough; the
    // header needs no second call.
    bindOffset = 0;
    int32_t ids[3] = {};
    int64_t idLengths[3] = {};
    // Room for four characters and the terminator: "dddd" just fits, while "eeeee" and "ffffff"
    // lose their ends.
    char names[3][5] = {};
    int64_t nameLengths[3] = {};
    Bind(1, SQL_C_SLONG, ids, 0, idLengths, idLengths);
    // In column-wise binding the buffer length is also the distance between rows, so it has to be
    // the size of one element, 5, not of the whole array.
    Bind(2, SQL_C_CHAR, names, sizeof(names[0]), nameLengths, nameLengths);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, statuses));
    EXPECT_EQ((std::vector<int32_t>{4, 5, 6}), std::vector<int32_t>(ids, ids + 3));
    EXPECT_STREQ("dddd", names[0]);
    EXPECT_STREQ("eeee", names[1]);
    EXPECT_STREQ("ffff", names[2]);
    EXPECT_EQ((std::vector<int64_t>{4, 5, 6}), std::vector<int64_t>(nameLengths, nameLengths + 3))
        << "a truncated bound value reports its whole length";
    EXPECT_EQ((std::vector<uint16_t>{0, SQL_ROW_SUCCESS_WITH_INFO, SQL_ROW_SUCCESS_WITH_INFO}),
              std::vector<uint16_t>(statuses, statuses + 3));
    // Rows are numbered within the rowset: rows 5 and 6 of the result are reported as 2 and 3.
    EXPECT_EQ((std::vector<CellDiagnostic>{{"01004", 2, 2}, {"01004", 3, 2}}), Diagnostics());
}

// A GUID has a fixed size in C, so the buffer length given when binding must not serve as the
// distance between rows. A length of 1 taken at its word would make the rows overlap, and 0 would
// put them all in the first element.
TEST_F(CursorTest, GuidsFillWholeSixteenByteElementsWhateverTheBufferLength)
{
    const char* const texts[] = {"00000001-0002-0003-0405-060708090a0b", "10000001-0002-0003-0405-060708090a0b",
                                 "20000001-0002-0003-0405-060708090a0b"};
    TestResultScript script;
    script.m_columns = {{SQL_GUID}};
    for (const char* text : texts)
    {
        script.m_rows.push_back({TestCell::Of(TDWGuid(text, true))});
    }
    for (const int64_t bufferLength : {int64_t(0), int64_t(sizeof(SQLGUID)), int64_t(1)})
    {
        SCOPED_TRACE(bufferLength);
        Open(script);
        // One element more than the rowset, filled with a pattern to catch a write past the third
        // row.
        SQLGUID guids[4];
        std::memset(guids, 0xEE, sizeof(guids));
        int64_t lengths[3] = {};
        Bind(1, SQL_C_GUID, guids, bufferLength, lengths, lengths);
        ASSERT_EQ(SQL_SUCCESS, Fetch(3));
        for (int row = 0; row < 3; ++row)
        {
            // The texts differ only in their first digit, so the expected Data1 goes 0x00000001,
            // 0x10000001, 0x20000001.
            EXPECT_EQ(0x00000001u + 0x10000000u * static_cast<uint32_t>(row), guids[row].Data1) << row;
            EXPECT_EQ(2u, guids[row].Data2) << row;
            EXPECT_EQ(0x0B, guids[row].Data4[7]) << row;
            EXPECT_EQ(static_cast<int64_t>(sizeof(SQLGUID)), lengths[row]) << row;
        }
        EXPECT_EQ(0xEEEEEEEEu, guids[3].Data1) << "written past the rowset";
    }
}

// Compares the address of the column's converter between fetches to see whether it was kept, then
// changes the binding and checks that the new type is used. Each successful fetch takes one row,
// so the values 20, 30 and 40 also show how far the cursor has moved.
TEST_F(CursorTest, ConvertersAreRebuiltOnlyWhenTheBindingChanges)
{
    ObservedCursor& cursor = Open(Numbers(5));
    int32_t value = 0;
    char text[8] = {};
    int64_t length = 0;
    Bind(1, SQL_C_SLONG, &value, 0, &length, &length);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    const void* first = cursor.BoundConverterOf(1);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(first, cursor.BoundConverterOf(1));
    EXPECT_EQ(20, value);

    Bind(1, SQL_C_CHAR, text, sizeof(text), &length, &length);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_STREQ("30", text);
    // The length counts the two characters without the terminator.
    EXPECT_EQ(2, length);

    // A C type the column cannot become fails the fetch before a row moves.
    Bind(1, SQL_C_GUID, text, sizeof(text), &length, &length);
    // Caught by hand because Raised keeps only the state and the key, and the column number
    // matters here too.
    try
    {
        Fetch(1);
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, e.GetStateKey());
        EXPECT_EQ("DataConvNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(1, e.GetColumnNumber());
    }
    Bind(1, SQL_C_SLONG, &value, 0, &length, &length);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    // Rows 1 to 3 were fetched before the refusal, so row 4 must come next.
    EXPECT_EQ(40, value) << "the refused fetch moved no row";
}

// A result of rows of an INTEGER (10 times the row number) and a VARCHAR
// ("r" and the row number).
TestResultScript NumbersAndNames(int in_rows)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_VARCHAR, 100}};
    for (int row = 1; row <= in_rows; ++row)
    {
        script.m_rows.push_back({TestCell::Of<int32_t>(10 * row), TestCell::Bytes("r" + std::to_string(row))});
    }
    return script;
}

// SetDescField takes integer fields in the pointer argument itself. The parameter is signed
// because some ODBC type codes are negative.
void* AsPointer(intptr_t in_value)
{
    return reinterpret_cast<void*>(in_value);
}

// The cursor looks at the bindings again only when the ARD changed since its
// last fetch: each way of changing them between two fetches must be seen by
// the second.
TEST_F(CursorTest, EveryChangeOfTheBindingsBetweenFetchesIsSeen)
{
    // Made afresh for each case, so what the second fetch did not write still shows the first
    // fetch's value or these defaults.
    struct Buffers
    {
        int32_t m_number = -1;
        char m_text[8] = {};
        int64_t m_lengths[2] = {};
    };
    // A change to make between two fetches of one row, and what the buffers hold afterwards. Row 2
    // would bring the number 20, so an expected 10 means that the second fetch no longer wrote the
    // number.
    struct ChangeCase
    {
        const char* m_name;
        std::function<void(AppDescriptor&, Buffers&)> m_change;
        // The buffers after the second fetch.
        int32_t m_number;
        const char* m_text;
    };
    const ChangeCase cases[] = {
        {"binding another column",
         [](AppDescriptor& io_ard, Buffers& io_buffers) {
             // Binds a second column while the first stays bound, so the second fetch fills both:
             // 20 and "r2".
             io_ard.SqlBindCol(2, SQL_C_CHAR, sizeof(io_buffers.m_text), io_buffers.m_text, &io_buffers.m_lengths[1],
                               &io_buffers.m_lengths[1]);
         },
         20, "r2"},
        {"unbinding the column",
         [](AppDescriptor& io_ard, Buffers&) { io_ard.DropRecord(1); }, 10, ""},
        {"unbinding every column through the record count",
         [](AppDescriptor& io_ard, Buffers&) {
             // A count of 0 removes all the records. SetField reads the value through its address,
             // unlike SetDescField in the cases below, which gets it in the pointer itself.
             int16_t none = 0;
             io_ard.SetField(0, SQL_DESC_COUNT, &none, SQL_IS_SMALLINT);
         },
         10, ""},
        {"a null data pointer set on the descriptor",
         [](AppDescriptor& io_ard, Buffers&) { io_ard.SetDescField(1, SQL_DESC_DATA_PTR, nullptr, SQL_IS_POINTER); },
         10, ""},
        {"the record retyped field by field on the descriptor",
         [](AppDescriptor& io_ard, Buffers& io_buffers) {
             // The data pointer is set last because in ODBC changing a field such as the type
             // unbinds the record. Column 1 then goes into the text buffer as "20", and the number
             // keeps its 10.
             io_ard.SetDescField(1, SQL_DESC_CONCISE_TYPE, AsPointer(SQL_C_CHAR), SQL_IS_SMALLINT);
             io_ard.SetDescField(1, SQL_DESC_OCTET_LENGTH, AsPointer(sizeof(io_buffers.m_text)), SQL_IS_INTEGER);
             io_ard.SetDescField(1, SQL_DESC_DATA_PTR, io_buffers.m_text, SQL_IS_POINTER);
         },
         10, "20"},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Clears the bindings of the previous case, whose buffers no longer exist.
        int16_t none = 0;
        ARD().SetField(0, SQL_DESC_COUNT, &none, SQL_IS_SMALLINT);
        Open(NumbersAndNames(3));
        Buffers buffers;
        Bind(1, SQL_C_SLONG, &buffers.m_number, 0, &buffers.m_lengths[0], &buffers.m_lengths[0]);
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        // Makes sure the first binding was really in use before it is changed; otherwise an
        // unchanged 10 would prove nothing.
        ASSERT_EQ(10, buffers.m_number);
        c.m_change(ARD(), buffers);
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        EXPECT_EQ(c.m_number, buffers.m_number);
        EXPECT_STREQ(c.m_text, buffers.m_text);
    }
}

// Only the rowset size changes between the two fetches, from 2 to 1. Since the bindings do not
// change, the cursor cannot rely on a changed descriptor to work out again which columns
// SQLGetData may read.
TEST_F(CursorTest, SQLGetDataAfterARowsetOfSeveralRowsTakesTheColumnsAgain)
{
    Open(NumbersAndNames(4));
    int32_t numbers[2] = {};
    int64_t lengths[2] = {};
    Bind(1, SQL_C_SLONG, numbers, 0, lengths, lengths);
    ASSERT_EQ(SQL_SUCCESS, Fetch(2));
    EXPECT_EQ(20, numbers[1]);
    // The same bindings, one row: the unbound column may be read again.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(30, numbers[0]);
    char text[8] = {};
    int64_t length = 0;
    // Column 2 was never bound. The two fetches took rows 1 and 2, then row 3, so its text is
    // "r3".
    const GetDataOutcome outcome = GetData(2, SQL_C_CHAR, text, sizeof(text), &length);
    EXPECT_EQ(SQL_SUCCESS, outcome.m_rc) << outcome.m_key;
    EXPECT_STREQ("r3", text);
}

// All 150 cells are cut, so the collected warnings reach the limit of a batch once: 100 are posted
// there and the remaining 50 afterwards. Splitting them must not lose, repeat or reorder a record.
TEST_F(CursorTest, TruncationsArePostedInBatchesOfAHundredCells)
{
    ObservedCursor& cursor = Open(Texts(std::vector<std::string>(150, "abcdef")));
    // Four bytes for each row: three characters of "abcdef" and the terminator.
    std::vector<char> names(150 * 4);
    std::vector<int64_t> lengths(150);
    std::vector<uint16_t> statuses(150);
    Bind(1, SQL_C_CHAR, names.data(), 4, lengths.data(), lengths.data());
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(150, statuses.data()));
    EXPECT_EQ((std::vector<size_t>{100, 50}), cursor.m_truncationBatches);
    const std::vector<CellDiagnostic> records = Diagnostics();
    ASSERT_EQ(150u, records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        // Row numbers run on across the two batches, so record 101 names row 101.
        EXPECT_EQ((CellDiagnostic{"01004", static_cast<int64_t>(i + 1), 1}), records[i]);
    }
    EXPECT_EQ(std::vector<uint16_t>(150, SQL_ROW_SUCCESS_WITH_INFO), statuses);
    EXPECT_EQ(std::vector<int64_t>(150, 6), lengths);
    // The last row starts at byte 596, which also shows that the distance between rows stayed 4 to
    // the end.
    EXPECT_STREQ("abc", &names[149 * 4]);
}

// Each row but the last has one bad cell of a different kind: a cut text, a number too large for
// the integer, a lost fraction and a null with nowhere to report it. Warnings leave the row usable
// with SQL_ROW_SUCCESS_WITH_INFO, while errors make it SQL_ROW_ERROR.
TEST_F(CursorTest, RowStatusesFollowTheWorstCellOfEachRow)
{
    TestResultScript script;
    script.m_columns = {{SQL_VARCHAR, 20}, {SQL_DOUBLE}, {SQL_INTEGER}};
    script.m_rows = {{TestCell::Bytes("abcdefgh"), TestCell::Of<double>(1.0), TestCell::Of<int32_t>(1)},
                     {TestCell::Bytes("ab"), TestCell::Of<double>(1e20), TestCell::Of<int32_t>(2)},
                     {TestCell::Bytes("ab"), TestCell::Of<double>(2.5), TestCell::Of<int32_t>(3)},
                     {TestCell::Bytes("ab"), TestCell::Of<double>(3.0), TestCell::Null()},
                     {TestCell::Bytes("ab"), TestCell::Of<double>(4.0), TestCell::Of<int32_t>(5)}};
    Open(script);
    // "ab" fits into four bytes, so only row 1 is cut here.
    char names[5][4] = {};
    int64_t nameLengths[5] = {};
    int32_t numbers[5] = {};
    int64_t numberLengths[5] = {};
    int32_t last[5] = {};
    Bind(1, SQL_C_CHAR, names, sizeof(names[0]), nameLengths, nameLengths);
    Bind(2, SQL_C_SLONG, numbers, 0, numberLengths, numberLengths);
    // No indicator: a null value fails its row.
    Bind(3, SQL_C_SLONG, last, 0, nullptr, nullptr);
    uint16_t statuses[5] = {};
    // Two of the five rows fail, but the fetch as a whole still returns a success with
    // information.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(5, statuses));
    EXPECT_EQ((std::vector<uint16_t>{SQL_ROW_SUCCESS_WITH_INFO, SQL_ROW_ERROR, SQL_ROW_SUCCESS_WITH_INFO, SQL_ROW_ERROR,
                                     SQL_ROW_SUCCESS}),
              std::vector<uint16_t>(statuses, statuses + 5));
    EXPECT_EQ((std::vector<CellDiagnostic>{{"01004", 1, 1}, {"22003", 2, 2}, {"01S07", 3, 2}, {"22002", 4, 3}}),
              Diagnostics());
    EXPECT_EQ(5, last[4]) << "a failed row does not stop the rowset";

    // Every row failing fails the fetch.
    Diag().Clear();
    script.m_rows = {{TestCell::Bytes("x"), TestCell::Of<double>(1e20), TestCell::Of<int32_t>(1)},
                     {TestCell::Bytes("y"), TestCell::Of<double>(-1e30), TestCell::Of<int32_t>(2)}};
    // The bindings belong to the descriptor, so the new result is fetched into the same buffers
    // without binding again.
    Open(script);
    // The rowset has room for three rows and the result holds two, both failing. The missing third
    // row does not count as a success, so the fetch returns SQL_ERROR.
    EXPECT_EQ(SQL_ERROR, Fetch(3, statuses));
    EXPECT_EQ((std::vector<uint16_t>{SQL_ROW_ERROR, SQL_ROW_ERROR, SQL_ROW_NOROW}),
              std::vector<uint16_t>(statuses, statuses + 3));
}

TEST_F(CursorTest, DefaultTypesTakeTheColumnsOwnAndTheCursorClosesItsResult)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_VARCHAR, 20}};
    script.m_rows = {{TestCell::Of<int32_t>(-7), TestCell::Bytes("abcdefgh")}};
    Open(script);
    // Taken now to read the close count after the cursor is gone, so the result has to outlive the
    // cursor.
    TestResult& result = Result();
    int32_t number = 0;
    char text[5] = {};
    int64_t numberLength = 0;
    int64_t textLength = 0;
    // SQL_C_DEFAULT leaves the choice to the column's SQL type: INTEGER arrives as a four-byte
    // integer and VARCHAR as characters.
    Bind(1, SQL_C_DEFAULT, &number, 0, &numberLength, &numberLength);
    Bind(2, SQL_C_DEFAULT, text, sizeof(text), &textLength, &textLength);
    uint16_t status = UNTOUCHED;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(1, &status));
    EXPECT_EQ(-7, number);
    EXPECT_EQ(4, numberLength);
    EXPECT_STREQ("abcd", text);
    // The whole length of "abcdefgh", though only four characters and the terminator fit.
    EXPECT_EQ(8, textLength);
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, status);
    EXPECT_EQ((std::vector<CellDiagnostic>{{"01004", 1, 2}}), Diagnostics());

    // Fetching the only row does not close the result.
    EXPECT_EQ(0, result.GetCloseCount());
    // Destroying the cursor closes the result, and the count of 1 shows that it happens exactly
    // once.
    m_cursor.reset();
    EXPECT_EQ(1, result.GetCloseCount());
}

} // namespace
