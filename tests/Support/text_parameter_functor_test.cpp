// The functors of text parameters bound to columns that are not character
// columns: their shape and state from the two metadata objects, the length
// they report, and a few values of each class, narrow and wide.

#include "text_conversion_testing.h"

#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/Conversions/TextParameterFunctors.h"

#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"

#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::OutcomeListener;
using FerrowTest::Widen;

namespace {

// Checks conversions of text parameters into SQL values at two levels. Most tests build a
// CToSqlFunctor, either from plain arguments or from metadata made by Metadata, and run it through
// Convert, which returns the posted outcomes as codes. The last test goes through
// SqlConverterFactory instead, where the outcome comes back as a ConversionResult that is null on
// success. Tests reuse one target and one length variable over several calls, so an expectation
// after a refused value may be about what an earlier call left there.
static_assert(IsHelperDerivedFunctor<CToSqlFunctor<TDW_C_CHAR, TDW_SQL_SINTEGER>>, "simple: helper-derived");
static_assert(IsHelperDerivedFunctor<CToSqlFunctor<TDW_C_WCHAR, TDW_SQL_TYPE_TIMESTAMP>>, "precision: helper");
static_assert(!IsHelperDerivedFunctor<CToSqlFunctor<TDW_C_CHAR, TDW_SQL_VARBINARY>>, "binary: plain");
// Being empty lets the type take no room as a base class. The assertion fails as soon as it gains
// a non-static data member or a virtual function.
static_assert(std::is_empty<TextSource<false>>::value, "narrow text holds no state");

// Metadata of the two sides, made by the factories.
class Metadata
{
public:
    // The length argument goes into the field shared with the interval's leading precision.
    // Sql(SQL_INTERVAL_DAY_TO_SECOND, 5, 3) therefore means five leading digits and three fraction
    // digits, while Sql(SQL_VARBINARY, 4) means four bytes. Arguments left out are still written,
    // as 0, over whatever the factory had set.
    AutoPtr<SqlTypeMetadata> Sql(int16_t in_type, uint64_t in_length = 0, int16_t in_precision = 0,
                                 int16_t in_scale = 0)
    {
        AutoPtr<SqlTypeMetadata> meta = m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(in_type);
        meta->SetLengthOrIntervalPrecision(in_length);
        meta->SetPrecision(in_precision);
        meta->SetScale(in_scale);
        return meta;
    }

    // Replaces the encoding that the factory chose, so a wide functor can be tested in an encoding
    // other than the driver manager's.
    AutoPtr<SqlCTypeMetadata> C(int16_t in_type, EncodingType in_encoding)
    {
        AutoPtr<SqlCTypeMetadata> meta = m_holders.m_cFactory.CreateNewSqlCTypeMetadata(in_type);
        meta->SetEncoding(in_encoding);
        return meta;
    }

private:
    FerrowTest::SqlToCHolders m_holders;
};

// Each call has its own listener, so the codes returned belong to this call alone. The target and
// the length stay the caller's: when the functor leaves them untouched, the caller still sees the
// old contents.
template <class F>
std::string Convert(F& io_functor, const std::string& in_text, void* in_target, int64_t& io_length)
{
    OutcomeListener listener;
    // The length is a count of bytes, not of code units: "12.3" widened to UTF-16 is passed as 8.
    InvokeConversionFunctor(io_functor, in_text.data(), static_cast<int64_t>(in_text.size()), in_target, io_length,
                            listener);
    return listener.Outcomes();
}

TEST(TextParameterFunctorTest, SimpleTargetsReportTheirValueSize)
{
    CToSqlFunctor<TDW_C_CHAR, TDW_SQL_SINTEGER> narrowInteger;
    int32_t integer = 0;
    int64_t length = 0;
    EXPECT_EQ("", Convert(narrowInteger, " 123 ", &integer, length));
    EXPECT_EQ(123, integer);
    EXPECT_EQ(4, length);
    // A parameter that loses its fraction is an error here, whereas fetching such text into an
    // integer buffer only posts the warning 01S07.
    EXPECT_EQ("22001", Convert(narrowInteger, "42.7", &integer, length)) << "a lost fraction refuses the parameter";

    CToSqlFunctor<TDW_C_WCHAR, TDW_SQL_UBIGINT> wideInteger(ENC_UTF_16LE);
    uint64_t big = 0;
    // This is 2^64 - 1, the largest value the target can hold.
    EXPECT_EQ("", Convert(wideInteger, Widen("18446744073709551615", ENC_UTF_16LE), &big, length));
    EXPECT_EQ(18446744073709551615ull, big);
    EXPECT_EQ(8, length);

    CToSqlFunctor<TDW_C_CHAR, TDW_SQL_REAL> real;
    float single = 0;
    length = 0;
    EXPECT_EQ("", Convert(real, "0.5", &single, length));
    EXPECT_EQ(0.5f, single);
    EXPECT_EQ(4, length);

    CToSqlFunctor<TDW_C_WCHAR, TDW_SQL_BIT> bit(ENC_UTF_32LE);
    // Starts at a value that is neither 0 nor 1, so the 0 expected below proves that the functor
    // wrote the bit.
    uint8_t bitValue = 7;
    EXPECT_EQ("01S07v", Convert(bit, Widen("0.5", ENC_UTF_32LE), &bitValue, length)) << "a warning, not 22001";
    EXPECT_EQ(0, bitValue);
    EXPECT_EQ(1, length);

    CToSqlFunctor<TDW_C_CHAR, TDW_SQL_TYPE_DATE> date;
    TDWDate day;
    EXPECT_EQ("", Convert(date, "{d '2024-01-15'}", &day, length));
    EXPECT_EQ(2024, day.Year);
    EXPECT_EQ(15, day.Day);
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWDate)), length);

    CToSqlFunctor<TDW_C_CHAR, TDW_SQL_GUID> guid;
    TDWGuid value;
    // Must be cleared first, because the refused text below is expected to leave the length alone
    // and it still holds the size of the date.
    length = 0;
    EXPECT_EQ("22003?", Convert(guid, "12345678", &value, length));
    EXPECT_EQ(0, length) << "the GUID's size on success only";
    EXPECT_EQ("", Convert(guid, "12345678-9ABC-DEF0-0123-456789ABCDEF", &value, length));
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWGuid)), length);
    EXPECT_EQ(0x12345678u, value.Data1);
    EXPECT_TRUE(value.IsValid());
}

