// The diagnostic area of a handle: posting, SQLSTATE forms, order, the two
// reading functions, the header, truncation warnings and the row mapper.
#include "DSI/DSIRowCountResult.h"
#include "DSI/ExecutedSQLInfo.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/ParameterSets.h"
#include "Support/DMCharacteristics.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"

#include "AllocationCounting.h"
#include "dm_fake_library.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CountingMessageSource;
using FerrowTest::ODBCTestEnvironment;
using FerrowTest::W;
using FerrowTest::WideBuffer;

namespace {

// What SQLGetDiagRec and SQLGetDiagField tell of one record.
struct Record
{
    // The state as the application sees it, so in its ODBC 2.x form if it was posted under version
    // 2.
    std::string state;
    int32_t native;
    std::string message;
    // 64 bits wide because the driver stores a row number as SQLLEN; the column number is a 32-bit
    // SQLINTEGER. A narrower field would be overrun by the read.
    int64_t row;
    int32_t column;
};

class DiagManagerTest : public ::testing::Test
{
protected:
    DiagManagerTest() : m_diag(m_source, tavro_wstring(), tavro_wstring()) {}

    // Reads the header's record count. It starts at -1 so that a call that stores nothing cannot
    // look like an empty area.
    int32_t Count()
    {
        int32_t count = -1;
        EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr));
        return count;
    }

    // in_record is 1-based and counts in reading order, which is by row and rank and not by time
    // of posting. A record beyond the last, or a message of 512 characters or more, fails the
    // expectations inside.
    Record Read(int16_t in_record)
    {
        Record record{};
        // Five characters of SQLSTATE and the terminator.
        WideBuffer state(6);
        WideBuffer message(512);
        EXPECT_EQ(SQL_SUCCESS,
                  m_diag.SQLGetDiagRecW(in_record, state.Data(), &record.native, message.Data(), 512, nullptr));
        record.state = state.Text();
        record.message = message.Text();
        EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagFieldW(in_record, SQL_DIAG_ROW_NUMBER, &record.row, 0, nullptr));
        EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagFieldW(in_record, SQL_DIAG_COLUMN_NUMBER, &record.column, 0, nullptr));
        return record;
    }

    // Asks for the count again on each round, which is sound only because reading neither adds nor
    // removes records.
    std::vector<std::string> States()
    {
        std::vector<std::string> states;
        for (int16_t i = 1; i <= Count(); ++i)
        {
            states.push_back(Read(i).state);
        }
        return states;
    }

    std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (int16_t i = 1; i <= Count(); ++i)
        {
            messages.push_back(Read(i).message);
        }
        return messages;
    }

    // For short texts only. The field function takes its buffer length in bytes, unlike
    // SQLGetDiagRecW, hence the 64 characters times the unit size.
    std::string StringField(int16_t in_record, int16_t in_field)
    {
        WideBuffer buffer(64);
        EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagFieldW(in_record, in_field, buffer.Data(),
                                                       static_cast<int16_t>(64 * Unit()), nullptr));
        return buffer.Text();
    }

    // Bytes per wide character, taken from the test environment. Lengths in bytes are written as
    // multiples of it, so the tests do not assume a width of two.
    static int Unit() { return ODBCTestEnvironment::CodeUnitBytes(); }

    // Must stay declared before m_diag, whose constructor receives it: members are built in the
    // order of declaration.
    CountingMessageSource m_source;
    DiagManager m_diag;
};

