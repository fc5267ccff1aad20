// Cells written straight into the application's buffer (integers and doubles
// bound as their own C type, text bound as SQL_C_CHAR) against the same cells
// through the converting path: each query names a column twice, the first
// bound or read as the direct C type, the second as SQL_C_BINARY, which every
// type converts to its own bytes. Through unixODBC against the test server in
// this process, with columnar and with Arrow results. Then the truncation
// and NULL rules on the direct path.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;

namespace {

const int PAGE_ROWS = 1000;

// A column of all_types and the C type the direct path serves it in; 0 bytes
// marks text, terminated in its buffer.
struct DirectCase
{
    const char* column;
    SQLSMALLINT cType;
    SQLLEN bytes;
};

const DirectCase ALL_TYPES_CASES[] = {
    {"c_tinyint", SQL_C_STINYINT, 1}, {"c_smallint", SQL_C_SSHORT, 2}, {"c_int", SQL_C_SLONG, 4},
    {"c_bigint", SQL_C_SBIGINT, 8},   {"c_float", SQL_C_FLOAT, 4},     {"c_double", SQL_C_DOUBLE, 8},
    {"c_string", SQL_C_CHAR, 0},      {"c_varchar", SQL_C_CHAR, 0},    {"c_char", SQL_C_CHAR, 0},
    {"c_array", SQL_C_CHAR, 0},       {"c_map", SQL_C_CHAR, 0},        {"c_struct", SQL_C_CHAR, 0},
};

const SQLLEN CELL_BUFFER = 64;

// One cell as delivered: the return, the length or indicator, the bytes the
// length covers (text without its terminator).
struct Delivered
{
    SQLRETURN result = SQL_ERROR;
    SQLLEN length = 0;
    std::string bytes;
};

bool operator==(const Delivered& in_left, const Delivered& in_right)
{
    return in_left.result == in_right.result && in_left.length == in_right.length && in_left.bytes == in_right.bytes;
}

std::ostream& operator<<(std::ostream& io_out, const Delivered& in_cell)
{
    return io_out << "{" << in_cell.result << ", " << in_cell.length << ", " << in_cell.bytes.size() << " bytes}";
}

// The bytes of a cell in its buffer; a terminated text also ends in a zero.
Delivered CellOf(SQLRETURN in_result, SQLLEN in_length, const char* in_buffer, SQLLEN in_bytes, bool in_text)
{
    Delivered cell;
    cell.result = in_result;
    cell.length = in_length;
    if (SQL_NULL_DATA != in_length)
    {
        const SQLLEN size = 0 == in_bytes ? in_length : in_bytes;
        cell.bytes.assign(in_buffer, static_cast<size_t>(size));
        if (in_text)
        {
            EXPECT_EQ('\0', in_buffer[size]) << "unterminated text";
        }
    }
    return cell;
}

class ProductDirectCellsTest : public UnixODBCTest, public testing::WithParamInterface<bool>
{
protected:
    ProductDirectCellsTest() : m_server(new HS2Server()), m_port(m_server->Start()) {}

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    void SetUp() override
    {
        UnixODBCTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) +
                                 ";AuthMech=0;ThriftTransport=0;UseNativeQuery=1;RowsFetchedPerBlock=" +
                                 std::to_string(PAGE_ROWS) + ";EnableArrow=" + (GetParam() ? "1" : "0");
        ASSERT_EQ(SQL_SUCCESS,
                  SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))
            << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    void Execute(const std::string& in_query)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(in_query), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    }

    void Close() { EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE)); }

    // Every row of the query, column 1 bound as the case's C type and
    // column 2 as bytes, one row per fetch; each row's two cells.
    std::vector<std::pair<Delivered, Delivered>> ReadBound(const DirectCase& in_case, const std::string& in_query)
    {
        std::vector<std::pair<Delivered, Delivered>> rows;
        char direct[CELL_BUFFER + 1] = {};
        char reference[CELL_BUFFER + 1] = {};
        SQLLEN directLength = 0;
        SQLLEN referenceLength = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, in_case.cType, direct, CELL_BUFFER, &directLength));
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_BINARY, reference, CELL_BUFFER, &referenceLength));
        Execute(in_query);
        for (SQLRETURN fetched = SQLFetch(m_statement); SQL_NO_DATA != fetched; fetched = SQLFetch(m_statement))
        {
            EXPECT_TRUE(SQL_SUCCEEDED(fetched)) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
            if (!SQL_SUCCEEDED(fetched))
            {
                break;
            }
            rows.emplace_back(CellOf(fetched, directLength, direct, in_case.bytes, 0 == in_case.bytes),
                              CellOf(fetched, referenceLength, reference, in_case.bytes, false));
        }
        Close();
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));
        return rows;
    }

    // The same through SQLGetData.
    std::vector<std::pair<Delivered, Delivered>> ReadGot(const DirectCase& in_case, const std::string& in_query)
    {
        std::vector<std::pair<Delivered, Delivered>> rows;
        Execute(in_query);
        for (SQLRETURN fetched = SQLFetch(m_statement); SQL_NO_DATA != fetched; fetched = SQLFetch(m_statement))
        {
            EXPECT_EQ(SQL_SUCCESS, fetched) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
            if (SQL_SUCCESS != fetched)
            {
                break;
            }
            char direct[CELL_BUFFER + 1] = {};
            char reference[CELL_BUFFER + 1] = {};
            SQLLEN directLength = 0;
            SQLLEN referenceLength = 0;
            const SQLRETURN first = SQLGetData(m_statement, 1, in_case.cType, direct, CELL_BUFFER, &directLength);
            const SQLRETURN second = SQLGetData(m_statement, 2, SQL_C_BINARY, reference, CELL_BUFFER, &referenceLength);
            rows.emplace_back(CellOf(first, directLength, direct, in_case.bytes, 0 == in_case.bytes),
                              CellOf(second, referenceLength, reference, in_case.bytes, false));
        }
        Close();
        return rows;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

void ExpectSameCells(const std::vector<std::pair<Delivered, Delivered>>& in_rows, size_t in_expectedRows)
{
    ASSERT_EQ(in_expectedRows, in_rows.size());
    for (size_t r = 0; r < in_rows.size(); ++r)
    {
        EXPECT_EQ(in_rows[r].second, in_rows[r].first) << "row " << r + 1;
    }
}

} // namespace

