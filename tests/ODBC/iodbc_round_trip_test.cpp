// Round trips of an application through iODBC (4-byte wide text) to the test
// driver library and its sample tables: bound columns fetched in rowsets of
// both binding kinds, a long value read in parts, several results of one
// execution, parameter arrays and data sent at execution into the sink
// table, catalog functions, diagnostics of a refused statement and the row
// descriptor a query leaves. iODBC calls only the driver's wide functions
// and converts the application's ANSI calls itself.
#include "iodbc_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The sample table documents' long body: 100000 characters, 110000 bytes in
// UTF-8.
std::wstring LongBody()
{
    std::wstring body;
    for (int i = 0; i < 10000; ++i)
    {
        // One round adds ten characters, of which the first takes two bytes in UTF-8, so 11 bytes.
        // That two-byte character is what lets a part of the narrow reading end in the middle of a
        // character.
        body += L"\u00C0BCDEFGHIJ";
    }
    return body;
}

// Stands for NULL in the rows that Rows returns, so that NULL and an empty string stay apart in
// comparisons. A cell holding this very text would look the same.
const std::wstring NULL_CELL = L"<null>";

std::string TypeName(SQLSMALLINT in_type)
{
    return (SQL_C_WCHAR == in_type) ? "Wide" : "Narrow";
}

// Cases of the parameterised tests are named by what they print.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& in_info)
{
    // The printer picks up the PrintTo overload declared beside each case type. What that prints
    // becomes part of a test name, so it must consist of letters, digits and underscores and
    // differ between the cases of one suite.
    return ::testing::PrintToString(in_info.param);
}

// The sample tables are switched on by the data source's own line in odbc.ini, so the connection
// string only has to name the data source. Every test starts with one connected statement, and
// Rows, RowsAndClose and Query work on it.
class IODBCRoundTripTest : public FerrowTest::IODBCTest
{
protected:
    IODBCRoundTripTest() : IODBCTest("ferrow-iodbc-round-trip-", "SampleData=1\n") {}

    void SetUp() override
    {
        IODBCTest::SetUp();
        Connect("DSN=FerrowDSN;");
    }

    /// The rows of the current result, every cell read as wide text.
    std::vector<std::vector<std::wstring>> Rows()
    {
        std::vector<std::vector<std::wstring>> rows;
        SQLSMALLINT columns = 0;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. A failure is recorded and whatever was read is still returned.
        EXPECT_EQ(SQL_SUCCESS, m_dm.NumResultCols(m_statement, &columns));
        SQLRETURN fetched = SQL_SUCCESS;
        while (SQL_SUCCEEDED(fetched = m_dm.Fetch(m_statement)))
        {
            std::vector<std::wstring> row;
            for (SQLUSMALLINT column = 1; column <= columns; ++column)
            {
                // A fresh zeroed buffer of 8192 characters for each cell. A longer value would
                // come back cut, with SQL_SUCCESS_WITH_INFO, and fail the check; the longest one
                // read this way is the 5000 characters of the parameter array test.
                std::vector<wchar_t> cell(8192, 0);
                SQLLEN length = 0;
                EXPECT_EQ(SQL_SUCCESS, m_dm.GetData(m_statement, column, SQL_C_WCHAR, cell.data(),
                                                    cell.size() * sizeof(wchar_t), &length))
                    << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
                row.push_back(SQL_NULL_DATA == length ? NULL_CELL : std::wstring(cell.data()));
            }
            rows.push_back(row);
        }
        // Fetching ends on an error as well as at the end of the rows; only SQL_NO_DATA means that
        // the result was read to its end.
        EXPECT_EQ(SQL_NO_DATA, fetched) << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
        return rows;
    }

    /// The rows of the current result, the cursor closed after them.
    std::vector<std::vector<std::wstring>> RowsAndClose()
    {
        // Rows leaves the cursor open on purpose: closing it discards the results still waiting,
        // so a test that goes on with SQLMoreResults calls Rows, and one that reuses the statement
        // for something else calls this.
        const std::vector<std::vector<std::wstring>> rows = Rows();
        EXPECT_EQ(SQL_SUCCESS, m_dm.CloseCursor(m_statement));
        return rows;
    }

    /// The rows of a query's result.
    std::vector<std::vector<std::wstring>> Query(const std::string& in_query)
    {
        ExecDirect(in_query);
        return RowsAndClose();
    }
};

