// Describing result columns and parameters through a statement: the fields
// SQLColAttribute answers (substitutions, refusals, the string length cap),
// SQLDescribeCol's sizes and digits by type and driver setting, and
// SQLDescribeParam's answers and the driver's two hooks after it.
#include "DSI/DSIDriverPropertyKey.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState2.h"
#include "ODBC/StatementState3.h"
#include "TestColumns.h"
#include "TestDSIDriver.h"

#include "descriptor_testing.h"
#include "statement_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;

namespace {

TestColumnSpec Column(int16_t in_type, const std::string& in_name, uint32_t in_length = 0, int16_t in_precision = -1,
                      int16_t in_scale = -1)
{
    TestColumnSpec spec;
    spec.m_sqlType = in_type;
    spec.m_name = in_name;
    spec.m_length = in_length;
    spec.m_precision = in_precision;
    spec.m_scale = in_scale;
    return spec;
}

/// The first record's SQLSTATE, "" when there is none.
std::string FirstState(Statement& in_statement)
{
    const std::vector<std::string> states = Records(in_statement.GetDiagManager(), true);
    return states.empty() ? std::string() : states.front();
}

class DescribeTest : public DescriptorTest
{
protected:
    ~DescribeTest() override { TestDriverScript::Reset(); }

    /// The statement prepared with these result columns (S3).
    void Prepare(const std::vector<TestColumnSpec>& in_columns)
    {
        m_statement.TransitionState(new StatementState3(&m_statement));
        m_columns = std::make_unique<TestColumns>(*m_connection.GetDSIConnection(), in_columns);
        m_statement.GetIRD()->PopulateRecords(m_columns.get());
    }

    template <class T>
    T ReadIrd(uint16_t in_column, int16_t in_field)
    {
        T value = 0;
        m_statement.GetIRD()->GetField(nullptr, in_column, in_field, &value, sizeof(T), nullptr, false);
        return value;
    }

    Statement& m_statement = NewStatement();
    std::unique_ptr<TestColumns> m_columns;
};

struct ColumnAttributeCase
{
    const char* m_label;
    uint16_t m_column;
    uint16_t m_field;
    bool m_withNumeric;
    /// Checked when the call succeeds.
    int64_t m_numeric;
    int16_t m_stringLength;
    /// "" for success.
    std::string m_state;
    const char* m_key;
};

TEST_F(DescribeTest, ColumnAttributesAnswerByFieldKindWithTheirSubstitutionsAndRefusals)
{
    Prepare({Column(SQL_DECIMAL, "amount", 10, 10, 2), Column(SQL_DOUBLE, "ratio"), Column(SQL_VARCHAR, "name", 20),
             Column(SQL_INTEGER, "id")});
    const int64_t decimalDisplay = ReadIrd<int64_t>(1, SQL_DESC_DISPLAY_SIZE);
    const int16_t doublePrecision = ReadIrd<int16_t>(2, SQL_DESC_PRECISION);
    // The decimal's octet length is its display size in this driver; the
    // double's length and precision differ, so that substitution shows.
    ASSERT_NE(doublePrecision, ReadIrd<int64_t>(2, SQL_DESC_LENGTH));

    const std::vector<ColumnAttributeCase> cases{
        {"octet length of an exact number is its display size", 1, SQL_DESC_OCTET_LENGTH, true, decimalDisplay, 8, "",
         ""},
        {"length of an approximate number is its precision", 2, SQL_DESC_LENGTH, true, doublePrecision, 8, "", ""},
        {"octet length of a character column stays", 3, SQL_DESC_OCTET_LENGTH, true,
         ReadIrd<int64_t>(3, SQL_DESC_OCTET_LENGTH), 8, "", ""},
        {"count", 4, SQL_DESC_COUNT, true, 4, 8, "", ""},
        {"a 16-bit field widened", 2, SQL_DESC_CONCISE_TYPE, true, SQL_DOUBLE, 8, "", ""},
        {"a 32-bit field widened", 1, SQL_DESC_NUM_PREC_RADIX, true, 10, 8, "", ""},
        {"scale", 1, SQL_DESC_SCALE, true, 2, 8, "", ""},
        {"the allocation type is no column attribute", 1, SQL_DESC_ALLOC_TYPE, true, 0, 0, "HY091",
         "InvalidColAttrFieldIdent"},
        {"nor the interval code", 1, SQL_DESC_DATETIME_INTERVAL_CODE, true, 0, 0, "HY091", "InvalidColAttrFieldIdent"},
        {"a pointer field", 1, SQL_DESC_DATA_PTR, true, 0, 0, "HY091", "InvalidColAttrFieldIdent"},
        {"a field nobody defines", 1, 9999, true, 0, 0, "HY091", "UnknownColAttrField"},
        {"beyond the columns", 5, SQL_DESC_CONCISE_TYPE, true, 0, 0, "07009", "InvalidDescIndex"},
    };
    for (const ColumnAttributeCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        int64_t numeric = -99;
        int16_t stringLength = -1;
        const int16_t rc = m_statement.SQLColAttributeW(c.m_column, c.m_field, nullptr, 0, &stringLength,
                                                        c.m_withNumeric ? &numeric : nullptr);
        if (c.m_state.empty())
        {
            ASSERT_EQ(SQL_SUCCESS, rc) << FirstState(m_statement);
            EXPECT_EQ(c.m_numeric, numeric);
            EXPECT_EQ(c.m_stringLength, stringLength);
            continue;
        }
        EXPECT_EQ(SQL_ERROR, rc);
        const std::vector<std::string> records = Records(m_statement.GetDiagManager(), false);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(c.m_state, records[0].substr(0, 5));
        int32_t native = 0;
        WideBuffer state(6);
        m_statement.GetDiagManager().SQLGetDiagRecW(1, state.Data(), &native, nullptr, 0, nullptr);
        EXPECT_EQ(NativeOf(c.m_key), native);
    }
}

TEST_F(DescribeTest, AStringAttributeIsCutWithAWarningAndItsLengthCappedAt32767)
{
    const std::string longName(20000, 'n');
    Prepare({Column(SQL_INTEGER, "id"), Column(SQL_INTEGER, longName)});

    WideBuffer name(3);
    int16_t length = 0;
    const int16_t bytes = static_cast<int16_t>(3 * ODBCTestEnvironment::CodeUnitBytes());
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLColAttributeW(1, SQL_DESC_NAME, name.Data(), bytes, &length, nullptr));
    EXPECT_EQ("id", name.Text());
    EXPECT_EQ(2 * ODBCTestEnvironment::CodeUnitBytes(), length);
    EXPECT_EQ("", FirstState(m_statement)) << "the name fits";

