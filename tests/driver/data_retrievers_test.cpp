// The value retrievers and column preparers over hand-built row sets: the
// conversion rules in both row-set forms, chunked reads, conversion buffers,
// the 16-bit repair, null bitmaps and the checks of a page's shape, and one
// walk over every (SQL type, source C type) pair of the builder matrices.
#include "driver/HiveClient/DruneDataRetriever.h"
#include "driver/HiveClient/DruneDataRetrieverFactory.h"
#include "driver/HiveClient/DruneHS2ColumnarResultColPreparer.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include "retriever_testing.h"
#include "typed_data_singletons.h"
#include "warning_listener_testing.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <typeinfo>

using namespace Tavro::Drune;
using Tavro::Support::AutoPtr;
using Tavro::Support::ErrorException;
using Tavro::Support::SqlData;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWType;

namespace hs2 = apache::hive::service::cli::thrift;

namespace {

// One cell's value; the member of its source C type counts.
struct CellValue
{
    // The constructors are implicit, so a test can list bare values. The argument type picks the
    // constructor: a plain int literal fits bool, int64_t and double equally well and does not
    // compile, and a char literal in quotes would turn into a bool. This is why the tests write
    // int64_t(300) and std::string("1").
    CellValue(bool in_value) : m_bool(in_value) {}
    CellValue(int64_t in_value) : m_integer(in_value) {}
    CellValue(double in_value) : m_double(in_value) {}
    CellValue(std::string in_value) : m_text(std::move(in_value)) {}

    // The members no constructor sets keep these defaults, so a value read under another source
    // gives false, 0 or empty text and not an indeterminate one.
    bool m_bool = false;
    int64_t m_integer = 0;
    double m_double = 0;
    std::string m_text;
};

// A TColumn whose member of in_source holds in_values, with in_nulls.
hs2::TColumn MakeColumn(DruneCType in_source, const std::vector<CellValue>& in_values, const std::string& in_nulls = "")
{
    // The values go in first and the member's flag and bitmap second, so an empty in_values still
    // gives a column whose member is set, with no cells in it.
    hs2::TColumn column;
    for (const CellValue& value : in_values)
    {
        switch (in_source)
        {
        case DRUNE_C_BOOL: column.boolVal.values.push_back(value.m_bool); break;
        // The cast keeps the low 8 bits, so a value for this source has to lie in -128 to 127 to
        // reach the column unchanged. The 16-bit and 32-bit sources need the same care with their
        // own ranges.
        case DRUNE_C_INT8: column.byteVal.values.push_back(static_cast<int8_t>(value.m_integer)); break;
        case DRUNE_C_INT16: column.i16Val.values.push_back(static_cast<int16_t>(value.m_integer)); break;
        case DRUNE_C_INT32: column.i32Val.values.push_back(static_cast<int32_t>(value.m_integer)); break;
        case DRUNE_C_INT64: column.i64Val.values.push_back(value.m_integer); break;
        case DRUNE_C_DOUBLE64: column.doubleVal.values.push_back(value.m_double); break;
        case DRUNE_C_STRING: column.stringVal.values.push_back(value.m_text); break;
        case DRUNE_C_BINARY: column.binaryVal.values.push_back(value.m_text); break;
        default: ADD_FAILURE() << "no such source"; break;
        }
    }
    // Filling a Thrift member directly does not raise its __isset flag, so it is raised by hand
    // here. Without it the page would be refused with "DruneRowSetColumnMemberNotSet" when it is
    // prepared.
    switch (in_source)
    {
    case DRUNE_C_BOOL: column.__isset.boolVal = true; column.boolVal.nulls = in_nulls; break;
    case DRUNE_C_INT8: column.__isset.byteVal = true; column.byteVal.nulls = in_nulls; break;
    case DRUNE_C_INT16: column.__isset.i16Val = true; column.i16Val.nulls = in_nulls; break;
    case DRUNE_C_INT32: column.__isset.i32Val = true; column.i32Val.nulls = in_nulls; break;
    case DRUNE_C_INT64: column.__isset.i64Val = true; column.i64Val.nulls = in_nulls; break;
    case DRUNE_C_DOUBLE64: column.__isset.doubleVal = true; column.doubleVal.nulls = in_nulls; break;
    case DRUNE_C_STRING: column.__isset.stringVal = true; column.stringVal.nulls = in_nulls; break;
    case DRUNE_C_BINARY: column.__isset.binaryVal = true; column.binaryVal.nulls = in_nulls; break;
    default: break;
    }
    return column;
}

// A row-based cell of in_source holding in_value.
hs2::TColumnValue MakeCell(DruneCType in_source, const CellValue& in_value)
{
    // A cell has two levels of presence: the flag that tells which member is used, and the flag
    // __set_value raises for the value inside it. A cell with the first and without the second is
    // a null, which the 16-bit repair test builds by hand.
    hs2::TColumnValue cell;
    switch (in_source)
    {
    case DRUNE_C_BOOL: cell.__isset.boolVal = true; cell.boolVal.__set_value(in_value.m_bool); break;
    case DRUNE_C_INT8:
        cell.__isset.byteVal = true;
        cell.byteVal.__set_value(static_cast<int8_t>(in_value.m_integer));
        break;
    case DRUNE_C_INT16:
        cell.__isset.i16Val = true;
        cell.i16Val.__set_value(static_cast<int16_t>(in_value.m_integer));
        break;
    case DRUNE_C_INT32:
        cell.__isset.i32Val = true;
        cell.i32Val.__set_value(static_cast<int32_t>(in_value.m_integer));
        break;
    case DRUNE_C_INT64: cell.__isset.i64Val = true; cell.i64Val.__set_value(in_value.m_integer); break;
    case DRUNE_C_DOUBLE64: cell.__isset.doubleVal = true; cell.doubleVal.__set_value(in_value.m_double); break;
    // Bytes travel in stringVal here, as text does, while a column has a separate binaryVal for
    // them.
    case DRUNE_C_STRING:
    case DRUNE_C_BINARY:
        cell.__isset.stringVal = true;
        cell.stringVal.__set_value(in_value.m_text);
        break;
    default: ADD_FAILURE() << "no such source"; break;
    }
    return cell;
}

// One result column of a hand-built page, in either form, with its
// retriever and (columnar) preparer.
class OneColumnPage
{
public:
    // The order matters: the data object is made from the metadata, and the context is given its
    // buffer and column type before the retriever is made with it. The context keeps a pointer to
    // m_buffer, a member of the same object, so a page must stay where it was built and not be
    // copied.
    OneColumnPage(DruneHS2TResultType in_form, int16_t in_sqlType, bool in_isUnsigned, DruneCType in_source)
        : m_form(in_form), m_source(in_source)
    {
        using Tavro::Support::SingletonWrapperT;
        using Tavro::Support::SqlTypeMetadataFactory;
        m_metadata = SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_sqlType,
                                                                                                        in_isUnsigned);
        m_data = SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(m_metadata.Get());
        m_context.m_rowSetBuffer = &m_buffer;
        m_context.m_columnSqlTypes.push_back(m_metadata->GetTDWType());
        m_retriever.Attach(CreateHS2DataRetriever(in_form, m_metadata->GetTDWType(), in_source, *m_metadata,
                                                  &m_listener, m_context, 0));
        // The preparer is registered with the buffer, which runs it when it moves to a page's
        // rows. A row-based page gets none, since its cells are found through their rows.
        if (DRUNE_HS2_COLUMNAR == in_form)
        {
            m_buffer.m_colPreparers.emplace_back(
                CreateHS2ColumnarPreparer(m_metadata->GetTDWType(), in_source, m_buffer, 0));
            // One entry for the single column. Starting a page fills it with the column's bitmap
            // length in bytes, for example 1 for a bitmap of one byte.
            m_buffer.m_nullsLengths.assign(1, 0);
        }
    }