TEST(TextParameterFunctorTest, PrecisionAndScaleComeFromTheColumn)
{
    Metadata metadata;
    // The metadata temporaries last only until the end of this declaration, so the functor has to
    // take encoding, precision and scale from them while it is constructed.
    CToSqlFunctor<TDW_C_WCHAR, TDW_SQL_DECIMAL> decimal(*metadata.C(SQL_C_WCHAR, ENC_UTF_16BE),
                                                        *metadata.Sql(SQL_DECIMAL, 0, 10, 2));
    EXPECT_EQ(ENC_UTF_16BE, decimal.GetSourceEncoding());
    EXPECT_EQ(10, decimal.GetPrecision());
    EXPECT_EQ(2, decimal.GetScale());
    TDWExactNumericType exact;
    int64_t length = 0;
    EXPECT_EQ("", Convert(decimal, Widen("12.3", ENC_UTF_16BE), &exact, length));
    EXPECT_EQ("12.30", exact.ToString(true));
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWExactNumericType)), length);
    // Scale 2 cuts 12.345 to 12.34 instead of rounding it to the nearest value. Unlike the integer
    // target this is only a warning, and the value is stored.
    EXPECT_EQ("01S07v", Convert(decimal, Widen("12.345", ENC_UTF_16BE), &exact, length));
    EXPECT_EQ("12.34", exact.ToString(true));
    // Precision 10 with scale 2 leaves eight digits before the point, and 123456789 has nine.
    EXPECT_EQ("22003>", Convert(decimal, Widen("123456789.5", ENC_UTF_16BE), &exact, length));

    CToSqlFunctor<TDW_C_CHAR, TDW_SQL_TYPE_TIME> time(*metadata.C(SQL_C_CHAR, ENC_UTF_8),
                                                      *metadata.Sql(SQL_TYPE_TIME, 0, 3, 0));
    TDWTime clock;
    EXPECT_EQ("", Convert(time, "10:20:30.123", &clock, length));
    // The fraction is kept in billionths of a second, whatever the column's precision: .123
    // becomes 123000000.
    EXPECT_EQ(123000000u, clock.Fraction);
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWTime)), length);
    // The column keeps three fraction digits, so the fourth would be lost and the value is
    // refused.
    EXPECT_EQ("22008", Convert(time, "10:20:30.1234", &clock, length));

    CToSqlFunctor<TDW_C_CHAR, TDW_SQL_TYPE_TIMESTAMP> timestamp(0, 0);
    TDWTimestamp stamp;
    EXPECT_EQ("22008", Convert(timestamp, "2024-01-15 10:20:30.5", &stamp, length));
    // The size is reported although the value was refused, unlike the GUID target, which reports
    // it on success only.
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWTimestamp)), length);
}