    WideBuffer small(2);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              m_statement.SQLColAttributeW(1, SQL_DESC_NAME, small.Data(), 2 * ODBCTestEnvironment::CodeUnitBytes(),
                                           &length, nullptr));
    EXPECT_EQ("01004", FirstState(m_statement));
    EXPECT_EQ("i", small.Text());
    EXPECT_EQ(2 * ODBCTestEnvironment::CodeUnitBytes(), length) << "the full length";

    WideBuffer none(1);
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO,
              m_statement.SQLColAttributeW(2, SQL_DESC_NAME, none.Data(), ODBCTestEnvironment::CodeUnitBytes(), &length,
                                           nullptr));
    EXPECT_EQ(32767, length) << "a 16-bit length cannot carry the real one";
}

TEST_F(DescribeTest, DescribeColReportsSizesAndDigitsByType)
{
    Prepare({Column(SQL_FLOAT, "f"), Column(SQL_TYPE_TIMESTAMP, "ts", 0, 6), Column(SQL_DECIMAL, "d", 0, 18, 4),
             Column(SQL_VARCHAR, "v", 40), Column(SQL_FLOAT, "unknown", 0, SQL_NO_TOTAL)});
    const int16_t floatPrecision = ReadIrd<int16_t>(1, SQL_DESC_PRECISION);
    const uint64_t floatLength = ReadIrd<uint64_t>(1, SQL_DESC_LENGTH);
    ASSERT_NE(static_cast<uint64_t>(floatPrecision), floatLength);

    struct Expected
    {
        uint16_t m_column;
        int16_t m_type;
        uint64_t m_size;
        int16_t m_digits;
    };
    const std::vector<Expected> expected{{1, SQL_FLOAT, static_cast<uint64_t>(floatPrecision), 0},
                                         {2, SQL_TYPE_TIMESTAMP, ReadIrd<uint64_t>(2, SQL_DESC_LENGTH), 6},
                                         {3, SQL_DECIMAL, 18, 4},
                                         {4, SQL_VARCHAR, 40, 0},
                                         {5, SQL_FLOAT, 0, 0}};
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.m_column);
        WideBuffer name(16);
        int16_t nameLength = -1;
        int16_t type = 0;
        uint64_t size = 99;
        int16_t digits = -1;
        int16_t nullable = -1;
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLDescribeColW(e.m_column, name.Data(), 16, &nameLength, &type, &size,
                                                           &digits, &nullable));
        EXPECT_EQ(e.m_type, type);
        EXPECT_EQ(e.m_size, size);
        EXPECT_EQ(e.m_digits, digits);
        EXPECT_EQ(SQL_NULLABLE, nullable);
        EXPECT_EQ(static_cast<int16_t>(name.Text().size()), nameLength);
    }

    // A driver that wants lengths for approximate numbers gets them.
    ScopedDriverProperty lengths(Tavro::DSI::DSI_DRIVER_APPROX_NUMERIC_DIGITS_FROM_PRECISION,
                                 AttributeData::MakeNewUInt32AttributeData(0));
    uint64_t size = 0;
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLDescribeColW(1, nullptr, 0, nullptr, nullptr, &size, nullptr, nullptr));
    EXPECT_EQ(floatLength, size);
}

