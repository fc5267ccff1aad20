// The C-to-SQL dispatch (parameters): the data table of cells against the
// matrix of supported pairs, the factory's table, the converter that sizes the
// SQL value and runs one functor per value, and text parameters copied or
// transcoded into text columns.

#include "AllocationCounting.h"
#include "ExceptionTesting.h"
#include "conversion_testing.h"
#include "recording_sql_data.h"
#include "sql_to_c_testing.h"
#include "warning_listener_testing.h"

#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/TextParameterFunctors.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlVarLengthType.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::ParametersOf;
using FerrowTest::PlatformForConversions;
using FerrowTest::RaisedKey;
using FerrowTest::RecordingWarningListener;

namespace {

typedef FerrowTest::SqlToCHolders Holders;
typedef std::vector<unsigned char> Bytes;
using FerrowTest::RecordingSqlData;

// Takes the characters without a terminator: "Spark" becomes 5 bytes. Text with an embedded zero
// would have to be passed as a std::string of explicit length, because a literal ends at its first
// zero.
Bytes BytesOf(const std::string& in_text)
{
    return Bytes(in_text.begin(), in_text.end());
}

// ASCII text in an encoding of little-endian code units.
Bytes Encoded(const std::string& in_text, EncodingType in_encoding)
{
    Bytes bytes;
    for (char c : in_text)
    {
        // The character is the low byte and zeros fill the rest of the code unit: 'a' becomes 61
        // 00 00 00 in UTF-32LE, 61 00 in UTF-16LE and 61 alone in UTF-8, where the insert adds 1 -
        // 1 = 0 bytes. A big-endian encoding would need the zeros first.
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.insert(bytes.end(), EncodingInfo::GetNumBytesInCodeUnit(in_encoding) - 1u, 0);
    }
    return bytes;
}

// The supported parameter pairs written out independently of the cell
// table: a line per group of C types (TDWType values) with the SQL types
// they reach and the number of cells of each of its rows.
struct MatrixLine
{
    // Both lists hold numbers and inclusive ranges separated by blanks, in the form that Expand
    // reads.
    const char* cTypes;
    const char* sqlTypes;
    // Redundant on purpose: SupportedPairs compares it with the expanded list, so a slip in a
    // range shows up as a wrong count for the row.
    int cellsPerRow;
};

// The rows times their cells give the total the tests expect: 3 x 40 + 15 x 26 + 8 + 8 + 9 + 4 x
// 26 + 6 x 16 + 2 x 19 + 9 + 7 = 789. A pair added to the cell table has to be added here, in
// cellsPerRow and in the totals below.
const MatrixLine MATRIX[] = {
    {"0 2 3", "39-78", 40},
    {"1 4-17", "39-45 49-61 65 69 72 74-76", 26},
    {"18", "39-44 62 64", 8},
    {"19", "39-44 63 64", 8},
    {"20", "39-44 62-64", 9},
    {"21 25 28 31", "39-44 49-58 65-73 75", 26},
    {"22-24 26 27 29", "39-44 65-73 75", 16},
    {"30 32", "39-44 49-58 74 76 77", 19},
    {"33", "39-44 74 76 77", 9},
    {"34", "39-44 78", 7},
};

// Turns a list such as "39-41 44" into 39, 40, 41, 44. Numbers come out in the order written and
// repeats are kept, so a type listed twice would also upset the count check in SupportedPairs.
std::vector<int> Expand(const char* in_list)
{
    std::vector<int> types;
    std::istringstream words(in_list);
    std::string word;
    while (words >> word)
    {
        const size_t dash = word.find('-');
        // Without a dash, find gives npos and substr(0, npos) is the whole word, so a single
        // number such as "65" parses here too and the range below runs from 65 to 65.
        const int first = std::stoi(word.substr(0, dash));
        const int last = std::string::npos == dash ? first : std::stoi(word.substr(dash + 1));
        for (int type = first; type <= last; ++type)
        {
            types.push_back(type);
        }
    }
    return types;
}

typedef std::vector<std::vector<bool>> Matrix;

// Builds the expected answer as a square table indexed by C type first and SQL type second. Both
// indices run over the full range of TDWType values, so pairs in the wrong direction are covered
// as well and stay false.
Matrix SupportedPairs()
{
    Matrix pairs(TDW_TYPE_COUNT, std::vector<bool>(TDW_TYPE_COUNT, false));
    for (const MatrixLine& line : MATRIX)
    {
        for (int c : Expand(line.cTypes))
        {
            // An EXPECT rather than an ASSERT, because a function that returns a value cannot use
            // the fatal macros; the table is still filled and returned after a mismatch.
            EXPECT_EQ(static_cast<size_t>(line.cellsPerRow), Expand(line.sqlTypes).size()) << "row " << c;
            for (int sql : Expand(line.sqlTypes))
            {
                // The vectors do not check their index, so the numbers written in MATRIX must stay
                // below TDW_TYPE_COUNT.
                pairs[c][sql] = true;
            }
        }
    }
    return pairs;
}

TEST(CToSqlTableTest, CellsAreTheSupportedPairsWithTheirForms)
{
    const Matrix pairs = SupportedPairs();
    // One counter for each form, with NONE included, indexed by the enumerator's value. A further
    // form needs a larger array, or the increment below writes past its end.
    int forms[6] = {};
    for (int c = 0; c < TDW_TYPE_COUNT; ++c)
    {
        for (int sql = 0; sql < TDW_TYPE_COUNT; ++sql)
        {
            const CToSqlCell cell = GetCToSqlCell(c, sql);
            // Fatal, so that one shifted range stops at its first wrong cell instead of printing a
            // failure for hundreds of them.
            ASSERT_EQ(pairs[c][sql], CToSqlForm::NONE != cell.form) << "first wrong cell: C " << c << " to SQL " << sql;
            ++forms[static_cast<int>(cell.form)];
        }
    }
    // The counts of the five forms that follow add up to this: 542 + 3 + 186 + 27 + 31 = 789.
    // Moving a pair from one form to another changes two of them and leaves the total.
    EXPECT_EQ(789, CToSqlCells::CELL_COUNT);
    EXPECT_EQ(542, forms[static_cast<int>(CToSqlForm::FIXED_LENGTH)]);
    EXPECT_EQ(3, forms[static_cast<int>(CToSqlForm::CODE_UNIT)]) << "a bit into wide text";
    EXPECT_EQ(186, forms[static_cast<int>(CToSqlForm::VARIABLE_LENGTH)]) << "a GUID's text bounded by the column";
    EXPECT_EQ(27, forms[static_cast<int>(CToSqlForm::SOURCE_SIZED)]) << "9 + 6 binary, 12 text copies";
    EXPECT_EQ(31, forms[static_cast<int>(CToSqlForm::VALUE_IMAGE)]);

    // What the forms ask.
    EXPECT_EQ(1u, GetCToSqlFormLength(TDW_C_BIT, TDW_SQL_VARCHAR));
    EXPECT_EQ(1u, GetCToSqlFormLength(TDW_C_BIT, TDW_SQL_WCHAR)) << "code units";
    EXPECT_EQ(0u, GetCToSqlFormLength(TDW_C_GUID, TDW_SQL_WVARCHAR)) << "the functor's capacity";
    // The length asked belongs to the SQL value and not to the text: a 32-bit integer takes 4
    // bytes however many digits the parameter has.
    EXPECT_EQ(4u, GetCToSqlFormLength(TDW_C_CHAR, TDW_SQL_SINTEGER));
    EXPECT_EQ(sizeof(TDWDaySecondInterval), GetCToSqlFormLength(TDW_C_WCHAR, TDW_SQL_INTERVAL_DAY_TO_SECOND));
    EXPECT_EQ(0u, GetCToSqlFormLength(TDW_C_DOUBLE, TDW_SQL_VARCHAR)) << "the functor's capacity";
    // Text into text belongs to the copying family even when the encodings differ in width, while
    // text into binary is parsed, as its digits stand for bytes. The two families are registered
    // separately.
    EXPECT_EQ(CToSqlFamily::CHARACTER_COPY, GetCToSqlCell(TDW_C_WCHAR, TDW_SQL_CHAR).family);
    EXPECT_EQ(CToSqlFamily::CHARACTER_PARSE, GetCToSqlCell(TDW_C_CHAR, TDW_SQL_BINARY).family);
}

// The cell table and the factory's table of builders are checked against the same matrix. A cell
// whose family was not registered would pass the previous test and fail here, because the factory
// would have no builder for it.
TEST(CToSqlTableTest, FactoryHoldsExactlyTheSupportedPairs)
{
    const Matrix pairs = SupportedPairs();
    SqlConverterFactory factory;
    int registered = 0;
    for (int c = 0; c < TDW_TYPE_COUNT; ++c)
    {
        for (int sql = 0; sql < TDW_TYPE_COUNT; ++sql)
        {
            const bool present = factory.HasCToSqlBuilder(static_cast<TDWType>(c), static_cast<TDWType>(sql));
            registered += present ? 1 : 0;
            ASSERT_EQ(pairs[c][sql], present) << "first wrong cell: C " << c << " to SQL " << sql;
        }
    }
    EXPECT_EQ(789, registered);
    // The list names the families one by one, so a new family has to be added here. NONE marks a
    // pair without a cell and must stay unregistered.
    for (CToSqlFamily family :
         {CToSqlFamily::CHARACTER_COPY, CToSqlFamily::CHARACTER_PARSE, CToSqlFamily::BIT_BINARY_GUID,
          CToSqlFamily::EXACT_AND_APPROXIMATE, CToSqlFamily::DATETIME, CToSqlFamily::SMALL_INTEGER,
          CToSqlFamily::LARGE_INTEGER, CToSqlFamily::SINGLE_FIELD_INTERVAL, CToSqlFamily::MULTI_FIELD_INTERVAL})
    {
        EXPECT_TRUE(IsCToSqlFamilyRegistered(family)) << static_cast<int>(family);
    }
    EXPECT_FALSE(IsCToSqlFamilyRegistered(CToSqlFamily::NONE));
    EXPECT_FALSE(factory.HasCToSqlBuilder(TDW_C_DEFAULT, TDW_SQL_VARCHAR)) << "the default type is resolved first";
}

// A pair builder that makes nothing, for registering a family whose
// functors are not needed.
template <TDWType C, TDWType S>
struct NoConverterBuilder
{
    // Returns an empty pointer, which is enough here: the test looks at whether the table holds a
    // builder and does not call it.
    static AutoPtr<ICToSqlConverter> Builder(const SqlCTypeMetadata&, const SqlTypeMetadata&)
    {
        return AutoPtr<ICToSqlConverter>();
    }
};

TEST(CToSqlTableTest, RegisteringAFamilyFillsExactlyItsCells)
{
    // Zeroed first, so that an entry other than null can only come from the two registrations
    // below.
    CToSqlConverterTable table = {};
    // The type arguments give a block: a range of C types by a range of SQL types, ends included.
    // Within the block just the cells of the named family are filled, so the range may span SQL
    // types that a date or a time cannot reach.
    RegisterCToSqlCells<CToSqlFamily::DATETIME, TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_SQL_CHAR, TDW_SQL_GUID,
                        NoConverterBuilder>(table);
    // Starts at TDW_SQL_TYPE_DATE instead of TDW_SQL_CHAR, which leaves the timestamp's text cells
    // outside the block and shows that the lower bound of the SQL range is respected.
    RegisterCToSqlCells<CToSqlFamily::DATETIME, TDW_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE,
                        TDW_SQL_GUID, NoConverterBuilder>(table);
    int filled = 0;
    for (int c = 0; c < TDW_TYPE_COUNT; ++c)
    {
        for (int sql = 0; sql < TDW_TYPE_COUNT; ++sql)
        {
            const CToSqlCell cell = GetCToSqlCell(c, sql);
            // An entry is expected when the cell is of the family and has a form. For the
            // timestamp row the SQL type must also lie at or above the start of the second block.
            const bool expected = CToSqlFamily::DATETIME == cell.family && CToSqlForm::NONE != cell.form &&
                                  (TDW_C_TYPE_TIMESTAMP != c || TDW_SQL_TYPE_DATE <= sql);
            ASSERT_EQ(expected, nullptr != table[c][sql]) << "C " << c << " to SQL " << sql;
            filled += expected ? 1 : 0;
        }
    }
    // Date and time have 8 cells each. The timestamp has 9, and 9 - 6 text cells leaves 3.
    EXPECT_EQ(8 + 8 + 3, filled) << "the timestamp row without its six text cells";
}

// Sets up a factory with the conversion info it needs to create converters. The info points at the
// utilities and at the factory, and the factory is then told of the info, so the two refer to each
// other and must live equally long.
class CToSqlFactoryTest : public ::testing::Test
{
protected:
    // m_info is declared last, so the holders and the factory whose addresses it takes are already
    // constructed, and it is destroyed before them.
    CToSqlFactoryTest() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    // The types and encodings are read from the metadata of the two arguments, so a test has to
    // set them before it calls this. Later conversions may use another target, as the tests with a
    // RecordingSqlData do.
    AutoPtr<ICToSqlConverter> Converter(SqlCData& in_parameter, SqlData& in_column)
    {
        return m_factory.CreateNewCToSqlConverter(in_parameter, in_column, &m_listener);
    }

