// The contract every SQL-to-SQL converter of the table follows, the choice of
// the character builders, the identity copies and the transcoders.

#include "sql_to_sql_testing.h"

#include "AllocationCounting.h"

#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlIdentityConverters.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/SqlVarLengthType.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <sys/mman.h>

#include <typeinfo>

using namespace FerrowTest;

namespace {

bool IsSqlType(int32_t in_type)
{
    return in_type >= TDW_SQL_CHAR && in_type <= TDW_SQL_GUID;
}

bool IsMultiFieldInterval(int32_t in_type)
{
    return IsSqlIntervalType(in_type) && GetIntervalKind(in_type).first != GetIntervalKind(in_type).last;
}

bool IsNumberType(int32_t in_type)
{
    return TDW_SQL_BIT == in_type || IsSqlIntegerType(in_type) || IsSqlApproximateType(in_type) ||
           TDW_SQL_NUMERIC == in_type || TDW_SQL_DECIMAL == in_type;
}

/// The pairs known but never convertible fail for a null value too and
/// leave the target's null flag alone.
Outcome NullOutcome(int32_t in_source, int32_t in_target)
{
    if (IsNumberType(in_source) && IsMultiFieldInterval(in_target))
    {
        return Outcome{"IntervalFieldOverflow", CONV_OVERFLOW_INVALID};
    }
    if (IsMultiFieldInterval(in_source) && IsNumberType(in_target))
    {
        return Outcome{"InvalidMultiFieldIntervalConversion", -1};
    }
    return CLEAN;
}

TEST_F(SqlToSqlTest, EveryRegisteredCellPassesNullThroughWithoutResult)
{
    int cells = 0;
    int alwaysFailing = 0;
    for (int32_t s = 0; s < TDW_TYPE_COUNT; ++s)
    {
        for (int32_t t = 0; t < TDW_TYPE_COUNT; ++t)
        {
            if (!m_factory.HasSqlToSqlBuilder(static_cast<TDWType>(s), static_cast<TDWType>(t)))
            {
                continue;
            }
            ASSERT_TRUE(IsSqlType(s) && IsSqlType(t)) << s << " " << t;
            ++cells;
            SqlData& source = Holder(static_cast<TDWType>(s));
            SqlData& target = Holder(static_cast<TDWType>(t));
            source.SetNull(true);
            target.SetNull(false);
            AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
            const Outcome expected = NullOutcome(s, t);
            EXPECT_EQ(expected, OutcomeOf(converter->Convert(source, target))) << s << " " << t;
            EXPECT_EQ(CLEAN == expected, target.IsNull()) << s << " " << t;
            alwaysFailing += CLEAN == expected ? 0 : 1;
        }
    }
    EXPECT_EQ(1168, cells);
    // Numbers, BIT and exact decimals (12 types, 2 exact) into the seven
    // multi-field intervals, and those seven into integers and exact decimals.
    EXPECT_EQ(14 * 7 + 7 * 10, alwaysFailing);
}

TEST_F(SqlToSqlTest, EmptyCellsNameBothTypes)
{
    const std::pair<TDWType, TDWType> pairs[] = {{TDW_SQL_TYPE_DATE, TDW_SQL_SINTEGER},
                                                 {TDW_SQL_GUID, TDW_SQL_BINARY},
                                                 {TDW_SQL_BINARY, TDW_SQL_SINTEGER},
                                                 {TDW_SQL_BIT, TDW_SQL_TYPE_DATE}};
    for (const auto& pair : pairs)
    {
        SqlData& source = Holder(pair.first);
        SqlData& target = Holder(pair.second);
        EXPECT_EQ("DataConvAlgorithmNotSupported", RaisedKey([&] { Converter(source, target); }));
        try
        {
            Converter(source, target);
        }
        catch (const ErrorException& e)
        {
            ASSERT_EQ(2u, e.GetMessageParams().size());
            EXPECT_EQ(m_info.GetNameStringForTypeMetadata(source.GetMetadata()).GetAsUTF8(),
                      e.GetMessageParams()[0].GetAsUTF8());
            EXPECT_EQ(m_info.GetNameStringForTypeMetadata(target.GetMetadata()).GetAsUTF8(),
                      e.GetMessageParams()[1].GetAsUTF8());
        }
    }
}

struct MarkerConverter : ISqlToSqlConverter
{
    AutoPtr<ConversionResult> Convert(SqlData&, SqlData&) override { return AutoPtr<ConversionResult>(); }
};

class CustomFactory : public SqlConverterFactory
{
public:
    AutoPtr<ISqlToSqlConverter> CreateNewCustomSqlToSqlConverter(const SqlData&, const SqlData&,
                                                                 IWarningListener*) override
    {
        return AutoPtr<ISqlToSqlConverter>(new MarkerConverter());
    }
};

TEST_F(SqlToSqlTest, CustomHookWinsOverTheTable)
{
    CustomFactory factory;
    SqlData& source = Holder(TDW_SQL_SINTEGER);
    SqlData& target = Holder(TDW_SQL_SBIGINT);
    AutoPtr<ISqlToSqlConverter> converter = factory.CreateNewSqlToSqlConverter(source, target, &m_listener);
    EXPECT_EQ(typeid(MarkerConverter), typeid(*converter));
}

TEST_F(SqlToSqlTest, CharacterCellsChooseByEncodingsOnly)
{
    struct Case
    {
        TDWType source;
        EncodingType sourceEncoding;
        TDWType target;
        EncodingType targetEncoding;
        const std::type_info& converter;
    };
    const Case cases[] = {
        {TDW_SQL_CHAR, ENC_UTF_16LE, TDW_SQL_WCHAR, ENC_UTF_16LE, typeid(IdentVarLenCvt)},
        {TDW_SQL_WVARCHAR, ENC_UTF_8, TDW_SQL_VARCHAR, ENC_UTF_8, typeid(IdentVarLenCvt)},
        {TDW_SQL_CHAR, ENC_UTF_8, TDW_SQL_WCHAR, ENC_UTF_16LE, typeid(CharToCharCvt<unsigned char*>)},
        {TDW_SQL_VARCHAR, ENC_UTF_8, TDW_SQL_LONGVARCHAR, ENC_LATIN1, typeid(CharToCharCvt<unsigned char*>)},
        {TDW_SQL_WCHAR, ENC_UTF_16LE, TDW_SQL_CHAR, ENC_UTF_8, typeid(WCharToWCharCvt<wchar_t*>)},
        {TDW_SQL_WLONGVARCHAR, ENC_UTF_16LE, TDW_SQL_WVARCHAR, ENC_UTF_32LE, typeid(WCharToWCharCvt<wchar_t*>)},
    };
    for (const Case& c : cases)
    {
        SqlData& source = TextHolder(c.source, c.sourceEncoding);
        SqlData& target = TextHolder(c.target, c.targetEncoding);
        AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
        EXPECT_EQ(c.converter, typeid(*converter)) << c.source << " " << c.target;
    }
}

TEST_F(SqlToSqlTest, AttachedTargetRefusesThroughTheConverter)
{
    SqlData& source = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
    PutBytes(source, "abc");
    unsigned char buffer[16];
    for (const EncodingType targetEncoding : {ENC_UTF_8, ENC_UTF_16LE})
    {
        SqlData& target = Holder(TDW_SQL_VARCHAR, TDW_BUFFER_ATTACHED);
        target.GetMetadata()->SetEncoding(targetEncoding);
        target.AttachBuffer(buffer, sizeof(buffer));
        const std::string direct = RaisedKey([&] { target.SetLength(3); });
        ASSERT_FALSE(direct.empty());
        AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
        EXPECT_EQ(direct, RaisedKey([&] { converter->Convert(source, target); }));
    }
    SqlData& bitSource = Holder(TDW_SQL_BIT);
    Put<uint8_t>(bitSource, 1);
    SqlData& binary = Holder(TDW_SQL_VARBINARY, TDW_BUFFER_ATTACHED);
    binary.AttachBuffer(buffer, sizeof(buffer));
    EXPECT_FALSE(RaisedKey([&] { Converter(bitSource, binary)->Convert(bitSource, binary); }).empty());
}

TEST_F(SqlToSqlTest, CleanConversionsAllocateNothing)
{
    SqlData& integer = Holder(TDW_SQL_SINTEGER);
    SqlData& bigint = Holder(TDW_SQL_SBIGINT);
    SqlData& dbl = Holder(TDW_SQL_DOUBLE);
    SqlData& text = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
    SqlData& exact = ExactHolder(TDW_SQL_NUMERIC, 10, 2);
    SqlData& exact2 = ExactHolder(TDW_SQL_DECIMAL, 12, 3);
    Put<int32_t>(integer, 7);
    Put<double>(dbl, 3.0);
    PutBytes(text, "12345");
    static_cast<TDWExactNumericType*>(exact.GetBuffer())->Set("12.5", 4, true);
    AutoPtr<ISqlToSqlConverter> widen = Converter(integer, bigint);
    AutoPtr<ISqlToSqlConverter> truncate = Converter(dbl, integer);
    AutoPtr<ISqlToSqlConverter> parse = Converter(text, integer);
    AutoPtr<ISqlToSqlConverter> rescale = Converter(exact, exact2);
    AllocationProbe probe;
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_TRUE(widen->Convert(integer, bigint).IsNull());
        EXPECT_TRUE(truncate->Convert(dbl, integer).IsNull());
        EXPECT_TRUE(parse->Convert(text, integer).IsNull());
        EXPECT_TRUE(rescale->Convert(exact, exact2).IsNull());
    }
    EXPECT_EQ(0, probe.Count());
    EXPECT_EQ(12345, Get<int32_t>(integer));
}

