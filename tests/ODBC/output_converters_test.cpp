// Whole values into fixed-size buffers: result cells through the fixed-width
// cell converter and output parameters through the output converters, with
// nulls, conversion warnings and errors reported for their row and column;
// which pairs need a multipart converter.
#include "ExceptionTesting.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/FixedWidthCellConverter.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataMultipartStrategy.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "data_transfer_testing.h"

#include <cstring>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CellDiagnostic;
using FerrowTest::TestCell;
using FerrowTest::TestResult;
using FerrowTest::TestResultScript;

namespace {

class OutputConverterTest : public FerrowTest::DataTransferTest
{
protected:
    // Values go before the type metadata they were created from, and both before the base class
    // tears down, since they came from factories of its connection.
    void TearDown() override
    {
        m_values.clear();
        m_types.clear();
        DataTransferTest::TearDown();
    }

    // A parameter value of the SQL type holding in_bytes.
    SqlData& MakeValue(int16_t in_sqlType, const std::string& in_bytes)
    {
        // The value is created from a raw pointer to its metadata, so the metadata is kept in
        // m_types for as long as the value lives.
        m_types.push_back(m_connection->GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType));
        m_values.push_back(m_connection->GetSqlDataFactory()->CreateNewSqlData(m_types.back().Get()));
        // Refers to the object and not to the vector's element, so the reference stays valid when
        // a later MakeValue makes the vector grow.
        SqlData& value = *m_values.back();
        // The length is set before the buffer is fetched, so that the copy goes into a buffer
        // prepared for that many bytes.
        value.SetLength(static_cast<uint32_t>(in_bytes.size()));
        std::memcpy(value.GetBuffer(), in_bytes.data(), in_bytes.size());
        return value;
    }

    std::vector<AutoPtr<SqlTypeMetadata>> m_types;
    std::vector<AutoPtr<SqlData>> m_values;
};

// Two converters, one per column, serve both rows: each conversion reads the row the result stands
// on. Row 1 gives a plain value and a warning, row 2 a null and an overflow.
TEST_F(OutputConverterTest, ResultCellsIntoFixedSizeBuffers)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_DOUBLE}};
    script.m_rows = {{TestCell::Of<int32_t>(-42), TestCell::Of<double>(1.5)},
                     {TestCell::Null(), TestCell::Of<double>(1e20)}};
    TestResult& result = MakeResult(script);
    // The last argument is the column number, counted from 1, which comes back in the diagnostics.
    FixedWidthCellConverter integer(*m_connection, result, m_diag.get(), 1);
    FixedWidthCellConverter real(*m_connection, result, m_diag.get(), 2);
    int32_t integerValue = 0;
    int32_t realValue = 0;
    AutoPtr<SqlCData> integerTarget = MakeTarget(SQL_C_SLONG, &integerValue, 0);
    AutoPtr<SqlCData> realTarget = MakeTarget(SQL_C_SLONG, &realValue, 0);
    integer.SetTarget(integerTarget.Get());
    real.SetTarget(realTarget.Get());
    EXPECT_EQ(SQL_C_SLONG, real.GetCType());

    ASSERT_TRUE(result.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    int64_t length = 0;
    int64_t indicator = 7;
    // The return value tells whether a warning was raised. The length is that of the C target, 4
    // bytes for a 32-bit integer, and the indicator keeps its 7.
    EXPECT_FALSE(integer.ConvertFixedWidthType(&length, &indicator, 3));
    EXPECT_EQ(-42, integerValue);
    EXPECT_EQ(4, length);
    EXPECT_EQ(7, indicator) << "the indicator is written only for a null value";
    // 1.5 loses its fraction: a warning for the cell.
    EXPECT_TRUE(real.ConvertFixedWidthType(&length, &length, 3)) << "a fraction was cut";
    EXPECT_EQ(1, realValue);
    // The row, 3, is the number passed to the call and not the position in the result, which is on
    // its first row. The column is the converter's own.
    EXPECT_EQ((std::vector<CellDiagnostic>{{"01S07", 3, 2}}), Diagnostics());

    ASSERT_TRUE(result.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    // Length and indicator share one variable here, as applications commonly bind them, so the
    // null shows in length.
    integer.ConvertFixedWidthType(&length, &length, 4);
    EXPECT_EQ(SQL_NULL_DATA, length);
    try
    {
        // Without an indicator there is nowhere to report the null, so the conversion throws,
        // carrying the row and column of the cell.
        integer.ConvertFixedWidthType(nullptr, nullptr, 4);
        ADD_FAILURE() << "no exception";
    }
    catch (const DataWarningOrError& e)
    {
        EXPECT_TRUE(e.IsError());
        EXPECT_EQ(DIAG_INDICATOR_VAR_REQUIRED, e.GetStateKey());
        EXPECT_EQ(4, e.GetRowNumber());
        EXPECT_EQ(1, e.GetColumnNumber());
    }
    try
    {
        // 1e20 is far above the 32-bit maximum of 2147483647. Losing a fraction is a warning and
        // returns true, but losing whole digits is an error and throws.
        real.ConvertFixedWidthType(&length, &length, 4);
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, e.GetStateKey());
        EXPECT_EQ(4, e.GetRowNumber());
        EXPECT_EQ(2, e.GetColumnNumber());
    }
}

