// SQLCopyDesc between descriptor kinds: application descriptors, into the
// parameter descriptor from an application descriptor and from the row
// descriptor, into the row descriptor, and onto itself.
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "TestColumns.h"

#include "descriptor_testing.h"

#include <memory>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::ODBC::HandleLockHolder;

namespace {

// The tests play the statement's own descriptors against each other and against separately
// allocated ones. No row is ever fetched here: a descriptor only stores the addresses of the
// buffers, and the tests compare those addresses.
class CopyDescriptorTest : public DescriptorTest
{
protected:
    Statement& m_statement = NewStatement();
    char m_buffer[32] = {};
    int64_t m_lengths[2] = {};

    // Holds the descriptor's lock round the binding. Records bound through here share one buffer
    // and one length array, so a copied pointer can be checked against a known address.
    void Bind(AppDescriptor& io_descriptor, uint16_t in_record, int16_t in_type, int64_t in_length)
    {
        HandleLockHolder lock(io_descriptor.GetCriticalSection());
        io_descriptor.SqlBindCol(in_record, in_type, in_length, m_buffer, m_lengths, nullptr);
    }
};

// The source has records 1 and 3 with a gap at 2, and its count is 3, the highest record, not the
// number of records bound.
TEST_F(CopyDescriptorTest, AnApplicationDescriptorCopiesRecordsAndArrayFields)
{
    AppDescriptor& source = AllocDescriptor();
    Bind(source, 1, SQL_C_CHAR, 21);
    Bind(source, 3, SQL_C_LONG, 4);
    // Record 0 addresses the header. 5 and 48 differ from the ODBC defaults of 1 and 0, so finding
    // them in the target proves the header was copied.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(source, 0, SQL_DESC_ARRAY_SIZE, 5).m_rc);
    ASSERT_EQ(SQL_SUCCESS, SetNumber(source, 0, SQL_DESC_BIND_TYPE, 48).m_rc);
    AppDescriptor& target = *m_statement.GetARD();
    // Fills the source's gap in the target beforehand: the copy has to remove this record, not
    // merge with it.
    Bind(target, 2, SQL_C_DOUBLE, 8);
    ASSERT_EQ(SQL_SUCCESS, target.SQLCopyDesc(&source));
    EXPECT_EQ(3, Read<int16_t>(target, 0, SQL_DESC_COUNT));
    EXPECT_EQ(5u, Read<uint64_t>(target, 0, SQL_DESC_ARRAY_SIZE));
    EXPECT_EQ(48u, Read<uint32_t>(target, 0, SQL_DESC_BIND_TYPE));
    EXPECT_FALSE(target.DynamicHasRecord(2));
    EXPECT_EQ(SQL_C_CHAR, Read<int16_t>(target, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(21, Read<int64_t>(target, 1, SQL_DESC_OCTET_LENGTH));
    EXPECT_EQ(static_cast<void*>(m_buffer), Read<void*>(target, 1, SQL_DESC_DATA_PTR));
    EXPECT_EQ(static_cast<void*>(m_lengths), Read<void*>(target, 3, SQL_DESC_OCTET_LENGTH_PTR));
    EXPECT_EQ(SQL_C_LONG, Read<int16_t>(target, 3, SQL_DESC_CONCISE_TYPE));
}

// A copy that emptied its target before reading the source would lose the record here, so both the
// count and the data pointer are checked.
TEST_F(CopyDescriptorTest, CopyingADescriptorOntoItselfChangesNothing)
{
    AppDescriptor& ard = *m_statement.GetARD();
    Bind(ard, 1, SQL_C_CHAR, 21);
    EXPECT_EQ(SQL_SUCCESS, ard.SQLCopyDesc(&ard));
    EXPECT_EQ(1, Read<int16_t>(ard, 0, SQL_DESC_COUNT));
    EXPECT_EQ(static_cast<void*>(m_buffer), Read<void*>(ard, 1, SQL_DESC_DATA_PTR));
}

TEST_F(CopyDescriptorTest, AnApplicationDescriptorCopiesIntoTheParameterDescriptor)
{
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    // Gives the parameter descriptor a record beyond the source's two, so the copy must bring its
    // count down from 4 to 2.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(ipd, 4, SQL_DESC_CONCISE_TYPE, SQL_INTEGER).m_rc);
    AppDescriptor& apd = *m_statement.GetAPD();
    Bind(apd, 1, SQL_C_LONG, 4);
    Bind(apd, 2, SQL_C_DOUBLE, 8);
    // The application record lacks the parameter fields, the unsigned mark
    // among them: they keep a fresh record's values.
    ASSERT_EQ(SQL_SUCCESS, ipd.SQLCopyDesc(&apd));
    EXPECT_EQ(2, Read<int16_t>(ipd, 0, SQL_DESC_COUNT));
    EXPECT_FALSE(ipd.DynamicHasRecord(4));
    // An application record has no parameter type to give, so the value is a new record's default,
    // input.
    EXPECT_EQ(SQL_PARAM_INPUT, Read<int16_t>(ipd, 2, SQL_DESC_PARAMETER_TYPE));
    EXPECT_EQ(0, Read<int16_t>(ipd, 1, SQL_DESC_UNSIGNED));
}

TEST_F(CopyDescriptorTest, TheRowDescriptorCopiesColumnsIntoTheParameterDescriptor)
{
    TestColumnSpec amount;
    amount.m_sqlType = SQL_DECIMAL;
    amount.m_precision = 10;
    amount.m_scale = 2;
    amount.m_name = "amount";
    TestColumnSpec label;
    label.m_sqlType = SQL_VARCHAR;
    label.m_length = 12;
    label.m_name = "";
    TestColumns columns(*m_connection.GetDSIConnection(), {amount, label});
    ImplRowDescriptor& ird = *m_statement.GetIRD();
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    // The row descriptor has not been populated yet, so the copy is refused as for a statement
    // that was not prepared.
    ExpectOutcome(OutcomeOf(ipd, ipd.SQLCopyDesc(&ird)), "HY007", "StmtNotPrep");
    // Hands the columns over directly, which spares the test a real prepare.
    ird.PopulateRecords(&columns);
    ASSERT_EQ(SQL_SUCCESS, ipd.SQLCopyDesc(&ird));
    EXPECT_EQ(2, Read<int16_t>(ipd, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_DECIMAL, Read<int16_t>(ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(10, Read<int16_t>(ipd, 1, SQL_DESC_PRECISION));
    EXPECT_EQ(2, Read<int16_t>(ipd, 1, SQL_DESC_SCALE));
    EXPECT_EQ(SQL_NAMED, Read<int16_t>(ipd, 1, SQL_DESC_UNNAMED));
    // GetExistingRecord gives out the record itself, so the test holds the lock while it uses it;
    // the holder keeps it to the end of the test.
    HandleLockHolder lock(ipd.GetCriticalSection());
    EXPECT_EQ("amount", ipd.GetExistingRecord(1)->GetName().GetAsUTF8());
    EXPECT_EQ(SQL_VARCHAR, Read<int16_t>(ipd, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(12u, Read<uint64_t>(ipd, 2, SQL_DESC_LENGTH));
    EXPECT_EQ(SQL_UNNAMED, Read<int16_t>(ipd, 2, SQL_DESC_UNNAMED));
    EXPECT_EQ(SQL_PARAM_INPUT, Read<int16_t>(ipd, 2, SQL_DESC_PARAMETER_TYPE));
}

TEST_F(CopyDescriptorTest, TheRowDescriptorCopiesIntoAnApplicationDescriptorWithoutPointers)
{
    TestColumnSpec count;
    count.m_sqlType = SQL_INTEGER;
    TestColumns columns(*m_connection.GetDSIConnection(), {count});
    ImplRowDescriptor& ird = *m_statement.GetIRD();
    AppDescriptor& target = AllocDescriptor();
    // A value other than the default 1, to show below that the copy leaves it alone.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(target, 0, SQL_DESC_ARRAY_SIZE, 9).m_rc);
    // Populated, but with no columns: this gives a different refusal from the unprepared one,
    // HY000 instead of HY007.
    ird.PopulateRecords(nullptr);
    ExpectOutcome(OutcomeOf(target, target.SQLCopyDesc(&ird)), "HY000", "InvalidDescCount");
    ird.PopulateRecords(&columns);
    ASSERT_EQ(SQL_SUCCESS, target.SQLCopyDesc(&ird));
    // The row descriptor has no array size: the target keeps its own.
    EXPECT_EQ(9u, Read<uint64_t>(target, 0, SQL_DESC_ARRAY_SIZE));
    // SQL_INTEGER and SQL_C_LONG share their code.
    EXPECT_EQ(SQL_C_LONG, Read<int16_t>(target, 1, SQL_DESC_CONCISE_TYPE));
    // A row descriptor describes columns and has no application buffers, so the copied record
    // stays unbound until a data pointer is set.
    EXPECT_EQ(nullptr, Read<void*>(target, 1, SQL_DESC_DATA_PTR));
}

// The same kind of source copies well into the parameter descriptor, so the refusal comes from the
// target. HY016 is ODBC's state for changing a row descriptor that belongs to the driver.
TEST_F(CopyDescriptorTest, NothingCopiesIntoTheRowDescriptor)
{
    ImplRowDescriptor& ird = *m_statement.GetIRD();
    ExpectOutcome(OutcomeOf(ird, ird.SQLCopyDesc(m_statement.GetAPD())), "HY016", "CannotModImpRowDesc");
}

} // namespace