    // The page with these cells (and, columnar, these nulls), from row
    // in_firstRow on.
    void Fill(const std::vector<CellValue>& in_values, const std::string& in_nulls = "", int64_t in_firstRow = 0)
    {
        // The whole row set is replaced, so neither cells nor converted text of an earlier Fill
        // remain when a test fills the same page twice.
        hs2::TRowSet& set = m_buffer.m_fetchResultsResp.results;
        set = hs2::TRowSet();
        if (DRUNE_HS2_COLUMNAR == m_form)
        {
            set.columns.push_back(MakeColumn(m_source, in_values, in_nulls));
        }
        else
        {
            for (const CellValue& value : in_values)
            {
                hs2::TRow row;
                row.colVals.push_back(MakeCell(m_source, value));
                set.rows.push_back(row);
            }
        }
        // The row count covers all the cells given, including those before in_firstRow. Ten values
        // with in_firstRow 3 leave rows 3 to 9 to be delivered.
        Start(static_cast<int64_t>(in_values.size()), in_firstRow);
    }

    // Makes the buffer's current row set readable, whoever put it there. Tests that build or
    // decode a page by hand call this instead of Fill, which would overwrite their cells. The row
    // count and first row are set before the buffer is told of the new page and moves into it,
    // because that move checks the columns against the count and places the bitmap position by the
    // first row.
    void Start(int64_t in_rows, int64_t in_firstRow = 0)
    {
        m_buffer.m_rowCount = in_rows;
        m_buffer.m_rowSetBufferStartRowIdx = in_firstRow;
        m_buffer.NewRowSetFetched();
        ASSERT_TRUE(m_buffer.MoveToNextNonEmptySubPage());
        // Reading begins at the row the buffer settled on, so the row index and the bitmap
        // position start out in step.
        m_context.m_currentRow = m_buffer.m_subPageStartRowIdx;
    }

    // The result set's move to the next row.
    void NextRow()
    {
        // The row index and the bitmap position have to move together, or a columnar cell would be
        // judged by another row's bit. From row 7, at byte 0 bit 7, the step goes to row 8 at byte
        // 1 bit 0.
        ++m_context.m_currentRow;
        if (8 == ++m_buffer.m_nullsBitIdx)
        {
            m_buffer.m_nullsBitIdx = 0;
            ++m_buffer.m_nullsByteIdx;
        }
    }

    // Reads the current row's cell into m_data. The defaults ask for the whole cell, -1 being no
    // size limit. The result tells whether more of the cell remains after the piece that was read:
    // true after the first 4 of 10 characters, false after the last 2.
    bool Retrieve(int64_t in_offset = 0, int64_t in_maxSize = -1)
    {
        return m_retriever->RetrieveData(*m_data, static_cast<uint64_t>(m_context.m_currentRow), in_offset,
                                         in_maxSize);
    }

    std::string Stored() { return FerrowTest::StoredText(*m_data); }

    DruneHS2TResultType m_form;
    DruneCType m_source;
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_data;
    DruneRowSetBuffer m_buffer;
    DruneResultSetCurrentRowContext m_context;
    FerrowTest::RecordingWarningListener m_listener;
    // Declared last and so destroyed first, while the metadata, buffer, context and listener it
    // was made with still exist.
    AutoPtr<IDruneDataRetriever> m_retriever;
};

std::string KeyOf(const ErrorException& in_error)
{
    return in_error.GetMessageKeyOrText().GetAsUTF8();
}

std::vector<std::string> ParamsOf(const ErrorException& in_error)
{
    return FerrowTest::Texts(in_error.GetMessageParams());
}

// Fixture for the tests that build typed data. Its member lives for the whole test body and
// therefore outlasts the pages declared there, whose constructor takes its factories from
// SingletonWrapperT.
class DataRetrievers : public ::testing::Test
{
protected:
    FerrowTest::TypedDataSingletons m_singletons;
};

// Looping over both forms holds the columnar and the row-based retrievers to the same expected
// values and errors.
const DruneHS2TResultType BOTH_FORMS[] = {DRUNE_HS2_COLUMNAR, DRUNE_HS2_ROW_BASED};

// One cell with its source, its target type and what should come of it. m_error decides the
// outcome: when it has entries the conversion must throw, otherwise m_stored is compared. Its
// three entries are the value as text, the source type and the target type, such as "300",
// "int64", "uint8".
struct ConversionCase
{
    DruneCType m_source;
    CellValue m_value;
    int16_t m_sqlType;
    bool m_isUnsigned;
    // The stored value as text; empty when the conversion fails.
    std::string m_stored;
    // "DataConversionError" parameters when it fails.
    std::vector<std::string> m_error;
};