TEST(TextParameterFunctorTest, BinaryCapacityIsTwoCodeUnitsPerByteCappedByTheColumn)
{
    Metadata metadata;
    const struct
    {
        int16_t cType;
        EncodingType encoding;
        uint64_t columnLength;
        uint64_t valueLength;
        // The lower of the column length and the pairs of code units in the value, where column
        // length 0 sets no limit. Ten narrow bytes hold five pairs, which a column of 4 cuts to 4;
        // seven hold three, the odd one being dropped. Twelve bytes are six UTF-16 units and so 3,
        // but only three UTF-32 units and so 1.
        uint64_t capacity;
    } cases[] = {
        {SQL_C_CHAR, ENC_UTF_8, 4, 10, 4},       {SQL_C_CHAR, ENC_UTF_8, 0, 10, 5},
        {SQL_C_CHAR, ENC_UTF_8, 0, 7, 3},        {SQL_C_WCHAR, ENC_UTF_16LE, 100, 12, 3},
        {SQL_C_WCHAR, ENC_UTF_32LE, 100, 12, 1}, {SQL_C_WCHAR, ENC_UTF_16LE, 3, 12, 3},
    };
    for (const auto& c : cases)
    {
        AutoPtr<SqlCTypeMetadata> source = metadata.C(c.cType, c.encoding);
        AutoPtr<SqlTypeMetadata> target = metadata.Sql(SQL_VARBINARY, c.columnLength);
        // The source type is a template argument, so the table's run-time type has to select
        // between two functor classes.
        const uint64_t capacity =
            SQL_C_CHAR == c.cType
                ? CToSqlFunctor<TDW_C_CHAR, TDW_SQL_VARBINARY>(*source, *target).GetTargetSizeFor(c.valueLength)
                : CToSqlFunctor<TDW_C_WCHAR, TDW_SQL_VARBINARY>(*source, *target).GetTargetSizeFor(c.valueLength);
        EXPECT_EQ(c.capacity, capacity) << c.columnLength << " " << c.valueLength;
    }

    // The functor reports the bytes it wrote; a value over the capacity is
    // refused whole.
    CToSqlFunctor<TDW_C_WCHAR, TDW_SQL_BINARY> wide(4, ENC_UTF_16LE);
    std::string bytes(4, '\0');
    const std::string text = Widen("0x0A1B", ENC_UTF_16LE);
    // The capacity must be set before the conversion. The text is 12 bytes, or six units, which
    // gives 3 under the column's 4; the 0x prefix uses up one pair, so only 2 bytes are written.
    wide.SetTargetSize(static_cast<int64_t>(wide.GetTargetSizeFor(text.size())));
    int64_t length = -1;
    EXPECT_EQ("", Convert(wide, text, &bytes[0], length));
    EXPECT_EQ(2, length);
    EXPECT_EQ(std::string("\x0A\x1B", 2), bytes.substr(0, 2));

    CToSqlFunctor<TDW_C_CHAR, TDW_SQL_LONGVARBINARY> narrow(2, ENC_UTF_8);
    // Six digits make three bytes, which the column length cuts to 2. The text below needs all
    // three and is refused with length 0.
    narrow.SetTargetSize(static_cast<int64_t>(narrow.GetTargetSizeFor(6)));
    EXPECT_EQ(2, narrow.GetTargetSize());
    EXPECT_EQ("22001", Convert(narrow, "0A1B2C", &bytes[0], length));
    EXPECT_EQ(0, length);
}