// Rows first (-2 and -1 before every row), then rank: transaction failures,
// other errors, ODBC-defined warnings, class 02, ISO warnings; ISO states
// above ODBC-defined ones; explicit states ranked by their placeholder.
TEST_F(DiagManagerTest, RecordsAreReadInRowAndRankOrder)
{
    // The number at the end of each line is the rank the record should get. The posting order is
    // mixed on purpose; a lower row is read first, and within one row the higher rank.
    m_diag.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("RowOne"), 1, -1);                           // 201, row 1
    m_diag.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, W("Trunc"), -1, -1);               // 1
    m_diag.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("General"), -1, -1);                         // 201
    m_diag.PostPreformattedWarning(SQLState("02000"), 0, W("NoData"), -1, -1);                      // 100
    m_diag.PostError(DIAG_TRANSACTION_ROLLED_BACK, ODBC_ERROR, W("RolledBack"), -1, -1);            // 250
    m_diag.PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, W("Changed"), -1, -1);                     // 200
    m_diag.PostError(DIAG_SERIALIZATION_FAILURE, ODBC_ERROR, W("Serialization"), -1, -1);           // 251
    m_diag.PostPreformattedError(DIAG_COMM_LINK_FAILURE, 0, W("LinkByState"), -1, -1);              // 200
    // The same kind of failure as the line above, but given as a state text instead of a key. It
    // ranks 201 instead of 200 and so lands one group earlier.
    m_diag.PostPreformattedError(SQLState("08S01"), 0, W("LinkExplicit"), -1, -1);                 // 201
    m_diag.PostError(DIAG_SERIALIZATION_FAILURE, ODBC_ERROR, W("UnknownRow"), -2, -1);              // row -2

    // Records of one row and rank may come in any order among themselves.
    const std::vector<std::set<std::string>> expected{{"[en-US] UnknownRow"},
                                                      {"[en-US] Serialization"},
                                                      {"[en-US] RolledBack"},
                                                      {"LinkExplicit", "[en-US] General"},
                                                      {"LinkByState", "[en-US] Changed"},
                                                      {"NoData"},
                                                      {"[en-US] Trunc"},
                                                      {"[en-US] RowOne"}};
    const std::vector<std::string> read = Messages();
    // The messages read are cut into sets of the expected sizes, so that the order within a group
    // does not matter while the order of the groups does.
    std::vector<std::set<std::string>> grouped;
    size_t at = 0;
    for (const std::set<std::string>& group : expected)
    {
        // Stops the test before the iterators below could run past the end when too few records
        // were read.
        ASSERT_LE(at + group.size(), read.size());
        grouped.emplace_back(read.begin() + static_cast<long>(at), read.begin() + static_cast<long>(at + group.size()));
        at += group.size();
    }
    // The group sizes add up to 10, the number of records posted; a surplus record would be
    // noticed here.
    EXPECT_EQ(read.size(), at);
    EXPECT_EQ(expected, grouped);
}

TEST_F(DiagManagerTest, AnODBC2ApplicationSeesTwoXStatesAlsoInTheOrder)
{
    // Has to come before the posts, since each record takes the form of the version in force when
    // it is posted.
    m_diag.SetODBCVersion(2);
    m_diag.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, W("Trunc"), -1, -1); // 01004, rank 1
    // Reads as 01000 but keeps the rank of the ODBC-defined 01S07, so it comes before 01004 in the
    // list below.
    m_diag.PostWarning(DIAG_FRACTIONAL_TRUNC, ODBC_ERROR, W("Fraction"), -1, -1);     // 01S07 -> 01000, rank 200
    m_diag.PostError(DIAG_TABLE_OR_VIEW_NOT_FOUND, ODBC_ERROR, W("Table"), 1, -1);    // 42S02 -> S0002
    m_diag.PostError(DIAG_CONN_TIMEOUT_EXPIRED, ODBC_ERROR, W("Timeout"), 2, -1);     // HYT01 -> S1T01
    m_diag.PostError(DIAG_COMMIT_CONSTRAINT_VIOLATION, ODBC_ERROR, W("Commit"), 3, -1); // 40002 -> S1000
    m_diag.PostError(SQLState("HY000"), ODBC_ERROR, W("Explicit"), 4, -1);             // kept as given
    m_diag.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("General"), -1, -1);            // S1000, rank 201

    // Row -1 comes first with ranks 201, 200 and 1, then rows 1 to 4 whatever their rank. The last
    // entry shows that a state given as text is not translated.
    EXPECT_EQ(std::vector<std::string>({"S1000", "01000", "01004", "S0002", "S1T01", "S1000", "HY000"}), States());
    // The search goes by the 3.x state, even though this record now reads as 01000.
    EXPECT_TRUE(m_diag.HasRecordWithODBC3xState(SQLState("01S07")));
    EXPECT_TRUE(m_diag.HasRecordWithODBC3xState(SQLState("42S02")));
    EXPECT_FALSE(m_diag.HasRecordWithODBC3xState(SQLState("42S22")));

    // The form is fixed when posted.
    m_diag.SetODBCVersion(380);
    EXPECT_EQ("S0002", Read(4).state);
    m_diag.PostError(DIAG_TABLE_OR_VIEW_NOT_FOUND, ODBC_ERROR, W("Table"), 9, -1);
    // Row 9 sorts after the seven earlier records, so the new one is number 8. It has the 3.x form
    // while record 4 keeps its old one.
    EXPECT_EQ("42S02", Read(8).state);
}