// ---- Identity copies ------------------------------------------------------------

TEST_F(SqlToSqlTest, FixedCopiesKeepEveryBitAndSetTheirSize)
{
    SqlData& floatSource = Holder(TDW_SQL_FLOAT);
    SqlData& doubleTarget = Holder(TDW_SQL_DOUBLE);
    Put<double>(floatSource, 0.1);
    EXPECT_EQ(CLEAN, OutcomeOf(Converter(floatSource, doubleTarget)->Convert(floatSource, doubleTarget)));
    EXPECT_EQ(0.1, Get<double>(doubleTarget));
    EXPECT_EQ(8u, doubleTarget.GetConvertedLength());

    SqlData& guidSource = Holder(TDW_SQL_GUID);
    SqlData& guidTarget = Holder(TDW_SQL_GUID);
    const char text[] = "12345678-9ABC-DEF0-1122-334455667788";
    static_cast<TDWGuid*>(guidSource.GetBuffer())->Set(text, sizeof(text) - 1, true);
    EXPECT_EQ(CLEAN, OutcomeOf(Converter(guidSource, guidTarget)->Convert(guidSource, guidTarget)));
    char copied[TDWGuid::TEXT_LENGTH + 1];
    static_cast<TDWGuid*>(guidTarget.GetBuffer())->ToCharArray(copied, true);
    EXPECT_STREQ(text, copied);
    EXPECT_EQ(static_cast<TDWGuid*>(guidSource.GetBuffer())->IsValid(),
              static_cast<TDWGuid*>(guidTarget.GetBuffer())->IsValid());
    EXPECT_EQ(sizeof(TDWGuid), guidTarget.GetConvertedLength());
}

