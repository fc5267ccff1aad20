// The SQL-to-C dispatch: the factory's table against the data table of
// cells, the converter that runs one functor per value, the builders, and
// character values through the real converter factory.

#include "ExceptionTesting.h"
#include "conversion_testing.h"
#include "sql_to_c_testing.h"

#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::ParametersOf;
using FerrowTest::PlatformForConversions;
using FerrowTest::RaisedKey;
using FerrowTest::RecordingConversionListener;
using FerrowTest::SilentListener;
using FerrowTest::SqlToCHolders;

namespace {

TEST(SqlToCTableTest, FactoryTableHoldsTheCellsOfTheRegisteredFamilies)
{
    SqlConverterFactory factory;
    int32_t built = 0;
    // Walks the full square of type numbers and not just the ranges that hold cells, so an entry
    // registered in a wrong place is found too.
    for (int32_t sql = 0; sql < TDW_TYPE_COUNT; ++sql)
    {
        for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            const SqlToCCell cell = GetSqlToCCell(sql, c);
            // A cell counts only if it has a shape and its family is registered. The table has to
            // agree in both directions: no missing builder and no extra one.
            const bool expected = SqlToCShape::NONE != cell.shape && IsSqlToCFamilyRegistered(cell.family);
            const bool present = factory.HasSqlToCBuilder(static_cast<TDWType>(sql), static_cast<TDWType>(c));
            ASSERT_EQ(expected, present) << "first wrong cell: SQL " << sql << " to C " << c;
            built += present ? 1 : 0;
        }
    }
    // Every family is registered: the factory converts all supported pairs.
    EXPECT_EQ(SqlToCCells::CELL_COUNT, built);
}

// A pair builder that makes nothing, for registering a family whose
// functors are not needed.
template <TDWType S, TDWType C>
struct NoConverterBuilder
{
    // Has the signature the table stores. Its address is all the test needs, as the entries are
    // compared with null and not called.
    static AutoPtr<ISqlToCConverter> Builder(const SqlTypeMetadata&, const SqlCTypeMetadata&)
    {
        return AutoPtr<ISqlToCConverter>();
    }
};

TEST(SqlToCTableTest, RegisteringAFamilyFillsExactlyItsCells)
{
    // The empty braces set all entries to null, which the check for unfilled cells below depends
    // on.
    SqlToCConverterTable table = {};
    // The two row ranges together cover the interval rows. The second runs on to GUID, whose cells
    // belong to another family, so the registration has to select by family within its range and
    // leave those empty.
    RegisterSqlToCCells<SqlToCFamily::INTERVAL, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, NoConverterBuilder>(table);
    RegisterSqlToCCells<SqlToCFamily::INTERVAL, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_GUID, NoConverterBuilder>(
        table);
    int32_t filled = 0;
    for (int32_t sql = 0; sql < TDW_TYPE_COUNT; ++sql)
    {
        for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            const bool expected = SqlToCFamily::INTERVAL == GetSqlToCCell(sql, c).family;
            ASSERT_EQ(expected, nullptr != table[sql][c]) << "SQL " << sql << " to C " << c;
            filled += expected ? 1 : 0;
        }
    }
    // 223 cells lie in the registered rows; taking away GUID's 4 leaves 219.
    EXPECT_EQ(223 - 4, filled) << "the interval rows without GUID's four cells";
}

// Holders and factory are declared before the conversion info because its initialiser takes their
// addresses. The constructor then hands the info back to the factory, so both know each other
// before the first converter is made.
class SqlToCFactoryTest : public ::testing::Test
{
protected:
    SqlToCFactoryTest() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    AutoPtr<ISqlToCConverter> Converter(SqlData& in_value, SqlCData& in_buffer)
    {
        return m_factory.CreateNewSqlToCConverter(in_value, in_buffer, &m_listener);
    }

    PlatformForConversions m_platform;
    SqlToCHolders m_holders;
    SilentListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
};

