// Result converters as the fetch layer sees them: the objects the converter
// factory makes for real pairs of types, run over real value holders into
// application buffers. What the converter itself decides is checked here (the
// null marker, the target address, the length word, the reported length and
// the kept outcome, the state fixed when it is made); the conversion rules of
// each pair are the routines' own tests.

#include "ExceptionTesting.h"
#include "conversion_testing.h"
#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/QenSqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::PlatformForConversions;
using FerrowTest::RaisedKey;
using FerrowTest::SilentListener;
using FerrowTest::SqlToCHolders;

namespace {

// Copies the object representation of a value, in the host's byte order. The tests use it both to
// fill a value holder and to state the bytes expected in a buffer, so Bytes(int32_t{7}) is four
// bytes on either side. It suits only types whose own bytes are the value; a type that holds a
// pointer would yield the address.
template <class T>
std::string Bytes(const T& in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof in_value);
}

/// The SQLSTATE of a returned outcome, "" for none.
std::string StateOf(const AutoPtr<ConversionResult>& in_result)
{
    // A null pointer is how a converter reports a value without warning or error, so it is tested
    // before the state is read.
    if (in_result.IsNull())
    {
        return "";
    }
    switch (in_result->GetConversionState())
    {
    case CONV_INTERVAL_FIELD_OVERFLOW:
        return "22015";
    case CONV_NUMERIC_OUT_OF_RANGE:
        return "22003";
    case CONV_STRING_TRUNCATION:
        return "01004";
    case CONV_FRACTIONAL_TRUNCATION:
        return "01S07";
    // A state with no SQLSTATE listed here still gives non-empty text with its number. It can be
    // mistaken neither for a clean outcome nor for an expected SQLSTATE, and the failure message
    // shows which state came.
    default:
        return "state " + std::to_string(in_result->GetConversionState());
    }
}

/// The ODBC type code of an SQL type.
int16_t OdbcCodeOfSqlType(TDWType in_sqlType)
{
    return TypeConversionInfo::GetSqlTypeForTDWType(in_sqlType);
}

// A non-zero pattern, so that a written terminator or a zero field stands out from a byte nobody
// touched.
constexpr unsigned char FILL = 0xA5;
// Larger than any length the tests here expect, so reading 777 after Convert means that no length
// was stored.
constexpr uint64_t UNWRITTEN_LENGTH = 777;

class SqlToCConverterTest : public ::testing::Test
{
protected:
    // The link goes both ways: the conversion info takes pointers to the utilities and the
    // factory, and the factory is then given the info. Both halves are in place before a test asks
    // for its first converter.
    SqlToCConverterTest() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    /// An application buffer of the C type over in_bytes, declared
    /// in_declaredLength bytes long, its length word marked unwritten.
    SqlCData& Buffer(int16_t in_cType, std::vector<unsigned char>& in_bytes, uint64_t in_declaredLength)
    {
        // The converter writes into in_bytes itself, which is how the tests can inspect the vector
        // afterwards. The vector therefore has to outlive the buffer's use and must not be resized
        // in between.
        SqlCData& buffer = m_holders.Buffer(in_cType, in_bytes);
        // The declared length is independent of the vector's real size. The first INTEGER case
        // below declares 100 bytes over a vector of 8 + 64 = 72, which works because only the four
        // bytes of the integer are written.
        buffer.GetMetadata()->SetOctetLength(in_declaredLength);
        buffer.SetConvertedLength(UNWRITTEN_LENGTH);
        return buffer;
    }

    // Length word, encodings and precisions are taken from the metadata at this point, so a test
    // sets up the metadata of both sides before the call. Null marker, offset and buffer presence
    // belong to each Convert and may change later. A pair without a converter raises here, before
    // any value is converted.
    AutoPtr<ISqlToCConverter> Converter(SqlData& in_value, SqlCData& in_buffer)
    {
        return m_factory.CreateNewSqlToCConverter(in_value, in_buffer, &m_listener);
    }

    // Members are constructed in this order and destroyed in reverse. The info comes last because
    // its initialiser takes the addresses of the holders' utilities and of the factory; the
    // platform comes first and so outlasts everything that may need it.
    PlatformForConversions m_platform;
    SqlToCHolders m_holders;
    SilentListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
};

