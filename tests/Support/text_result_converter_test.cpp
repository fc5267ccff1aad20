// Character, binary and GUID columns fetched through the converter factory
// into buffers that are not character buffers: the converters the builders
// make, their state from the metadata, and values through Convert.

#include "text_conversion_testing.h"

#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/Conversions/TextResultFunctors.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::OutcomeListener;
using FerrowTest::SilentListener;
using FerrowTest::SqlToCHolders;
using FerrowTest::Widen;

namespace {

// Values, buffers and converters of one test, made through the factories.
class Fetcher
{
public:
    Fetcher() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        // The link runs both ways: m_info received the factory's address when it was constructed,
        // and the factory can be given m_info only now that both exist.
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    /// Converts the bytes of an SQL value into io_buffer as the C type, with
    /// the buffer's metadata changed by in_configure first. Returns the
    /// outcome; out_length receives the reported length.
    std::string Fetch(int16_t in_sqlType, const std::string& in_bytes, int16_t in_cType,
                      std::vector<unsigned char>& io_buffer, int64_t& out_length,
                      void (*in_configure)(SqlCTypeMetadata&) = nullptr)
    {
        SqlData& value = m_holders.Value(in_sqlType, in_bytes);
        SqlCData& buffer = m_holders.Buffer(in_cType, io_buffer);
        if (in_configure)
        {
            // Has to happen before the converter is created, because the builders copy precision,
            // scale and lengths from the metadata. A later change would not reach the converter.
            in_configure(*buffer.GetMetadata());
        }
        AutoPtr<ISqlToCConverter> converter = m_factory.CreateNewSqlToCConverter(value, buffer, &m_listener);
        AutoPtr<ConversionResult> result = converter->Convert(value, buffer);
        // Read whatever the outcome was, so tests can also check the length reported for truncated
        // or refused values.
        out_length = static_cast<int64_t>(buffer.GetConvertedLength());
        return result.IsNull() ? "" : OutcomeListener::CodeOf(*result);
    }

    // For tests that look into the converter itself or change the buffer's metadata by hand before
    // it is built.
    AutoPtr<ISqlToCConverter> Converter(SqlData& in_value, SqlCData& in_buffer)
    {
        return m_factory.CreateNewSqlToCConverter(in_value, in_buffer, &m_listener);
    }

    // Members are constructed in this order. m_info stands last because it is given pointers into
    // the holders and to the factory, which must exist before it and outlive it.
    SqlToCHolders m_holders;
    SilentListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
};

// Copies the bytes out because the vector holds no T object and may not be aligned for one. The
// buffer must hold at least sizeof(T) bytes, and T must be trivially copyable.
template <class T>
T As(const std::vector<unsigned char>& in_buffer)
{
    T value;
    std::memcpy(&value, in_buffer.data(), sizeof(T));
    return value;
}

TEST(TextResultConverterTest, TextColumnsIntoNumbersBitsAndGuids)
{
    Fetcher fetcher;
    // Larger than any structure fetched in this test. The filler 0xCC marks the bytes that no
    // conversion has written.
    std::vector<unsigned char> buffer(64, 0xCC);
    int64_t length = 0;

    EXPECT_EQ("", fetcher.Fetch(SQL_VARCHAR, "12345", SQL_C_SLONG, buffer, length));
    EXPECT_EQ(12345, As<int32_t>(buffer));
    EXPECT_EQ(4, length);

    // The fraction is cut towards zero. For a negative value that is upwards, from -42.7 to -42,
    // hence the ^ code.
    EXPECT_EQ("01S07^", fetcher.Fetch(SQL_WVARCHAR, Widen("-42.7", ENC_UTF_16LE), SQL_C_SBIGINT, buffer, length));
    EXPECT_EQ(-42, As<int64_t>(buffer));
    EXPECT_EQ(8, length);

    EXPECT_EQ("22003<", fetcher.Fetch(SQL_LONGVARCHAR, "-1", SQL_C_UTINYINT, buffer, length));
    // The two bytes form one UTF-16LE code unit with a high byte that is not zero, so it is no
    // ASCII digit and the text is refused.
    EXPECT_EQ("22018", fetcher.Fetch(SQL_WCHAR, std::string("\x11\xFF", 2), SQL_C_SSHORT, buffer, length));

    EXPECT_EQ("", fetcher.Fetch(SQL_CHAR, " -INF ", SQL_C_DOUBLE, buffer, length));
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), As<double>(buffer));
    EXPECT_EQ(8, length);
    EXPECT_EQ("", fetcher.Fetch(SQL_WLONGVARCHAR, Widen("0.25", ENC_UTF_16LE), SQL_C_FLOAT, buffer, length));
    EXPECT_EQ(0.25f, As<float>(buffer));
    EXPECT_EQ(4, length);

    EXPECT_EQ("01S07v", fetcher.Fetch(SQL_VARCHAR, "0.5", SQL_C_BIT, buffer, length));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(1, length);

    // Without the refill the first byte would still be the 0 of the bit fetched above, and the
    // check that refused text leaves the buffer alone would fail.
    std::fill(buffer.begin(), buffer.end(), 0xCC);
    EXPECT_EQ("22003?", fetcher.Fetch(SQL_VARCHAR, "not a guid", SQL_C_GUID, buffer, length));
    EXPECT_EQ(16, length) << "16 whether or not the text was a GUID";
    EXPECT_EQ(0xCC, buffer[0]);
    EXPECT_EQ("", fetcher.Fetch(SQL_WVARCHAR, Widen("{guid '12345678-9ABC-DEF0-0123-456789ABCDEF'}", ENC_UTF_16LE),
                                SQL_C_GUID, buffer, length));
    EXPECT_EQ(0x12345678u, As<SQLGUID>(buffer).Data1);
    EXPECT_EQ(0xEF, As<SQLGUID>(buffer).Data4[7]);
}