TEST_F(SqlToCFactoryTest, CharacterValuesConvertThroughTheFactory)
{
    std::vector<unsigned char> narrow(8, 0xCC);
    SqlData& varchar = m_holders.Value(SQL_VARCHAR, "Spark SQL");
    AutoPtr<ISqlToCConverter> converter = Converter(varchar, m_holders.Buffer(SQL_C_CHAR, narrow));
    // The buffer was made inside the call above, so it is fetched back from the holders, where it
    // is the latest entry.
    SqlCData& target = *m_holders.m_buffers.back();
    AutoPtr<ConversionResult> result = converter->Convert(varchar, target);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(CONV_STRING_TRUNCATION, result->GetConversionState());
    EXPECT_EQ(9u, target.GetConvertedLength());
    // Seven characters and a terminator fill the 8 bytes, while the length reports all 9 of the
    // source.
    EXPECT_EQ(std::string("Spark S"), std::string(reinterpret_cast<const char*>(narrow.data())));

    // The default C type of a wide column is SQL_C_WCHAR; the column's
    // UTF-16LE meets the driver manager's encoding.
    const EncodingType saved = tavro_wstring::s_driverManagerEncoding.load();
    tavro_wstring::s_driverManagerEncoding = ENC_UTF_32LE;
    std::vector<unsigned char> wide(64, 0xCC);
    // The explicit length 4 is needed because the text has zero bytes in it; a plain literal would
    // end after the first letter.
    SqlData& wvarchar = m_holders.Value(SQL_WVARCHAR, std::string("h\0i\0", 4));
    SqlCData& defaultBuffer = m_holders.Buffer(SQL_C_DEFAULT, wide);
    AutoPtr<ISqlToCConverter> wideConverter = Converter(wvarchar, defaultBuffer);
    // The old setting returns before Convert runs, so the UTF-32 result below shows that the
    // encoding was fixed when buffer and converter were made.
    tavro_wstring::s_driverManagerEncoding = saved;
    EXPECT_TRUE(wideConverter->Convert(wvarchar, defaultBuffer).IsNull());
    EXPECT_EQ(8u, defaultBuffer.GetConvertedLength());
    // Two characters at four bytes each give the reported 8; the comparison goes on to byte 12 to
    // include the four-byte terminator.
    EXPECT_EQ(0, std::memcmp(wide.data(), "h\0\0\0i\0\0\0\0\0\0\0", 12));
}

TEST_F(SqlToCFactoryTest, PairsWithoutACellRaiseNamingBothTypes)
{
    std::vector<unsigned char> buffer(64);
    SqlData& integer = m_holders.Value(SQL_INTEGER, std::string(4, '\0'));
    SqlCData& interval = m_holders.Buffer(SQL_C_INTERVAL_MINUTE_TO_SECOND, buffer);
    // Caught by hand because the parameters are checked as well as the key.
    try
    {
        Converter(integer, interval);
        // Reached only if nothing was raised; without it the test would pass in that case.
        ADD_FAILURE() << "no cell, no converter";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DataConvAlgorithmNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
        // The SQL type comes first and the C type second.
        EXPECT_EQ("SQL_INTEGER|SQL_C_INTERVAL_MINUTE_TO_SECOND", ParametersOf(e));
    }
    SqlData& date = m_holders.Value(SQL_TYPE_DATE, std::string(6, '\0'));
    EXPECT_EQ("DataConvAlgorithmNotSupported",
              RaisedKey([&] { Converter(date, m_holders.Buffer(SQL_C_TYPE_TIME, buffer)); }));
}

/// The length word of a character-to-character converter, -1 for another.
int64_t TargetLengthOfCharacterConverter(const ISqlToCConverter* in_converter)
{
    // The length is read from the concrete converter class, so each character functor is tried in
    // turn. The casts exclude one another, as every functor gives a class of its own.
    if (auto* copy1 = dynamic_cast<const QenSqlToCConverter<CharToCharIdentEncCvtFunctor<1>>*>(in_converter))
    {
        return copy1->GetTargetLength();
    }
    if (auto* copy2 = dynamic_cast<const QenSqlToCConverter<CharToCharIdentEncCvtFunctor<2>>*>(in_converter))
    {
        return copy2->GetTargetLength();
    }
    if (auto* copy4 = dynamic_cast<const QenSqlToCConverter<CharToCharIdentEncCvtFunctor<4>>*>(in_converter))
    {
        return copy4->GetTargetLength();
    }
    if (auto* transcoding = dynamic_cast<const QenSqlToCConverter<CharToFromWCharCvtFunctor>*>(in_converter))
    {
        return transcoding->GetTargetLength();
    }
    // Also the answer for a null converter, since the casts of a null pointer give null. No real
    // length is negative.
    return -1;
}