// The cases the fetch layer depends on, one pair each: what reaches the
// buffer at its offset, the length word and the outcome.
TEST_F(SqlToCConverterTest, ObservableCasesOfOneValue)
{
    // In the truncation rows nine characters meet a declared length of 8: seven are delivered with
    // a terminator, and the length word still reports the full 9. The interval rows give a single
    // number to a structure of two fields, which ends in 22015: nothing is written, yet the length
    // is the structure's 28 bytes.
    const struct
    {
        const char* name;
        int16_t sqlType;
        std::string value; // empty: SQL NULL
        int16_t cType;
        uint64_t declaredLength;
        uint64_t offset;
        std::string outcome;
        uint64_t length;     // UNWRITTEN_LENGTH: left as it was
        std::string written; // the bytes at the offset; empty: nothing
    } cases[] = {
        {"SQL NULL", SQL_INTEGER, "", SQL_C_SLONG, 4, 0, "", UNWRITTEN_LENGTH, ""},
        {"INTEGER 7 at the offset", SQL_INTEGER, Bytes(int32_t{7}), SQL_C_SLONG, 100, 8, "", 4, Bytes(int32_t{7})},
        {"INTEGER into a day-to-hour structure", SQL_INTEGER, Bytes(int32_t{7}), SQL_C_INTERVAL_DAY_TO_HOUR, 28, 0,
         "22015", 28, ""},
        {"BIGINT into a day-to-hour structure", SQL_BIGINT, Bytes(int64_t{7}), SQL_C_INTERVAL_DAY_TO_HOUR, 28, 0,
         "22015", 28, ""},
        {"DOUBLE into a year-to-month structure", SQL_DOUBLE, Bytes(1.0), SQL_C_INTERVAL_YEAR_TO_MONTH, 28, 0, "22015",
         28, ""},
        {"BIT into an hour-to-minute structure", SQL_BIT, std::string(1, '\1'), SQL_C_INTERVAL_HOUR_TO_MINUTE, 28, 0,
         "22015", 28, ""},
        {"BIT at the offset", SQL_BIT, std::string(1, '\1'), SQL_C_BIT, 1, 2, "", 1, std::string(1, '\1')},
        {"VARCHAR cut into CHAR(8)", SQL_VARCHAR, "Spark SQL", SQL_C_CHAR, 8, 4, "01004", 9,
         std::string("Spark S\0", 8)},
        {"LONGVARCHAR cut into CHAR(8)", SQL_LONGVARCHAR, "Spark SQL", SQL_C_CHAR, 8, 4, "01004", 9,
         std::string("Spark S\0", 8)},
        {"CHAR fits", SQL_CHAR, "Hive", SQL_C_CHAR, 8, 0, "", 4, std::string("Hive\0", 5)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The 64 bytes from the offset on exceed what any row should write, so a conversion that
        // goes too far lands on FILL bytes and is caught by the loop at the end.
        std::vector<unsigned char> bytes(c.offset + 64, FILL);
        // An empty value stands for SQL NULL, but the holder is still given one byte. Its content
        // does not matter, because a null value ends the conversion before the bytes are used.
        SqlData& value = m_holders.Value(c.sqlType, c.value.empty() ? std::string(1, '\0') : c.value);
        value.SetNull(c.value.empty());
        SqlCData& buffer = Buffer(c.cType, bytes, c.declaredLength);
        buffer.SetOffset(c.offset);
        // The marker starts as the opposite of what is expected, so Convert has to set it for NULL
        // and clear it for a value. Leaving it alone fails either way.
        buffer.SetNull(!c.value.empty());

        // The converter is a temporary that is gone at the end of this statement, while the
        // outcome is read on the next line. The returned object must therefore not depend on the
        // converter.
        AutoPtr<ConversionResult> result = Converter(value, buffer)->Convert(value, buffer);
        EXPECT_EQ(c.outcome, StateOf(result));
        EXPECT_EQ(c.value.empty(), buffer.IsNull());
        EXPECT_EQ(c.length, buffer.GetConvertedLength());
        // For a row that expects nothing written, both strings are empty and this comparison holds
        // trivially; the loop below is then the real check.
        const std::string atOffset(reinterpret_cast<const char*>(bytes.data() + c.offset), c.written.size());
        EXPECT_EQ(c.written, atOffset);
        // Each byte outside the expected range must still be FILL. For "CHAR fits" that means
        // bytes 5 to 63, after the four letters and the terminator. The check covers the bytes
        // before the offset too, so a converter that ignored the offset would fail here.
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            if (i < c.offset || i >= c.offset + c.written.size())
            {
                ASSERT_EQ(FILL, bytes[i]) << "byte " << i << " written";
            }
        }
    }
}