    PlatformForConversions m_platform;
    Holders m_holders;
    RecordingWarningListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
};

TEST_F(CToSqlFactoryTest, PairsWithoutACellRaiseNamingBothTypes)
{
    const struct
    {
        int16_t cType;
        int16_t sqlType;
        const char* names;
    } cases[] = {
        {SQL_C_TYPE_DATE, SQL_TYPE_TIME, "SQL_C_TYPE_DATE|SQL_TYPE_TIME"},
        {SQL_C_TYPE_TIME, SQL_TYPE_DATE, "SQL_C_TYPE_TIME|SQL_TYPE_DATE"},
        {SQL_C_SLONG, SQL_BINARY, "SQL_C_SLONG|SQL_BINARY"},
        {SQL_C_INTERVAL_DAY, SQL_INTERVAL_MONTH, "SQL_C_INTERVAL_DAY|SQL_INTERVAL_MONTH"},
        {SQL_C_INTERVAL_SECOND, SQL_DOUBLE, "SQL_C_INTERVAL_SECOND|SQL_DOUBLE"},
        {SQL_C_BIT, SQL_GUID, "SQL_C_BIT|SQL_GUID"},
    };
    // One buffer of 32 bytes serves the whole table, as the outcome depends on the pair of types
    // and not on the content.
    Bytes value(32);
    for (const auto& c : cases)
    {
        try
        {
            Converter(m_holders.Parameter(c.cType, value), m_holders.Column(c.sqlType));
            // Reached when the creation returned normally. The statement after it records the
            // failure, since a missing exception would otherwise let the case pass unnoticed.
            ADD_FAILURE() << c.names << ": no cell, no converter";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("DataConvAlgorithmNotSupported", e.GetMessageKeyOrText().GetAsUTF8()) << c.names;
            // The message takes two parameters, the C type first and the SQL type second, compared
            // here as one text joined by a bar.
            EXPECT_EQ(c.names, ParametersOf(e));
        }
    }
    // The unsupported pair is raised as an exception and not reported to the listener as well, so
    // a caller sees it once.
    EXPECT_TRUE(m_listener.m_calls.empty());
}

TEST_F(CToSqlFactoryTest, DefaultCTypeIsTheColumnsDefault)
{
    Bytes value = BytesOf("Spark");
    SqlCData& parameter = m_holders.Parameter(SQL_C_DEFAULT, value);
    parameter.GetMetadata()->SetEncoding(ENC_UTF_8);
    SqlData& column = m_holders.Column(SQL_VARCHAR, 10);
    AutoPtr<ICToSqlConverter> converter = Converter(parameter, column);
    // The cast succeeds only for this exact functor, so it shows which C type the default was
    // resolved to as well as the choice of copying: both sides are UTF-8, with code units of one
    // byte.
    EXPECT_NE(nullptr, dynamic_cast<QenCToSqlConverter<CToSqlIdentEncodingFunctor<1>>*>(converter.Get()))
        << "SQL_C_DEFAULT of a VARCHAR is SQL_C_CHAR, copied as it is";
    EXPECT_TRUE(converter->Convert(parameter, column).IsNull());
    // The column may hold 10 characters, yet its length is that of the value, 5 bytes, with no
    // padding and no terminator.
    EXPECT_EQ(5u, column.GetLength());
    EXPECT_EQ(0, std::memcmp("Spark", column.GetBuffer(), 5));
}

// What a scripted functor does and what it saw.
struct Script
{
    // What it offers the converter.
    uint64_t capacity = 16;
    // Read for the CODE_UNIT form, where the converter multiplies a count of units by the unit
    // size of this encoding.
    EncodingType targetEncoding = ENC_UTF_8;
    // What it does.
    int64_t reported = 0;
    // Posted in this order before the functor raises or reports a length, so a script can combine
    // an outcome with a failure.
    std::vector<const ConversionResult*> posts;
    bool raise = false;
    // What it saw.
    int calls = 0;
    // The addresses are kept for comparison with the parameter's and the target's buffers; nothing
    // reads through them.
    const void* source = nullptr;
    int64_t sourceLength = 0;
    const void* target = nullptr;
    int64_t lengthOnEntry = 0;
    // The lengths passed to GetTargetSizeFor, and in the next field the sizes passed to
    // SetTargetSize. Both stay empty unless the converter treats the functor as source-sized.
    std::vector<uint64_t> sizedFor;
    std::vector<int64_t> handed;
};

// Stands in for a real functor: it offers the converter what the script says and writes down what
// it is given. The form and length are template arguments because the converter learns them from
// the type, while the rest can change between runs through the script.
template <CToSqlForm Form, uint32_t Length = 0>
class ScriptedFunctor
{
public:
    static constexpr CToSqlFormSpec C_TO_SQL_FORM{Form, Length};