// The sample table numbers through bound columns: n as a 4-byte integer, the
// label as narrow or wide text.
struct BoundFetchCase
{
    SQLULEN rowsetSize;
    bool isRowWise;
    SQLSMALLINT labelType;
};

// A row of the row-wise binding; the label holds 16 wide characters and the
// terminator.
struct BoundRow
{
    // In row-wise binding the address of a value and that of its indicator both move on by
    // sizeof(BoundRow) from one row to the next, so the indicators have to live in this struct
    // beside the values.
    SQLINTEGER n;
    SQLLEN nIndicator;
    // Declared as bytes so that one buffer serves both text types, and aligned because it is read
    // through a wchar_t pointer. Its 68 bytes are a multiple of 4, so labels placed one after
    // another in the column-wise array keep that alignment too.
    alignas(wchar_t) char label[17 * sizeof(wchar_t)];
    SQLLEN labelIndicator;
};

// Gives names such as ColumnWise50RowsWide; the three parts together keep the cases apart.
void PrintTo(const BoundFetchCase& in_case, std::ostream* out_stream)
{
    *out_stream << (in_case.isRowWise ? "RowWise" : "ColumnWise") << in_case.rowsetSize << "Rows"
                << TypeName(in_case.labelType);
}

class IODBCBoundFetchTest : public IODBCRoundTripTest, public ::testing::WithParamInterface<BoundFetchCase>
{
};

// Reads up to the terminator. Narrow text is widened byte by byte, which is right for ASCII such
// as "row 12" but would not decode UTF-8.
std::wstring LabelText(const char* in_buffer, SQLSMALLINT in_type)
{
    if (SQL_C_WCHAR == in_type)
    {
        return std::wstring(reinterpret_cast<const wchar_t*>(in_buffer));
    }
    const std::string narrow(in_buffer);
    return std::wstring(narrow.begin(), narrow.end());
}

TEST_P(IODBCBoundFetchTest, EveryRowArrivesOnceInOrder)
{
    const BoundFetchCase& given = GetParam();
    const SQLULEN size = given.rowsetSize;
    // The vectors get their full size here and are not resized afterwards: the statement keeps raw
    // pointers into them from the binding to the last fetch.
    std::vector<BoundRow> rows(size);
    // 0xFFFF is no row status value, so an entry that was not written shows up in the checks
    // below.
    std::vector<SQLUSMALLINT> status(size, 0xFFFF);
    SQLULEN fetchedCount = 0;
    ASSERT_EQ(SQL_SUCCESS,
              m_dm.SetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(size), 0));
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0));
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetchedCount, 0));

    // Column-wise, each field of the rows above has an array of its own.
    std::vector<SQLINTEGER> numbers(size);
    std::vector<SQLLEN> numberIndicators(size);
    // Column-wise, the driver finds the next label by adding the buffer length given to
    // SQLBindCol. The 68 bytes used here, in the binding and in the loop's index must therefore
    // stay the same.
    std::vector<char> labels(size * sizeof BoundRow::label);
    std::vector<SQLLEN> labelIndicators(size);
    if (given.isRowWise)
    {
        // The row size replaces the default, column-wise binding. Only the first row's addresses
        // are bound; row i is found i * sizeof(BoundRow) bytes further on.
        ASSERT_EQ(SQL_SUCCESS, m_dm.SetStmtAttr(m_statement, SQL_ATTR_ROW_BIND_TYPE,
                                                reinterpret_cast<SQLPOINTER>(sizeof(BoundRow)), 0));
        ASSERT_EQ(SQL_SUCCESS, m_dm.BindCol(m_statement, 1, SQL_C_LONG, &rows[0].n, 0, &rows[0].nIndicator));
        ASSERT_EQ(SQL_SUCCESS, m_dm.BindCol(m_statement, 2, given.labelType, rows[0].label, sizeof BoundRow::label,
                                            &rows[0].labelIndicator));
    }
    else
    {
        ASSERT_EQ(SQL_SUCCESS, m_dm.BindCol(m_statement, 1, SQL_C_LONG, numbers.data(), 0, numberIndicators.data()));
        ASSERT_EQ(SQL_SUCCESS, m_dm.BindCol(m_statement, 2, given.labelType, labels.data(), sizeof BoundRow::label,
                                            labelIndicators.data()));
    }
    ExecDirect("SELECT * FROM numbers");

    SQLINTEGER expected = 1;
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCESS == (fetched = m_dm.Fetch(m_statement)))
    {
        // The table has 1000 rows, so 1001 - expected are left before this rowset. With 64 rows a
        // time, 15 full rowsets bring 960; expected is then 961 and the last one must hold 40.
        ASSERT_EQ(std::min<SQLULEN>(size, 1001 - expected), fetchedCount);
        for (SQLULEN i = 0; i < fetchedCount; ++i, ++expected)
        {
            const SQLINTEGER n = given.isRowWise ? rows[i].n : numbers[i];
            const char* label = given.isRowWise ? rows[i].label : &labels[i * sizeof BoundRow::label];
            const SQLLEN labelLength = given.isRowWise ? rows[i].labelIndicator : labelIndicators[i];
            const std::wstring expectedLabel = L"row " + std::to_wstring(expected);
            ASSERT_EQ(expected, n);
            ASSERT_EQ(expectedLabel, LabelText(label, given.labelType));
            const SQLLEN unit = (SQL_C_WCHAR == given.labelType) ? sizeof(wchar_t) : 1;
            // The indicator holds bytes without the terminator: "row 1000" gives 8 as narrow and
            // 32 as wide text.
            ASSERT_EQ(static_cast<SQLLEN>(expectedLabel.size()) * unit, labelLength);
            ASSERT_EQ(SQL_ROW_SUCCESS, status[i]);
        }
        // A last rowset that is not full.
        for (SQLULEN i = fetchedCount; i < size; ++i)
        {
            // Reached with a rowset of 64 only, where entries 40 to 63 of the last fetch have no
            // row; sizes 1 and 50 divide 1000 evenly.
            ASSERT_EQ(SQL_ROW_NOROW, status[i]);
        }
    }
    EXPECT_EQ(SQL_NO_DATA, fetched) << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    // One past the last number, which shows that 1000 rows were counted; without it an empty
    // result would pass.
    EXPECT_EQ(1001, expected);
}

