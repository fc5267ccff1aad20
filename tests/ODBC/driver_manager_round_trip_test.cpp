// Round trips of an application through unixODBC to the test driver
// library's sample tables: rowsets bound column-wise and row-wise, a long
// value read in parts, several results of one text, parameter arrays with an
// ignored and a refused set, data sent at execution in pieces, catalog
// functions, GUIDs whatever their buffer length and the diagnostics of a bad
// query.
#include "unixodbc_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using FerrowTest::DiagnosticOf;
using FerrowTest::ResultRows;
using FerrowTest::RowsOf;
using FerrowTest::StateOf;
using FerrowTest::Text;
using FerrowTest::Utf16;

/// A row of a table of cases, named in the test's name and in its messages.
struct NamedCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* m_name;
};

// Serves every type derived from NamedCase through the reference to the base. Without it
// GoogleTest would print the parameter of a failing test as raw bytes.
std::ostream& operator<<(std::ostream& io_stream, const NamedCase& in_case)
{
    return io_stream << in_case.m_name;
}

// The last argument of each INSTANTIATE_TEST_SUITE_P below. The case type has to be spelled out
// there, because it can't be deduced from the name of a function template.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& in_info)
{
    return in_info.param.m_name;
}

class RoundTripTest : public FerrowTest::UnixODBCTest
{
protected:
    // The base class is set up before the connection to the sample tables is made; the tests then
    // find m_statement ready for use.
    void SetUp() override
    {
        UnixODBCTest::SetUp();
        ConnectToSample();
    }

    // For attributes with an integer value, ODBC takes the number itself in the pointer argument.
    // A failed ASSERT ends this helper, not the test that called it.
    void SetAttribute(SQLINTEGER in_attribute, SQLULEN in_value)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0));
    }

    // The statement keeps the address and uses it at later executions and fetches, so the variable
    // has to live as long as those calls.
    void SetPointerAttribute(SQLINTEGER in_attribute, void* in_pointer)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, in_attribute, in_pointer, 0));
    }

    std::string State() const { return StateOf(SQL_HANDLE_STMT, m_statement); }
};

/// The tests of one table of cases.
template <class Case>
class CaseTest : public RoundTripTest, public ::testing::WithParamInterface<Case>
{
};

/// Text of one form, by a size in bytes.
struct TextCase : NamedCase
{
    // SQL_C_CHAR or SQL_C_WCHAR; the tests choose the expected bytes by it.
    SQLSMALLINT m_cType;
    // The buffer size when a value is read and the length of a piece when one is sent. In the wide
    // form it has to be a multiple of 2, or a code unit would be split.
    size_t m_bytes;
};

// ---------------------------------------------------------------------------
// Rowsets bound column-wise and row-wise.

struct BindingCase : NamedCase
{
    bool m_rowWise;
    // At least 1: the buffers are bound at element 0, and the expected counts are worked out by
    // dividing by it.
    SQLULEN m_rowsetSize;
};

// The 16 characters of the column "label", as the catalog test below lists it, and the terminator.
const size_t LABEL_BYTES = 17;

// One element of a row-wise rowset. The driver steps from row to row by the size of this
// structure, padding included, so each indicator has to sit inside it beside its value.
struct NumberRow
{
    SQLINTEGER m_n;
    SQLLEN m_nIndicator;
    SQLCHAR m_label[LABEL_BYTES];
    SQLLEN m_labelIndicator;
};

/// The rowset buffers of "numbers" in both layouts; the rows read back as
/// "<n>|<label>".
class NumberBuffers
{
public:
    // Allocates both layouts, though Bind uses just one. The vectors are never resized afterwards,
    // so the bound addresses hold for as long as this object lives.
    explicit NumberBuffers(SQLULEN in_size)
        : m_rows(in_size),
          m_n(in_size),
          m_nIndicators(in_size),
          m_labels(in_size * LABEL_BYTES),
          m_labelIndicators(in_size)
    {
    }