TEST_F(SqlToCConverterTest, LengthWordIsTheFixedSizeOrTheDeclaredBufferLength)
{
    std::vector<unsigned char> bytes(100);
    SqlData& integer = m_holders.Value(SQL_INTEGER, Bytes(int32_t{1}));
    // The converters of this test share one vector without conflict, because none of them converts
    // anything; only the state fixed at their making is looked at.
    AutoPtr<ISqlToCConverter> intoSlong = Converter(integer, Buffer(SQL_C_SLONG, bytes, 100));
    // The cast succeeds only for this exact functor type, so it also checks which routine the
    // factory chose for the pair. The ASSERT after it guards the dereference.
    const auto* slong =
        dynamic_cast<const QenSqlToCConverter<SqlToCFunctor<TDW_SQL_SINTEGER, TDW_C_SLONG>>*>(intoSlong.Get());
    ASSERT_NE(nullptr, slong);
    EXPECT_EQ(4, slong->GetTargetLength()) << "whatever length the application declared";

    AutoPtr<ISqlToCConverter> intoChar = Converter(integer, Buffer(SQL_C_CHAR, bytes, 20));
    const auto* text =
        dynamic_cast<const QenSqlToCConverter<SqlToCFunctor<TDW_SQL_SINTEGER, TDW_C_CHAR>>*>(intoChar.Get());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(20, text->GetTargetLength());

    SqlData& varchar = m_holders.Value(SQL_VARCHAR, "abc");
    AutoPtr<ISqlToCConverter> copy = Converter(varchar, Buffer(SQL_C_CHAR, bytes, 20));
    // Both sides have the same encoding with one-byte units, so the expected routine is the plain
    // copy and not the transcoding one.
    const auto* copying = dynamic_cast<const QenSqlToCConverter<CharToCharIdentEncCvtFunctor<1>>*>(copy.Get());
    ASSERT_NE(nullptr, copying);
    EXPECT_EQ(20, copying->GetTargetLength());
    // This functor carries a length of its own next to the converter's, and the two have to agree.
    EXPECT_EQ(20, copying->GetFunctor().GetTargetLength());
}

// Every value starts from the full buffer length, whatever length the
// value before it reported.
TEST_F(SqlToCConverterTest, EachValueOfAColumnStartsFromTheFullBuffer)
{
    for (int16_t sqlType : {SQL_VARCHAR, SQL_LONGVARCHAR})
    {
        std::vector<unsigned char> bytes(20, FILL);
        SqlData& value = m_holders.Value(sqlType, "ab");
        SqlCData& buffer = Buffer(SQL_C_CHAR, bytes, 20);
        AutoPtr<ISqlToCConverter> converter = Converter(value, buffer);
        // The order of the rows matters. Were the 2 reported for "ab" kept as the buffer length,
        // the 17 characters after it would be cut; were the 25 of the third row kept, the
        // converter would believe in more room than the 20 bytes there are. The third row delivers
        // 19 characters and a terminator.
        const struct
        {
            std::string text;
            std::string outcome;
            std::string delivered;
        } column[] = {
            {"ab", "", "ab"},
            {"abcdefghijklmnopq", "", "abcdefghijklmnopq"},
            {std::string(25, 'x'), "01004", std::string(19, 'x')},
            {"yz", "", "yz"},
        };
        for (const auto& row : column)
        {
            // The length is set first and the address asked for afterwards, in each round. The
            // rows range from 2 to 25 bytes, so an address from an earlier round is not relied on.
            value.SetLength(static_cast<uint32_t>(row.text.size()));
            std::memcpy(value.GetBuffer(), row.text.data(), row.text.size());
            // One converter and one buffer serve all rows, and the converted length is
            // deliberately not reset between them.
            EXPECT_EQ(row.outcome, StateOf(converter->Convert(value, buffer))) << row.text;
            EXPECT_EQ(row.text.size(), buffer.GetConvertedLength());
            // Reading stops at the first zero byte. For "yz", which follows 19 delivered
            // characters, the comparison therefore also proves that the terminator was written.
            EXPECT_EQ(row.delivered, std::string(reinterpret_cast<const char*>(bytes.data())));
        }
    }
}