TEST_F(DescribeTest, DescribeColNamesCutWithAWarningInCharactersAndRefusesColumnsOutsideTheResult)
{
    Prepare({Column(SQL_INTEGER, "identifier")});
    WideBuffer name(4);
    int16_t nameLength = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              m_statement.SQLDescribeColW(1, name.Data(), 4, &nameLength, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("ide", name.Text());
    EXPECT_EQ(10, nameLength);
    EXPECT_EQ("01004", FirstState(m_statement));

    for (const uint16_t column : {0, 2})
    {
        SCOPED_TRACE(column);
        int16_t type = 0;
        EXPECT_EQ(SQL_ERROR,
                  m_statement.SQLDescribeColW(column, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr));
        EXPECT_EQ("07009", FirstState(m_statement));
    }
}

TEST_F(DescribeTest, DescribeParamReportsDigitsByTypeAndLetsTheDriverAdjustTheAnswer)
{
    Prepare({});
    char text[32] = {};
    int64_t indicator = 0;
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 30, 5, text, 32, &indicator));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTERVAL_MINUTE_TO_SECOND,
                                                        0, 3, text, 32, &indicator));
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.SQLBindParameter(3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 12, 4, text, 32, &indicator));
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.SQLBindParameter(4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, 0, text, 32, &indicator));
    const uint64_t SIZE_NOT_CHECKED = UINT64_MAX;
    struct Expected
    {
        uint16_t m_number;
        int16_t m_type;
        uint64_t m_size;
        int16_t m_digits;
    };
    for (const Expected& e : std::vector<Expected>{{1, SQL_VARCHAR, 30, 0},
                                                   {2, SQL_INTERVAL_MINUTE_TO_SECOND, SIZE_NOT_CHECKED, 3},
                                                   {3, SQL_DECIMAL, 12, 4},
                                                   {4, SQL_VARCHAR, 0, 0}})
    {
        SCOPED_TRACE(e.m_number);
        int16_t type = 0;
        uint64_t size = 99;
        int16_t digits = -1;
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLDescribeParam(e.m_number, &type, &size, &digits, nullptr));
        EXPECT_EQ(e.m_type, type);
        if (SIZE_NOT_CHECKED != e.m_size)
        {
            EXPECT_EQ(e.m_size, size);
        }
        EXPECT_EQ(e.m_digits, digits);
    }
    // Only a reported size of 0 is told to the driver.
    EXPECT_EQ(1, TestDriverScript::s_zeroSizeDescriptions.load());

    TestDriverScript::s_describeParamHook = [](uint16_t in_number, short*, unsigned long*, short* io_digits, short*) {
        if ((1 == in_number) && (nullptr != io_digits))
        {
            *io_digits = 7;
        }
    };
    int16_t digits = 0;
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLDescribeParam(1, nullptr, nullptr, &digits, nullptr));
    EXPECT_EQ(7, digits);
    EXPECT_EQ(SQL_ERROR, m_statement.SQLDescribeParam(5, nullptr, nullptr, &digits, nullptr));
    EXPECT_EQ("07009", FirstState(m_statement));
}

TEST_F(DescribeTest, APreparedStatementWithoutResultColumnsAnswersOnlyTheCount)
{
    m_statement.TransitionState(new StatementState2(&m_statement));
    m_statement.GetIRD()->PopulateRecords(nullptr);
    int64_t count = -1;
    int16_t length = 0;
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLColAttributeW(1, SQL_DESC_COUNT, nullptr, 0, &length, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(8, length);
    EXPECT_EQ(SQL_ERROR, m_statement.SQLColAttributeW(1, SQL_DESC_NAME, nullptr, 0, &length, &count));
    EXPECT_EQ("07005", FirstState(m_statement));
    EXPECT_EQ(SQL_ERROR, m_statement.SQLDescribeColW(1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("07005", FirstState(m_statement));
}

} // namespace