TEST_P(ProductDirectCellsTest, EveryCellOfAllTypesIsTheConvertedOne)
{
    for (const DirectCase& c : ALL_TYPES_CASES)
    {
        SCOPED_TRACE(c.column);
        const std::string query = std::string("SELECT ") + c.column + ", " + c.column + " FROM all_types";
        const auto bound = ReadBound(c, query);
        ExpectSameCells(bound, 2);
        const auto got = ReadGot(c, query);
        ExpectSameCells(got, 2);
        // The seed's row of values, then its row of NULLs.
        if (2 == got.size())
        {
            EXPECT_NE(SQL_NULL_DATA, got[0].first.length);
            EXPECT_EQ(SQL_NULL_DATA, got[1].first.length);
            EXPECT_EQ(SQL_NULL_DATA, bound[1].first.length);
        }
    }
}

// A hundred thousand rows over many pages, with NULLs scattered in every
// column, bound column-wise a rowset of a page at a time.
TEST_P(ProductDirectCellsTest, AHundredThousandMixedRowsAreTheConvertedOnes)
{
    const int ROWS = 100000;
    const std::string query =
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(ROWS) +
        "), t AS (SELECT CAST(CASE WHEN x % 7 = 0 THEN NULL ELSE x * 37 - 1000000 END AS INT) AS i, "
        "CAST(CASE WHEN x % 11 = 0 THEN NULL ELSE x / 3.0 END AS DOUBLE) AS d, "
        "CASE WHEN x % 13 = 0 THEN NULL WHEN x % 5 = 0 THEN '' ELSE printf('text %d of %019d', x % 97, x) END AS s "
        "FROM n) SELECT i, i, d, d, s, s FROM t";
    const SQLULEN rowset = PAGE_ROWS;
    std::vector<SQLINTEGER> ints(rowset);
    std::vector<double> doubles(rowset);
    std::vector<char> texts(rowset * CELL_BUFFER);
    std::vector<char> references[3] = {std::vector<char>(rowset * 4), std::vector<char>(rowset * 8),
                                       std::vector<char>(rowset * CELL_BUFFER)};
    std::vector<SQLLEN> lengths[6];
    for (std::vector<SQLLEN>& column : lengths)
    {
        column.resize(rowset);
    }
    SQLULEN fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, ints.data(), 4, lengths[0].data()));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_BINARY, references[0].data(), 4, lengths[1].data()));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 3, SQL_C_DOUBLE, doubles.data(), 8, lengths[2].data()));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 4, SQL_C_BINARY, references[1].data(), 8, lengths[3].data()));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 5, SQL_C_CHAR, texts.data(), CELL_BUFFER, lengths[4].data()));
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindCol(m_statement, 6, SQL_C_BINARY, references[2].data(), CELL_BUFFER, lengths[5].data()));
    Execute(query);
    int rows = 0;
    int nulls[3] = {0, 0, 0};
    for (SQLRETURN result = SQLFetch(m_statement); SQL_NO_DATA != result; result = SQLFetch(m_statement))
    {
        ASSERT_EQ(SQL_SUCCESS, result) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        for (SQLULEN r = 0; r < fetched; ++r)
        {
            const int row = rows + static_cast<int>(r) + 1;
            ASSERT_EQ(lengths[1][r], lengths[0][r]) << "row " << row;
            ASSERT_EQ(lengths[3][r], lengths[2][r]) << "row " << row;
            ASSERT_EQ(lengths[5][r], lengths[4][r]) << "row " << row;
            if (SQL_NULL_DATA != lengths[0][r])
            {
                ASSERT_EQ(0, std::memcmp(&ints[r], &references[0][r * 4], 4)) << "row " << row;
            }
            if (SQL_NULL_DATA != lengths[2][r])
            {
                ASSERT_EQ(0, std::memcmp(&doubles[r], &references[1][r * 8], 8)) << "row " << row;
            }
            if (SQL_NULL_DATA != lengths[4][r])
            {
                const char* text = &texts[r * CELL_BUFFER];
                ASSERT_EQ(std::string(&references[2][r * CELL_BUFFER], static_cast<size_t>(lengths[5][r])),
                          std::string(text, static_cast<size_t>(lengths[4][r])))
                    << "row " << row;
                ASSERT_EQ('\0', text[lengths[4][r]]) << "row " << row;
            }
            for (int c = 0; c < 3; ++c)
            {
                nulls[c] += SQL_NULL_DATA == lengths[2 * c][r] ? 1 : 0;
            }
        }
        rows += static_cast<int>(fetched);
    }
    EXPECT_EQ(ROWS, rows);
    EXPECT_EQ(ROWS / 7, nulls[0]);
    EXPECT_EQ(ROWS / 11, nulls[1]);
    EXPECT_EQ(ROWS / 13, nulls[2]);
    Close();
}