TEST_F(SqlToCConverterTest, PairsWithoutAConverterRaiseTheUnsupportedConversionError)
{
    // The numeric types get a holder of their own size; for the others one byte will do. The
    // values are never converted, since the error comes while the converter is being made.
    const struct
    {
        int16_t sqlType;
        size_t valueSize;
        int16_t cType;
    } pairs[] = {
        {SQL_INTEGER, 4, SQL_C_INTERVAL_MINUTE_TO_SECOND},
        {SQL_DECIMAL, 1, SQL_C_TYPE_DATE},
        {SQL_REAL, 4, SQL_C_TYPE_TIME},
        {SQL_BIGINT, 8, SQL_C_TYPE_TIMESTAMP},
        {SQL_DOUBLE, 8, SQL_C_GUID},
        {SQL_BIT, 1, SQL_C_TYPE_DATE},
        {SQL_BIT, 1, SQL_C_TYPE_TIMESTAMP},
        {SQL_BIT, 1, SQL_C_GUID},
        {SQL_BINARY, 1, SQL_C_SLONG},
        {SQL_LONGVARBINARY, 1, SQL_C_DOUBLE},
        {SQL_INTERVAL_YEAR_TO_MONTH, 1, SQL_C_NUMERIC},
        {SQL_INTERVAL_YEAR_TO_MONTH, 1, SQL_C_SLONG},
        {SQL_INTERVAL_DAY, 1, SQL_C_INTERVAL_MONTH},
        {SQL_INTERVAL_MONTH, 1, SQL_C_INTERVAL_DAY},
        {SQL_INTERVAL_DAY_TO_SECOND, 1, SQL_C_BIT},
        {SQL_INTERVAL_HOUR, 1, SQL_C_DOUBLE},
        {SQL_INTERVAL_SECOND, 1, SQL_C_TYPE_TIMESTAMP},
        {SQL_INTERVAL_DAY_TO_HOUR, 1, SQL_C_SLONG},
        {SQL_GUID, 1, SQL_C_SLONG},
    };
    std::vector<unsigned char> bytes(64);
    for (const auto& pair : pairs)
    {
        SqlData& value = m_holders.Value(pair.sqlType, std::string(pair.valueSize, '\0'));
        SqlCData& buffer = Buffer(pair.cType, bytes, 64);
        EXPECT_EQ("DataConvAlgorithmNotSupported", RaisedKey([&] { Converter(value, buffer); }))
            << "SQL " << pair.sqlType << " to C " << pair.cType;
    }
    // No application C type code gives the plain TINYINT buffer type, so the
    // one interval pair without a cell is checked in the factory's table.
    EXPECT_FALSE(m_factory.HasSqlToCBuilder(TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT));
    // HOUR to the same C type does have a cell, so the gap above belongs to the one MINUTE pair
    // and not to the whole column.
    EXPECT_EQ(SqlToCShape::HELPER, GetSqlToCCell(TDW_SQL_INTERVAL_HOUR, TDW_C_TINYINT).shape);

    // The neighbours of the integer pair without a cell have converters.
    SqlData& smallint = m_holders.Value(SQL_SMALLINT, Bytes(int16_t{1}));
    // SMALLINT and INTEGER part ways here. INTEGER into this structure raises when the converter
    // is made, while SMALLINT gets a converter that then reports 22015 for the value.
    SqlCData& minuteToSecond = Buffer(SQL_C_INTERVAL_MINUTE_TO_SECOND, bytes, 28);
    EXPECT_EQ("22015", StateOf(Converter(smallint, minuteToSecond)->Convert(smallint, minuteToSecond)));
}

