// Binding columns and parameters through the statement: the refusals of
// SQLBindCol and SQLBindParameter as one table, what a bind writes into the
// descriptors, and that a failed bind leaves no record behind.
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "TestDSIDriver.h"

#include "descriptor_testing.h"

#include <functional>
#include <memory>
#include <string>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::Support::CriticalSectionLock;

namespace {

// Binds are made directly on Statement objects and judged by the first diagnostic record and by
// the fields they leave in the descriptors. SQLBindCol is checked in the ARD; SQLBindParameter in
// the APD, which holds the application's buffer, and the IPD, which holds the SQL side. Refusals
// run from a table with a new statement for each case, while the other tests share the fixture's
// statement, buffer and indicator so that stored pointers can be compared with known addresses.
// The driver hook's error is static state, so the test that sets it must also clear it.
class BindTest : public DescriptorTest
{
protected:
    // The fixture is built anew for each test, so a test starts without binds from another one.
    Statement& m_statement = NewStatement();
    char m_buffer[32] = {};
    int64_t m_indicator = 0;

    // Turns a return code into something comparable. Anything but SQL_SUCCESS also brings the
    // state and native code of the first record; the message is fetched but not kept.
    static DescOutcome Outcome(Statement& in_statement, int16_t in_rc)
    {
        DescOutcome outcome;
        outcome.m_rc = in_rc;
        if (SQL_SUCCESS != in_rc)
        {
            // Five characters of a SQLSTATE and the terminator.
            WideBuffer state(6);
            WideBuffer message(512);
            in_statement.GetDiagManager().SQLGetDiagRecW(1, state.Data(), &outcome.m_native, message.Data(), 512,
                                                         nullptr);
            outcome.m_state = state.Text();
        }
        return outcome;
    }
};

struct BindCase
{
    // Shown through SCOPED_TRACE, to tell which case failed.
    const char* m_name;
    // Gets the statement and buffer as arguments, so the table can exist before either does. Cases
    // that need a null buffer ignore the second argument.
    std::function<int16_t(Statement&, void*)> m_bind;
    const char* m_state;
    const char* m_key;
};

// Whether an argument is refused depends on the others: C type 999 fails with a buffer but passes
// when the column is being unbound, and a negative length fails for character and binary data but
// passes for the fixed-size SQL_C_LONG. Column 0 is refused in both directions.
const BindCase BIND_CASES[] = {
    {"column 0", [](Statement& s, void* b) { return s.SQLBindCol(0, SQL_C_CHAR, b, 8, nullptr); }, "HYC00",
     "BookmarkColumnNotSupported"},
    {"column 0 unbound", [](Statement& s, void*) { return s.SQLBindCol(0, SQL_C_CHAR, nullptr, 8, nullptr); }, "HYC00",
     "BookmarkColumnNotSupported"},
    {"unknown C type", [](Statement& s, void* b) { return s.SQLBindCol(1, 999, b, 8, nullptr); }, "HYC00",
     "SqlCTypeNotSupported"},
    {"unknown C type unbinding", [](Statement& s, void*) { return s.SQLBindCol(1, 999, nullptr, 8, nullptr); }, "", ""},
    {"negative character length", [](Statement& s, void* b) { return s.SQLBindCol(1, SQL_C_CHAR, b, -1, nullptr); },
     "HY090", "InvalidStrOrBuffLen"},
    {"negative binary length", [](Statement& s, void* b) { return s.SQLBindCol(1, SQL_C_BINARY, b, -5, nullptr); },
     "HY090", "InvalidStrOrBuffLen"},
    {"negative fixed length", [](Statement& s, void* b) { return s.SQLBindCol(1, SQL_C_LONG, b, -1, nullptr); }, "",
     ""},
    {"parameter C type",
     [](Statement& s, void* b) {
         // The same 999 gives HY003 as a parameter's C type, HY004 as its SQL type in the next
         // case, and HYC00 as a column's C type above.
         return s.SQLBindParameter(1, SQL_PARAM_INPUT, 999, SQL_INTEGER, 0, 0, b, 4, nullptr);
     },
     "HY003", "SqlCTypeNotSupported"},
    {"parameter SQL type",
     [](Statement& s, void* b) { return s.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_LONG, 999, 0, 0, b, 4, nullptr); },
     "HY004", "SqlTypeNotSupported"},
    {"no conversion",
     [](Statement& s, void* b) {
         // Both types are known on their own; it is the pair, a date into an integer, that is
         // refused.
         return s.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_INTEGER, 0, 0, b, 6, nullptr);
     },
     "07006", "DataConvNotSupported"},
    {"null output buffer, binary",
     [](Statement& s, void*) {
         // An output parameter with a declared length of 10 and no buffer is refused; the
         // character case below, with length 0, is accepted.
         return s.SQLBindParameter(1, SQL_PARAM_OUTPUT, SQL_C_BINARY, SQL_VARBINARY, 10, 0, nullptr, 10, nullptr);
     },
     "HY009", "InvalidArgumentValue"},
    {"null output buffer, no length",
     [](Statement& s, void*) {
         return s.SQLBindParameter(1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, nullptr, 0, nullptr);
     },
     "", ""},
    {"precision beyond a small integer",
     [](Statement& s, void* b) {
         // Precision is a 16-bit field, which ends at 32767, so 70000 does not fit.
         return s.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 70000, 2, b, 8, nullptr);
     },
     "HY104", "InvalidPrecisionValue"},
    {"long character parameter",
     [](Statement& s, void* b) {
         // For a character type the same 70000 is a length, kept in a 64-bit field, and passes.
         return s.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 70000, 0, b, 8, nullptr);
     },
     "", ""},
};