// One converter serves successive executions. Each value can be converted once, and ResetSqlData
// makes the converter ready for the next one.
TEST_F(OutputConverterTest, OutputParametersAreDeliveredOncePerValue)
{
    // The explicit size of 4 is needed because the literal contains zero bytes. Read as a
    // little-endian integer the bytes give 7.
    SqlData& first = MakeValue(SQL_INTEGER, std::string("\x07\x00\x00\x00", 4));
    AutoPtr<OutputDataFixedWidthConverter> converter =
        OutputDataFixedWidthConverter::MakeNewOutputParameterFixedWidthConverter(*m_connection, m_diag.get(), 2, &first);
    int32_t slong = 0;
    AutoPtr<SqlCData> target = MakeTarget(SQL_C_SLONG, &slong, 0);
    converter->UpdateTargetData(target.Get());
    int64_t length = 0;
    converter->ConvertFixedWidthType(&length, &length, 5);
    EXPECT_EQ(7, slong);
    EXPECT_EQ(4, length);
    EXPECT_EQ(5, converter->GetRow());
    // The value was already delivered by the call above, so a second conversion without a reset
    // raises an exception.
    EXPECT_EQ("NoMoreDataToGet", FerrowTest::RaisedKey([&] { converter->ConvertFixedWidthType(&length, &length, 5); }));

    // The next execution's value, into a buffer of another C type.
    SqlData& second = MakeValue(SQL_INTEGER, std::string("\x09\x01\x00\x00", 4));
    // The bytes 09 01 00 00 are 9 + 1 * 256 = 265. Both value and target are replaced, and the
    // length becomes 8, the size of the 64-bit target.
    converter->ResetSqlData(&second);
    int64_t sbigint = 0;
    AutoPtr<SqlCData> wider = MakeTarget(SQL_C_SBIGINT, &sbigint, 0);
    converter->UpdateTargetData(wider.Get());
    // A null target leaves the previous one in place: the conversion below still writes to
    // sbigint.
    converter->UpdateTargetData(nullptr);
    converter->ConvertFixedWidthType(&length, &length, 6);
    EXPECT_EQ(265, sbigint);
    EXPECT_EQ(8, length);

    second.SetNull(true);
    // Resetting with the same object makes it deliverable again, now as a null. A length pointer
    // alone is not enough for a null, so the missing indicator raises the error.
    converter->ResetSqlData(&second);
    try
    {
        converter->ConvertFixedWidthType(&length, nullptr, 7);
        ADD_FAILURE() << "no exception";
    }
    catch (const DataWarningOrError& e)
    {
        EXPECT_EQ(DIAG_INDICATOR_VAR_REQUIRED, e.GetStateKey());
        EXPECT_EQ(7, e.GetRowNumber());
        EXPECT_EQ(2, e.GetColumnNumber());
    }
}