    explicit ScriptedFunctor(Script& io_script) : m_script(&io_script) {}

    // Answers for the VARIABLE_LENGTH form; the SOURCE_SIZED form asks GetTargetSizeFor instead,
    // with the length of the value at hand.
    uint64_t GetCapacity() const { return m_script->capacity; }
    EncodingType GetTargetEncoding() const { return m_script->targetEncoding; }
    uint64_t GetTargetSizeFor(uint64_t in_length) const
    {
        // Recording from a const method works because the functor holds a pointer to the script,
        // and constness does not extend to what it points at.
        m_script->sizedFor.push_back(in_length);
        return m_script->capacity;
    }
    void SetTargetSize(int64_t in_size) { m_script->handed.push_back(in_size); }

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        ++m_script->calls;
        m_script->source = in_source;
        m_script->sourceLength = in_sourceLength;
        m_script->target = in_target;
        // The length is both input and output: on entry it is the room in the target, on return
        // the length produced. It is saved here before the last statement overwrites it.
        m_script->lengthOnEntry = io_length;
        for (const ConversionResult* result : m_script->posts)
        {
            in_listener.Post(*result);
        }
        if (m_script->raise)
        {
            // Thrown before io_length is assigned, so after a failure the converter has no
            // reported length to record.
            throw std::runtime_error("functor failed");
        }
        io_length = m_script->reported;
    }

private:
    // A pointer instead of a copy, so that the functor kept inside the converter writes into the
    // script the test reads. The script has to outlive the converter.
    Script* m_script;
};

typedef ScriptedFunctor<CToSqlForm::VARIABLE_LENGTH> VariableFunctor;
typedef ScriptedFunctor<CToSqlForm::SOURCE_SIZED> SourceSizedFunctor;

// Drives the converter alone, without the factory: the functor is scripted and the target records
// the sizes asked of it, so the tests see the order of the steps and not just their result.
class CToSqlConverterTest : public ::testing::Test
{
protected:
    CToSqlConverterTest()
        : m_parameter(m_holders.Parameter(SQL_C_CHAR, m_value)),
          m_metadata(m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(SQL_VARCHAR))
    {
    }

    // Makes a new converter for each run but keeps the one script, so calls, sizedFor and handed
    // go on accumulating when a test runs more than once.
    template <class F>
    AutoPtr<ConversionResult> Run(SqlData& io_target)
    {
        QenCToSqlConverter<F> converter(m_script);
        return converter.Convert(m_parameter, io_target);
    }

    // Declared ahead of m_holders and m_parameter, as the constructor passes it to the parameter.
    // It has ten bytes, which bounds the offsets and lengths that a test may set when the functor
    // reads the value.
    Bytes m_value = BytesOf("0123456789");
    Holders m_holders;
    SqlCData& m_parameter;
    // The recording targets are built on this metadata through a plain pointer, so it must outlive
    // them; as a fixture member it does.
    AutoPtr<SqlTypeMetadata> m_metadata;
    Script m_script;
};

TEST_F(CToSqlConverterTest, NullValueOnlyMarksTheTargetNull)
{
    m_parameter.SetNull(true);
    // With the buffer gone there is no value to read, so the test also shows that the converter
    // does not need one for a null.
    m_parameter.DetachBuffer();
    RecordingSqlData target(m_metadata.Get());
    // An arbitrary mark: finding 77 afterwards shows that a null leaves the converted length of
    // the target alone.
    target.SetConvertedLength(77);
    EXPECT_TRUE(Run<VariableFunctor>(target).IsNull());
    EXPECT_TRUE(target.IsNull());
    EXPECT_EQ(0, m_script.calls);
    EXPECT_TRUE(target.m_lengths.empty());
    EXPECT_EQ(77u, target.GetConvertedLength());

    // A source-sized converter does not size it either.
    m_parameter.SetDataLength(static_cast<uint64_t>(-1));
    // The null flag is looked at before the length. The same path with a negative length and a
    // value that is not null raises InvalidArgumentParam, so swapping the two checks would make
    // nulls fail.
    EXPECT_TRUE(Run<SourceSizedFunctor>(target).IsNull());
    EXPECT_TRUE(m_script.sizedFor.empty());
}