TEST(TextResultConverterTest, TextColumnsIntoNumericDateTimeAndIntervalStructures)
{
    Fetcher fetcher;
    std::vector<unsigned char> buffer(64, 0xCC);
    int64_t length = 0;

    EXPECT_EQ("01S07v", fetcher.Fetch(SQL_VARCHAR, "12.345", SQL_C_NUMERIC, buffer, length, [](SqlCTypeMetadata& c) {
        c.SetPrecision(10);
        c.SetScale(2);
    }));
    // Precision, scale and sign take one byte each and the value 16, which makes 19.
    EXPECT_EQ(19, length);
    SQL_NUMERIC_STRUCT numeric = As<SQL_NUMERIC_STRUCT>(buffer);
    EXPECT_EQ(10, numeric.precision);
    EXPECT_EQ(2, numeric.scale);
    EXPECT_EQ(1, numeric.sign);
    // The value is stored without its point, low byte first: 12.34 at scale 2 is 1234, which is 4
    // * 256 + 210, so the bytes are 210 and 4.
    EXPECT_EQ(1234 % 256, numeric.val[0]);
    EXPECT_EQ(1234 / 256, numeric.val[1]);
    EXPECT_EQ("22003>", fetcher.Fetch(SQL_WCHAR, Widen("123456", ENC_UTF_16LE), SQL_C_NUMERIC, buffer, length,
                                      [](SqlCTypeMetadata& c) {
                                          c.SetPrecision(4);
                                          c.SetScale(0);
                                      }));

    // A date buffer has no room for the time of day, so dropping 10:20:30 is reported as rounding
    // down.
    EXPECT_EQ("01S07v", fetcher.Fetch(SQL_CHAR, "2024-01-15 10:20:30", SQL_C_TYPE_DATE, buffer, length));
    EXPECT_EQ(6, length);
    EXPECT_EQ(2024, As<SQL_DATE_STRUCT>(buffer).year);
    EXPECT_EQ(15, As<SQL_DATE_STRUCT>(buffer).day);

    // SQL_TIME_STRUCT has no fraction field, so the half second is lost with a warning.
    EXPECT_EQ("01S07v", fetcher.Fetch(SQL_VARCHAR, "10:20:30.5", SQL_C_TYPE_TIME, buffer, length));
    EXPECT_EQ(6, length);
    EXPECT_EQ(30, As<SQL_TIME_STRUCT>(buffer).second);

    EXPECT_EQ("01S07v",
              fetcher.Fetch(SQL_WVARCHAR, Widen("2024-01-15 10:20:30.123456789", ENC_UTF_16LE), SQL_C_TYPE_TIMESTAMP,
                            buffer, length, [](SqlCTypeMetadata& c) { c.SetPrecision(3); }));
    EXPECT_EQ(16, length);
    // Precision 3 keeps .123 of the nine digits, but the field still counts billionths of a
    // second.
    EXPECT_EQ(123000000u, As<SQL_TIMESTAMP_STRUCT>(buffer).fraction);

    EXPECT_EQ("", fetcher.Fetch(SQL_VARCHAR, "INTERVAL '-1 2:30:00.5' DAY TO SECOND", SQL_C_INTERVAL_DAY_TO_SECOND,
                                buffer, length, [](SqlCTypeMetadata& c) { c.SetPrecision(3); }));
    EXPECT_EQ(28, length);
    SQL_INTERVAL_STRUCT interval = As<SQL_INTERVAL_STRUCT>(buffer);
    EXPECT_EQ(SQL_IS_DAY_TO_SECOND, interval.interval_type);
    // The sign has a field of its own, and the day, time and fraction fields are unsigned.
    EXPECT_EQ(SQL_TRUE, interval.interval_sign);
    EXPECT_EQ(30u, interval.intval.day_second.minute);
    // Unlike the timestamp, the interval counts its fraction in units of the precision: .5 at
    // precision 3 is 500.
    EXPECT_EQ(500u, interval.intval.day_second.fraction);

    // Five digits exceed the leading precision of 4; the next fetch shows that four still fit.
    EXPECT_EQ("22015>", fetcher.Fetch(SQL_WCHAR, Widen("12345", ENC_UTF_16LE), SQL_C_INTERVAL_HOUR, buffer, length,
                                      [](SqlCTypeMetadata& c) { c.SetLengthOrIntervalPrecision(4); }));
    EXPECT_EQ("", fetcher.Fetch(SQL_WCHAR, Widen("1234", ENC_UTF_16LE), SQL_C_INTERVAL_HOUR, buffer, length,
                                [](SqlCTypeMetadata& c) { c.SetLengthOrIntervalPrecision(4); }));
    EXPECT_EQ(1234u, As<SQL_INTERVAL_STRUCT>(buffer).intval.day_second.hour);
}