TEST_F(SqlToSqlTest, ByteCopiesIgnoreTheDeclaredLength)
{
    SqlData& source = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
    SqlData& target = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
    target.GetMetadata()->SetLengthOrIntervalPrecision(10);
    const std::string hundred(100, 'x');
    PutBytes(source, hundred);
    AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
    EXPECT_EQ(CLEAN, OutcomeOf(converter->Convert(source, target)));
    EXPECT_EQ(hundred, GetBytes(target));
    EXPECT_EQ(100u, target.GetConvertedLength());

    PutBytes(source, "");
    EXPECT_EQ(CLEAN, OutcomeOf(converter->Convert(source, target)));
    EXPECT_FALSE(target.IsNull());
    EXPECT_EQ(0u, target.GetLength());
    EXPECT_EQ(0u, target.GetConvertedLength());

    SqlData& binarySource = Holder(TDW_SQL_BINARY);
    SqlData& binaryTarget = Holder(TDW_SQL_LONGVARBINARY);
    PutBytes(binarySource, std::string("\0\1\2\377", 4));
    EXPECT_EQ(CLEAN, OutcomeOf(Converter(binarySource, binaryTarget)->Convert(binarySource, binaryTarget)));
    EXPECT_EQ(std::string("\0\1\2\377", 4), GetBytes(binaryTarget));
}

// ---- Transcoding ------------------------------------------------------------------