// Taking ints lets a test write 0xFF without a narrowing error, and pushing the bytes one by one
// keeps zeros, which would end a C string.
std::string Bytes(std::initializer_list<int> in_bytes)
{
    std::string bytes;
    for (int b : in_bytes)
    {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

TEST_F(DataRetrievers, ConvertCellsByTheRulesOfSourceAndTarget)
{
    using Tavro::Support::NumberConverter;
    const double nan = std::nan("");
    // The expected error text comes from the converter and not from a literal, so the comparison
    // does not depend on how it spells NaN.
    const std::string nanText = NumberConverter::ConvertDouble64ToString(nan);
    // 2^63 itself is one past the largest int64, so the limit must be tested with the nearest
    // doubles. Doubles just below 2^63 lie 1024 apart, which makes this 9223372036854774784, a
    // value that still fits. Just below 2^64 they lie 2048 apart, giving 18446744073709549568.
    const double belowTwo63 = std::nextafter(9223372036854775808.0, 0.0);
    const double belowTwo64 = std::nextafter(18446744073709551616.0, 0.0);
    // Rules the table pins down: a fraction is dropped toward zero (-2.9 gives -2); a negative
    // number does not wrap into an unsigned target; bytes become a number only when their count
    // equals the target's width, so three bytes are refused for int32 while 1, 0, 0, 0 gives 1.
    // Bytes are in little-endian order both ways: 258 is 1 * 256 + 2 and is stored as 2, 1. A bit
    // accepts 0 or 1 but not 2.
    const std::vector<ConversionCase> cases = {
        {DRUNE_C_INT64, int64_t(300), SQL_TINYINT, true, "", {"300", "int64", "uint8"}},
        {DRUNE_C_INT64, int64_t(255), SQL_TINYINT, true, "255", {}},
        {DRUNE_C_INT8, int64_t(-1), SQL_TINYINT, false, "-1", {}},
        {DRUNE_C_INT16, int64_t(-32768), SQL_SMALLINT, false, "-32768", {}},
        {DRUNE_C_INT32, int64_t(70000), SQL_SMALLINT, true, "", {"70000", "int32", "uint16"}},
        {DRUNE_C_INT32, int64_t(-5), SQL_BIGINT, false, "-5", {}},
        {DRUNE_C_DOUBLE64, 9223372036854775808.0, SQL_BIGINT, false, "",
         {NumberConverter::ConvertDouble64ToString(9223372036854775808.0), "double64", "int64"}},
        {DRUNE_C_DOUBLE64, belowTwo63, SQL_BIGINT, false, "9223372036854774784", {}},
        {DRUNE_C_DOUBLE64, 18446744073709551616.0, SQL_BIGINT, true, "",
         {NumberConverter::ConvertDouble64ToString(18446744073709551616.0), "double64", "uint64"}},
        {DRUNE_C_DOUBLE64, belowTwo64, SQL_BIGINT, true, "18446744073709549568", {}},
        {DRUNE_C_DOUBLE64, -2.9, SQL_INTEGER, false, "-2", {}},
        {DRUNE_C_INT8, int64_t(-1), SQL_BIGINT, true, "", {"-1", "int8", "uint64"}},
        {DRUNE_C_INT16, int64_t(-2), SQL_BIGINT, true, "", {"-2", "int16", "uint64"}},
        {DRUNE_C_INT32, int64_t(-3), SQL_BIGINT, true, "", {"-3", "int32", "uint64"}},
        {DRUNE_C_INT64, int64_t(-4), SQL_BIGINT, true, "", {"-4", "int64", "uint64"}},
        {DRUNE_C_BINARY, Bytes({1, 2, 3}), SQL_INTEGER, false, "", {"0x010203", "binary", "int32"}},
        {DRUNE_C_BINARY, Bytes({1, 0, 0, 0}), SQL_INTEGER, false, "1", {}},
        {DRUNE_C_BINARY, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), SQL_INTEGER, true, "4294967295", {}},
        {DRUNE_C_BINARY, Bytes({1}), SQL_BIT, false, "1", {}},
        {DRUNE_C_BINARY, Bytes({2}), SQL_BIT, false, "", {"0x02", "binary", "bit"}},
        {DRUNE_C_BINARY, Bytes({0, 0, 0}), SQL_BIT, false, "", {"0x000000", "binary", "bit"}},
        {DRUNE_C_STRING, std::string("2"), SQL_BIT, false, "", {"2", "string", "bit"}},
        {DRUNE_C_STRING, std::string("1"), SQL_BIT, false, "1", {}},
        // Text into integers stops at the first character that is no digit.
        {DRUNE_C_STRING, std::string("12abc"), SQL_INTEGER, false, "12", {}},
        {DRUNE_C_STRING, std::string("-7"), SQL_BIGINT, false, "-7", {}},
        {DRUNE_C_STRING, std::string("2.5"), SQL_DOUBLE, false, "2.5", {}},
        {DRUNE_C_DOUBLE64, nan, SQL_INTEGER, false, "", {nanText, "double64", "int32"}},
        {DRUNE_C_DOUBLE64, nan, SQL_BIT, false, "", {nanText, "double64", "bit"}},
        {DRUNE_C_DOUBLE64, nan, SQL_DOUBLE, false, "nan", {}},
        {DRUNE_C_DOUBLE64, 1.5, SQL_REAL, false, "1.5", {}},
        {DRUNE_C_BOOL, true, SQL_VARCHAR, false, "true", {}},
        {DRUNE_C_BOOL, false, SQL_VARCHAR, false, "false", {}},
        {DRUNE_C_BOOL, true, SQL_DECIMAL, false, "1", {}},
        {DRUNE_C_BOOL, true, SQL_VARBINARY, false, Bytes({1}), {}},
        {DRUNE_C_BOOL, true, SQL_DOUBLE, false, "1", {}},
        {DRUNE_C_INT32, int64_t(123), SQL_VARCHAR, false, "123", {}},
        {DRUNE_C_INT16, int64_t(258), SQL_VARBINARY, false, Bytes({2, 1}), {}},
        {DRUNE_C_INT64, int64_t(-42), SQL_DECIMAL, false, "-42", {}},
        {DRUNE_C_STRING, std::string("abc"), SQL_VARBINARY, false, "abc", {}},
        {DRUNE_C_BINARY, Bytes({0, 0xFF}), SQL_VARCHAR, false, Bytes({0, 0xFF}), {}},
        {DRUNE_C_STRING, std::string("2024-02-29"), SQL_TYPE_DATE, false, "2024-02-29", {}},
        {DRUNE_C_STRING, std::string("2024-02-29 10:11:12.5"), SQL_TYPE_TIMESTAMP, false,
         "2024-02-29 10:11:12.500000", {}},
    };
    for (DruneHS2TResultType form : BOTH_FORMS)
    {
        for (const ConversionCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "form " << form << ", source " << c.m_source << ", SQL type "
                                            << c.m_sqlType << ", expected " << c.m_stored);
            // Each case gets its own page, because a retriever is built for one pair of SQL type
            // and source.
            OneColumnPage page(form, c.m_sqlType, c.m_isUnsigned, c.m_source);
            page.Fill({c.m_value});
            if (c.m_error.empty())
            {
                // A whole converted value leaves nothing to read, so false is expected here along
                // with the value.
                EXPECT_FALSE(page.Retrieve());
                EXPECT_FALSE(page.m_data->IsNull());
                EXPECT_EQ(c.m_stored, page.Stored());
                continue;
            }
            // Caught by hand because the key and parameters are compared as well as the fact of
            // the error. If nothing is thrown, the failure recorded after the call reports it.
            try
            {
                page.Retrieve();
                ADD_FAILURE() << "no error";
            }
            catch (const ErrorException& e)
            {
                EXPECT_EQ("DataConversionError", KeyOf(e));
                EXPECT_EQ(c.m_error, ParamsOf(e));
            }
        }
    }
}