INSTANTIATE_TEST_SUITE_P(RowsetsAndBindings, IODBCBoundFetchTest,
                         ::testing::Values(BoundFetchCase{1, false, SQL_C_CHAR}, BoundFetchCase{50, false, SQL_C_WCHAR},
                                           BoundFetchCase{1, true, SQL_C_WCHAR}, BoundFetchCase{50, true, SQL_C_CHAR},
                                           BoundFetchCase{64, true, SQL_C_WCHAR}),
                         CaseName<BoundFetchCase>);

// documents' long body through SQLGetData in parts of a buffer's size.
struct PartsCase
{
    SQLSMALLINT type;
    SQLLEN bufferLength;
};

// The buffer length is part of the name because two cases share each text type.
void PrintTo(const PartsCase& in_case, std::ostream* out_stream)
{
    *out_stream << TypeName(in_case.type) << "Into" << in_case.bufferLength << "Bytes";
}

class IODBCGetDataPartsTest : public IODBCRoundTripTest, public ::testing::WithParamInterface<PartsCase>
{
};

TEST_P(IODBCGetDataPartsTest, TheLongBodyReassemblesExactly)
{
    const PartsCase& given = GetParam();
    const std::wstring body = LongBody();
    // Both sides are compared as raw bytes: 400000 for the wide form, the body's own memory at 4
    // bytes a character, and 110000 for the narrow one.
    const std::string expected = (SQL_C_WCHAR == given.type)
                                     ? std::string(reinterpret_cast<const char*>(body.data()), body.size() * 4)
                                     : FerrowTest::ToUtf8(body);
    const SQLLEN unit = (SQL_C_WCHAR == given.type) ? sizeof(wchar_t) : 1;
    ExecDirect("SELECT * FROM documents");
    ASSERT_EQ(SQL_SUCCESS, m_dm.Fetch(m_statement));
    // The long body is in the second row, so the first is passed over.
    ASSERT_EQ(SQL_SUCCESS, m_dm.Fetch(m_statement));

    std::vector<char> buffer(given.bufferLength);
    std::string bytes;
    SQLLEN length = 0;
    SQLRETURN got = SQL_SUCCESS_WITH_INFO;
    while (SQL_SUCCESS_WITH_INFO ==
           (got = m_dm.GetData(m_statement, 2, given.type, buffer.data(), given.bufferLength, &length)))
    {
        // Read straight after the call it belongs to, since the next SQLGetData replaces the
        // diagnostics.
        ASSERT_EQ("01004", m_dm.StateOf(SQL_HANDLE_STMT, m_statement));
        // What is left, or no total.
        if (SQL_NO_TOTAL != length)
        {
            // The length tells what was left before this part was copied, so it is compared before
            // the part is added: the first narrow call reports the full 110000.
            ASSERT_EQ(static_cast<SQLLEN>(expected.size() - bytes.size()), length);
        }
        // All but the terminator, which takes a whole code unit.
        bytes.append(buffer.data(), (given.bufferLength / unit - 1) * unit);
        // A cut part means that something remains. The check also ends the loop if truncation were
        // reported for ever. Each round adds 6 bytes from a 7-byte narrow buffer, 4092 from a
        // 4096-byte wide one and 8 from a 12-byte wide one.
        ASSERT_LT(bytes.size(), expected.size());
    }
    ASSERT_EQ(SQL_SUCCESS, got) << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    // The last part comes with plain SQL_SUCCESS and its own length. Narrow with 4096 bytes, 26
    // parts of 4095 make 106470 and 3530 are left. Wide with 12 bytes, the body divides evenly,
    // and the last 8 bytes still arrive as a whole part, not as an empty one after it.
    ASSERT_EQ(static_cast<SQLLEN>(expected.size() - bytes.size()), length);
    bytes.append(buffer.data(), length);
    // Once the value has been delivered completely, a further call on the same column finds
    // nothing more.
    EXPECT_EQ(SQL_NO_DATA, m_dm.GetData(m_statement, 2, given.type, buffer.data(), given.bufferLength, &length));
    // Compared inside EXPECT_TRUE so that a failure prints the byte count and not two texts of
    // over 100000 bytes.
    EXPECT_TRUE(expected == bytes) << bytes.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(BufferSizes, IODBCGetDataPartsTest,
                         ::testing::Values(PartsCase{SQL_C_CHAR, 4096}, PartsCase{SQL_C_CHAR, 7},
                                           PartsCase{SQL_C_WCHAR, 4096}, PartsCase{SQL_C_WCHAR, 12}),
                         CaseName<PartsCase>);

// A row count between two result sets. (iODBC refuses SQLGetData with 24000
// in a result set reached by SQLMoreResults from an execution whose first
// result was a row count: it keeps that statement in its executed state.)
TEST_F(IODBCRoundTripTest, OneExecutionGivesItsResultsInOrder)
{
    // The batch starts with a query so that its later result sets can be read. Sink is empty for a
    // new connection's test, so the third statement sees just the row inserted by the second.
    ExecDirect("SELECT 'one', 1; INSERT INTO sink VALUES (7, 'seven'); SELECT * FROM sink; SELECT 2, NULL");
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"one", L"1"}}), Rows());
    ASSERT_EQ(SQL_SUCCESS, m_dm.MoreResults(m_statement));
    SQLSMALLINT columns = -1;
    EXPECT_EQ(SQL_SUCCESS, m_dm.NumResultCols(m_statement, &columns));
    // No columns marks a result that is a row count and not a result set; Rows must not be called
    // on it, as there is no cursor to fetch from.
    EXPECT_EQ(0, columns);
    // Starts at -2 because -1 is itself a possible answer, meaning an unknown count.
    SQLLEN count = -2;
    EXPECT_EQ(SQL_SUCCESS, m_dm.RowCount(m_statement, &count));
    EXPECT_EQ(1, count);

    ASSERT_EQ(SQL_SUCCESS, m_dm.MoreResults(m_statement));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"7", L"seven"}}), Rows());
    ASSERT_EQ(SQL_SUCCESS, m_dm.MoreResults(m_statement));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"2", NULL_CELL}}), Rows());
    EXPECT_EQ(SQL_NO_DATA, m_dm.MoreResults(m_statement));
}