TEST_F(SqlToCFactoryTest, CharacterBuilderChoosesByTheTwoEncodingsAlone)
{
    // Equal encodings are copied in units of 1, 2 or 4 bytes, and the big-endian row shows that
    // byte order does not matter as long as both sides share it. Unequal ones are transcoded, even
    // Latin-1 to UTF-8, where both use one-byte units.
    const struct
    {
        EncodingType sql;
        EncodingType c;
        int copyUnit; // 0: transcoding
    } cases[] = {
        {ENC_UTF_8, ENC_UTF_8, 1},       {ENC_UTF_8, ENC_UTF_16LE, 0},    {ENC_UTF_16LE, ENC_UTF_16LE, 2},
        {ENC_UTF_16LE, ENC_UTF_32LE, 0}, {ENC_UTF_32LE, ENC_UTF_32LE, 4}, {ENC_UTF_16BE, ENC_UTF_16BE, 2},
        {ENC_LATIN1, ENC_UTF_8, 0},
    };
    for (const auto& c : cases)
    {
        // The type codes stay VARCHAR and WCHAR in every row while the encodings vary. The first
        // row still expects the one-byte copy for a WCHAR target, so the builder cannot be
        // choosing by type.
        AutoPtr<SqlTypeMetadata> sql = m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(SQL_VARCHAR);
        sql->SetEncoding(c.sql);
        AutoPtr<SqlCTypeMetadata> cMeta = m_holders.m_cFactory.CreateNewSqlCTypeMetadata(SQL_C_WCHAR);
        cMeta->SetEncoding(c.c);
        cMeta->SetOctetLength(20);
        AutoPtr<ISqlToCConverter> converter = SqlToCIdentCharCvtBuilder(*sql, *cMeta);
        ISqlToCConverter* made = converter.Get();
        switch (c.copyUnit)
        {
        case 1:
            // An ASSERT here, unlike in the next two cases, because the result of the same cast is
            // dereferenced right after.
            ASSERT_NE(nullptr, dynamic_cast<QenSqlToCConverter<CharToCharIdentEncCvtFunctor<1>>*>(made));
            EXPECT_EQ(20, dynamic_cast<QenSqlToCConverter<CharToCharIdentEncCvtFunctor<1>>*>(made)
                              ->GetFunctor()
                              .GetTargetLength());
            break;
        case 2:
            EXPECT_NE(nullptr, dynamic_cast<QenSqlToCConverter<CharToCharIdentEncCvtFunctor<2>>*>(made));
            break;
        case 4:
            EXPECT_NE(nullptr, dynamic_cast<QenSqlToCConverter<CharToCharIdentEncCvtFunctor<4>>*>(made));
            break;
        default:
        {
            auto* transcoding = dynamic_cast<QenSqlToCConverter<CharToFromWCharCvtFunctor>*>(made);
            ASSERT_NE(nullptr, transcoding) << c.sql << " to " << c.c;
            EXPECT_EQ(c.sql, transcoding->GetFunctor().GetSourceEncoding());
            EXPECT_EQ(c.c, transcoding->GetFunctor().GetTargetEncoding());
            // The transcoding functor holds no stream converter until it has a value to convert,
            // so making a converter does not yet create one.
            EXPECT_EQ(nullptr, transcoding->GetFunctor().GetStreamConverter()) << "made at the first value";
            break;
        }
        }
        EXPECT_EQ(20, TargetLengthOfCharacterConverter(made)) << c.sql << " to " << c.c;
    }
}

