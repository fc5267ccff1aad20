// Interval parameters through the converter factory: the room each
// converter asks of the SQL value (text capacities from the two precisions
// and the column, value sizes otherwise), the integer digits an exact
// column leaves seen in real values, the leading and fractional precisions
// refused when the converter is built, and the pairs without a converter.

#include "ExceptionTesting.h"
#include "conversion_testing.h"
#include "recording_sql_data.h"
#include "sql_to_c_testing.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::ParametersOf;
using FerrowTest::PlatformForConversions;
using FerrowTest::RaisedKey;
using FerrowTest::RecordingSqlData;

namespace {

typedef std::vector<unsigned char> Bytes;

// Builds converters through a real SqlConverterFactory. Parameter makes the C side with its
// precisions, the test makes the column, and Converter joins the two, so a refusal shows either
// when Converter is called or later in the result of Convert.
class IntervalParameterBuilderTest : public ::testing::Test
{
protected:
    IntervalParameterBuilderTest() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        // The factory and m_info need each other: m_info takes the factory's address while it is
        // built, and this call then completes the pair before a test body runs.
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    // A parameter of the C interval type with the two precisions, holding
    // in_value.
    SqlCData& Parameter(int16_t in_cType, uint64_t in_leading, int16_t in_fraction, const SQL_INTERVAL_STRUCT& in_value)
    {
        // m_values owns the bytes for the life of the fixture. When the outer vector grows, the
        // inner vectors are moved, so the heap bytes of earlier parameters keep their addresses.
        m_values.emplace_back(sizeof(in_value));
        std::memcpy(m_values.back().data(), &in_value, sizeof(in_value));
        SqlCData& parameter = m_holders.Parameter(in_cType, m_values.back());
        // The same setter carries a leading precision for an interval and a length in characters
        // for a text column.
        parameter.GetMetadata()->SetLengthOrIntervalPrecision(in_leading);
        parameter.GetMetadata()->SetPrecision(in_fraction);
        return parameter;
    }

    // All fields are zero, for tests that look at capacities or refusals and not at the value.
    SqlCData& Parameter(int16_t in_cType, uint64_t in_leading, int16_t in_fraction)
    {
        SQL_INTERVAL_STRUCT zero;
        std::memset(&zero, 0, sizeof(zero));
        return Parameter(in_cType, in_leading, in_fraction, zero);
    }

    // Throws when the factory refuses the precisions or the pair of types; otherwise the caller
    // owns the converter.
    AutoPtr<ICToSqlConverter> Converter(SqlCData& in_parameter, SqlData& in_column)
    {
        return m_factory.CreateNewCToSqlConverter(in_parameter, in_column, &m_listener);
    }