TEST_F(DataRetrievers, DecimalWithMoreFractionDigitsThanItsScaleWarnsAndIsCut)
{
    for (DruneHS2TResultType form : BOTH_FORMS)
    {
        for (int16_t scale : {2, 4})
        {
            OneColumnPage page(form, SQL_DECIMAL, false, DRUNE_C_STRING);
            // The retriever and data object already exist here, so precision and scale reach the
            // conversion through the metadata object they were made from. They must be set before
            // the cell is read.
            page.m_metadata->SetPrecision(10);
            page.m_metadata->SetScale(scale);
            // The cell under test is put in row 1, after a harmless one, so that the row posted
            // with the warning can be told from a default of 0.
            page.Fill({std::string("0"), std::string("12.3456")});
            page.NextRow();
            page.Retrieve();
            if (2 == scale)
            {
                // The text is cut and not rounded: rounding 12.3456 to two digits would give
                // 12.35.
                EXPECT_EQ("12.34", page.Stored());
                ASSERT_EQ(1u, page.m_listener.m_calls.size());
                const FerrowTest::Posted& posted = page.m_listener.m_calls[0];
                EXPECT_EQ("01000", posted.m_state);
                EXPECT_EQ("DruneDecimalRightTruncationWarning", posted.m_keyOrText);
                EXPECT_EQ(std::vector<std::string>{"12.3456"}, posted.m_parameters);
                EXPECT_EQ(1, posted.m_row);
                EXPECT_EQ(0, posted.m_column);
            }
            else
            {
                // Scale 4 holds all four fraction digits, so the value stays whole and nothing is
                // posted.
                EXPECT_EQ("12.3456", page.Stored());
                EXPECT_TRUE(page.m_listener.m_calls.empty());
            }
        }
    }
}

TEST_F(DataRetrievers, DecimalFractionZerosBeyondItsScaleAreCutWithoutAWarning)
{
    // The server writes a scale-0 DECIMAL as `0.0`; only a dropped digit
    // with value warns.
    struct Case
    {
        int16_t m_precision;
        int16_t m_scale;
        const char* m_received;
        const char* m_stored;
        bool m_warns;
    };
    // Pairs with the same stored text differ in the warning: at scale 6 both 0.0000000 and
    // 0.0000001 end as 0.000000, but the second loses a digit that is not zero. The row of 38
    // nines has 39 digits with its trailing zero, more than the precision of 38, so it fits
    // because that zero is cut.
    const Case cases[] = {
        {38, 0, "0.0", "0", false},
        {38, 0, "1.0", "1", false},
        {38, 0, "-1.0", "-1", false},
        {38, 0, "5.000", "5", false},
        {38, 0, "99999999999999999999999999999999999999.0", "99999999999999999999999999999999999999", false},
        {28, 6, "0.0000000", "0.000000", false},
        {38, 0, "5.01", "5", true},
        {28, 6, "0.0000001", "0.000000", true},
    };
    for (DruneHS2TResultType form : BOTH_FORMS)
    {
        for (const Case& c : cases)
        {
            OneColumnPage page(form, SQL_DECIMAL, false, DRUNE_C_STRING);
            page.m_metadata->SetPrecision(c.m_precision);
            page.m_metadata->SetScale(c.m_scale);
            page.Fill({std::string(c.m_received)});
            page.Retrieve();
            EXPECT_EQ(c.m_stored, page.Stored()) << c.m_received;
            // The count is checked in both directions: a missing warning fails the test, and so
            // does a needless or repeated one.
            EXPECT_EQ(c.m_warns ? 1u : 0u, page.m_listener.m_calls.size()) << c.m_received;
        }
    }
}

TEST_F(DataRetrievers, CharacterCellsComeInChunks)
{
    for (DruneHS2TResultType form : BOTH_FORMS)
    {
        OneColumnPage page(form, SQL_VARCHAR, false, DRUNE_C_STRING);
        page.Fill({std::string("0123456789")});
        // Ten characters in pieces of at most four, at offsets 0, 4 and 8. The last piece has two
        // characters left, so it comes back short and with false.
        const std::vector<std::pair<std::string, bool>> chunks = {{"0123", true}, {"4567", true}, {"89", false}};
        for (size_t i = 0; i < chunks.size(); ++i)
        {
            EXPECT_EQ(chunks[i].second, page.Retrieve(static_cast<int64_t>(4 * i), 4));
            EXPECT_EQ(chunks[i].first, page.Stored());
        }
        // Past the end: an empty chunk, nothing more.
        EXPECT_FALSE(page.Retrieve(12, 4));
        EXPECT_EQ("", page.Stored());
        // A full read after one past the end gives the whole text again: the place to read from is
        // given by the offset and not remembered from earlier calls.
        EXPECT_FALSE(page.Retrieve(0, -1));
        EXPECT_EQ("0123456789", page.Stored());
    }
}

