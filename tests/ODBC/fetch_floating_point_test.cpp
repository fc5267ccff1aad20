// A fetch whose bound conversions and result do no floating-point arithmetic
// runs without the export's floating-point guard; every other fetch keeps
// it. Either way an application with every trap on, rounding toward zero
// and flags of its own gets the right rows, no SIGFPE, and exactly its own
// environment back after every call. A conversion that did arithmetic on
// the unguarded road would trap here, so a misclassified one crashes the
// program.
#include "ODBC/ObjectHandles.h"
#include "ODBC/ProfileLogger.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/ComponentId.h"
#include "TestDSIDriver.h"
#include "TestQueryExecutor.h"

#include "export_testing.h"
#include "fp_environment_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fpu_control.h>
#include <xmmintrin.h>

using FerrowTest::CallerEnvironment;
using FerrowTest::TestCell;
using FerrowTest::TestColumnScript;
using FerrowTest::TestDriverScript;
using FerrowTest::TestQueryExecutor;
using FerrowTest::TestResultEntry;
using FerrowTest::TestResultScript;

namespace {

constexpr int ROWS = 300;

// The result's columns, from 1.
enum Column : SQLUSMALLINT
{
    // k, for row k.
    NUMBER = 1,
    // "row k".
    LABEL = 2,
    // k + 0.1: no binary fraction holds it.
    SCORE = 3,
    // "k.1" as text.
    DECIMAL_TEXT = 4,
    // 16777217 + 2k: odd and above 2^24, so no float holds it.
    WIDE_NUMBER = 5
};

double ScoreOf(int in_row)
{
    return in_row + 0.1;
}

int32_t WideNumberOf(int in_row)
{
    return 16777217 + 2 * in_row;
}

TestResultScript Rows()
{
    TestResultScript script;
    script.m_columns = {TestColumnScript{SQL_INTEGER}, TestColumnScript{SQL_VARCHAR, 16},
                        TestColumnScript{SQL_DOUBLE}, TestColumnScript{SQL_VARCHAR, 16},
                        TestColumnScript{SQL_INTEGER}};
    for (int k = 1; k <= ROWS; ++k)
    {
        script.m_rows.push_back({TestCell::Of(int32_t(k)), TestCell::Bytes("row " + std::to_string(k)),
                                 TestCell::Of(ScoreOf(k)), TestCell::Bytes(std::to_string(k) + ".1"),
                                 TestCell::Of(WideNumberOf(k))});
    }
    return script;
}

// Every trap on, rounding toward zero, the inexact and underflow flags
// raised. The flags go into MXCSR directly: raised on the x87 unit with its
// traps on they would trap at its next instruction.
void MakeHostile()
{
    constexpr unsigned int INEXACT_AND_UNDERFLOW_FLAGS = 0x30u;
    _mm_setcsr(_mm_getcsr() | INEXACT_AND_UNDERFLOW_FLAGS);
    std::fesetround(FE_TOWARDZERO);
    feenableexcept(FE_ALL_EXCEPT);
}

void Restore(const CallerEnvironment& in_plain)
{
    fedisableexcept(FE_ALL_EXCEPT);
    _mm_setcsr(in_plain.m_sseControlAndStatus);
    _FPU_SETCW(in_plain.m_x87Control);
    std::feclearexcept(FE_ALL_EXCEPT);
}

// One bound column and its buffer.
struct Binding
{
    Column m_column;
    SQLSMALLINT m_cType;
    SQLLEN m_bufferLength;
};

// What one fetch left in the buffers, read once the environment is plain.
struct Fetched
{
    SQLRETURN m_code;
    bool m_environmentKept;
    std::vector<std::array<unsigned char, 32>> m_values;
    std::vector<SQLLEN> m_indicators;
};

// The cell of row k as the binding holds it: "" when right, else what is
// wrong.
std::string CheckCell(const Binding& in_binding, int in_row, const unsigned char* in_value, SQLLEN in_indicator)
{
    const std::string label = "row " + std::to_string(in_row);
    const char* text = reinterpret_cast<const char*>(in_value);
    bool right = false;
    switch (in_binding.m_cType)
    {
    case SQL_C_SLONG: {
        int32_t value = 0;
        std::memcpy(&value, in_value, sizeof(value));
        right = (NUMBER == in_binding.m_column) ? (in_row == value) : (WideNumberOf(in_row) == value);
        break;
    }
    case SQL_C_CHAR:
        if (NUMBER == in_binding.m_column)
        {
            right = (std::to_string(in_row) == text);
        }
        else if (LABEL == in_binding.m_column)
        {
            // A short buffer gets what fits and the whole length.
            const std::string expected = label.substr(0, static_cast<size_t>(in_binding.m_bufferLength - 1));
            right = (expected == text) && (static_cast<SQLLEN>(label.size()) == in_indicator);
        }
        else
        {
            right = std::fabs(std::strtod(text, nullptr) - ScoreOf(in_row)) < 1e-9;
        }
        break;
    case SQL_C_DOUBLE: {
        double value = 0;
        std::memcpy(&value, in_value, sizeof(value));
        right = std::fabs(value - ScoreOf(in_row)) < 1e-9;
        break;
    }
    case SQL_C_FLOAT: {
        float value = 0;
        std::memcpy(&value, in_value, sizeof(value));
        // Rounded one way or the other: the application's rounding mode is
        // not the driver's business.
        right = std::fabs(static_cast<double>(value) - WideNumberOf(in_row)) <= 2.0;
        break;
    }
    default:
        // A conversion that fails has nothing to check in the buffer.
        right = true;
        break;
    }
    return right ? "" : "column " + std::to_string(in_binding.m_column) + " of row " + std::to_string(in_row);
}

class FetchFloatingPointTest : public FerrowTest::ExportsTest
{
protected:
    void SetUp() override
    {
        ExportsTest::SetUp();
        // A log line formats times: only a silent call may skip the guard.
        m_log.SetLogLevel(Tavro::Support::LOG_OFF);
        TestDriverScript::s_prepare = [](const FerrowTest::TestPrepareCall& in_call) {
            TestQueryExecutor* executor = new TestQueryExecutor({}, &in_call.m_connection);
            executor->m_results = std::vector<TestResultEntry>{TestResultEntry::ResultSet(Rows())};
            // The data store judges the execution itself: there are no parameter sets.
            executor->m_resultKind = 1;
            return Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor>(executor);
        };
        std::feclearexcept(FE_ALL_EXCEPT);
        m_plain = CallerEnvironment::Read();
        std::vector<unsigned char> text = Wide("SELECT n, label, score, text, wide FROM numbers");
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS))
            << ::testing::PrintToString(RecordsOf<Tavro::ODBC::Statement>(m_statement));
        ASSERT_TRUE(Tavro::ODBC::ProfileLogger::IsSilent()) << "the trace or the driver's log would take the guard";
    }

    void TearDown() override
    {
        Restore(m_plain);
        TestDriverScript::s_prepare = nullptr;
        ExportsTest::TearDown();
    }

    void Bind(const std::vector<Binding>& in_bindings)
    {
        m_bindings = in_bindings;
        m_values.assign(in_bindings.size(), {});
        m_indicators.assign(in_bindings.size(), 0);
        for (size_t i = 0; i < in_bindings.size(); ++i)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, in_bindings[i].m_column, in_bindings[i].m_cType,
                                              m_values[i].data(), in_bindings[i].m_bufferLength, &m_indicators[i]));
        }
    }

    // One fetch with the environment hostile, through SQLFetch or
    // SQLFetchScroll in turn.
    Fetched FetchHostile()
    {
        const bool scroll = (0 == (++m_fetches % 2));
        MakeHostile();
        const CallerEnvironment caller = CallerEnvironment::Read();
        const SQLRETURN code = scroll ? SQLFetchScroll(m_statement, SQL_FETCH_NEXT, 0) : SQLFetch(m_statement);
        const CallerEnvironment after = CallerEnvironment::Read();
        Restore(m_plain);
        return Fetched{code, after == caller, m_values, m_indicators};
    }

    // Fetches in_count rows hostile and checks each; the code every fetch
    // is expected to return.
    void FetchAndCheck(int in_count, SQLRETURN in_expectedCode)
    {
        for (int i = 0; i < in_count; ++i)
        {
            ++m_row;
            const Fetched fetched = FetchHostile();
            EXPECT_EQ(in_expectedCode, fetched.m_code) << "row " << m_row;
            EXPECT_TRUE(fetched.m_environmentKept) << "row " << m_row;
            for (size_t b = 0; b < m_bindings.size(); ++b)
            {
                EXPECT_EQ("", CheckCell(m_bindings[b], m_row, fetched.m_values[b].data(), fetched.m_indicators[b]));
            }
        }
    }

    bool IsFetchFloatingPointFree()
    {
        return Tavro::ODBC::ObjectHandles<Tavro::ODBC::Statement>::Map(m_statement)->IsFetchFloatingPointFree();
    }

    CallerEnvironment m_plain{};
    std::vector<Binding> m_bindings;
    std::vector<std::array<unsigned char, 32>> m_values;
    std::vector<SQLLEN> m_indicators;
    int m_row = 0;
    int m_fetches = 0;
};