    // Binds element 0 of the chosen layout; the driver works out the addresses of the other rows.
    // The column-wise branch sets no bind type and relies on the statement's default, so it needs
    // a statement that was not switched to row-wise before.
    void Bind(SQLHSTMT in_statement, bool in_rowWise)
    {
        m_rowWise = in_rowWise;
        if (in_rowWise)
        {
            // A row length as the bind type makes the binding row-wise: row i of every column and
            // indicator lies i * sizeof(NumberRow) bytes after the address bound for row 0.
            ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(in_statement, SQL_ATTR_ROW_BIND_TYPE,
                                                  reinterpret_cast<SQLPOINTER>(sizeof(NumberRow)), 0));
            ASSERT_EQ(SQL_SUCCESS,
                      SQLBindCol(in_statement, 1, SQL_C_SLONG, &m_rows[0].m_n, 0, &m_rows[0].m_nIndicator));
            ASSERT_EQ(SQL_SUCCESS, SQLBindCol(in_statement, 2, SQL_C_CHAR, m_rows[0].m_label, LABEL_BYTES,
                                              &m_rows[0].m_labelIndicator));
            return;
        }
        // Column-wise, each array has its own step: the size of the C type for numbers and
        // indicators, the buffer length for text. The label of row 2 starts at byte 2 * 17 = 34.
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(in_statement, 1, SQL_C_SLONG, m_n.data(), 0, m_nIndicators.data()));
        ASSERT_EQ(SQL_SUCCESS,
                  SQLBindCol(in_statement, 2, SQL_C_CHAR, m_labels.data(), LABEL_BYTES, m_labelIndicators.data()));
    }

    // Also checks the indicators: the size of the integer, and the length of the label without its
    // terminator. A null would fail here, as its indicator is negative. Call it only for rows the
    // last fetch filled, as the others hold old or empty data.
    std::string Row(size_t in_index) const
    {
        const SQLINTEGER n = m_rowWise ? m_rows[in_index].m_n : m_n[in_index];
        const SQLLEN nIndicator = m_rowWise ? m_rows[in_index].m_nIndicator : m_nIndicators[in_index];
        const char* label =
            reinterpret_cast<const char*>(m_rowWise ? m_rows[in_index].m_label : &m_labels[in_index * LABEL_BYTES]);
        const SQLLEN labelIndicator = m_rowWise ? m_rows[in_index].m_labelIndicator : m_labelIndicators[in_index];
        EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLINTEGER)), nIndicator);
        EXPECT_EQ(static_cast<SQLLEN>(std::strlen(label)), labelIndicator);
        return std::to_string(n) + "|" + label;
    }

private:
    bool m_rowWise = false;
    std::vector<NumberRow> m_rows;
    std::vector<SQLINTEGER> m_n;
    std::vector<SQLLEN> m_nIndicators;
    std::vector<SQLCHAR> m_labels;
    std::vector<SQLLEN> m_labelIndicators;
};

using BoundRowsetTest = CaseTest<BindingCase>;

// The sizes 1 and 50 divide the 1000 rows evenly; 300 leaves a last rowset of 100.
INSTANTIATE_TEST_SUITE_P(Layouts, BoundRowsetTest,
                         ::testing::Values(BindingCase{{"ColumnWiseSingleRows"}, false, 1},
                                           BindingCase{{"ColumnWiseFiftyRows"}, false, 50},
                                           BindingCase{{"RowWiseSingleRows"}, true, 1},
                                           BindingCase{{"RowWiseFiftyRows"}, true, 50},
                                           BindingCase{{"RowWiseWithAShortLastRowset"}, true, 300}),
                         CaseName<BindingCase>);