TEST_F(IODBCRoundTripTest, ParameterArraysSkipIgnoredSetsAndReportRefusedOnes)
{
    // The second set's id is NULL and the third is ignored.
    const SQLULEN sets = 4;
    SQLINTEGER ids[sets] = {1, 0, 3, 4};
    // The NULL indicator overrides the 0 in ids, so the second set really sends NULL for the id.
    SQLLEN idIndicators[sets] = {0, SQL_NULL_DATA, 0, 0};
    const std::wstring bodies[sets] = {L"Zo\u00EB", L"refused", L"ignored", std::wstring(5000, L'\u6771')};
    // Parameter arrays are bound column-wise by default, so each body gets a slot of 5001
    // characters: the longest text and its terminator. The zero fill supplies the terminators that
    // SQL_NTS relies on.
    std::vector<wchar_t> bodyBuffer(sets * 5001, 0);
    SQLLEN bodyIndicators[sets];
    for (SQLULEN i = 0; i < sets; ++i)
    {
        std::copy(bodies[i].begin(), bodies[i].end(), &bodyBuffer[i * 5001]);
        bodyIndicators[i] = SQL_NTS;
    }
    SQLUSMALLINT operations[sets] = {SQL_PARAM_PROCEED, SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    SQLUSMALLINT status[sets] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    SQLULEN processed = 0;
    ASSERT_EQ(SQL_SUCCESS,
              m_dm.SetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(sets), 0));
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetStmtAttr(m_statement, SQL_ATTR_PARAM_OPERATION_PTR, operations, 0));
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, status, 0));
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    ASSERT_EQ(SQL_SUCCESS,
              m_dm.BindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, ids, 0, idIndicators));
    // The buffer length, 20004 bytes, is the step from one set's body to the next and has to match
    // the slots of bodyBuffer. The column size of 5000 is in characters.
    ASSERT_EQ(SQL_SUCCESS, m_dm.BindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 5000, 0,
                                              bodyBuffer.data(), 5001 * sizeof(wchar_t), bodyIndicators));

    // The driver answers SQL_SUCCESS_WITH_INFO with the refused set's 23000,
    // but iODBC asks SQLNumResultCols after every execution, which clears
    // them, and answers SQL_SUCCESS: the status array tells.
    std::string insert = "INSERT INTO sink VALUES (?, ?)";
    ASSERT_TRUE(SQL_SUCCEEDED(m_dm.ExecDirect(m_statement, FerrowTest::Text(insert), SQL_NTS)))
        << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    EXPECT_EQ(SQL_PARAM_SUCCESS, status[0]);
    EXPECT_EQ(SQL_PARAM_ERROR, status[1]);
    EXPECT_EQ(SQL_PARAM_UNUSED, status[2]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, status[3]);
    // The count includes the refused and the ignored set, 4 in all, while the row count below has
    // only the 2 rows inserted.
    EXPECT_EQ(sets, processed);
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.RowCount(m_statement, &count));
    EXPECT_EQ(2, count);

    ASSERT_EQ(SQL_SUCCESS, m_dm.FreeStmt(m_statement, SQL_RESET_PARAMS));
    // The array size stays with the statement after the parameters are dropped, so it is set back
    // to 1 before a plain query runs on it.
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0));
    const std::vector<std::vector<std::wstring>> rows = Query("SELECT * FROM sink");
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ((std::vector<std::wstring>{L"1", bodies[0]}), rows[0]);
    EXPECT_EQ((std::vector<std::wstring>{L"4", bodies[3]}), rows[1]);
}