// U+00E9, U+20AC and U+1F600 (a character outside the basic plane) in the
// three encodings.
const std::string UTF8_TEXT = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
const std::string UTF16LE_TEXT = std::string("a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10);
const std::string UTF32LE_TEXT = std::string("a\0\0\0\xE9\0\0\0\xAC\x20\0\0\x00\xF6\x01\0", 16);

// The fast converters and ICU alone, in turn.
class SqlToSqlTranscodingTest : public SqlToSqlTest, public ::testing::WithParamInterface<bool>
{
protected:
    SqlToSqlTranscodingTest() { StringTypesConversion::GetStreamConverterFactory().SetUseSiconv(GetParam()); }
    ~SqlToSqlTranscodingTest() override { StringTypesConversion::GetStreamConverterFactory().SetUseSiconv(true); }
};

INSTANTIATE_TEST_SUITE_P(FastAndIcu, SqlToSqlTranscodingTest, ::testing::Bool());

TEST_P(SqlToSqlTranscodingTest, TranscodersReEncodeBetweenUnicodeForms)
{
    struct Form
    {
        TDWType type;
        EncodingType encoding;
        const std::string& bytes;
    };
    const Form forms[] = {{TDW_SQL_VARCHAR, ENC_UTF_8, UTF8_TEXT},
                          {TDW_SQL_WVARCHAR, ENC_UTF_16LE, UTF16LE_TEXT},
                          {TDW_SQL_WLONGVARCHAR, ENC_UTF_32LE, UTF32LE_TEXT}};
    for (const Form& from : forms)
    {
        for (const Form& to : forms)
        {
            SqlData& source = TextHolder(from.type, from.encoding);
            SqlData& target = TextHolder(to.type, to.encoding);
            PutBytes(source, from.bytes);
            AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
            EXPECT_EQ(CLEAN, OutcomeOf(converter->Convert(source, target)));
            EXPECT_EQ(to.bytes, GetBytes(target)) << from.encoding << " to " << to.encoding;
            EXPECT_EQ(to.bytes.size(), target.GetConvertedLength());

            PutBytes(source, "");
            EXPECT_EQ(CLEAN, OutcomeOf(converter->Convert(source, target)));
            EXPECT_EQ(0u, target.GetLength());
            EXPECT_FALSE(target.IsNull());
        }
    }
}

TEST_P(SqlToSqlTranscodingTest, TranscoderFollowsAChangeOfEncodingsBetweenValues)
{
    SqlData& source = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
    SqlData& target = TextHolder(TDW_SQL_WVARCHAR, ENC_UTF_16LE);
    AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
    PutBytes(source, UTF8_TEXT);
    converter->Convert(source, target);
    EXPECT_EQ(UTF16LE_TEXT, GetBytes(target));

    target.GetMetadata()->SetEncoding(ENC_UTF_32LE);
    converter->Convert(source, target);
    EXPECT_EQ(UTF32LE_TEXT, GetBytes(target));

    source.GetMetadata()->SetEncoding(ENC_UTF_16LE);
    PutBytes(source, UTF16LE_TEXT);
    target.GetMetadata()->SetEncoding(ENC_UTF_8);
    converter->Convert(source, target);
    EXPECT_EQ(UTF8_TEXT, GetBytes(target));
}

// An owned holder that records the lengths it is given.
TEST_F(SqlToSqlTest, TranscoderAsksForTheWorstCaseThenShrinks)
{
    SqlData& source = TextHolder(TDW_SQL_CHAR, ENC_LATIN1);
    SqlData& shape = TextHolder(TDW_SQL_WCHAR, ENC_UTF_16LE);
    RecordingHolder target(shape.GetMetadata());
    PutBytes(source, "abcde");
    AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
    EXPECT_EQ(CLEAN, OutcomeOf(converter->Convert(source, target)));
    EXPECT_EQ((std::vector<uint32_t>{20, 10}), target.m_requests);
    EXPECT_EQ(Encode("abcde", ENC_UTF_16LE), GetBytes(target));
}

TEST_F(SqlToSqlTest, TranscoderNeedBeyondFourGiBIsOutOfMemory)
{
    // 1.0625 GiB of UTF-8 may need 4 bytes per byte in UTF-16LE: 4.25 GiB,
    // which a 32-bit length would wrap to 256 MiB.
    SqlData& shape = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
    HugeSource source(shape.GetMetadata(), 0x44000000u);
    ASSERT_NE(MAP_FAILED, source.GetBuffer());
    SqlData& shapeTarget = TextHolder(TDW_SQL_WVARCHAR, ENC_UTF_16LE);
    RecordingHolder target(shapeTarget.GetMetadata());
    AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
    EXPECT_EQ("OutOfMemoryError", RaisedKey([&] { converter->Convert(source, target); }));
    EXPECT_TRUE(target.m_requests.empty());

    EXPECT_EQ(0xFFFFFFFCu, CharTranscoder::WorstCaseLength(0x7FFFFFFFu, ENC_UTF_16LE, ENC_UTF_32LE));
    EXPECT_EQ("OutOfMemoryError",
              RaisedKey([] { CharTranscoder::WorstCaseLength(0x40000001u, ENC_UTF_8, ENC_UTF_16LE); }));
}

} // namespace