// A cut value must report its full length, so the application can tell how much it did not
// receive.
TEST_F(OutputConverterTest, CharacterOutputParametersReportTheirWholeLength)
{
    SqlData& value = MakeValue(SQL_VARCHAR, "hello world");
    AutoPtr<OutputDataMultipartConverter> converter =
        OutputDataMultipartConverter::MakeNewOutputParameterMultipartConverter(*m_connection, m_diag.get(), 1, &value);
    EXPECT_TRUE(converter->GetReportTotal());
    // The strategy is chosen by C type and has to be created before GetStrategy is dereferenced;
    // until then GetStrategy returns null, as the next test shows.
    converter->InitializeStrategy(SQL_C_CHAR);
    OutputDataMultipartStrategy& strategy = *converter->GetStrategy();
    strategy.ResetForNewValue();
    char buffer[6];
    AutoPtr<SqlCData> target = MakeTarget(SQL_C_CHAR, buffer, sizeof(buffer));
    strategy.SetTarget(target.Get());
    int64_t length = 0;
    // Six bytes hold "hello" and the terminator. The call returns true for the cut, and the length
    // is 11, the size of "hello world", not the 5 characters delivered.
    EXPECT_TRUE(strategy.Convert(&length, &length));
    EXPECT_STREQ("hello", buffer);
    EXPECT_EQ(11, length);

    // A later execution's value through the same converter.
    SqlData& next = MakeValue(SQL_VARCHAR, "bye");
    // The new value goes in first, then the strategy is reset to start on it. The strategy and its
    // target stay in use, so "bye" lands in the same buffer, this time whole and without a
    // warning.
    converter->ResetSqlData(&next);
    strategy.ResetForNewValue();
    EXPECT_FALSE(strategy.Convert(&length, &length));
    EXPECT_STREQ("bye", buffer);
    EXPECT_EQ(3, length);
}

// A converter made for a result set takes its data from there and refuses a value set from
// outside. Its strategy is null because InitializeStrategy has not been called.
TEST_F(OutputConverterTest, ResultCellsComeOnlyFromTheResult)
{
    TestResultScript script;
    script.m_columns = {{SQL_VARCHAR}};
    script.m_rows = {{TestCell::Bytes("x")}};
    TestResult& result = MakeResult(script);
    AutoPtr<OutputDataMultipartConverter> converter =
        OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(*m_connection, m_diag.get(), 1, result, false);
    EXPECT_EQ("InvalidSrcData", FerrowTest::RaisedKey([&] { converter->ResetSqlData(nullptr); }));
    EXPECT_EQ(nullptr, converter->GetStrategy());
}

// Both sides of the pair must be character or binary. SQL_INTEGER into SQL_C_CHAR fails on the
// source, SQL_VARCHAR into SQL_C_SLONG on the target.
TEST_F(OutputConverterTest, MultipartConvertersServeCharacterAndBinaryPairsOnly)
{
    const struct
    {
        int16_t m_sqlType;
        int16_t m_cType;
        bool m_multipart;
    } cases[] = {
        {SQL_VARCHAR, SQL_C_CHAR, true},         {SQL_WLONGVARCHAR, SQL_C_WCHAR, true},
        {SQL_VARBINARY, SQL_C_CHAR, true},       {SQL_CHAR, SQL_C_BINARY, true},
        {SQL_VARCHAR, SQL_C_SLONG, false},       {SQL_INTEGER, SQL_C_CHAR, false},
        {SQL_TYPE_DATE, SQL_C_WCHAR, false},     {SQL_VARBINARY, SQL_C_GUID, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_multipart,
                  OutputDataMultipartConverter::RequiresMultipartConverter(*m_connection, c.m_sqlType, c.m_cType))
            << c.m_sqlType << " into " << c.m_cType;
    }
}

} // namespace