// A buffer the application gave no data address for (a length-only
// request) is never written, however its offset is set: the routine gets
// no target and reports the length alone. The address would lie just past
// the end of a real allocation, where AddressSanitizer sees any write.
TEST_F(SqlToCConverterTest, LengthOnlyRequestWritesNothing)
{
    // The expected lengths leave out the terminator. Nine characters are 18 bytes in UTF-16, and
    // -12345 is 6 characters with its sign. An interval structure reports its 28 bytes whatever
    // the value.
    const struct
    {
        int16_t sqlType;
        std::string value;
        int16_t cType;
        uint64_t expectedLength;
    } cases[] = {
        {SQL_VARCHAR, "Spark SQL", SQL_C_CHAR, 9},
        {SQL_VARCHAR, "Spark SQL", SQL_C_WCHAR, 18},
        {SQL_INTEGER, Bytes(int32_t{-12345}), SQL_C_CHAR, 6},
        {SQL_INTEGER, Bytes(int32_t{12}), SQL_C_INTERVAL_DAY, 28},
        {SQL_DOUBLE, Bytes(2.5), SQL_C_INTERVAL_SECOND, 28},
        {SQL_BIT, std::string(1, '\1'), SQL_C_INTERVAL_HOUR, 28},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " to " + std::to_string(c.cType));
        std::vector<unsigned char> bytes(32, FILL);
        SqlData& value = m_holders.Value(c.sqlType, c.value);
        // Only the making of the buffer falls within the changed encoding. That is enough for the
        // one wide row, because a character-to-character converter takes its encodings from the
        // metadata of the two sides, and the buffer's is complete by the time the old setting
        // returns.
        const EncodingType saved = tavro_wstring::s_driverManagerEncoding.load();
        tavro_wstring::s_driverManagerEncoding = ENC_UTF_16LE;
        SqlCData& buffer = Buffer(c.cType, bytes, 64);
        tavro_wstring::s_driverManagerEncoding = saved;
        AutoPtr<ISqlToCConverter> converter = Converter(value, buffer);
        // Presence is looked up at each Convert, so it can be withdrawn after the converter is
        // made.
        buffer.SetBufferPresent(false);
        buffer.SetOffset(bytes.size());
        EXPECT_EQ("", StateOf(converter->Convert(value, buffer)));
        EXPECT_EQ(c.expectedLength, buffer.GetConvertedLength());
        EXPECT_FALSE(buffer.IsNull());
        EXPECT_EQ(std::vector<unsigned char>(32, FILL), bytes);
    }
}

// The same for every pair the factory has a converter for: a length-only
// request reports what a conversion into a large buffer reports, outcome
// and length alike, and writes nothing.
TEST_F(SqlToCConverterTest, EveryConverterAnswersALengthOnlyRequestLikeAFullOne)
{
    // Counts the pairs really compared, so that a loop which skips everything cannot pass
    // unnoticed.
    int32_t pairs = 0;
    for (int32_t sql = SqlToCCells::FIRST_SQL; sql <= SqlToCCells::LAST_SQL; ++sql)
    {
        for (int32_t c = SqlToCCells::FIRST_C; c <= SqlToCCells::LAST_C; ++c)
        {
            if (!m_factory.HasSqlToCBuilder(static_cast<TDWType>(sql), static_cast<TDWType>(c)) || TDW_C_TINYINT == c ||
                TDW_C_SHORT == c || TDW_C_LONG == c)
            {
                continue; // the plain integer types have no application type code
            }
            SCOPED_TRACE("SQL " + std::to_string(sql) + " to C " + std::to_string(c));
            const int16_t sqlType = OdbcCodeOfSqlType(static_cast<TDWType>(sql));
            // The same lookup serves C types: both kinds share the TDWType numbering.
            const int16_t cType = TypeConversionInfo::GetSqlTypeForTDWType(static_cast<TDWType>(c));
            // One text serves every SQL type. What it means for a given type is unimportant, since
            // the test compares two conversions of the same value and not a fixed result.
            SqlData& value = m_holders.Value(sqlType, "1");
            // The type went to an ODBC code and back. If another type returns, this round would
            // only repeat that type's row under the wrong number.
            if (sql != value.GetMetadata()->GetTDWType())
            {
                continue; // the unsigned integer types have no type code of their own
            }
            ++pairs;
            std::vector<unsigned char> large(512, FILL);
            SqlCData& full = Buffer(cType, large, large.size());
            const std::string fullOutcome = StateOf(Converter(value, full)->Convert(value, full));

            std::vector<unsigned char> untouched(16, FILL);
            // Declares the same 512 bytes as the full buffer although only 16 exist. With equal
            // declared lengths, a difference in outcome or length can come only from the missing
            // data address.
            SqlCData& lengthOnly = Buffer(cType, untouched, large.size());
            AutoPtr<ISqlToCConverter> converter = Converter(value, lengthOnly);
            lengthOnly.SetBufferPresent(false);
            lengthOnly.SetOffset(untouched.size());
            EXPECT_EQ(fullOutcome, StateOf(converter->Convert(value, lengthOnly)));
            EXPECT_EQ(full.GetConvertedLength(), lengthOnly.GetConvertedLength());
            EXPECT_EQ(std::vector<unsigned char>(16, FILL), untouched);
        }
    }
    EXPECT_LT(0, pairs);
}