TEST_P(BoundRowsetTest, EveryRowArrivesInRowsetsWithTheirCountAndStatus)
{
    const SQLULEN size = GetParam().m_rowsetSize;
    NumberBuffers buffers(size);
    std::vector<SQLUSMALLINT> statuses(size);
    // Rewritten by each SQLFetch with the number of rows in the rowset just read.
    SQLULEN fetched = 0;
    SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, size);
    SetPointerAttribute(SQL_ATTR_ROW_STATUS_PTR, statuses.data());
    SetPointerAttribute(SQL_ATTR_ROWS_FETCHED_PTR, &fetched);
    buffers.Bind(m_statement, GetParam().m_rowWise);
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT * FROM numbers"), SQL_NTS)) << State();

    std::vector<std::string> rows;
    std::vector<SQLULEN> rowsetCounts;
    SQLRETURN result = SQL_SUCCESS;
    // A warning or an error ends the loop as well, and the check for SQL_NO_DATA after it then
    // reports it.
    while (SQL_SUCCESS == (result = SQLFetch(m_statement)))
    {
        rowsetCounts.push_back(fetched);
        for (size_t i = 0; i < size; ++i)
        {
            // Statuses past the end of a short rowset have to be overwritten too. With 300 rows,
            // the fourth fetch brings 100, and elements 100 to 299 must change from the success of
            // the third fetch to SQL_ROW_NOROW.
            EXPECT_EQ((i < fetched) ? SQL_ROW_SUCCESS : SQL_ROW_NOROW, statuses[i]) << "row " << i;
            if (i < fetched)
            {
                rows.push_back(buffers.Row(i));
            }
        }
    }
    EXPECT_EQ(SQL_NO_DATA, result) << State();

    std::vector<std::string> expectedRows;
    for (int n = 1; n <= 1000; ++n)
    {
        expectedRows.push_back(std::to_string(n) + "|row " + std::to_string(n));
    }
    EXPECT_EQ(expectedRows, rows);
    // For a size of 300 this gives three counts of 300, and the remainder adds one of 100.
    std::vector<SQLULEN> expectedCounts(1000 / size, size);
    if (0 != 1000 % size)
    {
        expectedCounts.push_back(1000 % size);
    }
    EXPECT_EQ(expectedCounts, rowsetCounts);
}

// ---------------------------------------------------------------------------
// A long value read in parts.

/// The long body of "documents": 100000 characters.
std::string LongBody()
{
    std::string body;
    for (int i = 0; i < 10000; ++i)
    {
        // Ten characters. The escape takes exactly four hexadecimal digits, so the B and C after
        // it are letters of the text. In UTF-8 the group is 11 bytes, as its first character takes
        // two; the whole body is 110000 bytes in UTF-8 and 200000 in UTF-16.
        body += "\u00C0BCDEFGHIJ";
    }
    return body;
}

using LongDataTest = CaseTest<TextCase>;

// 1003 bytes hold 1002 of text, which ends inside a two-byte character.
INSTANTIATE_TEST_SUITE_P(Buffers, LongDataTest,
                         ::testing::Values(TextCase{{"AnsiCutInsideACharacter"}, SQL_C_CHAR, 1003},
                                           TextCase{{"AnsiLargeBuffer"}, SQL_C_CHAR, 65536},
                                           TextCase{{"WideSmallBuffer"}, SQL_C_WCHAR, 2002},
                                           TextCase{{"WideLargeBuffer"}, SQL_C_WCHAR, 65536}),
                         CaseName<TextCase>);

