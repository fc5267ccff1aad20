// The implementation row descriptor answering from the columns of the test
// driver: the type fields of date-time, character, decimal and interval
// columns under ODBC 2 and 3 and with 2- and 4-byte wide characters, names,
// lengths the driver does not know, and the writes it refuses.
#include "DSI/IConnection.h"
#include "ODBC/StatementState2.h"
#include "TestColumns.h"
#include "TestDSIDriver.h"

#include "descriptor_testing.h"

#include <memory>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;

namespace {

// Every argument goes into the spec unchanged, and the name comes last. A test that cares only
// about the name therefore has to repeat the defaults 0, -1, -1 in front of it.
TestColumnSpec Column(int16_t in_type, uint32_t in_length = 0, int16_t in_precision = -1, int16_t in_scale = -1,
                      const std::string& in_name = "c")
{
    TestColumnSpec spec;
    spec.m_sqlType = in_type;
    spec.m_length = in_length;
    spec.m_precision = in_precision;
    spec.m_scale = in_scale;
    spec.m_name = in_name;
    return spec;
}

// Base fixture for the descriptor tests. The ODBC version is a constructor argument because it has
// to reach DescriptorTest before the member initialiser of m_statement asks for a statement.
class IrdTest : public DescriptorTest
{
protected:
    explicit IrdTest(uint32_t in_odbcVersion = 3) : DescriptorTest(in_odbcVersion) {}

    // Builds fresh columns and hands the descriptor a raw pointer to them. Ownership stays in
    // m_columns, since the descriptor goes on answering from the columns after this returns:
    // LengthsTheDriverDoesNotKnowAreNotReported changes the driver's answer without populating
    // again.
    ImplRowDescriptor& Populate(const std::vector<TestColumnSpec>& in_columns)
    {
        m_columns = std::make_unique<TestColumns>(*m_connection.GetDSIConnection(), in_columns);
        ImplRowDescriptor& ird = *m_statement.GetIRD();
        ird.PopulateRecords(m_columns.get());
        return ird;
    }