TEST_F(BindTest, BindsAreRefusedWhereTheirArgumentsDoNotFit)
{
    for (const BindCase& c : BIND_CASES)
    {
        SCOPED_TRACE(c.m_name);
        // Diagnostics and records of an earlier case cannot influence this one.
        Statement& statement = NewStatement();
        // The bind runs first, as an argument, and Outcome then reads the record it left.
        ExpectOutcome(Outcome(statement, c.m_bind(statement, m_buffer)), c.m_state, c.m_key);
        // Only cases that name a state are refused; an accepted bind may well leave records.
        if ('\0' != c.m_state[0])
        {
            // Nothing half-bound is left.
            EXPECT_FALSE(statement.GetARD()->DynamicHasRecord(1));
            EXPECT_FALSE(statement.GetAPD()->DynamicHasRecord(1));
            EXPECT_FALSE(statement.GetIPD()->DynamicHasRecord(1));
        }
    }
}

TEST_F(BindTest, BindingAColumnFillsItsRecordAndUnbindingDropsIt)
{
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindCol(2, SQL_C_CHAR, m_buffer, 21, &m_indicator));
    AppDescriptor& ard = *m_statement.GetARD();
    // The count is the highest bound number, not the number of binds: column 2 alone makes it 2.
    EXPECT_EQ(2, Read<int16_t>(ard, 0, SQL_DESC_COUNT));
    EXPECT_EQ(21, Read<int64_t>(ard, 2, SQL_DESC_OCTET_LENGTH));
    // SQLBindCol takes a single length pointer, and it ends up in both the indicator and the octet
    // length field.
    EXPECT_EQ(static_cast<void*>(&m_indicator), Read<void*>(ard, 2, SQL_DESC_INDICATOR_PTR));
    EXPECT_EQ(static_cast<void*>(&m_indicator), Read<void*>(ard, 2, SQL_DESC_OCTET_LENGTH_PTR));
    // A null buffer unbinds the column. Record 2 was the only one, so the count falls back to 0.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindCol(2, SQL_C_CHAR, nullptr, 0, nullptr));
    EXPECT_FALSE(ard.DynamicHasRecord(2));
    EXPECT_EQ(0, Read<int16_t>(ard, 0, SQL_DESC_COUNT));
}

TEST_F(BindTest, BindingAParameterDescribesItInBothDescriptors)
{
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 18, 4, m_buffer,
                                                        20, &m_indicator));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                                                        26, 6, m_buffer, 16, &m_indicator));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(3, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 30, 0, m_buffer,
                                                        31, &m_indicator));
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    // For a decimal the column size becomes the precision and the decimal digits the scale.
    EXPECT_EQ(18, Read<int16_t>(ipd, 1, SQL_DESC_PRECISION));
    EXPECT_EQ(4, Read<int16_t>(ipd, 1, SQL_DESC_SCALE));
    // For a timestamp the precision is the number of fraction digits, 6, and not the column size
    // of 26.
    EXPECT_EQ(6, Read<int16_t>(ipd, 2, SQL_DESC_PRECISION));
    // For character data the column size becomes the length.
    EXPECT_EQ(30u, Read<uint64_t>(ipd, 3, SQL_DESC_LENGTH));
    EXPECT_EQ(SQL_PARAM_OUTPUT, Read<int16_t>(ipd, 3, SQL_DESC_PARAMETER_TYPE));
    AppDescriptor& apd = *m_statement.GetAPD();
    EXPECT_EQ(static_cast<void*>(m_buffer), Read<void*>(apd, 3, SQL_DESC_DATA_PTR));
    EXPECT_EQ(31, Read<int64_t>(apd, 3, SQL_DESC_OCTET_LENGTH));
    EXPECT_EQ(3, Read<int16_t>(apd, 0, SQL_DESC_COUNT));
}

TEST_F(BindTest, AFailedParameterBindRemovesOnlyTheRecordsItMade)
{
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, m_buffer, 4, nullptr));
    // The driver's hook after the bind refuses it: the last step fails.
    TestDriverScript::s_bindParameterError = std::make_shared<Tavro::Support::ErrorException>(
        Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Support::ODBC_ERROR, Tavro::Support::tavro_wstring(L"GenErr"));
    // Parameter 3 has no records yet, so whatever this bind creates must be taken out again when
    // the hook fails.
    EXPECT_EQ(SQL_ERROR,
              m_statement.SQLBindParameter(3, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, m_buffer, 4, nullptr));
    EXPECT_FALSE(m_statement.GetAPD()->DynamicHasRecord(3));
    EXPECT_FALSE(m_statement.GetIPD()->DynamicHasRecord(3));
    // Back to 1, the highest number still bound, and not 2, since the bind skipped parameter 2.
    EXPECT_EQ(1, Read<int16_t>(*m_statement.GetAPD(), 0, SQL_DESC_COUNT));
    EXPECT_EQ(1, Read<int16_t>(*m_statement.GetIPD(), 0, SQL_DESC_COUNT));
    // A failed rebind of an existing record keeps it.
    EXPECT_EQ(SQL_ERROR,
              m_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, m_buffer, 4, nullptr));
    // Left in place, the error would also fail parameter binds made later in the same process.
    TestDriverScript::s_bindParameterError.reset();
    // Record 1 existed before the failed call, so the cleanup must not touch it.
    EXPECT_TRUE(m_statement.GetAPD()->DynamicHasRecord(1));
    EXPECT_TRUE(m_statement.GetIPD()->DynamicHasRecord(1));
}

} // namespace