// LONGVARCHAR converts as CHAR and LONGVARBINARY as BINARY, into every C
// type the factory has a converter for: the same outcome, length and bytes
// for the same value.
TEST_F(SqlToCConverterTest, LongTypesConvertAsTheirShortTypes)
{
    // The texts take in a number, padding, date, time, timestamp, interval and GUID forms as well
    // as text that is no number. The 70 characters exceed the 48-byte buffers and force
    // truncation. The first binary value contains a zero byte, hence its explicit length; the
    // second fits as binary, but not as text with two hex digits for each byte.
    const struct
    {
        int16_t shortType;
        int16_t longType;
        std::vector<std::string> values;
    } families[] = {
        {SQL_CHAR,
         SQL_LONGVARCHAR,
         {"42", " -7.25 ", "1", "2024-01-15", "10:20:30", "2024-01-15 10:20:30.5", "3 04:05:06.7",
          "12345678-9abc-def0-1234-56789abcdef0", "not a number", std::string(70, 'x')}},
        {SQL_BINARY, SQL_LONGVARBINARY, {std::string("\x01\xAB\0\xFF", 4), std::string(40, '\x5A')}},
    };
    int32_t pairs = 0;
    for (const auto& family : families)
    {
        for (int32_t c = SqlToCCells::FIRST_C; c <= SqlToCCells::LAST_C; ++c)
        {
            const int16_t cType = TypeConversionInfo::GetSqlTypeForTDWType(static_cast<TDWType>(c));
            for (const std::string& text : family.values)
            {
                SqlData& shortValue = m_holders.Value(family.shortType, text);
                SqlData& longValue = m_holders.Value(family.longType, text);
                const TDWType shortTDW = shortValue.GetMetadata()->GetTDWType();
                const TDWType longTDW = longValue.GetMetadata()->GetTDWType();
                ASSERT_EQ(m_factory.HasSqlToCBuilder(shortTDW, static_cast<TDWType>(c)),
                          m_factory.HasSqlToCBuilder(longTDW, static_cast<TDWType>(c)))
                    << "C " << c;
                // Leaves the loop over the values, not the one over the C types: whether a builder
                // exists depends on the types alone, so the other texts could not change the
                // answer.
                if (!m_factory.HasSqlToCBuilder(shortTDW, static_cast<TDWType>(c)))
                {
                    break;
                }
                SCOPED_TRACE("C " + std::to_string(c) + " from \"" + text + "\"");
                ++pairs;
                // Both vectors start with the same fill, so comparing them whole also checks that
                // the two conversions leave the same bytes untouched.
                std::vector<unsigned char> shortBytes(48, FILL);
                std::vector<unsigned char> longBytes(48, FILL);
                SqlCData& shortBuffer = Buffer(cType, shortBytes, shortBytes.size());
                SqlCData& longBuffer = Buffer(cType, longBytes, longBytes.size());
                EXPECT_EQ(StateOf(Converter(shortValue, shortBuffer)->Convert(shortValue, shortBuffer)),
                          StateOf(Converter(longValue, longBuffer)->Convert(longValue, longBuffer)));
                EXPECT_EQ(shortBuffer.GetConvertedLength(), longBuffer.GetConvertedLength());
                EXPECT_EQ(shortBytes, longBytes);
            }
        }
    }
    EXPECT_LT(0, pairs);
}