TEST_P(LongDataTest, TheLongValueReassemblesExactlyFromItsParts)
{
    const bool wide = (SQL_C_WCHAR == GetParam().m_cType);
    // The width of a character unit, and so of the terminator looked for below.
    const size_t unit = wide ? sizeof(SQLWCHAR) : 1;
    const std::u16string wideBody = Utf16(LongBody());
    // The wide text is held as its raw bytes, so that one loop can count and compare both forms in
    // bytes.
    const std::string expected =
        wide ? std::string(reinterpret_cast<const char*>(wideBody.data()), wideBody.size() * unit) : LongBody();

    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT * FROM documents"), SQL_NTS)) << State();
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    // The first row is read only to get past it; the long value is in the second.
    EXPECT_EQ("1|short", FerrowTest::ColumnText(m_statement, 1) + "|" + FerrowTest::ColumnText(m_statement, 2));
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));

    std::vector<char> buffer(GetParam().m_bytes);
    std::string read;
    SQLLEN indicator = 0;
    SQLRETURN got = SQL_SUCCESS;
    // Each call continues where the last one stopped. The call that returns the end of the value
    // gives SQL_SUCCESS, and only the one after it gives SQL_NO_DATA.
    while (SQL_NO_DATA != (got = SQLGetData(m_statement, 2, GetParam().m_cType, buffer.data(),
                                            static_cast<SQLLEN>(GetParam().m_bytes), &indicator)))
    {
        ASSERT_TRUE(SQL_SUCCEEDED(got)) << State();
        // What is left, or that the driver cannot tell.
        const SQLLEN left = static_cast<SQLLEN>(expected.size() - read.size());
        // The indicator tells what was left before this call, not what the call returned. For the
        // ANSI form the first call reports 110000 or SQL_NO_TOTAL, whatever the buffer size.
        EXPECT_TRUE((left == indicator) || (SQL_NO_TOTAL == indicator)) << indicator << " with " << left << " left";
        // Holds for the last part, which brings everything that was left.
        size_t length = static_cast<size_t>(left);
        if (SQL_SUCCESS_WITH_INFO == got)
        {
            EXPECT_EQ("01004", State());
            length = 0;
            // A cut part is measured by its terminator, because a driver may stop before the
            // buffer is full rather than split a character. With 1003 bytes, 91 groups of 11 fill
            // 1001 and the next character needs two, so the part may be 1001 or 1002 long.
            // Comparing whole units matters in the wide form, where each ASCII letter has a zero
            // byte of its own.
            while ((length + unit <= buffer.size()) && (0 != std::memcmp(&buffer[length], "\0\0", unit)))
            {
                length += unit;
            }
            // The search stops at the end of the buffer when it finds no terminator.
            ASSERT_LT(length, buffer.size()) << "no terminator";
        }
        read.append(buffer.data(), length);
        // Keeps the subtraction at the top of the loop from going below zero in the next round.
        ASSERT_LE(read.size(), expected.size());
    }
    EXPECT_EQ(expected.size(), read.size());
    // Compared outside EXPECT_EQ, which would print both long values on a failure.
    EXPECT_TRUE(expected == read) << "the parts differ from the value";
}

// ---------------------------------------------------------------------------
// Several results of one text.

struct BatchCase : NamedCase
{
    const char* m_text;
    // One element for each result, in order: the rows of a query with their columns joined by "|",
    // or "count n" for a statement that returns no rows.
    std::vector<std::vector<std::string>> m_results;
};

using MoreResultsTest = CaseTest<BatchCase>;

// The second text varies what separates statements: a space before the semicolon, none after it,
// keywords in lower case, and a semicolon at the very end that must not add an empty result. The
// doubled quote reads back as one.
INSTANTIATE_TEST_SUITE_P(
    Texts, MoreResultsTest,
    ::testing::Values(BatchCase{{"TwoQueries"}, "SELECT 1; SELECT 'two', 3", {{"1"}, {"two|3"}}},
                      BatchCase{{"InsertsAndAQuery"},
                                "INSERT INTO sink VALUES (1, 'one') ;insert into sink values (2, 'it''s');"
                                "SELECT * FROM sink;",
                                {{"count 1"}, {"count 1"}, {"1|one", "2|it's"}}}),
    CaseName<BatchCase>);

TEST_P(MoreResultsTest, EachResultComesInTurn)
{
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(GetParam().m_text), SQL_NTS)) << State();
    // Executing the text opens its first result, so that one is read before SQLMoreResults, which
    // discards the current result and moves to the next.
    std::vector<std::vector<std::string>> results{ResultRows(m_statement)};
    SQLRETURN more = SQL_SUCCESS;
    // Anything but plain success ends the loop; the check after it accepts only SQL_NO_DATA.
    while (SQL_SUCCESS == (more = SQLMoreResults(m_statement)))
    {
        results.push_back(ResultRows(m_statement));
    }
    EXPECT_EQ(SQL_NO_DATA, more) << State();
    EXPECT_EQ(GetParam().m_results, results);
}