// A parameter sent at execution in pieces: the id whole, the body as narrow
// or wide text cut into pieces that may split a character's bytes.
struct PiecesCase
{
    SQLSMALLINT type;
    std::vector<std::string> pieces; // the bytes of each SQLPutData
    std::wstring expected;
};

// Both cases have three pieces, so their names differ by the text type alone; another three-piece
// case of the same type would need more in its name.
void PrintTo(const PiecesCase& in_case, std::ostream* out_stream)
{
    *out_stream << TypeName(in_case.type) << "In" << in_case.pieces.size() << "Pieces";
}

class IODBCPutDataTest : public IODBCRoundTripTest, public ::testing::WithParamInterface<PiecesCase>
{
};

// The text's memory as it stands, 4 bytes a character in the machine's byte order and without a
// terminator, because SQLPutData is given explicit byte lengths.
std::string Bytes(const std::wstring& in_text)
{
    return std::string(reinterpret_cast<const char*>(in_text.data()), in_text.size() * sizeof(wchar_t));
}

// The calls must come in this order: SQLExecute answers SQL_NEED_DATA, each SQLParamData names the
// next parameter wanted, SQLPutData supplies it, and the SQLParamData after the last piece carries
// out the insert.
TEST_P(IODBCPutDataTest, PiecesArriveJoined)
{
    const PiecesCase& given = GetParam();
    std::string insert = "INSERT INTO sink VALUES (?, ?)";
    ASSERT_EQ(SQL_SUCCESS, m_dm.Prepare(m_statement, FerrowTest::Text(insert), SQL_NTS));
    // Two ways of asking for data at execution, one for each parameter. The driver reads these
    // variables when the statement is executed, not when they are bound, so they have to live
    // until then.
    SQLLEN idIndicator = SQL_DATA_AT_EXEC;
    SQLLEN bodyIndicator = SQL_LEN_DATA_AT_EXEC(0);
    // The value pointers come back from SQLParamData as tokens.
    ASSERT_EQ(SQL_SUCCESS, m_dm.BindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                              reinterpret_cast<SQLPOINTER>(1), 0, &idIndicator));
    ASSERT_EQ(SQL_SUCCESS, m_dm.BindParameter(m_statement, 2, SQL_PARAM_INPUT, given.type, SQL_LONGVARCHAR, 100000, 0,
                                              reinterpret_cast<SQLPOINTER>(2), 0, &bodyIndicator));
    ASSERT_EQ(SQL_NEED_DATA, m_dm.Execute(m_statement)) << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;

    SQLPOINTER token = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, m_dm.ParamData(m_statement, &token));
    ASSERT_EQ(reinterpret_cast<SQLPOINTER>(1), token);
    SQLINTEGER id = 42;
    // A fixed-size value goes in a single call; only character and binary data may be sent in
    // pieces.
    ASSERT_EQ(SQL_SUCCESS, m_dm.PutData(m_statement, &id, sizeof id));
    ASSERT_EQ(SQL_NEED_DATA, m_dm.ParamData(m_statement, &token));
    ASSERT_EQ(reinterpret_cast<SQLPOINTER>(2), token);
    // Taken by copy, since SQLPutData wants a non-const pointer and the case itself is const.
    for (std::string piece : given.pieces)
    {
        ASSERT_EQ(SQL_SUCCESS, m_dm.PutData(m_statement, &piece[0], static_cast<SQLLEN>(piece.size())))
            << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    }
    ASSERT_EQ(SQL_SUCCESS, m_dm.ParamData(m_statement, &token))
        << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.RowCount(m_statement, &count));
    EXPECT_EQ(1, count);

    // Drops the bindings, whose value pointers are mere tokens and not addresses, before the
    // statement is used for the query.
    ASSERT_EQ(SQL_SUCCESS, m_dm.FreeStmt(m_statement, SQL_RESET_PARAMS));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"42", given.expected}}), Query("SELECT * FROM sink"));
}