// A wide-text converter keeps the driver manager's encoding it was made
// with: a later change reaches only converters made after it.
TEST_F(SqlToCConverterTest, WideTextConverterKeepsTheEncodingItWasMadeWith)
{
    // None of these source types is character data, so the target encoding comes from the driver
    // manager's setting. In the last text the leading hour has no padding, while minutes and
    // seconds have two digits and the fraction six.
    const struct
    {
        int16_t sqlType;
        std::string value;
        std::string text;
    } cases[] = {
        {SQL_BIT, std::string(1, '\1'), "1"},
        {SQL_INTERVAL_DAY, Bytes(TDWSingleFieldInterval(5, true)), "-5"},
        {SQL_INTERVAL_HOUR_TO_SECOND, Bytes(TDWHourSecondInterval(1, 2, 3, 0, false)), "1:02:03.000000"},
    };
    const EncodingType saved = tavro_wstring::s_driverManagerEncoding.load();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<unsigned char> early(64, FILL);
        std::vector<unsigned char> late(64, FILL);
        SqlData& value = m_holders.Value(c.sqlType, c.value);
        // Each buffer and its converter are made under the same setting, UTF-32LE first and
        // UTF-16LE second.
        tavro_wstring::s_driverManagerEncoding = ENC_UTF_32LE;
        SqlCData& earlyBuffer = Buffer(SQL_C_WCHAR, early, early.size());
        AutoPtr<ISqlToCConverter> madeEarly = Converter(value, earlyBuffer);
        tavro_wstring::s_driverManagerEncoding = ENC_UTF_16LE;
        SqlCData& lateBuffer = Buffer(SQL_C_WCHAR, late, late.size());
        AutoPtr<ISqlToCConverter> madeLate = Converter(value, lateBuffer);
        // UTF-16LE is in force for both conversions. A converter that looked up the setting for
        // each value would give UTF-16 here and fail the UTF-32 checks.
        const AutoPtr<ConversionResult> earlyResult = madeEarly->Convert(value, earlyBuffer);
        const AutoPtr<ConversionResult> lateResult = madeLate->Convert(value, lateBuffer);
        tavro_wstring::s_driverManagerEncoding = saved;

        std::string utf32;
        std::string utf16;
        // Builds the expected little-endian bytes: an ASCII character is followed by three zero
        // bytes in UTF-32 and by one in UTF-16. "-5" is thus 8 bytes in the one and 4 in the
        // other.
        for (char ch : c.text)
        {
            utf32 += std::string(1, ch) + std::string(3, '\0');
            utf16 += std::string(1, ch) + std::string(1, '\0');
        }
        EXPECT_TRUE(earlyResult.IsNull());
        EXPECT_EQ(utf32.size(), earlyBuffer.GetConvertedLength());
        // One more unit is compared than the length reports, which checks the terminator: it is
        // written but not counted.
        EXPECT_EQ(utf32 + std::string(4, '\0'), std::string(early.begin(), early.begin() + utf32.size() + 4));
        EXPECT_TRUE(lateResult.IsNull());
        EXPECT_EQ(utf16.size(), lateBuffer.GetConvertedLength());
        EXPECT_EQ(utf16 + std::string(2, '\0'), std::string(late.begin(), late.begin() + utf16.size() + 2));
    }
}