// ---------------------------------------------------------------------------
// Parameters.

TEST_F(RoundTripTest, AParameterArrayAppendsEverySetButTheIgnoredAndTheRefusedOne)
{
    const SQLULEN SETS = 5;
    SQLINTEGER ids[SETS] = {1, 2, 0, 4, 5};
    // The null id in the third set is what the driver refuses. The second set has valid values and
    // is left out only because of its entry in operations.
    SQLLEN idIndicators[SETS] = {0, 0, SQL_NULL_DATA, 0, 0};
    char bodies[SETS][8] = {"one", "two", "three", "four", "Zo\u00EB"};
    SQLLEN bodyIndicators[SETS] = {SQL_NTS, SQL_NTS, SQL_NTS, SQL_NTS, SQL_NTS};
    SQLUSMALLINT operations[SETS] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED, SQL_PARAM_PROCEED,
                                     SQL_PARAM_PROCEED};
    // 99 is not one of the SQL_PARAM_ status values, so an element the driver left untouched would
    // show.
    SQLUSMALLINT statuses[SETS] = {99, 99, 99, 99, 99};
    SetAttribute(SQL_ATTR_PARAMSET_SIZE, SETS);
    SetPointerAttribute(SQL_ATTR_PARAM_OPERATION_PTR, operations);
    SetPointerAttribute(SQL_ATTR_PARAM_STATUS_PTR, statuses);
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, ids, 0, idIndicators));
    // The buffer length is also the step between sets: the text of set i starts at bodies + i * 8
    // bytes. Each text is measured by its terminator, as its indicator is SQL_NTS.
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 4000, 0, bodies,
                                            sizeof(bodies[0]), bodyIndicators));

    // One refused set among successful ones makes the call a warning, not an error, and the sets
    // after it are still run.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLExecDirect(m_statement, Text("INSERT INTO sink VALUES (?, ?)"), SQL_NTS))
        << State();
    EXPECT_EQ((std::vector<SQLUSMALLINT>{SQL_PARAM_SUCCESS, SQL_PARAM_UNUSED, SQL_PARAM_ERROR, SQL_PARAM_SUCCESS,
                                         SQL_PARAM_SUCCESS}),
              std::vector<SQLUSMALLINT>(statuses, statuses + SETS));
    std::vector<std::string> states;
    for (SQLSMALLINT record = 1; DiagnosticOf(SQL_HANDLE_STMT, m_statement, record).m_state != "<none>"; ++record)
    {
        states.push_back(DiagnosticOf(SQL_HANDLE_STMT, m_statement, record).m_state);
    }
    EXPECT_EQ(std::vector<std::string>{"23000"}, states);
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
    // Five sets less the ignored and the refused one.
    EXPECT_EQ(3, count);

    // The array size and the bindings stay with the statement after it has run. They are undone
    // here because RowsOf runs its query on the same statement.
    SetAttribute(SQL_ATTR_PARAMSET_SIZE, 1);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_RESET_PARAMS));
    EXPECT_EQ((std::vector<std::string>{"1|one", "4|four", "5|Zo\u00EB"}), RowsOf(m_statement, "SELECT * FROM sink"));
}

using DataAtExecutionTest = CaseTest<TextCase>;

// Pieces of 7 bytes cut UTF-8 characters at every offset; pieces of 7 code
// units cut the surrogate pair of the emoji.
INSTANTIATE_TEST_SUITE_P(Pieces, DataAtExecutionTest,
                         ::testing::Values(TextCase{{"AnsiInSevenBytePieces"}, SQL_C_CHAR, 7},
                                           TextCase{{"WideInSevenUnitPieces"}, SQL_C_WCHAR, 14}),
                         CaseName<TextCase>);