// An internal exception counts as an error and never as a warning. Its state follows the
// application's version, while both origin fields name the ISO standard even when the state reads
// S1000.
TEST_F(DiagManagerTest, InternalErrorsReadAsGeneralErrorsInEitherVersion)
{
    ODBCInternalException error(W("AttrTypeNotSupported"));
    m_diag.SetODBCVersion(2);
    m_diag.PostError(error);
    EXPECT_EQ("S1000", Read(1).state);
    EXPECT_EQ("ISO 9075", StringField(1, SQL_DIAG_SUBCLASS_ORIGIN));
    EXPECT_EQ("ISO 9075", StringField(1, SQL_DIAG_CLASS_ORIGIN));
    EXPECT_TRUE(m_diag.HasError());
    EXPECT_FALSE(m_diag.HasWarning());

    // Affects only the warning posted next; the error above stays S1000.
    m_diag.SetODBCVersion(3);
    m_diag.PostWarning(DIAG_INVALID_CONN_STR_ATTR, ODBC_ERROR, W("ConnStr"), -1, -1);
    EXPECT_TRUE(m_diag.HasWarning());
    EXPECT_TRUE(m_diag.HasRecordWithODBC3xState(SQLState("01S00")));
    // S1000 (rank 201) is read before 01S00 (ODBC-defined, 200).
    EXPECT_EQ("01S00", Read(2).state);
    // The subclass 01S00 is defined by ODBC, which is why this origin differs from the ISO one of
    // the first record.
    EXPECT_EQ("ODBC 3.0", StringField(2, SQL_DIAG_SUBCLASS_ORIGIN));
}

TEST_F(DiagManagerTest, EachPostingFormTakesItsTextCodeRowAndColumn)
{
    // The five posts use rows 3 to 7 in ascending order. Rows sort before ranks, so the records
    // are read back in posting order although errors and warnings are mixed. The parameter 7 ends
    // up in the message as "Range: 7".
    m_diag.PostError(DIAG_NUMERIC_VAL_OUT_OF_RANGE, ODBC_ERROR, W("Range"), std::vector<tavro_wstring>{W("7")}, 3, 2);
    m_diag.PostPreformattedError(DIAG_GENERAL_ERROR, 4711, W("As given"), 4, 1);
    // Carries a finished text and its own native code 12, and both are kept; only its cursor state
    // gives way to the one passed to PostWarning.
    ErrorException withText(true, DIAG_INVALID_CURSOR_STATE, 12, W("Formatted"), 5, 5);
    m_diag.PostWarning(withText, DIAG_FRACTIONAL_TRUNC); // the state given wins
    // Cell conditions go through one posting method whether they are warnings or errors; the state
    // comes from the key each of them carries.
    DataWarningOrError cellWarning(false, DIAG_STR_RIGHT_TRUNC_WARNING, W("Cell"), 6, 3);
    m_diag.PostDataWarningOrError(cellWarning);
    DataWarningOrError cellError(true, DIAG_INDICATOR_VAR_REQUIRED, W("NullIndPtrNotSupplied"), 7, 4);
    m_diag.PostDataWarningOrError(cellError);

    const Record range = Read(1);
    EXPECT_EQ("22003", range.state);
    EXPECT_EQ("[en-US] Range: 7", range.message);
    // ODBC_ERROR as the native code means that the code is taken from the message source. The
    // preformatted post below keeps its 4711 instead.
    EXPECT_EQ(CountingMessageSource::NATIVE_CODE, range.native);
    EXPECT_EQ(3, range.row);
    EXPECT_EQ(2, range.column);

    const Record given = Read(2);
    EXPECT_EQ("HY000", given.state);
    EXPECT_EQ("As given", given.message);
    EXPECT_EQ(4711, given.native);

    const Record formatted = Read(3);
    EXPECT_EQ("01S07", formatted.state);
    EXPECT_EQ("Formatted", formatted.message);
    EXPECT_EQ(12, formatted.native);
    EXPECT_EQ(5, formatted.row);

    EXPECT_EQ("01004", Read(4).state);
    EXPECT_EQ("[en-US] Cell", Read(4).message);
    EXPECT_EQ(3, Read(4).column);
    EXPECT_EQ("22002", Read(5).state);
    EXPECT_EQ(7, Read(5).row);
    EXPECT_TRUE(m_diag.HasError());
    EXPECT_TRUE(m_diag.HasWarning());
}

// Uses a manager of its own on the project's real message source, because m_diag is tied to the
// counting fake. The exception carries only a key, so text and native code 1002 have to be found
// in the files.
TEST_F(DiagManagerTest, TextsComeFromTheProjectsMessageFiles)
{
    DiagManager real(ODBCTestEnvironment::MessageSource(), tavro_wstring(), tavro_wstring());
    ErrorException tooMany(DIAG_HANDLE_LIMIT_EXCEEDED, ODBC_ERROR, W("TooManyHandles"));
    real.PostError(tooMany);
    WideBuffer state(6);
    WideBuffer message(256);
    int32_t native = 0;
    ASSERT_EQ(SQL_SUCCESS, real.SQLGetDiagRecW(1, state.Data(), &native, message.Data(), 256, nullptr));
    EXPECT_EQ("HY014", state.Text());
    EXPECT_NE(std::string::npos, message.Text().find("limit on the number of handles")) << message.Text();
    EXPECT_EQ(1002, native);
}