INSTANTIATE_TEST_SUITE_P(TextForms, IODBCPutDataTest,
                         ::testing::Values(PiecesCase{SQL_C_WCHAR,
                                                      {Bytes(L"Zo"), Bytes(L"\u00EB & "), Bytes(L"\u6771\u4EAC")},
                                                      L"Zo\u00EB & \u6771\u4EAC"},
                                           // "Zoë & 東京" in UTF-8, cut inside the ë and inside the 東.
                                           PiecesCase{SQL_C_CHAR,
                                                      {"Zo\xC3", "\xAB & \xE6\x9D", "\xB1\xE4\xBA\xAC"},
                                                      L"Zo\u00EB & \u6771\u4EAC"}),
                         CaseName<PiecesCase>);

TEST_F(IODBCRoundTripTest, CatalogFunctionsListTheSampleTablesAndColumns)
{
    std::wstring schema = L"sample";
    std::wstring everyTable = L"%";
    ASSERT_EQ(SQL_SUCCESS,
              m_dm.TablesW(m_statement, nullptr, 0, &schema[0], SQL_NTS, &everyTable[0], SQL_NTS, nullptr, 0))
        << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    std::vector<std::vector<std::wstring>> tables = RowsAndClose();
    std::vector<std::wstring> names;
    for (const std::vector<std::wstring>& row : tables)
    {
        // Fatal, since the lines below index up to the fourth column.
        ASSERT_LE(4u, row.size());
        EXPECT_EQ(NULL_CELL, row[0]);
        EXPECT_EQ(L"sample", row[1]);
        EXPECT_EQ(L"TABLE", row[3]);
        names.push_back(row[2]);
    }
    // Sorted here so that the check does not depend on the order in which the driver lists the
    // tables.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"documents", L"numbers", L"people", L"sink"}), names);

    std::string pattern = "peo%";
    ASSERT_EQ(SQL_SUCCESS,
              m_dm.Tables(m_statement, nullptr, 0, nullptr, 0, FerrowTest::Text(pattern), SQL_NTS, nullptr, 0));
    tables = RowsAndClose();
    ASSERT_EQ(1u, tables.size());
    EXPECT_EQ(L"people", tables[0][2]);

    // Name, type, size, nullable and position of each of people's columns.
    std::string people = "people";
    ASSERT_EQ(SQL_SUCCESS,
              m_dm.Columns(m_statement, nullptr, 0, nullptr, 0, FerrowTest::Text(people), SQL_NTS, nullptr, 0))
        << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    const std::vector<std::vector<std::wstring>> columns = RowsAndClose();
    const std::vector<std::vector<std::wstring>> expected = {
        {L"id", std::to_wstring(SQL_INTEGER), std::to_wstring(SQL_NO_NULLS), L"1"},
        {L"name", std::to_wstring(SQL_VARCHAR), std::to_wstring(SQL_NULLABLE), L"2"},
        {L"score", std::to_wstring(SQL_DOUBLE), std::to_wstring(SQL_NULLABLE), L"3"}};
    ASSERT_EQ(expected.size(), columns.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // The cells are counted from 0 and the catalog's columns from 1: name, type, nullable and
        // position are columns 4, 5, 11 and 17, so indexes 3, 4, 10 and 16. Seventeen cells are
        // the least that makes the last index valid.
        ASSERT_LE(17u, columns[i].size());
        EXPECT_EQ(L"people", columns[i][2]);
        EXPECT_EQ(expected[i],
                  (std::vector<std::wstring>{columns[i][3], columns[i][4], columns[i][10], columns[i][16]}));
    }
    // Index 6 is the column size, here that of "name". Reading it needs no check of its own, as
    // the loop has already made sure of the row's width.
    EXPECT_EQ(L"64", columns[1][6]);
}