TEST_P(DataAtExecutionTest, APreparedInsertTakesItsValuesInPiecesEachTimeItRuns)
{
    std::string body;
    for (int i = 0; i < 40; ++i)
    {
        // 17 bytes in UTF-8 and 10 code units in UTF-16, so the 40 repeats make 680 or 800 bytes.
        // Neither 17 nor 10 shares a factor with 7, so the cuts move through the pattern. In the
        // wide form the fourth piece ends at unit 28, between the two halves of the third emoji.
        body += "Zo\u00EB \u6771\u4EAC \U0001F600 ";
    }
    const std::u16string wideBody = Utf16(body);
    const std::string sent =
        (SQL_C_WCHAR == GetParam().m_cType)
            ? std::string(reinterpret_cast<const char*>(wideBody.data()), wideBody.size() * sizeof(SQLWCHAR))
            : body;

    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text("INSERT INTO sink VALUES (?, ?)"), SQL_NTS)) << State();
    SQLSMALLINT parameters = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumParams(m_statement, &parameters));
    EXPECT_EQ(2, parameters);
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    // The types and the size come from the columns of "sink", before any parameter is bound.
    EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 1, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_INTEGER, type);
    EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 2, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(4000u, size);

    // Marks a value as sent later. The driver reads this variable at each SQLExecute, not when it
    // is bound, so it has to stay alive and unchanged through the loop. Both parameters share it.
    SQLLEN atExecution = SQL_LEN_DATA_AT_EXEC(0);
    // With data at execution, the value pointer is not an address to read from but a token that
    // SQLParamData hands back. The numbers 1 and 2 tell the loop which parameter is wanted.
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            reinterpret_cast<SQLPOINTER>(1), 0, &atExecution));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, GetParam().m_cType, SQL_VARCHAR, 4000, 0,
                                            reinterpret_cast<SQLPOINTER>(2), 0, &atExecution));
    // The second run repeats neither the prepare nor the binding.
    for (SQLINTEGER id : {7, 8})
    {
        ASSERT_EQ(SQL_NEED_DATA, SQLExecute(m_statement)) << State();
        SQLPOINTER token = nullptr;
        std::vector<SQLPOINTER> asked;
        SQLRETURN result = SQL_SUCCESS;
        // Each call ends the value sent before it and names the next parameter. After the last one
        // it runs the insert and returns the result of that, which is checked below the loop.
        while (SQL_NEED_DATA == (result = SQLParamData(m_statement, &token)))
        {
            asked.push_back(token);
            if (reinterpret_cast<SQLPOINTER>(1) == token)
            {
                // A value of fixed size goes in one call; only text and binary values may be sent
                // in pieces.
                ASSERT_EQ(SQL_SUCCESS, SQLPutData(m_statement, &id, sizeof(id))) << State();
                continue;
            }
            for (size_t offset = 0; offset < sent.size(); offset += GetParam().m_bytes)
            {
                // The last piece is what remains: 680 bytes make 97 pieces of 7 and one of a
                // single byte.
                const size_t length = std::min(GetParam().m_bytes, sent.size() - offset);
                // SQLPutData takes a pointer to non-const data though it only reads from it.
                ASSERT_EQ(SQL_SUCCESS,
                          SQLPutData(m_statement, const_cast<char*>(sent.data() + offset), static_cast<SQLLEN>(length)))
                    << State();
            }
        }
        ASSERT_EQ(SQL_SUCCESS, result) << State();
        // Each parameter is asked for once per run, in order.
        EXPECT_EQ((std::vector<SQLPOINTER>{reinterpret_cast<SQLPOINTER>(1), reinterpret_cast<SQLPOINTER>(2)}), asked);
        SQLLEN count = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
        EXPECT_EQ(1, count);
    }

    // A character broken at any of the cuts would make the text differ here.
    EXPECT_EQ((std::vector<std::string>{"7|" + body, "8|" + body}), RowsOf(m_statement, "SELECT * FROM sink"));
}

// ---------------------------------------------------------------------------
// Catalog functions.