// The text and bytes cells of a hundred thousand rows over many pages, each
// against what the server holds: NULLs, empty text and bytes, multi-byte
// UTF-8, bytes with zeros inside and bytes of zeros alone. Bound a rowset of
// a page at a time, then one row at a time through SQLGetData.
namespace {

const int MIXED_ROWS = 100000;

std::string MixedTextQuery()
{
    return "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(MIXED_ROWS) +
           ") SELECT x, CASE WHEN x % 13 = 0 THEN NULL WHEN x % 5 = 0 THEN '' "
           "ELSE printf('Gr\xC3\xBC\xC3\x9F" "e %d \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80', x) END, "
           "CASE WHEN x % 17 = 0 THEN NULL WHEN x % 4 = 0 THEN zeroblob(x % 3) "
           "ELSE CAST(printf('b%d', x) || char(0) || 'z' AS BLOB) END FROM n";
}

// What the query's row x holds: its text and bytes, or nullptr for NULL.
std::unique_ptr<std::string> MixedText(int in_x)
{
    if (0 == in_x % 13)
    {
        return nullptr;
    }
    return std::make_unique<std::string>(0 == in_x % 5 ? std::string()
                                                       : "Gr\xC3\xBC\xC3\x9F" "e " + std::to_string(in_x) +
                                                             " \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
}

std::unique_ptr<std::string> MixedBytes(int in_x)
{
    if (0 == in_x % 17)
    {
        return nullptr;
    }
    if (0 == in_x % 4)
    {
        return std::make_unique<std::string>(static_cast<size_t>(in_x % 3), '\0');
    }
    return std::make_unique<std::string>("b" + std::to_string(in_x) + std::string(1, '\0') + "z");
}

void ExpectCell(const std::unique_ptr<std::string>& in_expected, SQLLEN in_length, const char* in_buffer, int in_x)
{
    if (nullptr == in_expected)
    {
        ASSERT_EQ(SQL_NULL_DATA, in_length) << "row " << in_x;
        return;
    }
    ASSERT_EQ(static_cast<SQLLEN>(in_expected->size()), in_length) << "row " << in_x;
    ASSERT_EQ(*in_expected, std::string(in_buffer, static_cast<size_t>(in_length))) << "row " << in_x;
}

} // namespace

TEST_P(ProductDirectCellsTest, AHundredThousandTextAndBytesCellsAreTheServers)
{
    const SQLULEN rowset = PAGE_ROWS;
    std::vector<SQLINTEGER> xs(rowset);
    std::vector<char> texts(rowset * CELL_BUFFER);
    std::vector<char> bytes(rowset * CELL_BUFFER);
    std::vector<SQLLEN> lengths[3] = {std::vector<SQLLEN>(rowset), std::vector<SQLLEN>(rowset),
                                      std::vector<SQLLEN>(rowset)};
    SQLULEN fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, xs.data(), 4, lengths[0].data()));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, texts.data(), CELL_BUFFER, lengths[1].data()));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 3, SQL_C_BINARY, bytes.data(), CELL_BUFFER, lengths[2].data()));
    Execute(MixedTextQuery());
    int rows = 0;
    for (SQLRETURN result = SQLFetch(m_statement); SQL_NO_DATA != result; result = SQLFetch(m_statement))
    {
        ASSERT_EQ(SQL_SUCCESS, result) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        for (SQLULEN r = 0; r < fetched; ++r)
        {
            const int x = rows + static_cast<int>(r) + 1;
            ASSERT_EQ(x, xs[r]);
            ExpectCell(MixedText(x), lengths[1][r], &texts[r * CELL_BUFFER], x);
            ExpectCell(MixedBytes(x), lengths[2][r], &bytes[r * CELL_BUFFER], x);
        }
        rows += static_cast<int>(fetched);
    }
    EXPECT_EQ(MIXED_ROWS, rows);
    Close();
    ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0));

    Execute(MixedTextQuery());
    char cell[CELL_BUFFER] = {};
    SQLLEN length = 0;
    for (int x = 1; x <= MIXED_ROWS; ++x)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << "row " << x;
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 2, SQL_C_CHAR, cell, sizeof(cell), &length)) << "row " << x;
        ExpectCell(MixedText(x), length, cell, x);
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 3, SQL_C_BINARY, cell, sizeof(cell), &length)) << "row " << x;
        ExpectCell(MixedBytes(x), length, cell, x);
    }
    EXPECT_EQ(SQL_NO_DATA, SQLFetch(m_statement));
    Close();
}