    // Runs after the DescriptorTest constructor, so the statement is made under the version passed
    // to it. The fixture holds only a reference.
    Statement& m_statement = NewStatement();
    std::unique_ptr<TestColumns> m_columns;
};

class Odbc2IrdTest : public IrdTest
{
protected:
    Odbc2IrdTest() : IrdTest(2) {}
};

// Null columns count as a populated descriptor with zero columns. The count starts at -1, so the
// expected 0 proves that the call wrote it.
TEST_F(IrdTest, AResultWithoutColumnsCountsZeroColumns)
{
    m_statement.GetIRD()->PopulateRecords(nullptr);
    StatementState2 prepared(&m_statement);
    int16_t count = -1;
    prepared.SQLNumResultCols(&count);
    EXPECT_EQ(0, count);
    // The same state object is asked again after the descriptor has been refilled, so the count
    // must come from the descriptor at each call and not from the first answer.
    Populate({Column(SQL_INTEGER), Column(SQL_VARCHAR, 10)});
    prepared.SQLNumResultCols(&count);
    EXPECT_EQ(2, count);
}

// Walks the descriptor through its states: never populated, populated without columns, populated
// with three, and reset. The first and the last must give the same HY007 error.
TEST_F(IrdTest, TheCountNeedsAPopulatedDescriptor)
{
    ImplRowDescriptor& ird = *m_statement.GetIRD();
    int16_t count = 0;
    ExpectOutcome(Get(ird, 0, SQL_DESC_COUNT, count), "HY007", "StmtNotPrep");
    ExpectOutcome(Get(ird, 1, SQL_DESC_CONCISE_TYPE, count), "HY007", "StmtNotPrep");
    // Populating with null ends the HY007 state, but the header count then answers SQL_NO_DATA.
    // SQLNumResultCols reports 0 for the same descriptor content.
    ird.PopulateRecords(nullptr);
    EXPECT_EQ(SQL_NO_DATA, Get(ird, 0, SQL_DESC_COUNT, count).m_rc);
    Populate({Column(SQL_INTEGER), Column(SQL_INTEGER), Column(SQL_INTEGER)});
    EXPECT_EQ(3, Read<int16_t>(ird, 0, SQL_DESC_COUNT));
    // With three columns, record 4 lies past the end and is no data, while record 0 is the
    // bookmark record and gives an error for a column field.
    EXPECT_EQ(SQL_NO_DATA, Get(ird, 4, SQL_DESC_CONCISE_TYPE, count).m_rc);
    ExpectOutcome(Get(ird, 0, SQL_DESC_CONCISE_TYPE, count), "07009", "BookmarkColumnNotSupported");
    ird.Reset();
    ExpectOutcome(Get(ird, 0, SQL_DESC_COUNT, count), "HY007", "StmtNotPrep");
}

// The concise type stays the timestamp code, while the verbose type is SQL_DATETIME with a
// subcode. The fraction digits, 6, appear as both precision and scale. The octet length is that of
// the C timestamp structure: six 2-byte fields and a 4-byte fraction, 12 + 4 = 16.
TEST_F(IrdTest, ATimestampColumnIsADatetimeWithItsFraction)
{
    ImplRowDescriptor& ird = Populate({Column(SQL_TYPE_TIMESTAMP, 0, 6)});
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, Read<int16_t>(ird, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, Read<int16_t>(ird, 1, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_CODE_TIMESTAMP, Read<int16_t>(ird, 1, SQL_DESC_DATETIME_INTERVAL_CODE));
    EXPECT_EQ(6, Read<int16_t>(ird, 1, SQL_DESC_PRECISION));
    EXPECT_EQ(6, Read<int16_t>(ird, 1, SQL_DESC_SCALE));
    EXPECT_EQ(16, Read<int64_t>(ird, 1, SQL_DESC_OCTET_LENGTH));
}

// The column is declared with the same ODBC 3 code as in the test above. Only the concise type
// changes with the application's version; the verbose type stays SQL_DATETIME.
TEST_F(Odbc2IrdTest, AnOdbc2ApplicationSeesTheOldTimestampCode)
{
    ImplRowDescriptor& ird = Populate({Column(SQL_TYPE_TIMESTAMP, 0, 6)});
    EXPECT_EQ(SQL_TIMESTAMP, Read<int16_t>(ird, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, Read<int16_t>(ird, 1, SQL_DESC_TYPE));
}

// Octet lengths of wide columns follow the driver manager's encoding: 10 characters are 20 bytes
// with 2-byte units and 40 with 4-byte units. The narrow column of the same length stays at 10.
TEST_F(IrdTest, CharacterColumnsTakeTheCodeUnitsTheApplicationReceives)
{
    ImplRowDescriptor& ird = Populate({Column(SQL_WCHAR, 10), Column(SQL_CHAR, 10), Column(SQL_CHAR, 40000)});
    EXPECT_EQ(10 * ODBCTestEnvironment::CodeUnitBytes(), Read<int64_t>(ird, 1, SQL_DESC_OCTET_LENGTH));
    EXPECT_EQ(10 * ODBCTestEnvironment::CodeUnitBytes(), Read<int64_t>(ird, 1, SQL_COLUMN_LENGTH));
    EXPECT_EQ(10, Read<int64_t>(ird, 2, SQL_DESC_OCTET_LENGTH));
    // 40000 does not fit the 16-bit precision field, whose maximum is 32767, and would wrap to
    // -25536. The descriptor answers 0 there and gives the full value in the 64-bit length.
    EXPECT_EQ(0, Read<int16_t>(ird, 3, SQL_DESC_PRECISION));
    EXPECT_EQ(40000, Read<int64_t>(ird, 3, SQL_DESC_LENGTH));
    EXPECT_EQ(10, Read<int16_t>(ird, 2, SQL_DESC_PRECISION));
}

// The spec's length is left at 0, so the 18 read as length can only come from the precision. The
// radix of 10 says that precision and scale count decimal digits.
TEST_F(IrdTest, ADecimalColumnReportsPrecisionAsItsLength)
{
    ImplRowDescriptor& ird = Populate({Column(SQL_DECIMAL, 0, 18, 4)});
    EXPECT_EQ(18, Read<int64_t>(ird, 1, SQL_DESC_LENGTH));
    EXPECT_EQ(18, Read<int16_t>(ird, 1, SQL_DESC_PRECISION));
    EXPECT_EQ(18, Read<int32_t>(ird, 1, SQL_COLUMN_PRECISION));
    EXPECT_EQ(4, Read<int16_t>(ird, 1, SQL_DESC_SCALE));
    EXPECT_EQ(10, Read<int32_t>(ird, 1, SQL_DESC_NUM_PREC_RADIX));
}

// For an interval the spec's length carries the leading precision, 2, and its precision the
// fractional digits, 6. The spec's scale stays at -1, so the 6 read through SQL_DESC_SCALE is
// derived from the precision.
TEST_F(IrdTest, AnIntervalColumnReportsItsLeadingAndFractionalPrecisions)
{
    ImplRowDescriptor& ird = Populate({Column(SQL_INTERVAL_DAY_TO_SECOND, 2, 6)});
    EXPECT_EQ(2, Read<int32_t>(ird, 1, SQL_DESC_DATETIME_INTERVAL_PRECISION));
    EXPECT_EQ(6, Read<int16_t>(ird, 1, SQL_DESC_SCALE));
    EXPECT_EQ(SQL_INTERVAL, Read<int16_t>(ird, 1, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_CODE_DAY_TO_SECOND, Read<int16_t>(ird, 1, SQL_DESC_DATETIME_INTERVAL_CODE));
}

TEST_F(IrdTest, NamesComeFromTheColumnAndAreCutToTheBuffer)
{
    ImplRowDescriptor& ird = Populate({Column(SQL_INTEGER, 0, -1, -1, ""), Column(SQL_INTEGER, 0, -1, -1, "amount")});
    WideBuffer name(16);
    int32_t length = -1;
    // The buffer size is in bytes here, so 32 covers all 16 units of a 2-byte encoding and half of
    // them in a 4-byte one. An empty name is still a success, with length 0, and shows as
    // SQL_UNNAMED.
    ASSERT_EQ(SQL_SUCCESS, ird.SQLGetDescFieldW(1, SQL_DESC_NAME, name.Data(), 32, &length));
    EXPECT_EQ("", name.Text());
    EXPECT_EQ(0, length);
    EXPECT_EQ(SQL_UNNAMED, Read<int16_t>(ird, 1, SQL_DESC_UNNAMED));
    EXPECT_EQ(SQL_NAMED, Read<int16_t>(ird, 2, SQL_DESC_UNNAMED));

    // Four units leave room for three characters and the terminator, so "amount" is cut to "amo"
    // with warning 01004. The length still reports the whole name in bytes: 12 with 2-byte units,
    // 24 with 4-byte units.
    WideBuffer cut(4);
    const int16_t rc =
        ird.SQLGetDescFieldW(2, SQL_DESC_NAME, cut.Data(), 4 * ODBCTestEnvironment::CodeUnitBytes(), &length);
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, OutcomeOf(ird, rc).m_rc);
    EXPECT_EQ("01004", OutcomeOf(ird, rc).m_state);
    EXPECT_EQ("amo", cut.Text());
    EXPECT_EQ(6 * ODBCTestEnvironment::CodeUnitBytes(), length);

    // SQLGetDescRecW counts characters where SQLGetDescFieldW counts bytes, so the size is 16 and
    // the name length 6 in either encoding. The outputs passed as null are skipped.
    WideBuffer record(16);
    int16_t nameLength = 0;
    int16_t nullable = -1;
    ASSERT_EQ(SQL_SUCCESS, ird.SQLGetDescRecW(2, record.Data(), 16, &nameLength, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, &nullable));
    EXPECT_EQ("amount", record.Text());
    EXPECT_EQ(6, nameLength);
    EXPECT_EQ(SQL_NULLABLE, nullable);
}

TEST_F(IrdTest, LengthsTheDriverDoesNotKnowAreNotReported)
{
    ImplRowDescriptor& ird = Populate({Column(SQL_VARCHAR, 20)});
    // The flag is static and is switched after the descriptor was populated, so the reads below
    // show that lengths are asked for on demand. Display size and octet length become
    // SQL_NO_TOTAL, but SQL_DESC_LENGTH becomes 0.
    TestDriverScript::s_lengthUnknown = true;
    EXPECT_EQ(SQL_NO_TOTAL, Read<int64_t>(ird, 1, SQL_DESC_DISPLAY_SIZE));
    EXPECT_EQ(SQL_NO_TOTAL, Read<int64_t>(ird, 1, SQL_DESC_OCTET_LENGTH));
    EXPECT_EQ(0, Read<int64_t>(ird, 1, SQL_DESC_LENGTH));
    // Clearing the flag brings the length back to 20 without repopulating, and keeps the static
    // setting from outlasting the test.
    TestDriverScript::s_lengthUnknown = false;
    EXPECT_EQ(20, Read<int64_t>(ird, 1, SQL_DESC_LENGTH));
}

// Checks that each field listed succeeds for each type; the values are not compared, apart from
// the concise type. The trace and the streamed field number identify the failing pair.
TEST_F(IrdTest, EveryTypeAnswersEveryStandardField)
{
    const std::vector<TestColumnSpec> columns = TestColumns::EverySqlType();
    ImplRowDescriptor& ird = Populate(columns);
    const int16_t fields[] = {SQL_DESC_CONCISE_TYPE,
                              SQL_COLUMN_LENGTH,
                              SQL_COLUMN_PRECISION,
                              SQL_COLUMN_SCALE,
                              SQL_DESC_DISPLAY_SIZE,
                              SQL_DESC_UNSIGNED,
                              SQL_DESC_FIXED_PREC_SCALE,
                              SQL_DESC_UPDATABLE,
                              SQL_DESC_AUTO_UNIQUE_VALUE,
                              SQL_DESC_CASE_SENSITIVE,
                              SQL_DESC_SEARCHABLE,
                              SQL_DESC_NUM_PREC_RADIX,
                              SQL_DESC_TYPE,
                              SQL_DESC_LENGTH,
                              SQL_DESC_PRECISION,
                              SQL_DESC_SCALE,
                              SQL_DESC_DATETIME_INTERVAL_CODE,
                              SQL_DESC_NULLABLE,
                              SQL_DESC_UNNAMED,
                              SQL_DESC_OCTET_LENGTH,
                              16385,
                              16386,
                              16387};
    for (size_t i = 0; i < columns.size(); ++i)
    {
        // Records count from 1, as record 0 is the bookmark, so columns[i] is record i + 1.
        const int16_t record = static_cast<int16_t>(i + 1);
        SCOPED_TRACE(columns[i].m_name);
        for (int16_t field : fields)
        {
            int64_t value = 0;
            EXPECT_EQ(SQL_SUCCESS, Get(ird, record, field, value).m_rc) << field;
        }
        // The fixture runs as ODBC 3, so the code comes back as declared, without the change to
        // the old date-time codes.
        EXPECT_EQ(columns[i].m_sqlType, Read<int16_t>(ird, record, SQL_DESC_CONCISE_TYPE));
        WideBuffer typeName(64);
        EXPECT_EQ(SQL_SUCCESS, ird.SQLGetDescFieldW(record, SQL_DESC_TYPE_NAME, typeName.Data(), 128, nullptr));
    }
}

// The status array and rows-processed pointers are accepted. Count, column fields, whole-record
// writes and a copy into this descriptor are all refused with HY016.
TEST_F(IrdTest, OnlyTheTwoHeaderPointersCanBeWritten)
{
    ImplRowDescriptor& ird = Populate({Column(SQL_INTEGER)});
    uint16_t statuses[2] = {};
    EXPECT_EQ(SQL_SUCCESS, Set(ird, 0, SQL_DESC_ARRAY_STATUS_PTR, statuses).m_rc);
    EXPECT_EQ(static_cast<void*>(statuses), Read<void*>(ird, 0, SQL_DESC_ARRAY_STATUS_PTR));
    // Nothing is fetched in this test, so the array serves merely as an address to store.
    EXPECT_EQ(SQL_SUCCESS, Set(ird, 0, SQL_DESC_ROWS_PROCESSED_PTR, statuses).m_rc);
    ExpectOutcome(SetNumber(ird, 0, SQL_DESC_COUNT, 1), "HY016", "CannotModImpRowDesc");
    ExpectOutcome(SetNumber(ird, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER), "HY016", "CannotModImpRowDesc");
    ExpectOutcome(OutcomeOf(ird, ird.SQLSetDescRec(1, SQL_INTEGER, 0, 4, 0, 0, nullptr, nullptr, nullptr)), "HY016",
                  "CannotModImpRowDesc");
    ExpectOutcome(OutcomeOf(ird, ird.SQLCopyDesc(m_statement.GetARD())), "HY016", "CannotModImpRowDesc");
    uint64_t size = 0;
    ExpectOutcome(Get(ird, 0, SQL_DESC_ARRAY_SIZE, size), "HY091", "InvalidDescFieldIdent");
    int16_t value = 0;
    for (int16_t field : {SQL_DESC_ROWVER, SQL_DESC_PARAMETER_TYPE})
    {
        ExpectOutcome(Get(ird, 1, field, value), "HY091", "InvalidDescFieldIdent");
    }
    // The same field gives HY091 on record 1 and no data on record 2: with one column, the record
    // range is decided before the field is judged.
    EXPECT_EQ(SQL_NO_DATA, Get(ird, 2, SQL_DESC_ROWVER, value).m_rc);
}

} // namespace