TEST(TextResultConverterTest, BinaryAndGuidColumns)
{
    Fetcher fetcher;
    // Three bytes become six hex digits plus a terminator, one more than fits here. The text is
    // cut with 01004, but the length still reports the full six.
    std::vector<unsigned char> buffer(6, 0xCC);
    int64_t length = 0;
    EXPECT_EQ("01004", fetcher.Fetch(SQL_VARBINARY, "\x01\xAB\xFF", SQL_C_CHAR, buffer, length));
    EXPECT_EQ(6, length);
    buffer.assign(7, 0xCC);
    EXPECT_EQ("", fetcher.Fetch(SQL_VARBINARY, "\x01\xAB\xFF", SQL_C_CHAR, buffer, length));
    // Builds the string up to the first zero byte, so it also depends on the terminator having
    // been written.
    EXPECT_EQ(std::string("01ABFF"), std::string(reinterpret_cast<const char*>(buffer.data())));
    EXPECT_EQ("", fetcher.Fetch(SQL_LONGVARCHAR, "abc", SQL_C_BINARY, buffer, length));
    EXPECT_EQ(3, length);

    TDWGuid guid;
    guid.Set("12345678-9ABC-DEF0-0123-456789ABCDEF", 36, true);
    // An SQL_GUID cell holds the raw bytes of the TDWGuid structure, not its text.
    const std::string stored(reinterpret_cast<const char*>(&guid), sizeof(guid));
    // The text form has 36 characters, and the terminator needs one more.
    buffer.assign(37, 0xCC);
    EXPECT_EQ("", fetcher.Fetch(SQL_GUID, stored, SQL_C_CHAR, buffer, length));
    EXPECT_EQ(36, length);

    // A GUID buffer bound with length 0 still takes the whole structure: the
    // functor writes its fixed 16 bytes whatever length the buffer carries.
    std::vector<unsigned char> structure(16, 0xCC);
    SqlCData& guidBuffer = fetcher.m_holders.Buffer(SQL_C_GUID, structure);
    // Comes before the converter is built, so that the builder sees the length 0.
    guidBuffer.GetMetadata()->SetOctetLength(0);
    SqlData& value = fetcher.m_holders.Value(SQL_GUID, stored);
    AutoPtr<ISqlToCConverter> converter = fetcher.Converter(value, guidBuffer);
    EXPECT_TRUE(converter->Convert(value, guidBuffer).IsNull());
    EXPECT_EQ(16u, guidBuffer.GetConvertedLength());
    EXPECT_EQ(0x12345678u, As<SQLGUID>(structure).Data1);
}

TEST(TextResultConverterTest, BuildersCopyTheCellsState)
{
    Fetcher fetcher;
    std::vector<unsigned char> buffer(64);
    SqlData& wide = fetcher.m_holders.Value(SQL_WVARCHAR, "");
    AutoPtr<ISqlToCConverter> converter = fetcher.Converter(wide, fetcher.m_holders.Buffer(SQL_C_SLONG, buffer));
    // The cast gives null when the factory built a converter for another pair of types, so it
    // checks the choice as well. The pointer does not own the object; converter does.
    auto* typed = dynamic_cast<QenSqlToCConverter<SqlToCFunctor<TDW_SQL_WVARCHAR, TDW_C_SLONG>>*>(converter.Get());
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ(ENC_UTF_16LE, typed->GetFunctor().GetSourceEncoding());
    // The length comes from the C type, not from the 64 bytes of the buffer.
    EXPECT_EQ(4, typed->GetTargetLength());

    SqlData& varbinary = fetcher.m_holders.Value(SQL_VARBINARY, "");
    // This setting is shared by the whole process, so the test has to put it back for the tests
    // that run after it.
    const EncodingType saved = tavro_wstring::s_driverManagerEncoding.load();
    tavro_wstring::s_driverManagerEncoding = ENC_UTF_32LE;
    AutoPtr<ISqlToCConverter> hex = fetcher.Converter(varbinary, fetcher.m_holders.Buffer(SQL_C_WCHAR, buffer));
    // Restored straight after the build and before the assertion that could end the test early. It
    // also gives the last check its meaning: the functor must have copied the encoding when it was
    // built rather than read it later.
    tavro_wstring::s_driverManagerEncoding = saved;
    auto* typedHex = dynamic_cast<QenSqlToCConverter<SqlToCFunctor<TDW_SQL_VARBINARY, TDW_C_WCHAR>>*>(hex.Get());
    ASSERT_NE(nullptr, typedHex);
    EXPECT_EQ(ENC_UTF_32LE, typedHex->GetFunctor().GetEncoding()) << "the driver manager's, when built";
}

} // namespace