TEST_F(CToSqlConverterTest, FunctorRunsOverTheValueAtItsOffsetIntoTheSizedHolder)
{
    // Offset 3 and length 7 select "3456789" from the ten bytes. The length counts from the
    // offset, so the sum must not exceed 10.
    m_parameter.SetOffset(3);
    m_parameter.SetDataLength(7);
    m_script.capacity = 20;
    m_script.reported = 7;
    RecordingSqlData target(m_metadata.Get());
    // Starts as null so that the check after the run can see the converter clear the flag.
    target.SetNull(true);
    EXPECT_TRUE(Run<VariableFunctor>(target).IsNull());
    EXPECT_FALSE(target.IsNull());
    EXPECT_EQ(1, m_script.calls);
    EXPECT_EQ(m_value.data() + 3, m_script.source);
    EXPECT_EQ(7, m_script.sourceLength);
    EXPECT_EQ(target.m_buffer.data(), m_script.target);
    EXPECT_EQ(20, m_script.lengthOnEntry);
    // Two sizes in order: the capacity of 20 before the functor runs, then the 7 it reported. The
    // first makes the room, the second gives the value its length.
    EXPECT_EQ((std::vector<uint32_t>{20, 7}), target.m_lengths);
    EXPECT_EQ(7u, target.GetLength());
    EXPECT_EQ(7u, target.GetConvertedLength());
}

TEST_F(CToSqlConverterTest, EachFormAsksItsLength)
{
    // Fixed length: the value's size, whatever the functor reports.
    {
        RecordingSqlData target(m_metadata.Get(), 8);
        // Equal to the size asked, so no second SetLength follows and the list holds a single
        // entry.
        m_script.reported = 8;
        Run<ScriptedFunctor<CToSqlForm::FIXED_LENGTH, 8>>(target);
        EXPECT_EQ(std::vector<uint32_t>{8}, target.m_lengths);
        EXPECT_EQ(8, m_script.lengthOnEntry);
    }
    // Code units of the functor's target encoding, no clamp.
    const struct
    {
        // The form asks for 36 code units, and the bytes follow from the unit size: 36 x 1, 36 x 2
        // and 36 x 4.
        EncodingType encoding;
        uint32_t asked;
    } units[] = {{ENC_UTF_8, 36}, {ENC_UTF_16LE, 72}, {ENC_UTF_32LE, 144}};
    for (const auto& u : units)
    {
        RecordingSqlData target(m_metadata.Get());
        m_script.targetEncoding = u.encoding;
        m_script.reported = u.asked;
        Run<ScriptedFunctor<CToSqlForm::CODE_UNIT, 36>>(target);
        EXPECT_EQ(std::vector<uint32_t>{u.asked}, target.m_lengths) << EncodingInfo::GetEncodingName(u.encoding);
    }
    // Variable length: the capacity, at most what a holder's length holds.
    const struct
    {
        // The holder's length has 32 bits, so a capacity of 5000000000 is cut to 4294967295. A
        // plain cast would keep the low 32 bits, 705032704, and the holder would be smaller than
        // it has to be.
        uint64_t capacity;
        uint32_t asked;
    } capacities[] = {{0, 0},
                      {4294967294u, 4294967294u},
                      {4294967295u, 4294967295u},
                      {5000000000u, 4294967295u},
                      {std::numeric_limits<uint64_t>::max(), 4294967295u}};
    for (const auto& c : capacities)
    {
        RecordingSqlData target(m_metadata.Get());
        m_script.capacity = c.capacity;
        // Reporting 0 makes the converter shrink the holder after the run, so the list may have a
        // second entry and the check below looks at the first.
        m_script.reported = 0;
        Run<VariableFunctor>(target);
        // Fatal because front() of an empty vector is undefined.
        ASSERT_FALSE(target.m_lengths.empty());
        EXPECT_EQ(c.asked, target.m_lengths.front()) << c.capacity;
        EXPECT_EQ(static_cast<int64_t>(c.asked), m_script.lengthOnEntry);
    }
}

TEST_F(CToSqlConverterTest, SourceSizedFormSizesEachValueAndHandsTheFunctorWhatTheHolderHolds)
{
    m_parameter.SetDataLength(10);
    // Above the 32-bit limit, so that the size the functor names and the size the holder gets
    // differ, and the test can tell which of them is handed on.
    m_script.capacity = 5000000000u;
    m_script.reported = 10;
    RecordingSqlData target(m_metadata.Get());
    Run<SourceSizedFunctor>(target);
    // The steps in order: GetTargetSizeFor is asked with the value's 10 bytes, the answer is cut
    // to 4294967295, the holder is sized, and SetTargetSize passes the cut size to the functor.
    // After the run the holder shrinks to the 10 reported.
    EXPECT_EQ(std::vector<uint64_t>{10}, m_script.sizedFor);
    EXPECT_EQ(std::vector<int64_t>{4294967295}, m_script.handed)
        << "a capacity above the holder's reach must not let the functor write past it";
    EXPECT_EQ((std::vector<uint32_t>{4294967295u, 10}), target.m_lengths);
}

TEST_F(CToSqlConverterTest, NegativeSourceLengthIsRefusedBeforeAnythingIsSized)
{
    m_parameter.SetDataLength(static_cast<uint64_t>(-4)); // an unresolved length marker
    RecordingSqlData target(m_metadata.Get());
    // Null beforehand, unlike in the successful run, where the converter clears the flag. Still
    // being null at the end shows that the refusal comes before the converter touches the target.
    target.SetNull(true);
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { Run<SourceSizedFunctor>(target); }));
    // A source-sized functor would compute its capacity from this length, so the refusal has to
    // come before GetTargetSizeFor as well as before SetLength.
    EXPECT_TRUE(m_script.sizedFor.empty());
    EXPECT_TRUE(m_script.handed.empty());
    EXPECT_TRUE(target.m_lengths.empty());
    EXPECT_EQ(0, m_script.calls);
    EXPECT_TRUE(target.IsNull()) << "the holder is untouched";
}

TEST_F(CToSqlConverterTest, ReportedLengthIsNormalisedRecordedAndShrinksTheHolder)
{
    // The lowest 64-bit value has no positive counterpart, so it cannot simply be negated; the
    // cases around it mark where the converter stops taking the magnitude.
    constexpr int64_t smallest = std::numeric_limits<int64_t>::min();
    const struct
    {
        // A negative report counts by its magnitude: -5 is recorded as 5 and shrinks the holder
        // from 16 to 5. At smallest + 6 the magnitude is still taken, 9223372036854775802, and
        // from smallest + 5 downwards the tested values become 0.
        int64_t reported;
        uint64_t converted;
        // True when the recorded length is below the capacity of 16. An equal or larger one leaves
        // the holder as it was sized, so the holder is not made to grow after the functor has
        // written.
        bool shrinks;
    } cases[] = {
        {15, 15, true},  // L - 1
        {16, 16, false}, // L: no second SetLength
        {23, 23, false}, // above L: recorded, holder stays L
        {0, 0, true},
        {-5, 5, true},
        {-16, 16, false},
        {smallest + 6, 9223372036854775802u, false}, // the largest magnitude kept
        {smallest + 5, 0, true},                     // the length markers
        {smallest + 1, 0, true},
        {smallest, 0, true},
    };
    for (const auto& c : cases)
    {
        RecordingSqlData target(m_metadata.Get());
        m_script.capacity = 16;
        m_script.reported = c.reported;
        EXPECT_TRUE(Run<VariableFunctor>(target).IsNull());
        EXPECT_EQ(c.converted, target.GetConvertedLength()) << c.reported;
        // The cast to 32 bits is made just for cases that shrink, where the length is below 16 and
        // fits.
        const std::vector<uint32_t> expected =
            c.shrinks ? std::vector<uint32_t>{16, static_cast<uint32_t>(c.converted)} : std::vector<uint32_t>{16};
        EXPECT_EQ(expected, target.m_lengths) << c.reported;
        // The buffer is fetched once, before the functor runs, and not again after the shrink.
        EXPECT_EQ(1, target.m_getBufferCalls) << c.reported;
    }
}