    // Members are built in this order and destroyed in reverse: m_platform outlives everything
    // below it, and m_info comes after the holders and the factory whose addresses it takes.
    PlatformForConversions m_platform;
    FerrowTest::SqlToCHolders m_holders;
    FerrowTest::SilentListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
    std::vector<Bytes> m_values;
};

// One row of the capacity table. For text, the expected room is the smaller of the longest text
// and the column length, times the bytes of a code unit: a second with precisions 2 and 6 needs 2
// + 6 + 3 = 11 characters, so 22 bytes in UTF-16, but a column of 5 characters limits it to 10
// bytes.
struct CapacityCase
{
    int16_t cType;
    uint64_t leading;
    int16_t fraction;
    int16_t sqlType;
    // Counted in characters; for targets other than text it does not change the room asked.
    uint64_t columnLength;
    EncodingType encoding;
    // The first length the converter requests, in bytes.
    uint32_t asked;
};

constexpr EncodingType U8 = ENC_UTF_8;
constexpr EncodingType U16 = ENC_UTF_16LE;
constexpr EncodingType U32 = ENC_UTF_32LE;

// clang-format off
const CapacityCase CAPACITIES[] = {
    // Single fields: P + 2, a second with a fraction P + F + 3.
    {SQL_C_INTERVAL_YEAR, 2, 0, SQL_VARCHAR, 255, U8, 4},
    {SQL_C_INTERVAL_SECOND, 2, 6, SQL_CHAR, 20, U8, 11},
    {SQL_C_INTERVAL_SECOND, 2, 6, SQL_CHAR, 8, U8, 8},
    {SQL_C_INTERVAL_SECOND, 2, 0, SQL_CHAR, 20, U8, 4},
    {SQL_C_INTERVAL_SECOND, 2, 6, SQL_WVARCHAR, 255, U16, 22},
    {SQL_C_INTERVAL_SECOND, 2, 6, SQL_WVARCHAR, 255, U32, 44},
    {SQL_C_INTERVAL_SECOND, 2, 6, SQL_WVARCHAR, 5, U16, 10},
    {SQL_C_INTERVAL_DAY, 9, 0, SQL_CHAR, 100, U8, 11},
    // Several fields.
    {SQL_C_INTERVAL_DAY_TO_SECOND, 2, 6, SQL_VARCHAR, 255, U8, 20},
    {SQL_C_INTERVAL_DAY_TO_SECOND, 2, 0, SQL_VARCHAR, 255, U8, 13},
    {SQL_C_INTERVAL_DAY_TO_SECOND, 2, 6, SQL_CHAR, 15, U8, 15},
    {SQL_C_INTERVAL_HOUR_TO_SECOND, 2, 3, SQL_LONGVARCHAR, 1000, U8, 14},
    {SQL_C_INTERVAL_MINUTE_TO_SECOND, 2, 0, SQL_CHAR, 100, U8, 7},
    {SQL_C_INTERVAL_DAY_TO_MINUTE, 9, 0, SQL_VARCHAR, 255, U8, 17},
    {SQL_C_INTERVAL_HOUR_TO_MINUTE, 2, 0, SQL_VARCHAR, 255, U8, 7},
    {SQL_C_INTERVAL_HOUR_TO_MINUTE, 2, 6, SQL_VARCHAR, 255, U8, 7},
    {SQL_C_INTERVAL_YEAR_TO_MONTH, 9, 0, SQL_CHAR, 10, U8, 10},
    {SQL_C_INTERVAL_DAY_TO_HOUR, 2, 0, SQL_WVARCHAR, 255, U16, 14},
    {SQL_C_INTERVAL_DAY_TO_HOUR, 2, 0, SQL_WVARCHAR, 255, U32, 28},
    {SQL_C_INTERVAL_DAY_TO_HOUR, 2, 0, SQL_WVARCHAR, 5, U16, 10},
    // A column of length 0 leaves no room.
    {SQL_C_INTERVAL_MINUTE_TO_SECOND, 2, 6, SQL_VARCHAR, 0, U8, 0},
    {SQL_C_INTERVAL_MONTH, 2, 0, SQL_VARCHAR, 0, U8, 0},
    // Values of other types: the size of the value.
    {SQL_C_INTERVAL_DAY_TO_SECOND, 2, 6, SQL_INTERVAL_HOUR_TO_MINUTE, 5, U8, sizeof(TDWHourMinuteInterval)},
    {SQL_C_INTERVAL_HOUR, 2, 0, SQL_BIGINT, 0, U8, 8},
    {SQL_C_INTERVAL_DAY, 2, 0, SQL_DECIMAL, 0, U8, sizeof(TDWExactNumericType)},
};
// clang-format on

TEST_F(IntervalParameterBuilderTest, ConvertersAskTheRoomOfTheirCell)
{
    for (const CapacityCase& c : CAPACITIES)
    {
        SqlCData& parameter = Parameter(c.cType, c.leading, c.fraction);
        // Declared before the column that is built on this metadata, so it is destroyed after the
        // column.
        AutoPtr<SqlTypeMetadata> metadata = m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(c.sqlType);
        metadata->SetLengthOrIntervalPrecision(c.columnLength);
        metadata->SetEncoding(c.encoding);
        RecordingSqlData column(metadata.Get());
        // The result of the conversion is ignored, since only the room requested on the way
        // matters here.
        Converter(parameter, column)->Convert(parameter, column);
        // front() on an empty vector is undefined, so the test stops here if nothing was
        // requested.
        ASSERT_FALSE(column.m_lengths.empty()) << "C " << c.cType << " to SQL " << c.sqlType;
        EXPECT_EQ(c.asked, column.m_lengths.front())
            << "C " << c.cType << " (" << c.leading << ", " << c.fraction << ") to SQL " << c.sqlType << " of length "
            << c.columnLength << " in " << EncodingInfo::GetEncodingName(c.encoding);
    }
}

// A positive interval of whole days: the cleared structure leaves interval_sign at 0.
SQL_INTERVAL_STRUCT Days(uint32_t in_days)
{
    SQL_INTERVAL_STRUCT value;
    std::memset(&value, 0, sizeof(value));
    value.interval_type = SQL_IS_DAY;
    value.intval.day_second.day = in_days;
    return value;
}

// The integer digits of the value must fit in precision minus scale. DECIMAL(10,2) leaves 8, so
// 12345678 goes in and 123456789 does not. With no integer digit left, as in DECIMAL(5,5), 0 still
// fits but 1 is refused; a scale above the precision, as in (3,5), refuses 1 as well.
TEST_F(IntervalParameterBuilderTest, ExactColumnsHoldTheDigitsLeftOfTheirScale)
{
    const struct
    {
        uint32_t days;
        int16_t precision;
        int16_t scale;
        const char* text; // nullptr: refused with 22003
    } cases[] = {
        {12345678, 10, 2, "12345678"},
        {123456789, 10, 2, nullptr},
        {99999, 5, 0, "99999"},
        {100000, 5, 0, nullptr},
        {0, 5, 5, "0"},
        {1, 5, 5, nullptr},
        {1, 3, 5, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.days) + " days into DECIMAL(" + std::to_string(c.precision) + "," +
                     std::to_string(c.scale) + ")");
        // Leading precision 9 admits the longest value in the table, so a refusal comes from the
        // column alone.
        SqlCData& parameter = Parameter(SQL_C_INTERVAL_DAY, 9, 0, Days(c.days));
        SqlData& column = m_holders.Column(SQL_DECIMAL);
        column.GetMetadata()->SetPrecision(c.precision);
        column.GetMetadata()->SetScale(c.scale);
        AutoPtr<ConversionResult> result = Converter(parameter, column)->Convert(parameter, column);
        if (c.text)
        {
            // A null result means that Convert had no error to report.
            EXPECT_TRUE(result.IsNull());
            EXPECT_EQ(c.text, static_cast<const TDWExactNumericType*>(column.GetBuffer())->ToString(true));
        }
        else
        {
            ASSERT_FALSE(result.IsNull());
            EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, result->GetConversionState());
            EXPECT_EQ("NumericValOutOfRange", result->GetMessageKey().GetAsUTF8());
        }
    }
}