TEST_F(IODBCRoundTripTest, ARefusedQueryLeavesOneRecordReadableInBothForms)
{
    std::string query = "SELEKT * FROM people";
    ASSERT_EQ(SQL_ERROR, m_dm.ExecDirect(m_statement, FerrowTest::Text(query), SQL_NTS));
    const std::pair<std::string, std::string> narrow = m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
    EXPECT_EQ("42000", narrow.first);
    EXPECT_NE(std::string::npos, narrow.second.find("unsupported statement")) << narrow.second;
    // Reading a record does not use it up, so the same one can be fetched again in the other form.
    const std::pair<std::wstring, std::wstring> wide = m_dm.WideDiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
    EXPECT_EQ(L"42000", wide.first);
    // Widening byte by byte is a fair comparison as long as the message is ASCII.
    EXPECT_EQ(std::wstring(narrow.second.begin(), narrow.second.end()), wide.second);
    SQLINTEGER records = 0;
    // Record 0 is the header, which holds the number of records.
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetDiagField(SQL_HANDLE_STMT, m_statement, 0, SQL_DIAG_NUMBER, &records, 0, nullptr));
    EXPECT_EQ(1, records);

    // The statement is still usable, and its next execution clears the record.
    ExecDirect("SELECT 1");
    EXPECT_EQ("<none>", m_dm.StateOf(SQL_HANDLE_STMT, m_statement));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1"}}), Rows());
}