TEST_F(CToSqlConverterTest, LastPostedOutcomeIsReturned)
{
    RecordingSqlData target(m_metadata.Get());
    // Two outcomes in a row, so the test can tell the last from the first: the error posted second
    // is the one returned.
    m_script.posts = {&ConversionResult::MAKE_STRING_TRUNCATION(), &ConversionResult::MAKE_STRING_TRUNCATION_ERR()};
    AutoPtr<ConversionResult> result = Run<VariableFunctor>(target);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(CONV_STRING_TRUNCATION_ERR, result->GetConversionState());
    // The AutoPtr deletes what it holds, so the converter must return an object other than the one
    // MAKE_STRING_TRUNCATION_ERR hands out by reference.
    EXPECT_NE(&ConversionResult::MAKE_STRING_TRUNCATION_ERR(), result.Get()) << "a copy the caller owns";
}

TEST_F(CToSqlConverterTest, FailuresPassThroughLeavingTheHolderSizedAndNothingLeaks)
{
    // A functor that posts and then raises.
    RecordingSqlData target(m_metadata.Get());
    // Both values are set beforehand to tell the steps apart. The null flag is cleared and the
    // holder sized before the functor runs, while the converted length is written after it and so
    // is still 3 when the functor raises.
    target.SetNull(true);
    target.SetConvertedLength(3);
    m_script.capacity = 12;
    m_script.posts = {&ConversionResult::MAKE_STRING_TRUNCATION()};
    m_script.raise = true;
    EXPECT_THROW(Run<VariableFunctor>(target), std::runtime_error);
    EXPECT_FALSE(target.IsNull());
    EXPECT_EQ(std::vector<uint32_t>{12}, target.m_lengths);
    EXPECT_EQ(3u, target.GetConvertedLength());

    // A holder over an attached buffer cannot be sized.
    m_script.raise = false;
    // The run above has already counted one call, so the counter goes back to zero before the
    // check that the functor is not reached.
    m_script.calls = 0;
    AutoPtr<SqlTypeMetadata> attached =
        m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(SQL_VARCHAR, false, TDW_BUFFER_ATTACHED);
    AutoPtr<SqlData> holder = m_holders.m_dataFactory.CreateNewSqlData(attached.Get());
    unsigned char buffer[16];
    holder->AttachBuffer(buffer, sizeof(buffer));
    // Sizing is what raises here, since the memory belongs to the test and the holder may not
    // replace it. The functor runs after the sizing and therefore sees nothing.
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { Run<VariableFunctor>(*holder); }));
    EXPECT_EQ(0, m_script.calls);
}

TEST_F(CToSqlConverterTest, FixedSizeHolderIgnoresTheSizingAndOffersItsValue)
{
    AutoPtr<SqlTypeMetadata> metadata = m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(SQL_BIGINT);
    AutoPtr<SqlData> holder = m_holders.m_dataFactory.CreateNewSqlData(metadata.Get());
    // The cast to a reference throws if the holder is of another type, so a changed factory fails
    // the test here and not in the comparison of addresses.
    SqlFixedLengthType<long long>& value = dynamic_cast<SqlFixedLengthType<long long>&>(*holder);
    // The magnitude 3 is below the 8 bytes asked, so the converter tries to shrink the holder. A
    // fixed-size holder keeps its 8 bytes, and the 3 shows up in the converted length alone.
    m_script.reported = -3;
    Run<ScriptedFunctor<CToSqlForm::FIXED_LENGTH, 8>>(*holder);
    EXPECT_EQ(&value.GetValue(), m_script.target);
    EXPECT_EQ(8, m_script.lengthOnEntry);
    EXPECT_EQ(8u, holder->GetLength()) << "the shrink to 3 is ignored";
    EXPECT_EQ(3u, holder->GetConvertedLength());
}

// Text parameters into text columns, through the factory and real holders.
class CharacterParameterTest : public CToSqlFactoryTest
{
protected:
    /// A parameter of in_cType in in_encoding holding in_value.
    SqlCData& Text(int16_t in_cType, EncodingType in_encoding, Bytes& in_value)
    {
        SqlCData& parameter = m_holders.Parameter(in_cType, in_value);
        // Overrides the encoding of the holder's metadata, which the builder reads when it picks a
        // converter. Changing it after the converter exists would not change the choice already
        // made.
        parameter.GetMetadata()->SetEncoding(in_encoding);
        return parameter;
    }

    /// A text column of in_sqlType, in_length characters, in in_encoding.
    SqlData& TextColumn(int16_t in_sqlType, uint64_t in_length, EncodingType in_encoding)
    {
        // The length counts characters and 0 stands for no limit; the byte capacity is derived
        // from it together with the encoding.
        SqlData& column = m_holders.Column(in_sqlType, in_length);
        column.GetMetadata()->SetEncoding(in_encoding);
        return column;
    }
};

// Gives access to the functor inside a converter, or null when the converter was built for another
// functor. The pointer refers into the converter, so the caller has to keep the converter alive
// while using it.
template <class F>
const F* FunctorOf(const AutoPtr<ICToSqlConverter>& in_converter)
{
    const QenCToSqlConverter<F>* converter = dynamic_cast<const QenCToSqlConverter<F>*>(in_converter.Get());
    return converter ? &converter->GetFunctor() : nullptr;
}

// Which converter: 1, 2 or 4 for a copy of code units of that size, 0 for
// transcoding.
int CopyUnitOf(const AutoPtr<ICToSqlConverter>& in_converter)
{
    if (FunctorOf<CToSqlIdentEncodingFunctor<1>>(in_converter))
    {
        return 1;
    }
    if (FunctorOf<CToSqlIdentEncodingFunctor<2>>(in_converter))
    {
        return 2;
    }
    if (FunctorOf<CToSqlIdentEncodingFunctor<4>>(in_converter))
    {
        return 4;
    }
    // 0 is also returned when no known functor matches, but then this expectation has already
    // failed the test.
    EXPECT_NE(nullptr, FunctorOf<CToSqlDiffEncodingFunctor>(in_converter));
    return 0;
}