// Record numbers, lengths and identifiers at their edges; reading changes
// nothing.
TEST_F(DiagManagerTest, ReadingAtTheEdges)
{
    int32_t count = -1;
    // The count is a header field, so the record number is ignored, even when it is negative or
    // beyond the last record.
    for (int16_t record : {-1, 0, 1, 5})
    {
        EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagFieldW(record, SQL_DIAG_NUMBER, &count, 0, nullptr));
        EXPECT_EQ(0, count);
    }
    // In an empty area record 1 is merely absent, which is SQL_NO_DATA. Numbers below 1 can never
    // name a record for this function and are errors.
    EXPECT_EQ(SQL_NO_DATA, m_diag.SQLGetDiagRecW(1, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(SQL_ERROR, m_diag.SQLGetDiagRecW(0, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(SQL_ERROR, m_diag.SQLGetDiagRecW(-1, nullptr, nullptr, nullptr, 0, nullptr));

    // Ten characters, the base of all the lengths checked below.
    m_diag.PostPreformattedError(DIAG_GENERAL_ERROR, 9, W("0123456789"), -1, -1);

    struct FieldCase
    {
        int16_t record;
        int16_t field;
        int16_t bufferLength;
        SQLRETURN expected;
    };
    // For a record beyond the last, SQL_NO_DATA takes precedence: the return code field is an
    // error for records 0 and 1 but not for 2. A record field asked of record 0 is an error, and
    // so is a negative length for text, header text included. Length 0 with a buffer present
    // counts as a cut.
    const FieldCase fields[] = {{1, SQL_DIAG_RETURNCODE, 0, SQL_ERROR},   {0, SQL_DIAG_RETURNCODE, 0, SQL_ERROR},
                                {2, SQL_DIAG_RETURNCODE, 0, SQL_NO_DATA}, {1, 999, 0, SQL_ERROR},
                                {0, SQL_DIAG_MESSAGE_TEXT, 100, SQL_ERROR}, {2, SQL_DIAG_SQLSTATE, 100, SQL_NO_DATA},
                                {1, SQL_DIAG_MESSAGE_TEXT, -1, SQL_ERROR}, {1, SQL_DIAG_MESSAGE_TEXT, 0, SQL_SUCCESS_WITH_INFO},
                                {1, SQL_DIAG_DYNAMIC_FUNCTION, -2, SQL_ERROR}};
    for (const FieldCase& c : fields)
    {
        WideBuffer buffer(32);
        EXPECT_EQ(c.expected, m_diag.SQLGetDiagFieldW(c.record, c.field, buffer.Data(), c.bufferLength, nullptr))
            << c.record << " " << c.field << " " << c.bufferLength;
    }

    // Cut: terminated, full length in characters, with information.
    WideBuffer shortText(5);
    int16_t length = 0;
    // Five characters of room hold "0123" and the terminator, while the length still tells all 10.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_diag.SQLGetDiagRecW(1, nullptr, nullptr, shortText.Data(), 5, &length));
    EXPECT_EQ("0123", shortText.Text());
    EXPECT_EQ(10, length);
    // No text buffer: the length only.
    length = 0;
    // A null buffer asks for the length alone and is plain success, unlike the real buffer of
    // length 0 in the table above.
    EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagRecW(1, nullptr, nullptr, nullptr, 0, &length));
    EXPECT_EQ(10, length);
    // As a field the length counts bytes.
    WideBuffer field(32);
    EXPECT_EQ(SQL_SUCCESS,
              m_diag.SQLGetDiagFieldW(1, SQL_DIAG_MESSAGE_TEXT, field.Data(), static_cast<int16_t>(32 * Unit()), &length));
    EXPECT_EQ("0123456789", field.Text());
    EXPECT_EQ(10 * Unit(), length);

    EXPECT_EQ("", StringField(1, SQL_DIAG_CONNECTION_NAME));
    EXPECT_EQ("", StringField(1, SQL_DIAG_SERVER_NAME));
    EXPECT_EQ("HY000", StringField(1, SQL_DIAG_SQLSTATE));
    int32_t native = 0;
    EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagFieldW(1, SQL_DIAG_NATIVE, &native, 0, nullptr));
    EXPECT_EQ(9, native);

    // Nothing of the above was posted or cleared.
    EXPECT_EQ(1, Count());
    EXPECT_TRUE(m_diag.HasError());
    EXPECT_FALSE(m_diag.HasWarning());
}

// A result with a given row count, type and statement kind.
class ScriptedResult : public Tavro::DSI::DSISimpleRowCountResult
{
public:
    // The statement kind is the same for both result types, so only the count and the type vary
    // between the cases.
    ScriptedResult(uint64_t in_count, Tavro::DSI::DSIResultType in_type)
        : DSISimpleRowCountResult(in_count), m_type(in_type), m_info(4, W("SELECT CURSOR"))
    {
    }

    // Decides which of the two header counts OnNewResult fills.
    Tavro::DSI::DSIResultType GetResultType() override { return m_type; }
    // Returns a reference to the member, so it is valid only as long as the result lives.
    const Tavro::DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override { return m_info; }

private:
    Tavro::DSI::DSIResultType m_type;
    Tavro::DSI::ExecutedSQLInfo m_info;
};

TEST_F(DiagManagerTest, HeaderFromRowCountsAndResultSets)
{
    // Each case expects the count in the field that fits its result type and -1 in the other.
    struct Case
    {
        uint64_t count;
        Tavro::DSI::DSIResultType type;
        int64_t rowCount;
        int64_t cursorRowCount;
    };
    // This is 2 to the power of 63, the first count that the signed header field cannot hold. It
    // has to be reported as -1, not as a negative number from wrapping.
    const uint64_t aboveSigned = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    const Case cases[] = {{5, Tavro::DSI::ROW_COUNT, 5, -1},
                          {12, Tavro::DSI::RESULT_SET, -1, 12},
                          {aboveSigned, Tavro::DSI::ROW_COUNT, -1, -1},
                          {aboveSigned, Tavro::DSI::RESULT_SET, -1, -1},
                          {Tavro::DSI::IResult::ROW_COUNT_UNKNOWN, Tavro::DSI::RESULT_SET, -1, -1}};
    for (const Case& c : cases)
    {
        ScriptedResult result(c.count, c.type);
        // One manager serves all the cases, so each new result has to replace the whole header:
        // after the first case the row count is 5, and the second must turn it into -1.
        m_diag.OnNewResult(result);
        // Zero is expected in none of the cases, so a field that is not written is noticed.
        int64_t rowCount = 0;
        int64_t cursorRowCount = 0;
        int32_t code = 0;
        EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr));
        EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagFieldW(0, SQL_DIAG_CURSOR_ROW_COUNT, &cursorRowCount, 0, nullptr));
        EXPECT_EQ(SQL_SUCCESS, m_diag.SQLGetDiagFieldW(0, SQL_DIAG_DYNAMIC_FUNCTION_CODE, &code, 0, nullptr));
        EXPECT_EQ(c.rowCount, rowCount) << c.count;
        EXPECT_EQ(c.cursorRowCount, cursorRowCount) << c.count;
        EXPECT_EQ(4, code);
        EXPECT_EQ("SELECT CURSOR", StringField(0, SQL_DIAG_DYNAMIC_FUNCTION));
    }
}