// Text cut to a small bound buffer: the part that fits and a terminator, the
// whole length, 01004; read through SQLGetData piece by piece, every part in
// order, then SQL_NO_DATA. A NULL gives SQL_NULL_DATA, or 22002 without an
// indicator, on the direct path for text and numbers alike.
TEST_P(ProductDirectCellsTest, TruncationAndNullFollowTheRulesOnTheDirectPath)
{
    char part[5] = {};
    SQLLEN length = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_CHAR, part, sizeof(part), &length));
    Execute("SELECT c_string FROM all_types");
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLFetch(m_statement));
    EXPECT_EQ("01004", StateOf(SQL_HANDLE_STMT, m_statement));
    EXPECT_EQ(std::string("Spar"), std::string(part));
    EXPECT_EQ(10, length);
    EXPECT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    EXPECT_EQ(SQL_NULL_DATA, length);
    Close();
    ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));

    Execute("SELECT c_string, c_int, c_double FROM all_types");
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    std::string whole;
    const struct
    {
        SQLRETURN result;
        SQLLEN length; // SQLGetData tells what remains of a cut value
    } PIECES[] = {{SQL_SUCCESS_WITH_INFO, 10}, {SQL_SUCCESS_WITH_INFO, 6}, {SQL_SUCCESS, 2}};
    for (const auto& piece : PIECES)
    {
        EXPECT_EQ(piece.result, SQLGetData(m_statement, 1, SQL_C_CHAR, part, sizeof(part), &length));
        EXPECT_EQ(piece.length, length);
        whole += part;
    }
    EXPECT_EQ("Spark text", whole);
    EXPECT_EQ(SQL_NO_DATA, SQLGetData(m_statement, 1, SQL_C_CHAR, part, sizeof(part), &length));
    SQLINTEGER number = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 2, SQL_C_SLONG, &number, 0, &length));
    EXPECT_EQ(2147483647, number);
    EXPECT_EQ(4, length);
    double real = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 3, SQL_C_DOUBLE, &real, 0, nullptr));
    EXPECT_EQ(2.25, real);

    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_CHAR, part, sizeof(part), &length));
    EXPECT_EQ(SQL_NULL_DATA, length);
    number = 7;
    EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 2, SQL_C_SLONG, &number, 0, &length));
    EXPECT_EQ(SQL_NULL_DATA, length);
    EXPECT_EQ(SQL_ERROR, SQLGetData(m_statement, 3, SQL_C_DOUBLE, &real, 0, nullptr));
    EXPECT_EQ("22002", StateOf(SQL_HANDLE_STMT, m_statement));
    Close();
}

INSTANTIATE_TEST_SUITE_P(ColumnarAndArrow, ProductDirectCellsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& in_info) { return in_info.param ? "Arrow" : "Columnar"; });