TEST_F(CharacterParameterTest, BuilderChoosesByTheTwoEncodingsAlone)
{
    const struct
    {
        int16_t cType;
        EncodingType cEncoding;
        int16_t sqlType;
        EncodingType sqlEncoding;
        // The size of the code unit when both encodings are equal, otherwise 0. The C and SQL
        // types do not decide it: a wide column in UTF-8 takes narrow text by copying, and UTF-8
        // into Latin-1 is transcoded although both use one-byte units.
        int copyUnit;
    } cases[] = {
        {SQL_C_CHAR, ENC_UTF_8, SQL_VARCHAR, ENC_UTF_8, 1},
        {SQL_C_CHAR, ENC_UTF_8, SQL_CHAR, ENC_LATIN1, 0}, // both narrow, yet transcoded
        {SQL_C_CHAR, ENC_UTF_8, SQL_WVARCHAR, ENC_UTF_16LE, 0},
        {SQL_C_CHAR, ENC_UTF_8, SQL_WLONGVARCHAR, ENC_UTF_8, 1}, // a wide type in UTF-8: copied
        {SQL_C_WCHAR, ENC_UTF_16LE, SQL_WCHAR, ENC_UTF_16LE, 2},
        {SQL_C_WCHAR, ENC_UTF_32LE, SQL_WCHAR, ENC_UTF_32LE, 4},
        {SQL_C_WCHAR, ENC_UTF_16BE, SQL_WVARCHAR, ENC_UTF_16BE, 2},
        {SQL_C_WCHAR, ENC_UTF_32LE, SQL_WCHAR, ENC_UTF_16LE, 0},
        {SQL_C_WCHAR, ENC_UTF_16LE, SQL_LONGVARCHAR, ENC_UTF_8, 0},
    };
    // Left empty because the converters are created but not run.
    Bytes value;
    for (const auto& c : cases)
    {
        AutoPtr<ICToSqlConverter> converter =
            Converter(Text(c.cType, c.cEncoding, value), TextColumn(c.sqlType, 10, c.sqlEncoding));
        EXPECT_EQ(c.copyUnit, CopyUnitOf(converter))
            << c.cType << " in " << EncodingInfo::GetEncodingName(c.cEncoding) << " to " << c.sqlType << " in "
            << EncodingInfo::GetEncodingName(c.sqlEncoding);
    }
}

TEST_F(CharacterParameterTest, CapacityIsWorkedOutForEachValue)
{
    const struct
    {
        const char* name;
        int16_t cType;
        EncodingType cEncoding;
        int16_t sqlType;
        EncodingType sqlEncoding;
        // In characters. The copy cases allow four bytes for each, so a column of 10 gives a byte
        // limit of 40, and 0 lifts the limit.
        uint64_t columnLength;
        size_t valueBytes;
        // The smaller of what the value may need and what the column allows. A copy needs its own
        // bytes: 5 ask for 5, and 41 are cut to 40. Transcoding 30 bytes of UTF-8 asks for 30 x 4
        // = 120, below the 400 of a column of 100.
        uint32_t asked;
        bool refused;
    } cases[] = {
        {"copy within the limit", SQL_C_CHAR, ENC_UTF_8, SQL_VARCHAR, ENC_UTF_8, 10, 5, 5, false},
        {"copy at the byte limit, too many characters", SQL_C_CHAR, ENC_UTF_8, SQL_VARCHAR, ENC_UTF_8, 10, 40, 40,
         true},
        {"copy above the byte limit", SQL_C_CHAR, ENC_UTF_8, SQL_VARCHAR, ENC_UTF_8, 10, 41, 40, true},
        {"copy without a limit", SQL_C_CHAR, ENC_UTF_8, SQL_VARCHAR, ENC_UTF_8, 0, 1000, 1000, false},
        {"empty copy", SQL_C_CHAR, ENC_UTF_8, SQL_VARCHAR, ENC_UTF_8, 0, 0, 0, false},
        {"UTF-8 into UTF-16", SQL_C_CHAR, ENC_UTF_8, SQL_WVARCHAR, ENC_UTF_16LE, 100, 30, 120, false},
        {"UTF-32 into a short UTF-16 column", SQL_C_WCHAR, ENC_UTF_32LE, SQL_WCHAR, ENC_UTF_16LE, 10, 40, 40, false},
        {"UTF-32 into a UTF-16 column too short", SQL_C_WCHAR, ENC_UTF_32LE, SQL_WCHAR, ENC_UTF_16LE, 10, 88, 40, true},
    };
    for (const auto& c : cases)
    {
        std::string text;
        // valueBytes is turned into a number of characters: 88 bytes of UTF-32 are 22 letters,
        // which is more than the 10 the column holds. Its values must be multiples of the unit
        // size, or the division drops the rest.
        for (size_t i = 0; i < c.valueBytes / EncodingInfo::GetNumBytesInCodeUnit(c.cEncoding); ++i)
        {
            text.push_back(static_cast<char>('a' + i % 26));
        }
        Bytes value = Encoded(text, c.cEncoding);
        SqlCData& parameter = Text(c.cType, c.cEncoding, value);
        SqlData& column = TextColumn(c.sqlType, c.columnLength, c.sqlEncoding);
        // The converter is built for the real column but writes into this recorder, which shares
        // the column's metadata and shows the sizes asked.
        RecordingSqlData target(column.GetMetadata());
        AutoPtr<ConversionResult> result = Converter(parameter, column)->Convert(parameter, target);
        ASSERT_FALSE(target.m_lengths.empty()) << c.name;
        // The first entry is the capacity asked before the functor ran; a later entry would be the
        // shrink to the length produced.
        EXPECT_EQ(c.asked, target.m_lengths.front()) << c.name;
        EXPECT_EQ(c.refused, !result.IsNull()) << c.name;
        if (c.refused)
        {
            EXPECT_EQ("StrRightTruncErr", result->GetMessageKey().GetAsUTF8()) << c.name;
        }
    }
}

TEST_F(CharacterParameterTest, TextIsCopiedOrTranscodedWithoutATerminator)
{
    // Nine characters, two of them outside ASCII: 11 bytes in UTF-8, 18 in UTF-16 and 36 in
    // UTF-32. The three arrays hold the same text, so each can be the source or the expected
    // result.
    const Bytes utf8 = BytesOf("gr\xC3\xBC\xC3\x9F Gott");
    const Bytes utf16 = {'g', 0, 'r', 0, 0xFC, 0, 0xDF, 0, ' ', 0, 'G', 0, 'o', 0, 't', 0, 't', 0};
    const Bytes utf32 = {'g', 0, 0,   0, 'r', 0, 0,   0, 0xFC, 0, 0,   0, 0xDF, 0, 0,   0, ' ', 0,
                         0,   0, 'G', 0, 0,   0, 'o', 0, 0,    0, 't', 0, 0,    0, 't', 0, 0,   0};
    const struct
    {
        int16_t cType;
        EncodingType cEncoding;
        const Bytes* value;
        int16_t sqlType;
        EncodingType sqlEncoding;
        const Bytes* expected;
    } cases[] = {
        {SQL_C_CHAR, ENC_UTF_8, &utf8, SQL_VARCHAR, ENC_UTF_8, &utf8},
        {SQL_C_CHAR, ENC_UTF_8, &utf8, SQL_WVARCHAR, ENC_UTF_16LE, &utf16},
        {SQL_C_WCHAR, ENC_UTF_16LE, &utf16, SQL_VARCHAR, ENC_UTF_8, &utf8},
        {SQL_C_WCHAR, ENC_UTF_16LE, &utf16, SQL_WCHAR, ENC_UTF_16LE, &utf16},
        {SQL_C_WCHAR, ENC_UTF_32LE, &utf32, SQL_WLONGVARCHAR, ENC_UTF_16LE, &utf16},
        {SQL_C_WCHAR, ENC_UTF_32LE, &utf32, SQL_WVARCHAR, ENC_UTF_32LE, &utf32},
    };
    for (const auto& c : cases)
    {
        Bytes value = *c.value;
        SqlCData& parameter = Text(c.cType, c.cEncoding, value);
        // Nine characters, exactly the length of the text, so a conversion that counted a
        // terminator or counted bytes as characters would be refused.
        SqlData& column = TextColumn(c.sqlType, 9, c.sqlEncoding);
        AutoPtr<ICToSqlConverter> converter = Converter(parameter, column);
        // Twice: the transcoding converter keeps its stream converter.
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_TRUE(converter->Convert(parameter, column).IsNull());
            // Fatal, so that a wrong length does not lead to comparing bytes past the value below.
            ASSERT_EQ(c.expected->size(), column.GetLength());
            EXPECT_EQ(c.expected->size(), column.GetConvertedLength());
            const unsigned char* bytes = static_cast<const unsigned char*>(column.GetBuffer());
            EXPECT_EQ(*c.expected, Bytes(bytes, bytes + column.GetLength()))
                << c.cType << " in " << EncodingInfo::GetEncodingName(c.cEncoding) << " to "
                << EncodingInfo::GetEncodingName(c.sqlEncoding);
        }
    }
}