// Clear resets the header only together with records. A caller that wants the header gone without
// having posted anything needs OnNoResult.
TEST_F(DiagManagerTest, ClearKeepsTheHeaderWhenNothingWasPosted)
{
    ScriptedResult result(5, Tavro::DSI::ROW_COUNT);
    m_diag.OnNewResult(result);
    // No record exists yet, so this leaves the row count at 5.
    m_diag.Clear();
    int64_t rowCount = 0;
    m_diag.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr);
    EXPECT_EQ(5, rowCount);

    // This record is what makes the next Clear reset the header as well; the count then goes from
    // 5 to 0.
    m_diag.PostPreformattedWarning(DIAG_GENERAL_WARNING, 0, W("w"), -1, -1);
    m_diag.Clear();
    m_diag.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr);
    EXPECT_EQ(0, rowCount);
    EXPECT_EQ(0, Count());
    EXPECT_FALSE(m_diag.HasWarning());

    m_diag.OnNewResult(result);
    // Empties the header although no record was posted, the case in which Clear would have kept
    // it.
    m_diag.OnNoResult();
    m_diag.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr);
    EXPECT_EQ(0, rowCount);
    EXPECT_EQ("", StringField(0, SQL_DIAG_DYNAMIC_FUNCTION));
}

TEST_F(DiagManagerTest, VersionsAccepted)
{
    // A new manager already behaves as version 3.80 before any version is set.
    EXPECT_TRUE(m_diag.IsAtLeastODBCVersion(380));
    try
    {
        m_diag.SetODBCVersion(4);
        // Reached only if version 4 was accepted without an exception.
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_INVALID_ATTR_VAL, e.GetStateKey());
        EXPECT_EQ("InvalidAttrVal", e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8());
    }
    // The refused version must leave the earlier one in force.
    EXPECT_TRUE(m_diag.IsAtLeastODBCVersion(380));

    const struct
    {
        uint32_t version;
        bool atLeast2, atLeast3, atLeast380, atLeast4;
    } cases[] = {{2, true, false, false, false}, {3, true, true, false, false}, {380, true, true, true, false}};
    // Versions are not compared as plain integers: 380 stands for 3.80, so it is at least 3 but
    // not at least 4. SetODBCVersion refuses 4, yet it may be asked about here.
    for (const auto& c : cases)
    {
        m_diag.SetODBCVersion(c.version);
        EXPECT_EQ(c.atLeast2, m_diag.IsAtLeastODBCVersion(2)) << c.version;
        EXPECT_EQ(c.atLeast3, m_diag.IsAtLeastODBCVersion(3)) << c.version;
        EXPECT_EQ(c.atLeast380, m_diag.IsAtLeastODBCVersion(380)) << c.version;
        EXPECT_EQ(c.atLeast4, m_diag.IsAtLeastODBCVersion(4)) << c.version;
    }
}