struct CatalogCase : NamedCase
{
    // Runs the catalog function on the statement it is given and returns that call's result, so
    // one test body serves functions with different arguments.
    std::function<SQLRETURN(SQLHSTMT)> m_call;
    /// The columns of the result compared.
    std::vector<SQLUSMALLINT> m_columns;
    // In the order the driver returns them, with the chosen columns joined by "|" and a null
    // written as "<null>".
    std::vector<std::string> m_rows;
};

using CatalogTest = CaseTest<CatalogCase>;

INSTANTIATE_TEST_SUITE_P(
    Calls, CatalogTest,
    ::testing::Values(CatalogCase{{"EveryTable"},
                                  [](SQLHSTMT in_statement) {
                                      // A null catalog argument puts no limit on the catalog.
                                      // Columns 1 to 4 of SQLTables are catalog, schema, name and
                                      // type.
                                      return SQLTables(in_statement, nullptr, 0, Text("sample"), SQL_NTS, Text("%"),
                                                       SQL_NTS, Text("TABLE"), SQL_NTS);
                                  },
                                  {1, 2, 3, 4},
                                  {"<null>|sample|documents|TABLE", "<null>|sample|numbers|TABLE",
                                   "<null>|sample|people|TABLE", "<null>|sample|sink|TABLE"}},
                      CatalogCase{{"TablesByPattern"},
                                  [](SQLHSTMT in_statement) {
                                      // In a pattern "_" stands for exactly one character and "%"
                                      // for any number of them, none included, so "p_op%" finds
                                      // "people".
                                      return SQLTables(in_statement, nullptr, 0, nullptr, 0, Text("p_op%"), SQL_NTS,
                                                       nullptr, 0);
                                  },
                                  {2, 3},
                                  {"sample|people"}},
                      CatalogCase{{"TablesOfAnotherSchema"},
                                  [](SQLHSTMT in_statement) {
                                      // A schema without tables gives an empty result, not an
                                      // error.
                                      return SQLTables(in_statement, nullptr, 0, Text("other"), SQL_NTS, Text("%"),
                                                       SQL_NTS, nullptr, 0);
                                  },
                                  {3},
                                  {}},
                      CatalogCase{{"ColumnsOfATable"},
                                  [](SQLHSTMT in_statement) {
                                      // The columns compared are table, column, SQL type, size,
                                      // nullability and position. "people|id|4|10|0|1" is an
                                      // SQL_INTEGER of 10 digits that allows no nulls and comes
                                      // first; types 12 and 8 are SQL_VARCHAR and SQL_DOUBLE.
                                      return SQLColumns(in_statement, nullptr, 0, Text("sample"), SQL_NTS,
                                                        Text("people"), SQL_NTS, Text("%"), SQL_NTS);
                                  },
                                  {3, 4, 5, 7, 11, 17},
                                  {"people|id|4|10|0|1", "people|name|12|64|1|2", "people|score|8|15|1|3"}},
                      CatalogCase{{"ColumnsByPattern"},
                                  [](SQLHSTMT in_statement) {
                                      // Both names are patterns here: every table is searched, and
                                      // only "numbers" has a column that starts with "lab".
                                      return SQLColumns(in_statement, nullptr, 0, nullptr, 0, Text("%"), SQL_NTS,
                                                        Text("lab%"), SQL_NTS);
                                  },
                                  {3, 4, 5, 7},
                                  {"numbers|label|12|16"}}),
    CaseName<CatalogCase>);

TEST_P(CatalogTest, TheCatalogFunctionListsTheSampleTables)
{
    ASSERT_EQ(SQL_SUCCESS, GetParam().m_call(m_statement)) << State();
    EXPECT_EQ(GetParam().m_rows, ResultRows(m_statement, GetParam().m_columns));
}

// ---------------------------------------------------------------------------
// GUIDs: SQL_C_GUID is a fixed 16-byte structure, whatever buffer length the
// application gives.