TEST_F(CharacterParameterTest, RefusedTextLeavesTheColumnAtTheCapacityOrEmpty)
{
    // A copy refused: nothing copied, the length the capacity.
    Bytes value = BytesOf("too long for it");
    SqlCData& parameter = Text(SQL_C_CHAR, ENC_UTF_8, value);
    // Three characters allow 3 x 4 = 12 bytes, and the text has 15. The copy reports the capacity
    // as its length, so the holder keeps the 12 bytes it was sized to although nothing was copied
    // into it.
    SqlData& narrow = TextColumn(SQL_VARCHAR, 3, ENC_UTF_8);
    AutoPtr<ConversionResult> refused = Converter(parameter, narrow)->Convert(parameter, narrow);
    ASSERT_FALSE(refused.IsNull());
    EXPECT_EQ(CONV_STRING_TRUNCATION_ERR, refused->GetConversionState());
    EXPECT_EQ(12u, narrow.GetConvertedLength());
    EXPECT_EQ(12u, narrow.GetLength());

    // A transcoding refused: the length 0.
    SqlData& wide = TextColumn(SQL_WVARCHAR, 3, ENC_UTF_16LE);
    // The same text refused by the transcoding functor reports 0, and the holder shrinks to 0. The
    // length after a refusal therefore depends on the functor, and a caller has to look at the
    // returned result.
    refused = Converter(parameter, wide)->Convert(parameter, wide);
    ASSERT_FALSE(refused.IsNull());
    EXPECT_EQ(CONV_STRING_TRUNCATION_ERR, refused->GetConversionState());
    EXPECT_EQ(0u, wide.GetConvertedLength());
    EXPECT_EQ(0u, wide.GetLength());
}

// A column's length counts characters: its byte capacity allows for the
// widest ones, so text of narrower characters fits the bytes of a column it
// is too long for.
TEST_F(CharacterParameterTest, TextWithMoreCharactersThanTheColumnIsRefused)
{
    // One character outside the 16-bit range: four bytes in UTF-8, and in UTF-16 the surrogate
    // pair D83D DE00, given below in both byte orders.
    const Bytes smileUtf8 = BytesOf("\xF0\x9F\x98\x80");
    const Bytes smileUtf16le = {0x3D, 0xD8, 0x00, 0xDE};
    const Bytes smileUtf16be = {0xD8, 0x3D, 0xDE, 0x00};
    // Repeats one encoded character, so that the number of characters in a case is the count
    // passed here, however many bytes or code units each takes.
    const auto times = [](const Bytes& in_piece, int in_count) {
        Bytes bytes;
        for (int i = 0; i < in_count; ++i)
        {
            bytes.insert(bytes.end(), in_piece.begin(), in_piece.end());
        }
        return bytes;
    };
    const struct
    {
        const char* name;
        int16_t cType;
        EncodingType cEncoding;
        Bytes value;
        int16_t sqlType;
        EncodingType sqlEncoding;
        // In characters, where a surrogate pair counts as one. Eight ASCII letters take 8 of the
        // 20 bytes that a column of 5 allows and are still refused; five four-byte characters fill
        // the 20 exactly and are accepted.
        uint64_t columnLength;
        bool refused;
    } cases[] = {
        {"8 ASCII characters copied into 5", SQL_C_CHAR, ENC_UTF_8, BytesOf("abcdefgh"), SQL_VARCHAR, ENC_UTF_8, 5,
         true},
        {"5 two-byte characters copied into 5", SQL_C_CHAR, ENC_UTF_8, times(BytesOf("\xC3\xA9"), 5), SQL_VARCHAR,
         ENC_UTF_8, 5, false},
        {"5 four-byte characters copied into 5", SQL_C_CHAR, ENC_UTF_8, times(smileUtf8, 5), SQL_VARCHAR, ENC_UTF_8, 5,
         false},
        {"6 four-byte characters copied into 5", SQL_C_CHAR, ENC_UTF_8, times(smileUtf8, 6), SQL_VARCHAR, ENC_UTF_8, 5,
         true},
        {"4 UTF-16 characters copied into 3", SQL_C_WCHAR, ENC_UTF_16LE, Encoded("abcd", ENC_UTF_16LE), SQL_WVARCHAR,
         ENC_UTF_16LE, 3, true},
        {"3 surrogate pairs copied into 3", SQL_C_WCHAR, ENC_UTF_16LE, times(smileUtf16le, 3), SQL_WVARCHAR,
         ENC_UTF_16LE, 3, false},
        {"2 big-endian surrogate pairs copied into 2", SQL_C_WCHAR, ENC_UTF_16BE, times(smileUtf16be, 2), SQL_WCHAR,
         ENC_UTF_16BE, 2, false},
        {"4 characters transcoded into 3", SQL_C_CHAR, ENC_UTF_8, BytesOf("abcd"), SQL_WVARCHAR, ENC_UTF_16LE, 3, true},
        {"3 four-byte characters transcoded into 3", SQL_C_CHAR, ENC_UTF_8, times(smileUtf8, 3), SQL_WVARCHAR,
         ENC_UTF_16LE, 3, false},
        {"20 UTF-32 characters transcoded into 10", SQL_C_WCHAR, ENC_UTF_32LE,
         Encoded("abcdefghijklmnopqrst", ENC_UTF_32LE), SQL_WCHAR, ENC_UTF_16LE, 10, true},
        {"no limit without a column length", SQL_C_CHAR, ENC_UTF_8, BytesOf("abcdefgh"), SQL_VARCHAR, ENC_UTF_8, 0,
         false},
    };
    for (const auto& c : cases)
    {
        // A copy, because the parameter is bound to a buffer that can be changed and the table is
        // const.
        Bytes value = c.value;
        SqlCData& parameter = Text(c.cType, c.cEncoding, value);
        SqlData& column = TextColumn(c.sqlType, c.columnLength, c.sqlEncoding);
        AutoPtr<ConversionResult> result = Converter(parameter, column)->Convert(parameter, column);
        EXPECT_EQ(c.refused, !result.IsNull()) << c.name;
        if (!result.IsNull())
        {
            EXPECT_EQ(CONV_STRING_TRUNCATION_ERR, result->GetConversionState()) << c.name;
        }
    }
}