// The text of a converted cell is made at offset 0 and read from the
// conversion buffer by the later chunks.
TEST_F(DataRetrievers, ConvertedTextIsMadeOncePerCell)
{
    for (DruneHS2TResultType form : BOTH_FORMS)
    {
        OneColumnPage page(form, SQL_VARCHAR, false, DRUNE_C_INT32);
        page.Fill({int64_t(4096)});
        EXPECT_FALSE(page.Retrieve(0, -1));
        EXPECT_EQ("4096", page.Stored());
        // A changed server value shows that the later chunk does not convert.
        hs2::TRowSet& set = page.m_buffer.m_fetchResultsResp.results;
        if (DRUNE_HS2_COLUMNAR == form)
        {
            // The source number is changed behind the retriever's back while the text made from it
            // stays. In the columnar form that text sits in the column's stringVal, a list with a
            // single slot; in the row-based form it sits in the stringVal of the cell itself.
            set.columns[0].i32Val.values[0] = 7777;
            EXPECT_EQ(std::vector<std::string>{"4096"}, set.columns[0].stringVal.values);
        }
        else
        {
            set.rows[0].colVals[0].i32Val.value = 7777;
            EXPECT_EQ("4096", set.rows[0].colVals[0].stringVal.value);
        }
        // One character at offset 2 of "4096" is "9", with "6" still to come, hence true. A fresh
        // conversion would have given "7" from 7777.
        EXPECT_TRUE(page.Retrieve(2, 1));
        EXPECT_EQ("9", page.Stored());
        // Offset 0 converts again and replaces the kept text. A caller reading in pieces therefore
        // has to begin each cell at offset 0, or it would see text left from an earlier
        // conversion.
        EXPECT_FALSE(page.Retrieve(0, -1));
        EXPECT_EQ("7777", page.Stored());
    }
}

TEST_F(DataRetrievers, RowBasedConvertedCellsOfLaterRowsReadTheirOwnValue)
{
    OneColumnPage page(DRUNE_HS2_ROW_BASED, SQL_VARCHAR, false, DRUNE_C_INT64);
    std::vector<CellValue> values;
    for (int64_t v = 100; v < 106; ++v)
    {
        values.push_back(v);
    }
    page.Fill(values);
    // The row is set directly, ahead and then back, without NextRow. That works in this form
    // because a null is marked in the cell itself and no bitmap position has to follow.
    page.m_context.m_currentRow = 5;
    page.Retrieve();
    EXPECT_EQ("105", page.Stored());
    page.m_context.m_currentRow = 0;
    page.Retrieve();
    EXPECT_EQ("100", page.Stored());
}

TEST_F(DataRetrievers, RowBasedSmallIntInI32ValIsRepairedInPlace)
{
    OneColumnPage page(DRUNE_HS2_ROW_BASED, SQL_SMALLINT, false, DRUNE_C_INT16);
    // Built by hand because Fill puts a value into the member of the page's own source, i16Val
    // here, while this test needs one that arrives in i32Val.
    hs2::TRowSet& set = page.m_buffer.m_fetchResultsResp.results;
    hs2::TRow row;
    row.colVals.push_back(MakeCell(DRUNE_C_INT32, int64_t(0x10007)));
    row.colVals[0].i32Val.value = 7;
    set.rows = {row, hs2::TRow()};
    set.rows[1].colVals.push_back(hs2::TColumnValue());
    set.rows[1].colVals[0].__isset.i16Val = true; // a member without a value: null
    page.Start(2);
    // The two reads take different paths: the first finds the value in i32Val and moves it to
    // i16Val, the second finds it already there. Both must give 7.
    for (int read = 0; read < 2; ++read)
    {
        page.Retrieve();
        EXPECT_EQ("7", page.Stored());
        EXPECT_FALSE(page.m_data->IsNull());
    }
    // The repair changes the received row set: the wide member's flag is lowered and the 16-bit
    // one raised, so a later read sees an ordinary 16-bit cell.
    EXPECT_FALSE(set.rows[0].colVals[0].__isset.i32Val);
    EXPECT_TRUE(set.rows[0].colVals[0].__isset.i16Val);
    page.NextRow();
    // The second row's cell names i16Val but has no value in it. It must be read as null, and not
    // as the 0 the field holds by default.
    page.Retrieve();
    EXPECT_TRUE(page.m_data->IsNull());
}

// Walks rows from the page's first delivered row and tells which are null.
std::vector<bool> NullsFrom(OneColumnPage& io_page, size_t in_rows)
{
    std::vector<bool> nulls;
    for (size_t i = 0; i < in_rows; ++i)
    {
        io_page.Retrieve();
        nulls.push_back(io_page.m_data->IsNull());
        // No step follows the last row, so the position stays on a row of the page.
        if (i + 1 < in_rows)
        {
            io_page.NextRow();
        }
    }
    return nulls;
}

TEST_F(DataRetrievers, ColumnarNullsFollowTheBitmap)
{
    // Every cell holds a real value, so a null can come from the bitmap alone.
    std::vector<CellValue> ten(10, int64_t(5));
    {
        // Row 8 is bit 0 of byte 1, row 9 bit 1.
        OneColumnPage page(DRUNE_HS2_COLUMNAR, SQL_INTEGER, false, DRUNE_C_INT32);
        // Bits count from the lowest one up, and a set bit means null: 0x01 marks row 0, and 0x02
        // in the second byte marks row 8 + 1 = 9.
        page.Fill(ten, Bytes({0x01, 0x02}));
        const std::vector<bool> expected = {true, false, false, false, false, false, false, false, false, true};
        EXPECT_EQ(expected, NullsFrom(page, 10));
    }
    {
        // Three rows skipped: the first delivered row is bit 3 of byte 0.
        OneColumnPage page(DRUNE_HS2_COLUMNAR, SQL_INTEGER, false, DRUNE_C_INT32);
        // 0x08 has bit 3 set, so row 3, the first one delivered, is null and row 4 is not.
        // Starting the bitmap at bit 0 in spite of the skipped rows would miss the null.
        page.Fill(ten, Bytes({0x08, 0x00}), 3);
        EXPECT_EQ(0u, page.m_buffer.m_nullsByteIdx);
        EXPECT_EQ(3u, page.m_buffer.m_nullsBitIdx);
        EXPECT_EQ((std::vector<bool>{true, false}), NullsFrom(page, 2));
    }
    {
        // The same byte as an Arrow validity bitmap: the decision flips.
        OneColumnPage page(DRUNE_HS2_COLUMNAR, SQL_INTEGER, false, DRUNE_C_INT32);
        page.Fill(ten, Bytes({0x01}));
        // Read with each cell, so it can be set after the page has started. Bit 0 is set and now
        // means row 0 has a value; bit 1 is clear and makes row 1 null.
        page.m_buffer.m_isValidityBitmap = true;
        EXPECT_EQ((std::vector<bool>{false, true}), NullsFrom(page, 2));
    }
    {
        // A short bitmap: rows past it are not null; an empty one has none.
        OneColumnPage page(DRUNE_HS2_COLUMNAR, SQL_INTEGER, false, DRUNE_C_INT32);
        // One byte covers rows 0 to 7. Rows 8 and 9 have no bit, so the length has to be checked
        // before a bitmap byte is read.
        page.Fill(ten, Bytes({0xFF}));
        EXPECT_EQ((std::vector<bool>{true, true, true, true, true, true, true, true, false, false}),
                  NullsFrom(page, 10));
        // The same page is filled again with no bitmap. Row 0 would still come out null if the
        // previous page's bitmap length or position were carried over.
        page.Fill(ten, "");
        EXPECT_EQ(std::vector<bool>(10, false), NullsFrom(page, 10));
    }
}