TEST_F(IODBCRoundTripTest, AQueryDescribesItsRowsThroughTheRowDescriptor)
{
    ExecDirect("SELECT * FROM people");
    // This descriptor belongs to the statement and goes with it, so the test does not free it.
    SQLHDESC ird = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetStmtAttr(m_statement, SQL_ATTR_IMP_ROW_DESC, &ird, 0, nullptr));
    SQLSMALLINT count = 0;
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetDescField(ird, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    // Fatal, because the loop below relies on records 1 to 3 being there.
    ASSERT_EQ(3, count);

    struct Column
    {
        const char* name;
        SQLSMALLINT type;
        SQLSMALLINT nullable;
    };
    const Column columns[] = {
        {"id", SQL_INTEGER, SQL_NO_NULLS}, {"name", SQL_VARCHAR, SQL_NULLABLE}, {"score", SQL_DOUBLE, SQL_NULLABLE}};
    for (SQLSMALLINT record = 1; record <= 3; ++record)
    {
        // Descriptor records count from 1, the array from 0.
        const Column& column = columns[record - 1];
        SCOPED_TRACE(column.name);
        SQLCHAR name[32] = {0};
        SQLINTEGER nameLength = 0;
        EXPECT_EQ(SQL_SUCCESS, m_dm.GetDescField(ird, record, SQL_DESC_NAME, name, sizeof name, &nameLength));
        EXPECT_EQ(column.name, std::string(reinterpret_cast<const char*>(name)));
        EXPECT_EQ(static_cast<SQLINTEGER>(std::strlen(column.name)), nameLength);

        wchar_t wideName[32] = {0};
        SQLSMALLINT wideNameLength = 0;
        SQLSMALLINT type = 0;
        SQLSMALLINT subType = -1;
        SQLLEN length = 0;
        SQLSMALLINT precision = 0;
        SQLSMALLINT scale = 0;
        SQLSMALLINT nullable = -1;
        // The name buffer is given in characters here, 32, unlike the ANSI field call above, whose
        // size is in bytes.
        EXPECT_EQ(SQL_SUCCESS, m_dm.GetDescRecW(ird, record, wideName, 32, &wideNameLength, &type, &subType, &length,
                                                &precision, &scale, &nullable));
        EXPECT_EQ(std::wstring(column.name, column.name + std::strlen(column.name)), std::wstring(wideName));
        EXPECT_EQ(column.type, type);
        EXPECT_EQ(column.nullable, nullable);

        SQLSMALLINT conciseType = 0;
        EXPECT_EQ(SQL_SUCCESS, m_dm.GetDescField(ird, record, SQL_DESC_CONCISE_TYPE, &conciseType, 0, nullptr));
        // The concise type equals the type for these columns; the two differ for date, time and
        // interval types, which the table does not have.
        EXPECT_EQ(column.type, conciseType);
    }
    SQLLEN nameLength = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetDescField(ird, 2, SQL_DESC_LENGTH, &nameLength, 0, nullptr));
    EXPECT_EQ(64, nameLength);
}

TEST_F(IODBCRoundTripTest, InformationAndTheCursorNameOfAQueryComeInBothForms)
{
    SQLCHAR source[64] = {0};
    SQLSMALLINT sourceLength = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetInfo(m_connection, SQL_DATA_SOURCE_NAME, source, sizeof source, &sourceLength));
    EXPECT_EQ("FerrowDSN", std::string(reinterpret_cast<const char*>(source)));
    wchar_t wideSource[64] = {0};
    EXPECT_EQ(SQL_SUCCESS,
              m_dm.GetInfoW(m_connection, SQL_DATA_SOURCE_NAME, wideSource, sizeof wideSource, &sourceLength));
    EXPECT_EQ(L"FerrowDSN", std::wstring(wideSource));
    // SQLGetInfoW counts bytes, so the nine letters give 36.
    EXPECT_EQ(static_cast<SQLSMALLINT>(9 * sizeof(wchar_t)), sourceLength);
    // Starts at a value other than 0, since 0 is the answer expected and an untouched variable
    // must not pass for it.
    SQLUSMALLINT maxColumns = 0xFFFF;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetInfoW(m_connection, SQL_MAX_COLUMNS_IN_SELECT, &maxColumns, 0, nullptr));
    EXPECT_EQ(0, maxColumns) << "no limit";

    ExecDirect("SELECT * FROM people");
    SQLCHAR cursor[64] = {0};
    SQLSMALLINT cursorLength = 0;
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetCursorName(m_statement, cursor, sizeof cursor, &cursorLength));
    const std::string name(reinterpret_cast<const char*>(cursor));
    // rfind with position 0 can match at the start only, so this checks the prefix of a name the
    // test did not set itself.
    EXPECT_EQ(0u, name.rfind("SQL_CUR", 0)) << name;
    wchar_t wideCursor[64] = {0};
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetCursorNameW(m_statement, wideCursor, 64, &cursorLength));
    EXPECT_EQ(std::wstring(name.begin(), name.end()), std::wstring(wideCursor));
    // The cursor name is counted in characters even in the wide form, so both calls report the
    // same length, unlike the data source name above.
    EXPECT_EQ(static_cast<SQLSMALLINT>(name.size()), cursorLength);
}

} // namespace