TEST_F(SqlToCFactoryTest, LengthWordAndStateComeFromTheMetadata)
{
    AutoPtr<SqlCTypeMetadata> slong = m_holders.m_cFactory.CreateNewSqlCTypeMetadata(SQL_C_SLONG);
    slong->SetOctetLength(100);
    // The 100 bytes declared above are ignored for a type of fixed size, whereas the 20 of the
    // character buffer below are used.
    EXPECT_EQ(4, GetSqlToCTargetLength(*slong)) << "a fixed-size type's own size";
    AutoPtr<SqlCTypeMetadata> chars = m_holders.m_cFactory.CreateNewSqlCTypeMetadata(SQL_C_CHAR);
    chars->SetOctetLength(20);
    EXPECT_EQ(20, GetSqlToCTargetLength(*chars));

    AutoPtr<SqlTypeMetadata> interval = m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(SQL_INTERVAL_DAY_TO_HOUR);
    interval->SetLengthOrIntervalPrecision(5);
    AutoPtr<SqlCTypeMetadata> explicitType = m_holders.m_cFactory.CreateNewSqlCTypeMetadata(SQL_C_INTERVAL_DAY_TO_HOUR);
    explicitType->SetLengthOrIntervalPrecision(3);
    const SqlToCFunctorState fromExplicit(*interval, *explicitType);
    // With an explicit interval type this field takes the 3 of the C metadata; the column's 5 is
    // kept separately.
    EXPECT_EQ(3u, fromExplicit.m_cLeadingPrecisionOr2);
    EXPECT_EQ(5u, fromExplicit.m_sqlLeadingPrecision);
    EXPECT_EQ(28, fromExplicit.m_targetLength);

    AutoPtr<SqlCTypeMetadata> defaultType = m_holders.m_cFactory.CreateNewSqlCTypeMetadata(SQL_C_DEFAULT);
    defaultType->SetLengthOrIntervalPrecision(7);
    // The default type turns this field into 2 although the metadata says 7. The neighbouring
    // field still has the 7, so a functor has to read the one that fits its purpose.
    EXPECT_EQ(2u, SqlToCFunctorState(*interval, *defaultType).m_cLeadingPrecisionOr2);
    EXPECT_EQ(7u, SqlToCFunctorState(*interval, *defaultType).m_cLeadingPrecision);

    const EncodingType saved = tavro_wstring::s_driverManagerEncoding.load();
    tavro_wstring::s_driverManagerEncoding = ENC_UTF_16BE;
    // Built while the changed setting is in force and examined after it is restored, so the state
    // must hold a copy. The C encoding checked last comes from the buffer's metadata and does not
    // follow the setting.
    const SqlToCFunctorState built(*interval, *chars);
    tavro_wstring::s_driverManagerEncoding = saved;
    EXPECT_EQ(ENC_UTF_16BE, built.m_driverManagerEncoding) << "read when the converter is built";
    EXPECT_EQ(ENC_UTF_8, built.m_cEncoding);
}

// Functors of both shapes that do what a test tells them.
struct Script
{
    // Posted in this order. The pointers are not owned, so what they point to has to outlive the
    // run.
    std::vector<const ConversionResult*> posts;
    int64_t reportedLength = -1; // -1: leave the length word as it came
    bool throwAfterPosting = false;
    // One entry for each run, so an empty list means that the functor was not called.
    std::vector<int64_t> lengthsOnEntry;
    std::vector<const void*> targets;
};

// The scripted functors have no state of their own and find the running test's script through this
// pointer. The wrapper fixture sets it on construction and clears it on destruction.
Script* g_script = nullptr;

// The order is what the tests build on: the entry is recorded first, then the outcomes are posted,
// and a throw comes before the length is touched. A failing run thus leaves a posted outcome and
// an unchanged length word.
void RunScript(const void*, int64_t, void* in_target, int64_t& io_length, IConversionListener& in_listener)
{
    g_script->lengthsOnEntry.push_back(io_length);
    g_script->targets.push_back(in_target);
    for (const ConversionResult* result : g_script->posts)
    {
        in_listener.Post(*result);
    }
    if (g_script->throwAfterPosting)
    {
        throw std::runtime_error("functor failed");
    }
    if (0 <= g_script->reportedLength)
    {
        io_length = g_script->reportedLength;
    }
}

// The shape the converter calls through operator(). It forwards to the same script as the helper
// shape, so both must show the same behaviour.
struct PlainScripted
{
    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        RunScript(in_source, in_sourceLength, in_target, io_length, in_listener);
    }
};

// The helper shape: the class has no body because its work is in the specialised Convert below.
struct HelperScripted final : SqlToCFunctorHelper<HelperScripted, TDW_SQL_CUSTOM, TDW_C_CUSTOM>
{
};

} // namespace

namespace Tavro {
namespace Support {
// An explicit specialisation has to stand in a namespace enclosing its template, so the unnamed
// namespace is closed for it and opened again after. It must also come before the first use that
// would instantiate Convert, here the wrapper tests.
template <>
void SqlToCFunctorHelper<HelperScripted, TDW_SQL_CUSTOM, TDW_C_CUSTOM>::Convert(const void* in_source,
                                                                                int64_t in_sourceLength,
                                                                                void* in_target, int64_t& io_length,
                                                                                IConversionListener& in_listener)
{
    RunScript(in_source, in_sourceLength, in_target, io_length, in_listener);
}
} // namespace Support
} // namespace Tavro