TEST_F(DataRetrievers, NullCellSetsOnlyTheNullFlag)
{
    OneColumnPage page(DRUNE_HS2_COLUMNAR, SQL_VARCHAR, false, DRUNE_C_DOUBLE64);
    page.Fill({1.25, 2.5}, Bytes({0x02}));
    EXPECT_FALSE(page.Retrieve());
    EXPECT_EQ("1.25", page.Stored());
    page.NextRow();
    // An offset and size that would suit a long text are ignored for a null: nothing is converted
    // or cut, and false says there is no further piece.
    EXPECT_FALSE(page.Retrieve(3, 1));
    EXPECT_TRUE(page.m_data->IsNull());
    // The scratch slot still holds the previous row's text.
    EXPECT_EQ(std::vector<std::string>{"1.25"},
              page.m_buffer.m_fetchResultsResp.results.columns[0].stringVal.values);
}

TEST_F(DataRetrievers, PreparersSizeTheScratchListOfConvertedColumnsOnly)
{
    OneColumnPage doubles(DRUNE_HS2_COLUMNAR, SQL_VARBINARY, false, DRUNE_C_DOUBLE64);
    hs2::TColumn column = MakeColumn(DRUNE_C_DOUBLE64, {1.0, 2.0}, Bytes({0}));
    // Three stale entries in the list that serves as scratch space when doubles become bytes. The
    // preparer must bring it down to one slot.
    column.binaryVal.values = {"a", "b", "c"};
    doubles.m_buffer.m_fetchResultsResp.results.columns = {column};
    doubles.Start(2);
    // Resizing to one keeps the first entry and drops the others. Its old text does no harm,
    // because a read at offset 0 writes the new bytes over it.
    EXPECT_EQ(std::vector<std::string>{"a"}, doubles.m_buffer.m_fetchResultsResp.results.columns[0].binaryVal.values);
    EXPECT_EQ(1u, doubles.m_buffer.m_nullsLengths[0]);
    doubles.Retrieve();
    // 1.0 as an IEEE 754 double is 0x3FF0000000000000, with the lowest byte first. The length 8 is
    // given because the bytes begin with zeros, which would otherwise end the string at once.
    EXPECT_EQ(std::string("\0\0\0\0\0\0\xF0\x3F", 8), doubles.Stored());

    OneColumnPage strings(DRUNE_HS2_COLUMNAR, SQL_VARCHAR, false, DRUNE_C_STRING);
    // For a text source stringVal holds the received cells themselves, so cutting it to one slot
    // would lose "y". Both cells must survive the preparer.
    strings.Fill({std::string("x"), std::string("y")});
    EXPECT_EQ((std::vector<std::string>{"x", "y"}),
              strings.m_buffer.m_fetchResultsResp.results.columns[0].stringVal.values);
}

// The page's columns written and read back as the fetch code reads a
// query's page: text and bytes packed.
namespace {

void DecodePacked(const std::vector<hs2::TColumn>& in_columns, DruneRowSetBuffer& io_buffer)
{
    hs2::TFetchResultsResp reply;
    // The flag must be raised or the writer would leave the optional results out and the reader
    // would get an empty page.
    reply.__isset.results = true;
    reply.results.__set_columns(in_columns);
    // The writer and the reader share this memory buffer: what the first appends, the second
    // consumes from the start.
    auto image = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol writer(image);
    reply.write(&writer);
    // Packing is switched on for as long as this object lives, so it has to stay in scope until
    // the read below is done. It is made after the writing, which handles ordinary lists.
    const Tavro::Thrift::PackedCells::Scope packed(true);
    apache::thrift::protocol::TBinaryProtocol reader(image);
    io_buffer.m_fetchResultsResp.read(&reader);
}

} // namespace

// Packed text is read through the column's view, cell by cell and in pieces,
// NULLs by the column's bitmap.
TEST_F(DataRetrievers, PackedTextIsReadThroughTheColumnsView)
{
    OneColumnPage page(DRUNE_HS2_COLUMNAR, SQL_VARCHAR, false, DRUNE_C_STRING);
    // 0x02 makes row 1 null. Its text is empty, so the test can tell a null from an empty string
    // by the flag alone.
    DecodePacked({MakeColumn(DRUNE_C_STRING, {std::string("first"), std::string(), std::string("third")},
                             Bytes({0x02}))},
                 page.m_buffer);
    // Without this check the test could pass over an ordinary list of strings and prove nothing
    // about packed text.
    ASSERT_TRUE(page.m_buffer.m_fetchResultsResp.results.columns[0].stringVal.values.IsPacked());
    page.Start(3);
    ASSERT_EQ(1u, page.m_buffer.m_textViews.size());
    EXPECT_TRUE(page.m_buffer.m_textViews[0].IsSet());
    EXPECT_FALSE(page.Retrieve());
    EXPECT_EQ("first", page.Stored());
    page.NextRow();
    page.Retrieve();
    EXPECT_TRUE(page.m_data->IsNull());
    page.NextRow();
    // "third" is read in two pieces: two characters with more to come, then the rest from offset 2
    // with no limit. Pieces are cut from the packed cell just as they are from a plain string.
    EXPECT_TRUE(page.Retrieve(0, 2));
    EXPECT_EQ("th", page.Stored());
    EXPECT_FALSE(page.Retrieve(2, -1));
    EXPECT_EQ("ird", page.Stored());
}