struct BindingCase
{
    const char* m_name;
    std::vector<Binding> m_bindings;
    SQLRETURN m_code;
    // Whether the fetch runs without the guard.
    bool m_floatingPointFree;
};

TEST_F(FetchFloatingPointTest, EveryRowIsRightAndTheHostileEnvironmentComesBackOnBothRoads)
{
    const BindingCase cases[] = {
        {"INTEGER as SQL_C_SLONG, VARCHAR as SQL_C_CHAR",
         {{NUMBER, SQL_C_SLONG, 4}, {LABEL, SQL_C_CHAR, 32}},
         SQL_SUCCESS,
         true},
        {"INTEGER as SQL_C_CHAR, VARCHAR truncated",
         {{NUMBER, SQL_C_CHAR, 16}, {LABEL, SQL_C_CHAR, 4}},
         SQL_SUCCESS_WITH_INFO,
         true},
        {"INTEGER out of SQL_C_STINYINT's range", {{WIDE_NUMBER, SQL_C_STINYINT, 1}}, SQL_ERROR, true},
        {"DOUBLE as SQL_C_CHAR", {{NUMBER, SQL_C_SLONG, 4}, {SCORE, SQL_C_CHAR, 32}}, SQL_SUCCESS, false},
        {"text as SQL_C_DOUBLE", {{DECIMAL_TEXT, SQL_C_DOUBLE, 8}, {LABEL, SQL_C_CHAR, 32}}, SQL_SUCCESS, false},
        {"INTEGER above 2^24 as SQL_C_FLOAT", {{WIDE_NUMBER, SQL_C_FLOAT, 4}}, SQL_SUCCESS, false},
    };
    for (const BindingCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));
        Bind(c.m_bindings);
        // The first fetch after a change is guarded and learns the answer.
        FetchAndCheck(1, c.m_code);
        EXPECT_EQ(c.m_floatingPointFree, IsFetchFloatingPointFree());
        FetchAndCheck(40, c.m_code);
        EXPECT_EQ(c.m_floatingPointFree, IsFetchFloatingPointFree());
    }
}