TEST_F(DiagManagerTest, TruncationWarningsOnePerCellWithOneTextPerLocale)
{
    // Each pair is a row and a column. Rows 1, 1 and 4 mean that record 3 is surely the cell of
    // row 4, while the two of row 1 may be read in either order.
    const DiagManager::CellCoordinate first[] = {{1, 2}, {1, 3}, {4, 1}};
    m_diag.PostTruncationWarnings(first, 3);
    // No cells at all, with a null pointer, is allowed and adds nothing.
    m_diag.PostTruncationWarnings(nullptr, 0);
    m_diag.SetODBCVersion(2);
    // The keyed form shares the text; 01004 in both versions.
    m_diag.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, TRUNCATION_WARNING_KEY,
                       std::vector<tavro_wstring>{W("ignored")}, 5, 7);
    // Four warnings have been posted in two ways, yet the text was loaded once. The keyed form
    // recognises TRUNCATION_WARNING_KEY and uses the text already held.
    EXPECT_EQ(1, m_source.Loads("StrRightTruncWarn"));
    ASSERT_EQ(4, Count());
    const Record cell = Read(3);
    EXPECT_EQ("01004", cell.state);
    EXPECT_EQ("[en-US] StrRightTruncWarn", cell.message);
    EXPECT_EQ(CountingMessageSource::NATIVE_CODE, cell.native);
    EXPECT_EQ(4, cell.row);
    EXPECT_EQ(1, cell.column);
    EXPECT_EQ("01004", Read(4).state);
    EXPECT_EQ(7, Read(4).column);

    // A new locale: loaded again, and the shared text follows everywhere.
    m_diag.SetLocale("en-US");
    const DiagManager::CellCoordinate second[] = {{9, 9}};
    m_diag.PostTruncationWarnings(second, 1);
    EXPECT_EQ(1, m_source.Loads("StrRightTruncWarn"));
    m_diag.SetLocale("fr-FR");
    m_diag.PostTruncationWarnings(second, 1);
    EXPECT_EQ(2, m_source.Loads("StrRightTruncWarn"));
    EXPECT_EQ("fr-FR", m_diag.GetLocale());
    EXPECT_EQ(6, Count());
    // This record was posted under en-US. It reads in French now because truncation records refer
    // to one shared text and hold no copy of their own.
    EXPECT_EQ("[fr-FR] StrRightTruncWarn", Read(1).message);
    EXPECT_EQ("[fr-FR] StrRightTruncWarn", Read(6).message);
}

TEST_F(DiagManagerTest, AMissingTruncationTextIsReportedOnce)
{
    // Makes the source answer as if it had no text for this key. The cells still get their
    // warnings, with native code -1.
    m_source.SetMissing("StrRightTruncWarn");
    const DiagManager::CellCoordinate cells[] = {{1, 1}, {2, 1}};
    m_diag.PostTruncationWarnings(cells, 2);
    m_diag.PostTruncationWarnings(cells, 1);
    // Three cells give three 01004 records, but only one 01000 explains the missing text, although
    // there were two posts. It belongs to row -1 and so is read before the cells of rows 1 and 2.
    EXPECT_EQ(std::vector<std::string>({"01000", "01004", "01004", "01004"}), States());
    const Record explanation = Read(1);
    EXPECT_EQ(-1, explanation.native);
    EXPECT_EQ(-1, explanation.row);
    EXPECT_EQ("No message for key StrRightTruncWarn", explanation.message);
    EXPECT_EQ(-1, Read(2).native);
}