namespace {

// Together the two asserts make sure that the typed tests cover both ways of calling a functor. If
// the trait sorted both into one kind, the other way would go untested without notice.
static_assert(IsHelperDerivedFunctor<HelperScripted>, "called through the helper");
static_assert(!IsHelperDerivedFunctor<PlainScripted>, "called through operator()");

template <class F>
class SqlToCWrapperTest : public ::testing::Test
{
protected:
    // The length word 16 differs from the 32 bytes of the buffer, so a test can tell that the
    // functor received the converter's length and not the buffer's size.
    SqlToCWrapperTest() : m_buffer(32, 0), m_converter(16) { g_script = &m_script; }
    ~SqlToCWrapperTest() override { g_script = nullptr; }

    SqlData& Value(const std::string& in_bytes) { return m_holders.Value(SQL_VARCHAR, in_bytes); }
    SqlCData& Target()
    {
        // The first call makes the buffer and later ones return the same one, so its null marker,
        // offset and length persist within a test.
        return m_holders.m_buffers.empty() ? m_holders.Buffer(SQL_C_CHAR, m_buffer) : *m_holders.m_buffers.back();
    }

    Script m_script;
    SqlToCHolders m_holders;
    std::vector<unsigned char> m_buffer;
    QenSqlToCConverter<F> m_converter;
};

typedef ::testing::Types<PlainScripted, HelperScripted> FunctorShapes;
TYPED_TEST_SUITE(SqlToCWrapperTest, FunctorShapes);

TYPED_TEST(SqlToCWrapperTest, NullValueMarksTheBufferNullWithoutRunningTheFunctor)
{
    // Members are reached through this-> because the fixture is a template and its names are not
    // looked up otherwise.
    SqlData& value = this->Value("abc");
    value.SetNull(true);
    SqlCData& target = this->Target();
    target.SetConvertedLength(77);
    EXPECT_TRUE(this->m_converter.Convert(value, target).IsNull());
    EXPECT_TRUE(target.IsNull());
    // The 77 set above must survive: for a null value only the marker carries meaning.
    EXPECT_EQ(77u, target.GetConvertedLength()) << "the length stays";
    EXPECT_TRUE(this->m_script.lengthsOnEntry.empty());
}

TYPED_TEST(SqlToCWrapperTest, EachValueStartsFromTheLengthWordAndTheLastPostIsReturned)
{
    SqlData& value = this->Value("abc");
    SqlCData& target = this->Target();
    // Set to null beforehand so that the first conversion visibly has to clear it.
    target.SetNull(true);
    target.SetOffset(3);

    this->m_script.reportedLength = 2;
    EXPECT_TRUE(this->m_converter.Convert(value, target).IsNull()) << "a clean value returns nothing";
    EXPECT_FALSE(target.IsNull());
    EXPECT_EQ(2u, target.GetConvertedLength());

    // More than the length word 16 and the buffer's 32 bytes: the reported length is passed on as
    // it is, without being cut to the buffer.
    this->m_script.reportedLength = 40;
    this->m_script.posts = {&ConversionResult::MAKE_STRING_TRUNCATION(),
                            &ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_LARGE)};
    AutoPtr<ConversionResult> result = this->m_converter.Convert(value, target);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, result->GetConversionState()) << "the error, not the warning";
    EXPECT_EQ(40u, target.GetConvertedLength());

    // The second run starts from 16 again and not from the 2 the first one reported.
    EXPECT_EQ(std::vector<int64_t>({16, 16}), this->m_script.lengthsOnEntry);
    EXPECT_EQ(this->m_buffer.data() + 3, this->m_script.targets[0]) << "data pointer plus offset";

    // A holder without a buffer only asks for the length.
    target.SetBufferPresent(false);
    this->m_script.posts.clear();
    this->m_converter.Convert(value, target);
    // The offset is still 3, so the target has to be a true null and not null plus the offset.
    EXPECT_EQ(nullptr, this->m_script.targets.back());
}

TYPED_TEST(SqlToCWrapperTest, AThrowingFunctorLeaksNothingAndWritesNoLength)
{
    SqlData& value = this->Value("abc");
    SqlCData& target = this->Target();
    target.SetNull(true);
    target.SetConvertedLength(5);
    // The post before the throw leaves the converter holding an outcome when the exception passes
    // through, the very case in which it could be lost.
    this->m_script.posts = {&ConversionResult::MAKE_STRING_TRUNCATION()};
    this->m_script.throwAfterPosting = true;
    EXPECT_THROW(this->m_converter.Convert(value, target), std::runtime_error);
    // The marker is cleared before the functor runs and the length is stored only after it
    // returns. A throw in between therefore leaves the buffer not null and with its old length 5.
    EXPECT_FALSE(target.IsNull());
    EXPECT_EQ(5u, target.GetConvertedLength());
}

} // namespace