TEST(TextParameterFunctorTest, IntervalsOwnTheirParserAndTheColumnsPrecisions)
{
    Metadata metadata;
    AutoPtr<SqlTypeMetadata> column = metadata.Sql(SQL_INTERVAL_DAY_TO_SECOND, 5, 3);
    CToSqlFunctor<TDW_C_CHAR, TDW_SQL_INTERVAL_DAY_TO_SECOND> narrow(*metadata.C(SQL_C_CHAR, ENC_UTF_8), *column);
    EXPECT_EQ(3, narrow.GetFractionalPrecision());
    EXPECT_EQ(5u, narrow.GetLeadingPrecision());
    TDWDaySecondInterval value;
    int64_t length = 0;
    EXPECT_EQ("", Convert(narrow, "INTERVAL '12345 1:02:03.25' DAY TO SECOND", &value, length));
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWDaySecondInterval)), length);
    EXPECT_EQ(12345u, value.Day);
    // An interval counts its fraction in units of its own precision: .25 at precision 3 is 250,
    // not the 250000000 a time value would hold.
    EXPECT_EQ(250u, value.Fraction);
    // Six digits of days exceed the leading precision of 5, which 12345 above just filled.
    EXPECT_EQ("22015>", Convert(narrow, "123456 1:02:03", &value, length));
    EXPECT_EQ("22015>", Convert(narrow, "1 1:02:03.1234", &value, length)) << "a cut fraction refuses the value";

    CToSqlFunctor<TDW_C_WCHAR, TDW_SQL_INTERVAL_YEAR> wide(*metadata.C(SQL_C_WCHAR, ENC_UTF_32LE),
                                                           *metadata.Sql(SQL_INTERVAL_YEAR, 2));
    EXPECT_EQ(ENC_UTF_32LE, wide.GetSourceEncoding());
    TDWSingleFieldInterval year;
    EXPECT_EQ("", Convert(wide, Widen("INTERVAL '-1' YEAR", ENC_UTF_32LE), &year, length));
    EXPECT_EQ(1u, year.Value);
    EXPECT_TRUE(year.IsNegative) << "the sign inside the quotes counts";
    // The text is a well-formed literal, but its MONTH qualifier does not match the YEAR column.
    EXPECT_EQ("22018", Convert(wide, Widen("INTERVAL '1' MONTH", ENC_UTF_32LE), &year, length));
}

// Text parameters through the converter the factory hands out: the column
// sized by the cell's form, the value parsed into it.
TEST(TextParameterFunctorTest, ParametersThroughTheFactory)
{
    FerrowTest::SqlToCHolders holders;
    FerrowTest::SilentListener listener;
    SqlConverterFactory factory;
    // Builds a new parameter and a new converter for each call, while the column is reused. A null
    // result means success and becomes an empty string, the same notation that Convert uses.
    auto convert = [&](int16_t in_cType, const std::string& in_text, SqlData& io_column) {
        std::vector<unsigned char> bytes(in_text.begin(), in_text.end());
        SqlCData& parameter = holders.Parameter(in_cType, bytes);
        AutoPtr<ICToSqlConverter> converter = factory.CreateNewCToSqlConverter(parameter, io_column, &listener);
        AutoPtr<ConversionResult> result = converter->Convert(parameter, io_column);
        return result.IsNull() ? std::string() : OutcomeListener::CodeOf(*result);
    };

    SqlData& integer = holders.Column(SQL_INTEGER);
    EXPECT_EQ("", convert(SQL_C_CHAR, " 123 ", integer));
    int32_t value = 0;
    std::memcpy(&value, integer.GetBuffer(), sizeof(value));
    EXPECT_EQ(123, value);
    EXPECT_EQ("22001", convert(SQL_C_CHAR, "1.5", integer));

    // Wide parameters are in the driver manager's encoding.
    const EncodingType wide = holders.m_cFactory.CreateNewSqlCTypeMetadata(SQL_C_WCHAR)->GetEncoding();
    SqlData& binary = holders.Column(SQL_VARBINARY, 2);
    EXPECT_EQ("", convert(SQL_C_WCHAR, Widen("0x0A1B", wide), binary));
    EXPECT_EQ(2u, binary.GetLength());
    EXPECT_EQ(0, std::memcmp(binary.GetBuffer(), "\x0A\x1B", 2));
    // Three bytes do not fit the column of length 2, which the two bytes of the wide text above
    // filled.
    EXPECT_EQ("22001", convert(SQL_C_CHAR, "0A1B2C", binary));

    SqlData& interval = holders.Column(SQL_INTERVAL_MINUTE_TO_SECOND, 3);
    EXPECT_EQ("", convert(SQL_C_CHAR, "1:30", interval));
    EXPECT_EQ(sizeof(TDWMinuteSecondInterval), interval.GetLength());

    SqlData& timestamp = holders.Column(SQL_TYPE_TIMESTAMP);
    EXPECT_EQ("", convert(SQL_C_WCHAR, Widen("{ts '2024-01-15 10:20:30'}", wide), timestamp));
    TDWTimestamp stamp;
    // The cast to void* tells the compiler that copying raw bytes over a class object is intended.
    std::memcpy(static_cast<void*>(&stamp), timestamp.GetBuffer(), sizeof(stamp));
    EXPECT_EQ(2024, stamp.Year);
    EXPECT_EQ(30, stamp.Second);
}

} // namespace