// Both precisions are checked while the converter is built, so no value has to be converted to see
// the refusal. Nine is the last accepted value and ten the first refused one on either side, and 0
// passes for both.
TEST_F(IntervalParameterBuilderTest, PrecisionsOutsideZeroToNineAreRefusedWhenBuilt)
{
    const struct
    {
        int16_t cType;
        // Kept at 64 bits: 65536 and UINT64_MAX would become 0 and -1 if narrowed to a signed
        // 16-bit number, so these rows need the full value compared.
        uint64_t leading;
        int16_t fraction;
        int16_t sqlType;
        const char* key; // "" when the converter is built
    } cases[] = {
        {SQL_C_INTERVAL_SECOND, 2, 10, SQL_VARCHAR, "MaxPrecisionExceeded"},
        {SQL_C_INTERVAL_SECOND, 2, -1, SQL_WCHAR, "PrecLessThanZero"},
        {SQL_C_INTERVAL_SECOND, 2, 32767, SQL_NUMERIC, "MaxPrecisionExceeded"},
        {SQL_C_INTERVAL_DAY_TO_SECOND, 2, 12, SQL_INTERVAL_DAY_TO_SECOND, "MaxPrecisionExceeded"},
        {SQL_C_INTERVAL_MINUTE_TO_SECOND, 2, -32768, SQL_WVARCHAR, "PrecLessThanZero"},
        {SQL_C_INTERVAL_HOUR_TO_SECOND, 2, 9, SQL_VARCHAR, ""},
        {SQL_C_INTERVAL_SECOND, 2, 0, SQL_INTERVAL_SECOND, ""},
        // Kinds without seconds have no fraction: their precision is not read.
        {SQL_C_INTERVAL_HOUR_TO_MINUTE, 2, 12, SQL_VARCHAR, ""},
        {SQL_C_INTERVAL_DAY, 2, -1, SQL_INTERVAL_HOUR, ""},
        {SQL_C_INTERVAL_YEAR_TO_MONTH, 2, 100, SQL_INTERVAL_MONTH, ""},
        // Every kind has a leading field of at most nine digits.
        {SQL_C_INTERVAL_DAY, 10, 0, SQL_VARCHAR, "MaxPrecisionExceeded"},
        {SQL_C_INTERVAL_YEAR_TO_MONTH, 65536, 0, SQL_INTERVAL_YEAR, "MaxPrecisionExceeded"},
        {SQL_C_INTERVAL_HOUR_TO_SECOND, UINT64_MAX, 6, SQL_WVARCHAR, "MaxPrecisionExceeded"},
        {SQL_C_INTERVAL_MINUTE, 10, 0, SQL_BIGINT, "MaxPrecisionExceeded"},
        {SQL_C_INTERVAL_SECOND, 9, 9, SQL_DECIMAL, ""},
        {SQL_C_INTERVAL_MONTH, 0, 0, SQL_CHAR, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("C " + std::to_string(c.cType) + " (" + std::to_string(c.leading) + ", " +
                     std::to_string(c.fraction) + ") to SQL " + std::to_string(c.sqlType));
        SqlCData& parameter = Parameter(c.cType, c.leading, c.fraction);
        SqlData& column = m_holders.Column(c.sqlType);
        if (*c.key)
        {
            // The converter is built twice, once for the exception type and once for its message
            // key.
            EXPECT_THROW(Converter(parameter, column), BadPrecisionException);
            EXPECT_EQ(c.key, RaisedKey([&] { Converter(parameter, column); }));
        }
        else
        {
            EXPECT_FALSE(Converter(parameter, column).IsNull());
        }
    }
}

// Year-month and day-time intervals do not mix, since a month has no fixed number of days. Kinds
// with one field also convert to integers and exact numbers, which kinds with several fields do
// not.
TEST_F(IntervalParameterBuilderTest, PairsOutsideTheTableHaveNoConverter)
{
    const struct
    {
        int16_t cType;
        int16_t sqlType;
        // The two type names from the message parameters, C type first, joined by a bar.
        const char* names; // "" when the pair has a converter
    } cases[] = {
        {SQL_C_INTERVAL_MONTH, SQL_INTERVAL_YEAR, ""},
        {SQL_C_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH, ""},
        {SQL_C_INTERVAL_MONTH, SQL_INTERVAL_DAY, "SQL_C_INTERVAL_MONTH|SQL_INTERVAL_DAY"},
        {SQL_C_INTERVAL_SECOND, SQL_INTERVAL_MONTH, "SQL_C_INTERVAL_SECOND|SQL_INTERVAL_MONTH"},
        {SQL_C_INTERVAL_DAY, SQL_BIT, "SQL_C_INTERVAL_DAY|SQL_BIT"},
        {SQL_C_INTERVAL_DAY, SQL_DOUBLE, "SQL_C_INTERVAL_DAY|SQL_DOUBLE"},
        {SQL_C_INTERVAL_DAY, SQL_TYPE_DATE, "SQL_C_INTERVAL_DAY|SQL_TYPE_DATE"},
        {SQL_C_INTERVAL_DAY, SQL_VARBINARY, "SQL_C_INTERVAL_DAY|SQL_VARBINARY"},
        {SQL_C_INTERVAL_DAY, SQL_GUID, "SQL_C_INTERVAL_DAY|SQL_GUID"},
        {SQL_C_INTERVAL_HOUR, SQL_BIGINT, ""},
        {SQL_C_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_DAY, "SQL_C_INTERVAL_YEAR_TO_MONTH|SQL_INTERVAL_DAY"},
        {SQL_C_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_DAY, ""},
        {SQL_C_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_SECOND, ""},
        {SQL_C_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_YEAR, "SQL_C_INTERVAL_HOUR_TO_MINUTE|SQL_INTERVAL_YEAR"},
        {SQL_C_INTERVAL_DAY_TO_SECOND, SQL_NUMERIC, "SQL_C_INTERVAL_DAY_TO_SECOND|SQL_NUMERIC"},
        {SQL_C_INTERVAL_DAY_TO_SECOND, SQL_INTEGER, "SQL_C_INTERVAL_DAY_TO_SECOND|SQL_INTEGER"},
        {SQL_C_INTERVAL_DAY_TO_SECOND, SQL_TYPE_TIME, "SQL_C_INTERVAL_DAY_TO_SECOND|SQL_TYPE_TIME"},
        {SQL_C_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_MINUTE_TO_SECOND, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("C " + std::to_string(c.cType) + " to SQL " + std::to_string(c.sqlType));
        // Precisions 2 and 0 are in range, so only the pair itself can cause a refusal.
        SqlCData& parameter = Parameter(c.cType, 2, 0);
        SqlData& column = m_holders.Column(c.sqlType);
        if (!*c.names)
        {
            EXPECT_FALSE(Converter(parameter, column).IsNull());
            continue;
        }
        // Caught by hand so that the key and the parameters come from the same exception. An
        // exception of another type leaves the test body and is reported by GoogleTest as a
        // failure.
        try
        {
            Converter(parameter, column);
            // ADD_FAILURE neither throws nor returns, so the remaining rows still run.
            ADD_FAILURE() << "built";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("DataConvAlgorithmNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
            EXPECT_EQ(c.names, ParametersOf(e));
        }
    }
}

} // namespace