// An interval into text takes its precisions from the column, into an
// interval structure from the buffer's metadata; a buffer of the default C
// type gets the leading precision 2, whatever its metadata holds.
TEST_F(SqlToCConverterTest, IntervalPrecisionsComeFromTheirOwnSide)
{
    // The first two rows differ only on the C side and expect the same text. The third changes the
    // column's precision, and the stored fraction 456 then reads as .000456 instead of .456: the
    // number counts units of the column's last fractional digit.
    const struct
    {
        int16_t columnPrecision;
        uint64_t cLeadingPrecision;
        int16_t cPrecision;
        const char* text;
    } texts[] = {
        {3, 2, 0, "12345 01:02:03.456"},
        {3, 9, 9, "12345 01:02:03.456"},
        {6, 2, 0, "12345 01:02:03.000456"},
    };
    for (const auto& t : texts)
    {
        std::vector<unsigned char> bytes(64, FILL);
        SqlData& value =
            m_holders.Value(SQL_INTERVAL_DAY_TO_SECOND, Bytes(TDWDaySecondInterval(12345, 1, 2, 3, 456, false)));
        value.GetMetadata()->SetLengthOrIntervalPrecision(5);
        value.GetMetadata()->SetPrecision(t.columnPrecision);
        // Text, so the precisions given to this buffer must have no effect.
        SqlCData& buffer = Buffer(SQL_C_CHAR, bytes, bytes.size());
        buffer.GetMetadata()->SetLengthOrIntervalPrecision(t.cLeadingPrecision);
        buffer.GetMetadata()->SetPrecision(t.cPrecision);
        EXPECT_EQ("", StateOf(Converter(value, buffer)->Convert(value, buffer)));
        EXPECT_EQ(t.text, std::string(reinterpret_cast<const char*>(bytes.data())));
    }

    // Leading precision 2 admits values up to 99, so 100 overflows and 99 passes. With an explicit
    // interval type, precision 3 lets 100 through. The default C type stays at 2 even when its
    // metadata says 7 or 9.
    const struct
    {
        const char* name;
        int16_t sqlType;
        std::string value;
        int16_t cType;
        uint64_t cLeadingPrecision; // 0: as the metadata comes
        std::string outcome;
        // Compared only in rows with a clean outcome; the 0 of the overflow rows is never looked
        // at.
        uint32_t leadingField;
    } structures[] = {
        {"100 days, default C type", SQL_INTERVAL_DAY_TO_HOUR, Bytes(TDWDayHourInterval(100, 0, false)), SQL_C_DEFAULT,
         7, "22015", 0},
        {"100 days, default leading precision", SQL_INTERVAL_DAY_TO_HOUR, Bytes(TDWDayHourInterval(100, 0, false)),
         SQL_C_INTERVAL_DAY_TO_HOUR, 0, "22015", 0},
        {"100 days, leading precision 3", SQL_INTERVAL_DAY_TO_HOUR, Bytes(TDWDayHourInterval(100, 0, false)),
         SQL_C_INTERVAL_DAY_TO_HOUR, 3, "", 100},
        {"99 days, default C type", SQL_INTERVAL_DAY_TO_HOUR, Bytes(TDWDayHourInterval(99, 0, false)), SQL_C_DEFAULT, 0,
         "", 99},
        {"100 seconds, default C type", SQL_INTERVAL_SECOND, Bytes(TDWSecondInterval(100, 0, false)), SQL_C_DEFAULT, 9,
         "22015", 0},
        {"100 seconds, leading precision 3", SQL_INTERVAL_SECOND, Bytes(TDWSecondInterval(100, 0, false)),
         SQL_C_INTERVAL_SECOND, 3, "", 100},
    };
    for (const auto& s : structures)
    {
        SCOPED_TRACE(s.name);
        std::vector<unsigned char> bytes(sizeof(SQL_INTERVAL_STRUCT), FILL);
        SqlData& value = m_holders.Value(s.sqlType, s.value);
        value.GetMetadata()->SetLengthOrIntervalPrecision(9); // the column's plays no part
        SqlCData& buffer = Buffer(s.cType, bytes, bytes.size());
        // Without this call the metadata keeps the leading precision it was created with, which
        // the second row expects to be too small for 100.
        if (0 != s.cLeadingPrecision)
        {
            buffer.GetMetadata()->SetLengthOrIntervalPrecision(s.cLeadingPrecision);
        }
        EXPECT_EQ(s.outcome, StateOf(Converter(value, buffer)->Convert(value, buffer)));
        // The length is the structure's size in the overflow rows as well.
        EXPECT_EQ(sizeof(SQL_INTERVAL_STRUCT), buffer.GetConvertedLength());
        if (s.outcome.empty())
        {
            // Copied out because a byte vector is not an object of this type; reading through a
            // cast pointer would break the aliasing rules.
            SQL_INTERVAL_STRUCT delivered;
            std::memcpy(&delivered, bytes.data(), sizeof delivered);
            // The seconds field is chosen by the explicit C type. The one default-type row that
            // gets this far holds days, so the other branch is right for it.
            const uint32_t leading =
                SQL_C_INTERVAL_SECOND == s.cType ? delivered.intval.day_second.second : delivered.intval.day_second.day;
            EXPECT_EQ(s.leadingField, leading);
        }
    }
}

} // namespace