// A column that sets its numbers and, malformed, packed text as well is
// counted by its numbers: too few of them is refused, whatever the text.
TEST_F(DataRetrievers, PackedTextDoesNotCountForAnotherMember)
{
    OneColumnPage page(DRUNE_HS2_COLUMNAR, SQL_INTEGER, false, DRUNE_C_INT32);
    hs2::TColumn column = MakeColumn(DRUNE_C_INT32, {int64_t(1)});
    // The setter raises the flag, so both members are written and come back set. The four texts
    // match the row count of 4 while the single number does not.
    column.__set_stringVal(hs2::TStringColumn());
    column.stringVal.values = {"a", "b", "c", "d"};
    DecodePacked({column}, page.m_buffer);
    // These steps are done here and not through Start, because Start asserts that the move
    // succeeds and this one has to throw.
    page.m_buffer.m_rowCount = 4;
    page.m_buffer.NewRowSetFetched();
    try
    {
        page.m_buffer.MoveToNextNonEmptySubPage();
        ADD_FAILURE() << "no error";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DruneRowSetColumnTooShort", KeyOf(e));
        // The parameters are the column counted from 1, the cells it holds and the rows the page
        // claims. Had the packed text been counted, the column would have had its 4 cells and
        // passed.
        EXPECT_EQ((std::vector<std::string>{"1", "1", "4"}), ParamsOf(e));
    }
}

// A page whose column does not hold what its retriever reads is refused
// when it is prepared, before any cell is read past its list.
TEST_F(DataRetrievers, PagesThatDoNotMatchTheirColumnsAreRefused)
{
    OneColumnPage page(DRUNE_HS2_COLUMNAR, SQL_INTEGER, false, DRUNE_C_INT32);
    // Two cells against a row count of 4: reading rows 2 and 3 would run past the list.
    page.m_buffer.m_fetchResultsResp.results.columns = {MakeColumn(DRUNE_C_INT32, {int64_t(1), int64_t(2)})};
    page.m_buffer.m_rowCount = 4;
    page.m_buffer.NewRowSetFetched();
    try
    {
        page.m_buffer.MoveToNextNonEmptySubPage();
        ADD_FAILURE() << "no error";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DruneRowSetColumnTooShort", KeyOf(e));
        EXPECT_EQ((std::vector<std::string>{"1", "2", "4"}), ParamsOf(e));
    }
    // The count now matches, so the wrong member is the one thing left to refuse. A 64-bit column
    // is not accepted in place of a 32-bit one, and the error names the member that was expected.
    // The buffer is used again after its refusal, with a new page announced to it.
    page.m_buffer.m_fetchResultsResp.results.columns = {MakeColumn(DRUNE_C_INT64, {int64_t(1)})};
    page.m_buffer.m_rowCount = 1;
    page.m_buffer.NewRowSetFetched();
    try
    {
        page.m_buffer.MoveToNextNonEmptySubPage();
        ADD_FAILURE() << "no error";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DruneRowSetColumnMemberNotSet", KeyOf(e));
        EXPECT_EQ((std::vector<std::string>{"1", "i32Val"}), ParamsOf(e));
    }

    // Row-based pages have no preparers, so their shape is checked by a function that compares the
    // cells of each row with the expected number of columns.
    DruneRowSetBuffer rows;
    rows.m_fetchResultsResp.results.rows.resize(3);
    for (hs2::TRow& row : rows.m_fetchResultsResp.results.rows)
    {
        row.colVals.resize(2);
    }
    EXPECT_NO_THROW(CheckRowBasedCellCounts(rows, 2));
    rows.m_fetchResultsResp.results.rows[1].colVals.resize(1);
    try
    {
        CheckRowBasedCellCounts(rows, 2);
        ADD_FAILURE() << "no error";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DruneRowSetRowTooShort", KeyOf(e));
        // The row is counted from 1: index 1 is reported as row 2, holding 1 cell where 2 are
        // expected.
        EXPECT_EQ((std::vector<std::string>{"2", "1", "2"}), ParamsOf(e));
    }
}

// The outcome of a builder: the class it made, or the refusal's key and
// parameters.
template <class Make>
std::string Outcome(Make in_make)
{
    // Turning a refusal into one line of text lets two builders be compared with a single string
    // comparison, parameters included. An exception of another kind is not caught and fails the
    // test.
    try
    {
        return in_make();
    }
    catch (const ErrorException& e)
    {
        std::string text = "refused " + KeyOf(e);
        for (const std::string& parameter : ParamsOf(e))
        {
            text += " " + parameter;
        }
        return text;
    }
}