// Each change of what a fetch converts, made after floating-point-free
// fetches: the next fetch is guarded, and the answer follows the bindings.
TEST_F(FetchFloatingPointTest, AChangedBindingTakesTheGuardAgain)
{
    struct Change
    {
        const char* m_name;
        std::function<void()> m_make;
        bool m_floatingPointFree;
    };
    const Change changes[] = {
        {"SQLBindCol to SQL_C_FLOAT",
         [this]() {
             ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, WIDE_NUMBER, SQL_C_FLOAT,
                                               m_values[0].data(), 4, &m_indicators[0]));
             m_bindings[0].m_cType = SQL_C_FLOAT;
         },
         false},
        {"SQLBindCol back to SQL_C_SLONG",
         [this]() {
             ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, WIDE_NUMBER, SQL_C_SLONG,
                                               m_values[0].data(), 4, &m_indicators[0]));
             m_bindings[0].m_cType = SQL_C_SLONG;
         },
         true},
        {"SQLSetDescField of the ARD to SQL_C_FLOAT",
         [this]() {
             SQLHDESC ard = nullptr;
             ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
             ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(ard, WIDE_NUMBER, SQL_DESC_TYPE,
                                                    reinterpret_cast<SQLPOINTER>(SQL_C_FLOAT), 0));
             ASSERT_EQ(SQL_SUCCESS,
                       SQLSetDescField(ard, WIDE_NUMBER, SQL_DESC_DATA_PTR, m_values[0].data(), 0));
             m_bindings[0].m_cType = SQL_C_FLOAT;
         },
         false},
    };
    Bind({{WIDE_NUMBER, SQL_C_SLONG, 4}, {LABEL, SQL_C_CHAR, 32}});
    FetchAndCheck(3, SQL_SUCCESS);
    ASSERT_TRUE(IsFetchFloatingPointFree());
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.m_name);
        change.m_make();
        EXPECT_FALSE(IsFetchFloatingPointFree());
        FetchAndCheck(3, SQL_SUCCESS);
        EXPECT_EQ(change.m_floatingPointFree, IsFetchFloatingPointFree());
    }
}

// An application's own ARD changes under its own lock, out of the
// statement's sight: a fetch through one keeps the guard, whatever it binds.
TEST_F(FetchFloatingPointTest, AFetchThroughAnExplicitRowDescriptorKeepsTheGuard)
{
    SQLHDESC ard = nullptr;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_connection, &ard));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_APP_ROW_DESC, ard, 0));
    const auto bindThroughDescriptor = [&](SQLSMALLINT in_cType) {
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetDescField(ard, WIDE_NUMBER, SQL_DESC_TYPE, reinterpret_cast<SQLPOINTER>(in_cType), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(ard, WIDE_NUMBER, SQL_DESC_DATA_PTR, m_values[0].data(), 0));
        m_bindings[0].m_cType = in_cType;
    };
    m_bindings = {{WIDE_NUMBER, SQL_C_SLONG, 4}};
    m_values.assign(1, {});
    m_indicators.assign(1, 0);

    bindThroughDescriptor(SQL_C_SLONG);
    FetchAndCheck(3, SQL_SUCCESS);
    EXPECT_FALSE(IsFetchFloatingPointFree());
    bindThroughDescriptor(SQL_C_FLOAT);
    FetchAndCheck(3, SQL_SUCCESS);
    EXPECT_FALSE(IsFetchFloatingPointFree());

    ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    ASSERT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, ard));
}

} // namespace