struct GuidCase : NamedCase
{
    // Whether the column is bound before the fetch or read by SQLGetData after it.
    bool m_isBound;
    // Passed on as it is. A length of 0 must neither cut the value nor make the call fail.
    SQLLEN m_bufferLength;
};

using GuidTest = CaseTest<GuidCase>;

INSTANTIATE_TEST_SUITE_P(Guids, GuidTest,
                         ::testing::Values(GuidCase{{"BoundLength0"}, true, 0}, GuidCase{{"BoundLength16"}, true, 16},
                                           GuidCase{{"GetDataLength0"}, false, 0},
                                           GuidCase{{"GetDataLength16"}, false, 16}),
                         CaseName<GuidCase>);

TEST_P(GuidTest, TheWholeSixteenBytesArrive)
{
    ASSERT_EQ(SQL_SUCCESS,
              SQLExecDirect(m_statement, Text("SELECT {guid '0123abcd-4567-89ab-cdef-0123456789ab'}"), SQL_NTS))
        << State();
    // Bytes past the structure show whether anything was written beyond it.
    struct
    {
        SQLGUID m_guid;
        unsigned char m_guard[4];
    } buffer;
    // No byte of the GUID is 0xEE, so a byte that was not written shows as well as one written
    // into the guard.
    std::memset(&buffer, 0xEE, sizeof(buffer));
    SQLLEN indicator = 0;
    if (GetParam().m_isBound)
    {
        // A bound column is filled by SQLFetch itself, so the binding has to come first;
        // SQLGetData in the other branch needs a current row and comes after it.
        ASSERT_EQ(SQL_SUCCESS,
                  SQLBindCol(m_statement, 1, SQL_C_GUID, &buffer.m_guid, GetParam().m_bufferLength, &indicator))
            << State();
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << State();
    }
    else
    {
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << State();
        ASSERT_EQ(SQL_SUCCESS,
                  SQLGetData(m_statement, 1, SQL_C_GUID, &buffer.m_guid, GetParam().m_bufferLength, &indicator))
            << State();
    }
    EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLGUID)), indicator);
    // The first three fields are integers in the machine's byte order and are compared as numbers.
    // Data4 is an array of bytes in the order of the text, made of the last two groups: "cdef",
    // then "0123456789ab".
    EXPECT_EQ(0x0123ABCDu, buffer.m_guid.Data1);
    EXPECT_EQ(0x4567u, buffer.m_guid.Data2);
    EXPECT_EQ(0x89ABu, buffer.m_guid.Data3);
    const unsigned char data4[8] = {0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB};
    EXPECT_EQ(0, std::memcmp(data4, buffer.m_guid.Data4, sizeof(data4)));
    const unsigned char guard[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(guard, buffer.m_guard, sizeof(guard)));
    EXPECT_EQ(SQL_NO_DATA, SQLFetch(m_statement));
}

// ---------------------------------------------------------------------------
// Diagnostics.

TEST_F(RoundTripTest, ABadQueryLeavesOneRecordAndTheStatementServesTheNext)
{
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, Text("SELEKT * FROM people"), SQL_NTS));
    // Read before any other call on the statement, since the next ODBC function other than a
    // diagnostic one clears its records.
    const FerrowTest::Diagnostic failure = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ("42000", failure.m_state);
    // Looks for a part of the message only, as ODBC messages carry the names of the components
    // that raised them in front.
    EXPECT_NE(std::string::npos, failure.m_message.find("unsupported statement")) << failure.m_message;
    EXPECT_EQ("<none>", DiagnosticOf(SQL_HANDLE_STMT, m_statement, 2).m_state);
    SQLINTEGER records = 0;
    // Record 0 is the header, which holds the number of records.
    EXPECT_EQ(SQL_SUCCESS, SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 0, SQL_DIAG_NUMBER, &records, 0, nullptr));
    EXPECT_EQ(1, records);

    // The statement is used again without being closed or freed: a failed execution leaves no
    // cursor open.
    EXPECT_EQ((std::vector<std::string>{"1"}), RowsOf(m_statement, "SELECT 1"));
}

} // namespace