TEST_F(CharacterParameterTest, CleanValuesAllocateNothingOnceTheColumnHasGrown)
{
    Bytes utf8 = BytesOf("spark_catalog.orders");
    Bytes utf16;
    for (unsigned char c : utf8)
    {
        // The text is ASCII, so a zero after each byte gives its UTF-16LE form.
        utf16.push_back(c);
        utf16.push_back(0);
    }
    const struct
    {
        int16_t cType;
        EncodingType cEncoding;
        Bytes* value;
    } cases[] = {{SQL_C_CHAR, ENC_UTF_8, &utf8}, {SQL_C_WCHAR, ENC_UTF_16LE, &utf16}};
    for (const auto& c : cases)
    {
        SqlCData& parameter = Text(c.cType, c.cEncoding, *c.value);
        // Wide enough at 300 characters for the 20 of the value, so no outcome is posted and the
        // runs measured below are those without a result object.
        SqlData& column = TextColumn(SQL_VARCHAR, 300, ENC_UTF_8);
        AutoPtr<ICToSqlConverter> converter = Converter(parameter, column);
        converter->Convert(parameter, column); // grows the column, makes the stream converter
        // Counts from here, after the first conversion has grown the column. Statements added
        // between this line and the call of Count must not allocate, or they are counted with the
        // conversions.
        const FerrowTest::AllocationProbe allocations;
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_TRUE(converter->Convert(parameter, column).IsNull());
        }
        EXPECT_EQ(0, allocations.Count()) << EncodingInfo::GetEncodingName(c.cEncoding);
        EXPECT_EQ(utf8.size(), column.GetLength());
    }
}

TEST_F(CharacterParameterTest, HexadecimalTextIsSizedByItsPairsAndTheColumn)
{
    const struct
    {
        const char* name;
        int16_t cType;
        EncodingType cEncoding;
        int16_t sqlType;
        uint64_t columnLength;
        const char* text;
        // One byte for each complete pair of digits, at most the column's length: "0A0B0C0" has 7
        // digits and asks for 3. In a binary column the length counts bytes, so five pairs into a
        // column of 4 ask for 4 and are refused, where a text column of 4 would allow 16.
        uint32_t asked;
        const char* refusal; // "" when the value is sent
    } cases[] = {
        {"five pairs, a column of four", SQL_C_CHAR, ENC_UTF_8, SQL_VARBINARY, 4, "0A0B0C0D0E", 4, "StrRightTruncErr"},
        {"five pairs, no limit", SQL_C_CHAR, ENC_UTF_8, SQL_VARBINARY, 0, "0A0B0C0D0E", 5, ""},
        {"an odd digit does not count", SQL_C_CHAR, ENC_UTF_8, SQL_VARBINARY, 0, "0A0B0C0", 3, ""},
        {"UTF-16, three pairs", SQL_C_WCHAR, ENC_UTF_16LE, SQL_BINARY, 100, "0A0B0C", 3, ""},
        {"UTF-32, one pair and a half", SQL_C_WCHAR, ENC_UTF_32LE, SQL_LONGVARBINARY, 100, "0A0", 1, ""},
    };
    for (const auto& c : cases)
    {
        // The digits are counted after dividing by the code unit: "0A0" in UTF-32 is 12 bytes but
        // 3 digits, which make one pair.
        Bytes value = Encoded(c.text, c.cEncoding);
        SqlCData& parameter = Text(c.cType, c.cEncoding, value);
        SqlData& column = m_holders.Column(c.sqlType, c.columnLength);
        RecordingSqlData target(column.GetMetadata());
        AutoPtr<ConversionResult> result = Converter(parameter, column)->Convert(parameter, target);
        ASSERT_FALSE(target.m_lengths.empty()) << c.name;
        EXPECT_EQ(c.asked, target.m_lengths.front()) << c.name;
        // A null result is turned into an empty text, so one comparison covers both the values
        // sent and those refused.
        EXPECT_EQ(c.refusal, result.IsNull() ? std::string() : result->GetMessageKey().GetAsUTF8()) << c.name;
    }
}

TEST_F(CharacterParameterTest, BuildersCopyTheStateOfTheirClass)
{
    // Empty text for the whole test. The results of the conversions are ignored, because the sizes
    // are asked for before the functor looks at the text.
    Bytes value;
    // Narrow text into an integer: a functor without state, asking the size
    // of the integer; wide text: the source encoding only.
    SqlData& integer = m_holders.Column(SQL_INTEGER);
    RecordingSqlData integerTarget(integer.GetMetadata());
    SqlCData& narrow = Text(SQL_C_CHAR, ENC_UTF_8, value);
    Converter(narrow, integer)->Convert(narrow, integerTarget);
    ASSERT_FALSE(integerTarget.m_lengths.empty());
    EXPECT_EQ(4u, integerTarget.m_lengths.front());
    SqlCData& wide = Text(SQL_C_WCHAR, ENC_UTF_32LE, value);
    // Held in a variable because the functor pointer below refers into the converter, which would
    // otherwise be destroyed at the end of the statement.
    AutoPtr<ICToSqlConverter> wideConverter = Converter(wide, integer);
    // The cast inside FunctorOf also checks the pair: a converter built for another C or SQL type
    // gives null here.
    const auto* wideInteger = FunctorOf<CToSqlFunctor<TDW_C_WCHAR, TDW_SQL_SINTEGER>>(wideConverter);
    ASSERT_NE(nullptr, wideInteger);
    EXPECT_EQ(ENC_UTF_32LE, wideInteger->GetSourceEncoding());

    // Wide text into DECIMAL(10,2): the encoding, the precision and scale.
    SqlData& decimal = m_holders.Column(SQL_DECIMAL);
    // Set before the converter is created, since the builder copies precision and scale into the
    // functor at that point.
    decimal.GetMetadata()->SetPrecision(10);
    decimal.GetMetadata()->SetScale(2);
    AutoPtr<ICToSqlConverter> decimalConverter = Converter(wide, decimal);
    const auto* decimalFunctor = FunctorOf<CToSqlFunctor<TDW_C_WCHAR, TDW_SQL_DECIMAL>>(decimalConverter);
    ASSERT_NE(nullptr, decimalFunctor);
    EXPECT_EQ(ENC_UTF_32LE, decimalFunctor->GetSourceEncoding());
    EXPECT_EQ(10, decimalFunctor->GetPrecision());
    EXPECT_EQ(2, decimalFunctor->GetScale());
    RecordingSqlData decimalTarget(decimal.GetMetadata());
    decimalConverter->Convert(wide, decimalTarget);
    ASSERT_FALSE(decimalTarget.m_lengths.empty());
    // The size of the numeric structure, independent of the precision of 10 that the functor
    // carries.
    EXPECT_EQ(sizeof(TDWExactNumericType), decimalTarget.m_lengths.front());

    // Narrow text into INTERVAL DAY(5) TO SECOND(3): the two precisions and
    // a literal parser of its own.
    SqlData& interval = m_holders.Column(SQL_INTERVAL_DAY_TO_SECOND, 5);
    // Two different precisions: the column length of 5 becomes the leading one, for the days, and
    // this 3 the fractional one, for the seconds. Unequal numbers let the checks below notice if
    // the builder exchanged them.
    interval.GetMetadata()->SetPrecision(3);
    AutoPtr<ICToSqlConverter> intervalConverter = Converter(narrow, interval);
    const auto* intervalFunctor =
        FunctorOf<CToSqlFunctor<TDW_C_CHAR, TDW_SQL_INTERVAL_DAY_TO_SECOND>>(intervalConverter);
    ASSERT_NE(nullptr, intervalFunctor);
    EXPECT_EQ(3, intervalFunctor->GetFractionalPrecision());
    EXPECT_EQ(5u, intervalFunctor->GetLeadingPrecision());
    RecordingSqlData intervalTarget(interval.GetMetadata());
    intervalConverter->Convert(narrow, intervalTarget);
    ASSERT_FALSE(intervalTarget.m_lengths.empty());
    EXPECT_EQ(sizeof(TDWDaySecondInterval), intervalTarget.m_lengths.front());
}

} // namespace