// Every (SQL type, source C type) pair through the three builders: the
// columnar retriever and preparer builders accept and refuse the same pairs
// with the same errors, and the matrices make 114 columnar retriever
// classes, 105 preparer classes and 112 row-based retriever classes.
TEST_F(DataRetrievers, BuildersAcceptAndRefuseTheSamePairs)
{
    using Tavro::Support::SingletonWrapperT;
    // One metadata object serves all pairs, since the builders are told the SQL type separately
    // and no cell is read here. That is also why a null listener will do.
    AutoPtr<SqlTypeMetadata> metadata =
        SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_VARCHAR);
    DruneResultSetCurrentRowContext context;
    DruneRowSetBuffer buffer;
    std::set<std::string> columnarClasses;
    std::set<std::string> rowBasedClasses;
    std::set<std::string> preparerClasses;
    int columnarAccepted = 0;
    // The loops run over plain numbers and not over named constants, 83 types by 16 sources, so
    // pairs the builders do not know are tried as well and must be refused alike.
    for (int type = 0; type <= 82; ++type)
    {
        for (int source = 0; source <= 15; ++source)
        {
            SCOPED_TRACE(testing::Message() << "SQL type " << type << ", source " << source);
            const TDWType sqlType = static_cast<TDWType>(type);
            std::string retrieverClass;
            const std::string retriever = Outcome([&]() {
                AutoPtr<IDruneDataRetriever> made(
                    CreateHS2DataRetriever(DRUNE_HS2_COLUMNAR, sqlType, source, *metadata, nullptr, context, 0));
                // typeid of the object, not of the pointer, gives the class that was really made.
                // The name is handed out through a captured variable because Outcome returns just
                // the text of the outcome.
                retrieverClass = typeid(*made).name();
                return std::string("accepted");
            });
            std::string preparerClass;
            const std::string preparer = Outcome([&]() {
                std::unique_ptr<IDruneTResultColPreparer> made(CreateHS2ColumnarPreparer(sqlType, source, buffer, 0));
                preparerClass = typeid(*made).name();
                return std::string("accepted");
            });
            // Both sides must agree in full. A pair with a retriever but no preparer would leave a
            // column that can be read but whose page is not checked or given its scratch slot.
            EXPECT_EQ(retriever, preparer);
            if ("accepted" == retriever)
            {
                ++columnarAccepted;
                columnarClasses.insert(retrieverClass);
                preparerClasses.insert(preparerClass);
            }
            const std::string rowBased = Outcome([&]() {
                AutoPtr<IDruneDataRetriever> made(
                    CreateHS2DataRetriever(DRUNE_HS2_ROW_BASED, sqlType, source, *metadata, nullptr, context, 0));
                // Reached when the builder did not throw, so refused pairs add no class to the
                // set.
                rowBasedClasses.insert(typeid(*made).name());
                return std::string("accepted");
            });
            // Row-based reading takes a subset of the columnar pairs.
            if ("accepted" == rowBased)
            {
                // The check goes one way: a pair may be columnar alone, but not row-based alone.
                EXPECT_EQ("accepted", retriever);
            }
        }
    }
    // The sets count distinct classes, not pairs: the 22 * 8 + 15 = 191 accepted columnar pairs
    // share 114 retriever classes. Adding or merging a class changes these numbers even when the
    // accepted pairs stay the same.
    EXPECT_EQ(114u, columnarClasses.size());
    EXPECT_EQ(105u, preparerClasses.size());
    EXPECT_EQ(112u, rowBasedClasses.size());
    // 22 SQL types that take the eight sources, and 15 date, time-stamp and
    // interval types that take text only.
    EXPECT_EQ(22 * 8 + 15, columnarAccepted);

    using namespace Tavro::Support;
    struct Refusal
    {
        DruneHS2TResultType m_form;
        TDWType m_type;
        int32_t m_source;
        std::string m_outcome;
    };
    // There are two kinds of refusal. A SQL type or source outside the matrix gives
    // "DruneUnknownType" with no parameters. A known type paired with a source it cannot be made
    // from gives both names, and an interval is named by its family: an hour interval appears as
    // INTERVAL_DAY_TIME_TYPE.
    const std::vector<Refusal> refusals = {
        {DRUNE_HS2_COLUMNAR, TDW_SQL_NUMERIC, DRUNE_C_STRING, "refused DruneUnknownType"},
        {DRUNE_HS2_COLUMNAR, TDW_SQL_TYPE_TIME, DRUNE_C_STRING, "refused DruneUnknownType"},
        {DRUNE_HS2_COLUMNAR, TDW_SQL_GUID, DRUNE_C_STRING, "refused DruneUnknownType"},
        {DRUNE_HS2_COLUMNAR, TDW_SQL_SINTEGER, DRUNE_C_UINT32, "refused DruneUnknownType"},
        {DRUNE_HS2_COLUMNAR, TDW_SQL_TYPE_DATE, DRUNE_C_INT32, "refused UnsupportedDataConversionError int32 DATE"},
        {DRUNE_HS2_COLUMNAR, TDW_SQL_TYPE_TIMESTAMP, DRUNE_C_UINT8,
         "refused UnsupportedDataConversionError uint8 TIMESTAMP"},
        {DRUNE_HS2_COLUMNAR, TDW_SQL_INTERVAL_HOUR, DRUNE_C_INT64,
         "refused UnsupportedDataConversionError int64 INTERVAL_DAY_TIME_TYPE"},
        {DRUNE_HS2_COLUMNAR, TDW_SQL_INTERVAL_YEAR, DRUNE_C_BINARY,
         "refused UnsupportedDataConversionError binary INTERVAL_YEAR_MONTH_TYPE"},
        {DRUNE_HS2_ROW_BASED, TDW_SQL_TYPE_DATE, DRUNE_C_INT32, "refused UnsupportedDataConversionError int32 DATE"},
        {DRUNE_HS2_ROW_BASED, TDW_SQL_LONGVARCHAR, DRUNE_C_STRING, "refused DruneUnknownType"},
        {DRUNE_HS2_ROW_BASED, TDW_SQL_BINARY, DRUNE_C_BINARY, "refused DruneUnknownType"},
        {DRUNE_HS2_ROW_BASED, TDW_SQL_INTERVAL_YEAR_TO_MONTH, DRUNE_C_STRING, "refused DruneUnknownType"},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(testing::Message() << "form " << r.m_form << ", SQL type " << r.m_type);
        EXPECT_EQ(r.m_outcome, Outcome([&]() {
                      AutoPtr<IDruneDataRetriever> made(
                          CreateHS2DataRetriever(r.m_form, r.m_type, r.m_source, *metadata, nullptr, context, 0));
                      return std::string("accepted");
                  }));
    }
}

// Every server type id, named or not, maps to the C type its values travel
// in: the fixed-width ones to their own, every other id to text.
TEST(SourceCTypes, EachServerTypeTravelsInItsCType)
{
    // The server's FLOAT travels as a double, like DOUBLE, so it shares that C type. A type absent
    // from this map is expected to arrive as text.
    const std::map<hs2::TTypeId::type, DruneCType> fixed = {
        {hs2::TTypeId::BOOLEAN_TYPE, DRUNE_C_BOOL},    {hs2::TTypeId::TINYINT_TYPE, DRUNE_C_INT8},
        {hs2::TTypeId::SMALLINT_TYPE, DRUNE_C_INT16},  {hs2::TTypeId::INT_TYPE, DRUNE_C_INT32},
        {hs2::TTypeId::BIGINT_TYPE, DRUNE_C_INT64},    {hs2::TTypeId::FLOAT_TYPE, DRUNE_C_DOUBLE64},
        {hs2::TTypeId::DOUBLE_TYPE, DRUNE_C_DOUBLE64}, {hs2::TTypeId::BINARY_TYPE, DRUNE_C_BINARY}};
    // Two ids are added by hand to the named ones, one negative and one large, so that ids without
    // a name are tried too. The set removes duplicates should either of them ever get a name.
    std::set<int> ids = {-1, 9999};
    // The names come from the map Thrift generates, so a server type added to the interface is
    // tested without a change here, and is expected to be text until it is listed above.
    for (const auto& named : hs2::_TTypeId_VALUES_TO_NAMES)
    {
        ids.insert(named.first);
    }
    for (const int id : ids)
    {
        const auto type = static_cast<hs2::TTypeId::type>(id);
        const auto found = fixed.find(type);
        SCOPED_TRACE(testing::Message() << "type id " << id);
        EXPECT_EQ(fixed.end() == found ? DRUNE_C_STRING : found->second, DruneSourceCTypeOf(type));
    }
}

} // namespace