TEST_F(DiagManagerTest, WarmTruncationPostingAllocatesNothing)
{
    std::vector<DiagManager::CellCoordinate> cells;
    for (int64_t row = 1; row <= 100; ++row)
    {
        cells.push_back(DiagManager::CellCoordinate{row, 1});
    }
    // Warming up: these rounds load the shared text and let the pool and the record list grow to
    // 100 entries. Allocations made here are not counted.
    for (int round = 0; round < 3; ++round)
    {
        m_diag.PostTruncationWarnings(cells.data(), cells.size());
        m_diag.Clear();
    }
    // Counts from here on, so the cells must be built before it. The Clear below is measured too:
    // giving the records back must not allocate either.
    const FerrowTest::AllocationProbe probe;
    m_diag.PostTruncationWarnings(cells.data(), cells.size());
    m_diag.Clear();
    EXPECT_EQ(0, probe.Count());
}

// Acquire both returns a record and appends it to the caller's list. The list holds plain pointers
// and frees nothing itself, so its records have to go back to the pool.
TEST(DiagRecordPoolTest, RecordsComeBackFromThePoolBeforeNewOnesAreMade)
{
    DiagManager::DiagRecordPool pool;
    std::vector<DiagRecord*> records;

    // Nothing free: a new record, appended.
    DiagRecord* first = pool.Acquire(records);
    ASSERT_EQ(std::vector<DiagRecord*>({first}), records);
    EXPECT_EQ(0u, pool.GetSize());

    // An empty list and one free record: the very same record, and no
    // allocation, not even for the list's storage.
    pool.ReleaseAll(records);
    // ReleaseAll empties the list as well, so no pointer to a pooled record stays behind in it.
    ASSERT_TRUE(records.empty());
    ASSERT_EQ(1u, pool.GetSize());
    {
        const FerrowTest::AllocationProbe probe;
        EXPECT_EQ(first, pool.Acquire(records));
        // The emptied list kept its capacity, so appending the reused record needs no memory.
        EXPECT_EQ(0, probe.Count());
    }
    EXPECT_EQ(std::vector<DiagRecord*>({first}), records);
    EXPECT_EQ(0u, pool.GetSize());

    // Several free: the last one freed goes first, after what the list holds.
    DiagRecord* second = pool.Acquire(records);
    DiagRecord* third = pool.Acquire(records);
    EXPECT_NE(second, third);
    // Release takes back one record but does not touch the list, so the caller must drop the
    // pointer itself. The third goes back first and the second last, which is why the second is
    // handed out first below.
    pool.Release(records.back());
    records.pop_back();
    pool.Release(records.back());
    records.pop_back();
    ASSERT_EQ(2u, pool.GetSize());
    EXPECT_EQ(second, pool.Acquire(records));
    EXPECT_EQ(third, pool.Acquire(records));
    EXPECT_EQ(std::vector<DiagRecord*>({first, second, third}), records);
    EXPECT_EQ(0u, pool.GetSize());
    pool.ReleaseAll(records);
    EXPECT_EQ(3u, pool.GetSize());
}

TEST_F(DiagManagerTest, RowsOfAParameterisedExecutionMapToApplicationRows)
{
    // Ten rows, the third, fourth and tenth ignored: data-store set 3 is row 5.
    const uint16_t operations[10] = {0, 0, SQL_PARAM_IGNORE, SQL_PARAM_IGNORE, 0, 0, 0, 0, 0, SQL_PARAM_IGNORE};
    const ParameterSets sets(10, operations, true);
    // From here until the mapper is unregistered, the rows of posted errors are taken as
    // data-store sets and translated when they are posted.
    m_diag.RegisterParameterSetMapper(sets);
    m_diag.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("Third"), 3, 1);
    // Only seven sets exist, so set 8 has no application row and is reported as -2, the unknown
    // row.
    m_diag.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("Beyond"), 8, 1);
    // -1 means that the error belongs to no row, and the mapper leaves it as it is.
    m_diag.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("NoRow"), -1, 1);
    const DiagManager::CellCoordinate cell[] = {{3, 1}};
    m_diag.PostTruncationWarnings(cell, 1); // not mapped
    // Records posted so far keep their mapped rows; the post after this one keeps row 3.
    m_diag.UnregisterParameterSetMapper(sets);
    m_diag.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("After"), 3, 1);

    // Looked up by message, since mapping changes the rows and with them the reading order. Each
    // message must therefore be unique in this test.
    std::map<std::string, int64_t> rows;
    for (int16_t i = 1; i <= Count(); ++i)
    {
        const Record record = Read(i);
        rows[record.message] = record.row;
    }
    EXPECT_EQ(5, rows["[en-US] Third"]);
    EXPECT_EQ(-2, rows["[en-US] Beyond"]);
    EXPECT_EQ(-1, rows["[en-US] NoRow"]);
    EXPECT_EQ(3, rows["[en-US] StrRightTruncWarn"]);
    EXPECT_EQ(3, rows["[en-US] After"]);
}

TEST(DiagManagerDeathTest, MapperRegistrationIsOneAtATime)
{
    CountingMessageSource source;
    DiagManager diag(source, tavro_wstring(), tavro_wstring());
    const ParameterSets first(1, nullptr, false);
    // Built with the same arguments as the first, so the refusal below shows that a mapper is told
    // apart by identity and not by content.
    const ParameterSets second(1, nullptr, false);
    diag.RegisterParameterSetMapper(first);
    // The statement runs in a child process, so the first mapper is still the registered one when
    // the next check starts.
    EXPECT_DEATH(diag.RegisterParameterSetMapper(second), "when a mapper is already registered");
    EXPECT_DEATH(diag.UnregisterParameterSetMapper(second), "Unregistering mapper which wasn't registered");
}

// unixODBC cuts what it collects for itself at 512 characters; the driver
// answers such a call with exactly that much and success.
class UnixODBCCutTest : public DiagManagerTest
{
protected:
    void SetUp() override
    {
        m_dm.reset(new FerrowTest::FakeDMLibrary(FERROW_FAKEDM_STACK));
        DMCharacteristics* detected = nullptr;
        // What the constructor detects depends on the libraries it is called through, so it has to
        // run inside a call that passes through the fake library. Built directly in the test, it
        // would not report unixODBC.
        m_dm->CallThrough("fake_dm_helper", [&] { detected = new DMCharacteristics(); });
        ASSERT_EQ("unixODBC", detected->GetDriverManagerName());
        // The instance is shared by the whole process, so it is replaced only after the check that
        // the detection worked.
        SingletonWrapperT<DMCharacteristics>::SetInstance(detected);
        // 2000 characters are longer than any buffer used below, so no read gets the whole
        // message.
        m_diag.PostPreformattedError(DIAG_GENERAL_ERROR, 0, tavro_wstring('m', 2000), -1, -1);
    }

    // Puts back an instance detected outside the fake library, so that later tests in the same
    // process do not see unixODBC.
    void TearDown() override { SingletonWrapperT<DMCharacteristics>::SetInstance(new DMCharacteristics()); }

    // SQLGetDiagRec as the driver manager calls it while serving another
    // function (or the application calls it, in the diagnostic frame).
    SQLRETURN ReadThroughDM(bool in_fromExecute, int16_t in_bufferLength, int16_t& out_length, std::string& out_text)
    {
        // in_bufferLength is passed to the driver as given and must not exceed these 1024
        // characters.
        WideBuffer buffer(1024);
        // Stays SQL_ERROR if the fake library never runs the callback, so a broken call chain
        // cannot pass for a successful read.
        SQLRETURN rc = SQL_ERROR;
        const std::function<void()> read = [&] {
            rc = m_diag.SQLGetDiagRecW(1, nullptr, nullptr, buffer.Data(), in_bufferLength, &out_length);
        };
        if (in_fromExecute)
        {
            // Puts an execute function of the driver manager on the call stack, as when it
            // collects diagnostics for itself.
            m_dm->CallThroughExecute(false, read);
        }
        else
        {
            // Here the outer frame is the diagnostic function itself, which marks the read as the
            // application's own.
            m_dm->CallThrough("SQLGetDiagRecW", read);
        }
        out_text = buffer.Text();
        return rc;
    }

    std::unique_ptr<FerrowTest::FakeDMLibrary> m_dm;
};

TEST_F(UnixODBCCutTest, CutToWhatTheDriverManagerTakesOnlyWhenItAsksForItself)
{
    int16_t length = 0;
    std::string text;
    // 512 characters of room give 511 of text and the terminator. The length reported is 512
    // instead of 2000 and the result is plain success, so the driver manager sees no truncation.
    EXPECT_EQ(SQL_SUCCESS, ReadThroughDM(true, 1024, length, text));
    EXPECT_EQ(512, length);
    EXPECT_EQ(511u, text.size());

    // A buffer below 512 characters: the usual rules.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, ReadThroughDM(true, 500, length, text));
    EXPECT_EQ(2000, length);
    EXPECT_EQ(499u, text.size());

    // The application's own call, and the field form in bytes.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, ReadThroughDM(false, 1024, length, text));
    EXPECT_EQ(2000, length);
    EXPECT_EQ(1023u, text.size());

    // Another driver manager: no cut.
    SingletonWrapperT<DMCharacteristics>::SetInstance(new DMCharacteristics());
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, ReadThroughDM(true, 1024, length, text));
    EXPECT_EQ(2000, length);
}

} // namespace
