// Application descriptors (ARD and APD) through the descriptor functions:
// the fields they take and refuse, how length, precision and scale of a
// record move together, which writes unbind and which count as changes, the
// record vector and its count, row addressing, and the search for data at
// execution.
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/ParameterSets.h"
#include "ODBC/StatementAttributes.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include "descriptor_testing.h"

#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::ODBC::HandleLockHolder;

namespace {

// Fixture over the two application descriptors that come with a statement. Members are initialised
// in the order they are declared, so m_statement must stay ahead of m_ard and m_apd, which are
// fetched through it.
class AppDescriptorTest : public DescriptorTest
{
protected:
    Statement& m_statement = NewStatement();
    AppDescriptor& m_ard = *m_statement.GetARD();
    AppDescriptor& m_apd = *m_statement.GetAPD();
    char m_buffer[64] = {};
    // Lengths and indicators live in separate arrays so that one row can carry a length and a null
    // indicator at the same time. Four entries cover the four rows of the search for data at
    // execution.
    int64_t m_lengths[4] = {};
    int64_t m_indicators[4] = {};

    // Takes the descriptor's lock itself, even when the calling test already holds it, so the
    // critical section has to let the same thread enter twice. Columns share m_buffer and both
    // arrays. The default length of 21 is the step between rows that the addressing test counts
    // with.
    void BindChar(AppDescriptor& io_descriptor, uint16_t in_column, int64_t in_length = 21)
    {
        HandleLockHolder lock(io_descriptor.GetCriticalSection());
        io_descriptor.SqlBindCol(in_column, SQL_C_CHAR, in_length, m_buffer, m_lengths, m_indicators);
    }

    // Call it only for a record that is already bound. The ASSERT macros leave with a plain
    // return, which a function returning a reference cannot do, hence EXPECT.
    AppDescriptorRecord& RecordOf(AppDescriptor& in_descriptor, uint16_t in_record)
    {
        AppDescriptorRecord* record = in_descriptor.GetBoundRecord(in_record);
        EXPECT_NE(nullptr, record);
        return *record;
    }
};

TEST_F(AppDescriptorTest, ANewDescriptorHasNoRecordsAndOneRowPerArray)
{
    EXPECT_EQ(0, Read<int16_t>(m_ard, 0, SQL_DESC_COUNT));
    EXPECT_EQ(1u, Read<uint64_t>(m_ard, 0, SQL_DESC_ARRAY_SIZE));
    EXPECT_EQ(SQL_DESC_ALLOC_AUTO, Read<int16_t>(m_ard, 0, SQL_DESC_ALLOC_TYPE));
    // A descriptor the application allocates reports USER, while the one that came with the
    // statement reports AUTO.
    EXPECT_EQ(SQL_DESC_ALLOC_USER, Read<int16_t>(AllocDescriptor(), 0, SQL_DESC_ALLOC_TYPE));
    int16_t type = 0;
    // Past the count a read answers SQL_NO_DATA, not an error. The write to the octet length that
    // follows creates record 1, and from then on its fields can be read.
    EXPECT_EQ(SQL_NO_DATA, Get(m_ard, 1, SQL_DESC_CONCISE_TYPE, type).m_rc);
    // A new record is an unbound SQL_C_DEFAULT buffer without pointers.
    EXPECT_EQ(SQL_SUCCESS, SetNumber(m_ard, 1, SQL_DESC_OCTET_LENGTH, 0).m_rc);
    EXPECT_EQ(SQL_C_DEFAULT, Read<int16_t>(m_ard, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_C_DEFAULT, Read<int16_t>(m_ard, 1, SQL_DESC_TYPE));
    EXPECT_EQ(nullptr, Read<void*>(m_ard, 1, SQL_DESC_DATA_PTR));
    EXPECT_EQ(nullptr, Read<void*>(m_ard, 1, SQL_DESC_INDICATOR_PTR));
    EXPECT_EQ(nullptr, Read<void*>(m_ard, 1, SQL_DESC_OCTET_LENGTH_PTR));
}

// One write to a field and one read of the same field, each with the SQLSTATE and message key it
// must give. The two are judged apart, since a field can refuse writes and still be readable.
struct FieldCase
{
    const char* m_name;
    int16_t m_record;
    int16_t m_field;
    int64_t m_value;
    const char* m_setState; // "" accepted
    const char* m_setKey;
    const char* m_getState; // "" readable
    const char* m_getKey;
    // Compared only when both states are empty; in the other rows the 0 is a filler and says
    // nothing about the value read.
    int64_t m_readBack; // when both are accepted
};

// The pointer values are plain numbers that are stored and read back, so they need not point at
// memory. The encoding is tried on both sides of its upper limit: 140 is taken, 141 refused.
const FieldCase APP_FIELDS[] = {
    {"array size", 0, SQL_DESC_ARRAY_SIZE, 7, "", "", "", "", 7},
    {"array status", 0, SQL_DESC_ARRAY_STATUS_PTR, 0x1000, "", "", "", "", 0x1000},
    {"bind offset", 0, SQL_DESC_BIND_OFFSET_PTR, 0x2000, "", "", "", "", 0x2000},
    {"bind type", 0, SQL_DESC_BIND_TYPE, 64, "", "", "", "", 64},
    {"count", 0, SQL_DESC_COUNT, 2, "", "", "", "", 2},
    {"allocation type", 0, SQL_DESC_ALLOC_TYPE, 2, "HY091", "ReadOnlyDescField", "", "", 0},
    {"rows processed", 0, SQL_DESC_ROWS_PROCESSED_PTR, 0x1000, "HY091", "InvalidDescFieldIdent", "HY091",
     "InvalidDescFieldIdent", 0},
    {"radix", 1, SQL_DESC_NUM_PREC_RADIX, 10, "HY091", "ReadOnlyDescField", "", "", 0},
    {"concise type", 1, SQL_DESC_CONCISE_TYPE, SQL_C_LONG, "", "", "", "", SQL_C_LONG},
    {"illegal concise type", 1, SQL_DESC_CONCISE_TYPE, 999, "HY021", "IllegalDescConciseType", "", "", 0},
    {"verbose type", 1, SQL_DESC_TYPE, SQL_C_SHORT, "", "", "", "", SQL_C_SHORT},
    {"illegal verbose type", 1, SQL_DESC_TYPE, 999, "HY021", "IllegalDescType", "", "", 0},
    {"octet length", 1, SQL_DESC_OCTET_LENGTH, 21, "", "", "", "", 21},
    {"subcode", 1, SQL_DESC_DATETIME_INTERVAL_CODE, 3, "", "", "", "", 3},
    {"indicator", 1, SQL_DESC_INDICATOR_PTR, 0x3000, "", "", "", "", 0x3000},
    {"length pointer", 1, SQL_DESC_OCTET_LENGTH_PTR, 0x4000, "", "", "", "", 0x4000},
    {"value encoding", 1, 16386, 140, "", "", "", "", 140},
    {"encoding beyond", 1, 16386, 141, "HY024", "InvalidEncodingType", "", "", 0},
    {"name", 1, SQL_DESC_NAME, 0, "HY091", "InvalidDescFieldIdent", "HY091", "InvalidDescFieldIdent", 0},
    {"nullable", 1, SQL_DESC_NULLABLE, 1, "HY091", "InvalidDescFieldIdent", "HY091", "InvalidDescFieldIdent", 0},
    {"parameter type", 1, SQL_DESC_PARAMETER_TYPE, 1, "HY091", "InvalidDescFieldIdent", "HY091",
     "InvalidDescFieldIdent", 0},
};

TEST_F(AppDescriptorTest, FieldsAreWrittenAndReadAsTheKindAllows)
{
    for (const FieldCase& c : APP_FIELDS)
    {
        SCOPED_TRACE(c.m_name);
        // A new descriptor for each case keeps an earlier write, such as the count of 2, from
        // changing what a later case sees.
        AppDescriptor& descriptor = AllocDescriptor();
        // Creates record 1 before the write under test. Without it, a case whose write is refused
        // but whose read must succeed, such as the radix, would have no record to read and would
        // get SQL_NO_DATA.
        ASSERT_EQ(SQL_SUCCESS, SetNumber(descriptor, 1, SQL_DESC_OCTET_LENGTH, 1).m_rc);
        ExpectOutcome(SetNumber(descriptor, c.m_record, c.m_field, c.m_value), c.m_setState, c.m_setKey);
        // Starts at zero because a field narrower than eight bytes fills only part of the
        // variable; the untouched upper bytes must be zero for the comparison with m_readBack to
        // hold.
        int64_t value = 0;
        const DescOutcome read = Get(descriptor, c.m_record, c.m_field, value);
        ExpectOutcome(read, c.m_getState, c.m_getKey);
        if (('\0' == c.m_setState[0]) && ('\0' == c.m_getState[0]))
        {
            EXPECT_EQ(c.m_readBack, value);
        }
    }
}

TEST_F(AppDescriptorTest, TheBindTypeTravelsAsThirtyTwoBits)
{
    int32_t length = 0;
    // All bits are set beforehand, so the 0x40 found in the low half can only have been written by
    // the call.
    uint64_t value = ~0ull;
    // 0x100000040 is 2^32 + 0x40: bit 32 does not fit in four bytes and is dropped, which leaves
    // 0x40.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 0, SQL_DESC_BIND_TYPE, 0x100000040ll).m_rc);
    ASSERT_EQ(SQL_SUCCESS, Get(m_ard, 0, SQL_DESC_BIND_TYPE, value, &length).m_rc);
    EXPECT_EQ(4, length);
    EXPECT_EQ(0x40u, value & 0xFFFFFFFFu);
    // The statement attribute sees the same bind type in full width.
    uint64_t attribute = 0;
    // The read fills all eight bytes, so comparing without a mask shows that the upper half was
    // already gone when the value was stored.
    m_statement.GetAttributes()->GetAttribute(SQL_ATTR_ROW_BIND_TYPE, &attribute, sizeof(attribute), nullptr);
    EXPECT_EQ(0x40u, attribute);
}

TEST_F(AppDescriptorTest, NegativeRecordNumbersAndCountsAreRefused)
{
    // The record number is checked even for the count, which belongs to the header and not to a
    // record.
    ExpectOutcome(SetNumber(m_ard, -1, SQL_DESC_COUNT, 1), "07009", "InvalidDescIndex");
    int16_t count = 0;
    ExpectOutcome(Get(m_ard, -1, SQL_DESC_COUNT, count), "07009", "InvalidDescIndex");
    BindChar(m_ard, 2);
    ExpectOutcome(SetNumber(m_ard, 0, SQL_DESC_COUNT, -1), "07009", "IllegalArgument", Tavro::Support::SUPPORT_ERROR);
    // The refused count of -1 left the records alone: binding column 2 made the count 2, and it
    // still is.
    EXPECT_EQ(2, Read<int16_t>(m_ard, 0, SQL_DESC_COUNT));
    // A following call starts with empty diagnostics.
    EXPECT_EQ(SQL_SUCCESS, Get(m_ard, 0, SQL_DESC_COUNT, count).m_rc);
    EXPECT_FALSE(m_ard.GetDiagManager().HasError());
}

TEST_F(AppDescriptorTest, TheParameterDescriptorHasNoBookmarkRecord)
{
    // Writing to record 0 of the parameter descriptor reports success but creates nothing; only
    // the read is refused. A change that makes both sides answer alike breaks one of these
    // expectations.
    EXPECT_EQ(SQL_SUCCESS, SetNumber(m_apd, 0, SQL_DESC_CONCISE_TYPE, SQL_C_LONG).m_rc);
    EXPECT_FALSE(m_apd.DynamicHasRecord(0));
    int16_t type = 0;
    ExpectOutcome(Get(m_apd, 0, SQL_DESC_CONCISE_TYPE, type), "07009", "BookmarkColumnNotSupported");
    // The row descriptor has one.
    EXPECT_EQ(SQL_SUCCESS, SetNumber(m_ard, 0, SQL_DESC_CONCISE_TYPE, SQL_C_LONG).m_rc);
    EXPECT_EQ(SQL_C_LONG, Read<int16_t>(m_ard, 0, SQL_DESC_CONCISE_TYPE));
}

TEST_F(AppDescriptorTest, DatetimeAndIntervalTypesNeedTheirSubcodeFirst)
{
    // The verbose type names only the family. Without a subcode no concise type can be derived, so
    // the write is refused, with a different key for datetime and interval.
    ExpectOutcome(SetNumber(m_ard, 1, SQL_DESC_TYPE, SQL_DATETIME), "HY021", "InvalidDatetimeCodeIdent");
    ExpectOutcome(SetNumber(m_ard, 1, SQL_DESC_TYPE, SQL_INTERVAL), "HY021", "InvalidIntervalCode");
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 1, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_DATE).m_rc);
    // The subcode alone leaves the concise type.
    EXPECT_EQ(SQL_C_DEFAULT, Read<int16_t>(m_ard, 1, SQL_DESC_CONCISE_TYPE));
    // Verbose type and subcode now combine: SQL_DATETIME (9) with SQL_CODE_DATE (1) gives
    // SQL_C_TYPE_DATE (91).
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 1, SQL_DESC_TYPE, SQL_DATETIME).m_rc);
    EXPECT_EQ(SQL_C_TYPE_DATE, Read<int16_t>(m_ard, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, Read<int16_t>(m_ard, 1, SQL_DESC_TYPE));
    // The other direction: a concise type brings its verbose type and subcode along, so it needs
    // no earlier subcode and replaces the date subcode left in the record.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 1, SQL_DESC_CONCISE_TYPE, SQL_C_INTERVAL_DAY_TO_SECOND).m_rc);
    EXPECT_EQ(SQL_INTERVAL, Read<int16_t>(m_ard, 1, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_CODE_DAY_TO_SECOND, Read<int16_t>(m_ard, 1, SQL_DESC_DATETIME_INTERVAL_CODE));
}

TEST_F(AppDescriptorTest, LengthPrecisionAndScaleMoveTogetherByType)
{
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 1, SQL_DESC_CONCISE_TYPE, SQL_C_CHAR).m_rc);
    // For a character buffer length and precision act as one value: 50 written as length is read
    // as precision, then 20 written as precision is read as length.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 1, SQL_DESC_LENGTH, 50).m_rc);
    EXPECT_EQ(50, Read<int16_t>(m_ard, 1, SQL_DESC_PRECISION));
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 1, SQL_DESC_PRECISION, 20).m_rc);
    EXPECT_EQ(20u, Read<uint64_t>(m_ard, 1, SQL_DESC_LENGTH));

    // For an interval with seconds it is precision and scale that act as one value, while length
    // stands apart. Precision 3 makes the scale 3, scale 5 makes the precision 5, and the length
    // stays 9 through both writes.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 2, SQL_DESC_CONCISE_TYPE, SQL_C_INTERVAL_DAY_TO_SECOND).m_rc);
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 2, SQL_DESC_LENGTH, 9).m_rc);
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 2, SQL_DESC_PRECISION, 3).m_rc);
    EXPECT_EQ(3, Read<int16_t>(m_ard, 2, SQL_DESC_SCALE));
    EXPECT_EQ(9u, Read<uint64_t>(m_ard, 2, SQL_DESC_LENGTH));
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 2, SQL_DESC_SCALE, 5).m_rc);
    EXPECT_EQ(5, Read<int16_t>(m_ard, 2, SQL_DESC_PRECISION));
    EXPECT_EQ(9u, Read<uint64_t>(m_ard, 2, SQL_DESC_LENGTH));

    // A numeric buffer answers length and interval precision from its precision.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 3, SQL_DESC_CONCISE_TYPE, SQL_C_NUMERIC).m_rc);
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 3, SQL_DESC_PRECISION, 18).m_rc);
    EXPECT_EQ(18u, Read<uint64_t>(m_ard, 3, SQL_DESC_LENGTH));
    EXPECT_EQ(18, Read<int32_t>(m_ard, 3, SQL_DESC_DATETIME_INTERVAL_PRECISION));
}

struct WriteCase
{
    const char* m_name;
    int16_t m_field;
    int64_t m_value;
    // True when the data pointer must read null after the write.
    bool m_unbinds;
};

// The write itself unbinds, not a difference in value: the verbose type case writes SQL_C_CHAR,
// the type BindChar has just set, and still loses the data pointer.
const WriteCase WRITES[] = {
    {"octet length", SQL_DESC_OCTET_LENGTH, 30, true},
    {"precision", SQL_DESC_PRECISION, 4, true},
    {"concise type", SQL_DESC_CONCISE_TYPE, SQL_C_LONG, true},
    {"verbose type", SQL_DESC_TYPE, SQL_C_CHAR, true},
    {"length", SQL_DESC_LENGTH, 10, true},
    {"scale", SQL_DESC_SCALE, 2, true},
    {"subcode", SQL_DESC_DATETIME_INTERVAL_CODE, 1, true},
    {"interval precision", SQL_DESC_DATETIME_INTERVAL_PRECISION, 2, true},
    {"length pointer", SQL_DESC_OCTET_LENGTH_PTR, 0x10, false},
    {"indicator pointer", SQL_DESC_INDICATOR_PTR, 0x10, false},
    {"array size", SQL_DESC_ARRAY_SIZE, 3, false},
};

TEST_F(AppDescriptorTest, TypeWritesUnbindAndPointerWritesDoNot)
{
    for (const WriteCase& c : WRITES)
    {
        SCOPED_TRACE(c.m_name);
        // The descriptor is shared by the cases, so the column is bound again each time to restore
        // the pointer that the previous write may have cleared.
        BindChar(m_ard, 1);
        ASSERT_EQ(static_cast<void*>(m_buffer), Read<void*>(m_ard, 1, SQL_DESC_DATA_PTR));
        // Record number 1 is passed for the array size too, a header field; the write is accepted
        // and leaves record 1 bound.
        ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 1, c.m_field, c.m_value).m_rc);
        EXPECT_EQ(c.m_unbinds ? nullptr : static_cast<void*>(m_buffer), Read<void*>(m_ard, 1, SQL_DESC_DATA_PTR));
    }
}

// Two writes to one field in a row, and for each whether it must move the record's change counter.
struct ChangeCase
{
    const char* m_name;
    int16_t m_field;
    int64_t m_first;
    int64_t m_second;
    bool m_firstCounts;
    bool m_secondCounts;
};

// Except for the pointer case, both writes carry the same value. The octet length goes from the
// bound 21 to 30, which counts, and then from 30 to 30, which does not. The pointer case uses two
// different values to show that even a real change of address leaves the counter alone.
const ChangeCase CHANGES[] = {
    {"octet length", SQL_DESC_OCTET_LENGTH, 30, 30, true, false},
    {"concise type", SQL_DESC_CONCISE_TYPE, SQL_C_LONG, SQL_C_LONG, true, false},
    {"length", SQL_DESC_LENGTH, 10, 10, true, false},
    {"scale", SQL_DESC_SCALE, 2, 2, true, false},
    {"subcode", SQL_DESC_DATETIME_INTERVAL_CODE, 1, 1, true, false},
    // These count while the value still holds the type's default.
    {"precision", SQL_DESC_PRECISION, 4, 4, true, false},
    {"encoding", 16386, 5, 5, true, false},
    {"pointer", SQL_DESC_INDICATOR_PTR, 0x10, 0x20, false, false},
    {"data", SQL_DESC_DATA_PTR, 0, 0, false, false},
};

TEST_F(AppDescriptorTest, OnlyTypeChangesAreCounted)
{
    for (const ChangeCase& c : CHANGES)
    {
        SCOPED_TRACE(c.m_name);
        AppDescriptor& descriptor = AllocDescriptor();
        BindChar(descriptor, 1);
        // Read after the bind, so that only the two writes are measured. The test asks whether the
        // counter moved, not by how much.
        const uint64_t start = descriptor.GetChangeCounter(1);
        ASSERT_EQ(SQL_SUCCESS, SetNumber(descriptor, 1, c.m_field, c.m_first).m_rc);
        const uint64_t afterFirst = descriptor.GetChangeCounter(1);
        EXPECT_EQ(c.m_firstCounts, afterFirst != start);
        ASSERT_EQ(SQL_SUCCESS, SetNumber(descriptor, 1, c.m_field, c.m_second).m_rc);
        EXPECT_EQ(c.m_secondCounts, descriptor.GetChangeCounter(1) != afterFirst);
    }
}

TEST_F(AppDescriptorTest, ARecreatedRecordIsSeenAsChangedAndIdentitiesDiffer)
{
    BindChar(m_ard, 1);
    const uint64_t bound = m_ard.GetChangeCounter(1);
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 0, SQL_DESC_COUNT, 0).m_rc);
    // The counter still answers for a record that a count of 0 has removed, and with its old
    // value. That memory is what lets the next bind be told apart.
    EXPECT_EQ(bound, m_ard.GetChangeCounter(1));
    BindChar(m_ard, 1);
    // The same column is bound with the same arguments, yet the counter must be higher. If it
    // restarted with the new record, code comparing counters would take the new binding for the
    // old one.
    EXPECT_GT(m_ard.GetChangeCounter(1), bound);
    EXPECT_NE(m_ard.GetIdentity(), m_apd.GetIdentity());
    EXPECT_NE(m_ard.GetIdentity(), AllocDescriptor().GetIdentity());
}

TEST_F(AppDescriptorTest, TheCountFollowsTheHighestRecord)
{
    BindChar(m_ard, 3);
    EXPECT_EQ(3, Read<int16_t>(m_ard, 0, SQL_DESC_COUNT));
    // Records 1 and 2 answer with a fresh record's values.
    EXPECT_EQ(SQL_C_DEFAULT, Read<int16_t>(m_ard, 2, SQL_DESC_CONCISE_TYPE));
    BindChar(m_ard, 2);
    // Lowering the count removes the records above it, here 2 and 3, though both were bound.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 0, SQL_DESC_COUNT, 1).m_rc);
    EXPECT_FALSE(m_ard.DynamicHasRecord(2));
    EXPECT_FALSE(m_ard.DynamicHasRecord(3));
    // Raising the count again does not bring the old bindings back. Record 3 is within the count
    // but not bound, so its data pointer reads as null and not as SQL_NO_DATA.
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ard, 0, SQL_DESC_COUNT, 3).m_rc);
    EXPECT_FALSE(m_ard.DynamicHasRecord(3));
    EXPECT_EQ(nullptr, Read<void*>(m_ard, 3, SQL_DESC_DATA_PTR));
}

TEST_F(AppDescriptorTest, DroppingTheLastRecordLowersTheCountToTheNextBoundOne)
{
    BindChar(m_ard, 1);
    BindChar(m_ard, 3);
    // Record 2 was never bound, so the count falls from 3 straight to 1.
    m_ard.DropRecord(3);
    EXPECT_EQ(1, Read<int16_t>(m_ard, 0, SQL_DESC_COUNT));

    BindChar(m_apd, 1);
    BindChar(m_apd, 3);
    // Dropping a record below the highest leaves the count at 3. Once record 3 goes as well
    // nothing bound remains, and the count falls to 0 without stopping at the gaps.
    m_apd.DropRecord(1);
    EXPECT_EQ(3, Read<int16_t>(m_apd, 0, SQL_DESC_COUNT));
    m_apd.DropRecord(3);
    EXPECT_EQ(0, Read<int16_t>(m_apd, 0, SQL_DESC_COUNT));
    // Unbound and out-of-range numbers change nothing.
    m_apd.DropRecord(7);
    EXPECT_EQ(0, Read<int16_t>(m_apd, 0, SQL_DESC_COUNT));
}

TEST_F(AppDescriptorTest, ParametersMustBeBoundOneAfterAnother)
{
    HandleLockHolder lock(m_apd.GetCriticalSection());
    BindChar(m_apd, 1);
    BindChar(m_apd, 3);
    // The run is counted from record 1 up to the first gap: with 1 and 3 bound it is 1, and once 2
    // is bound it becomes 3.
    EXPECT_EQ(1, m_apd.GetNumContiguousBoundRecords());
    const Raised gap = Raises([&]() { m_apd.CheckSequentialRecords(2); });
    EXPECT_EQ(Tavro::Support::DIAG_WRONG_COUNT_FIELD, gap.m_state);
    EXPECT_EQ("DescRecNotSeq", gap.m_key);
    EXPECT_FALSE(Raises([&]() { m_apd.CheckSequentialRecords(1); }).m_raised);
    // Fails for 4 as it does for 2, since the check covers the records up to the given number and
    // record 2 is missing.
    EXPECT_TRUE(Raises([&]() { m_apd.CheckSequentialRecords(4); }).m_raised);
    BindChar(m_apd, 2);
    EXPECT_EQ(3, m_apd.GetNumContiguousBoundRecords());
}

TEST_F(AppDescriptorTest, RowsAreAddressedColumnWiseOrRowWise)
{
    BindChar(m_ard, 1);
    AppDescriptorRecord& record = RecordOf(m_ard, 1);
    // The arguments are bind type, bind offset and a row number counted from 1. Bind type 0 means
    // column-wise, where each array steps by its own element size: the data is at 16 + 2 * 21 =
    // 58, the lengths at 16 + 2 * 8 = 32.
    record.SetOffset(0, 16, 3);
    EXPECT_EQ(58u, record.GetValueHolder()->GetOffset());
    EXPECT_EQ(32, record.GetLengthIndicatorOffset());
    EXPECT_EQ(21u, record.GetDataStride());
    EXPECT_EQ(8u, record.GetLengthIndicatorStride());
    // 32 bytes are four entries of eight. That is one past the end of m_lengths, so the address is
    // only compared and must not be read through.
    EXPECT_EQ(&m_lengths[0] + 4, record.GetOctetLengthEntry());
    // The first row sits at the bind offset, the stride unchanged.
    record.SetOffset(0, 16, 1);
    EXPECT_EQ(16u, record.GetValueHolder()->GetOffset());
    EXPECT_EQ(16, record.GetLengthIndicatorOffset());
    EXPECT_EQ(21u, record.GetDataStride());

    // A bind type other than 0 is the size of a row, and data and lengths both step by it: 16 + 2
    // * 64 = 144 for each. The buffer length of 21 no longer matters.
    record.SetOffset(64, 16, 3);
    EXPECT_EQ(144u, record.GetValueHolder()->GetOffset());
    EXPECT_EQ(144, record.GetLengthIndicatorOffset());
    EXPECT_EQ(64u, record.GetDataStride());
    EXPECT_EQ(64u, record.GetLengthIndicatorStride());
    EXPECT_EQ(16, record.GetBindOffset());

    // A fixed-size type steps by its size, whatever the buffer length says.
    HandleLockHolder lock(m_ard.GetCriticalSection());
    m_ard.SqlBindCol(2, SQL_C_LONG, 100, m_buffer, nullptr, nullptr);
    AppDescriptorRecord& fixed = RecordOf(m_ard, 2);
    // Row 2 lies one step of four bytes on, not 100.
    fixed.SetOffset(0, 0, 2);
    EXPECT_EQ(4u, fixed.GetValueHolder()->GetOffset());
}

TEST_F(AppDescriptorTest, ANegativeBufferLengthIsRefusedForCharacterAndBinaryBuffers)
{
    HandleLockHolder lock(m_ard.GetCriticalSection());
    for (int16_t type : {SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY})
    {
        const Raised raised = Raises([&]() { m_ard.SqlBindCol(1, type, -1, m_buffer, m_lengths, nullptr); });
        EXPECT_EQ(Tavro::Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, raised.m_state) << type;
        EXPECT_EQ("InvalidStrOrBuffLen", raised.m_key);
    }
    // The length is refused before a record is created, so three failed binds leave column 1
    // without one.
    EXPECT_FALSE(m_ard.DynamicHasRecord(1));
    // A fixed-size buffer ignores its length.
    EXPECT_FALSE(Raises([&]() { m_ard.SqlBindCol(1, SQL_C_LONG, -1, m_buffer, m_lengths, nullptr); }).m_raised);
}

TEST_F(AppDescriptorTest, SetDescRecWritesTheTypeFieldsThenBinds)
{
    int64_t length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              m_ard.SQLSetDescRec(1, SQL_DATETIME, SQL_CODE_TIMESTAMP, 16, 0, 0, m_buffer, &length, &length));
    EXPECT_EQ(SQL_C_TYPE_TIMESTAMP, Read<int16_t>(m_ard, 1, SQL_DESC_CONCISE_TYPE));
    // Type writes clear the data pointer, so finding it set shows that it was written after them.
    // Binding first would leave the column unbound.
    EXPECT_EQ(static_cast<void*>(m_buffer), Read<void*>(m_ard, 1, SQL_DESC_DATA_PTR));
    int16_t type = 0;
    int16_t subType = 0;
    int64_t octets = 0;
    // Outputs the caller does not want are passed as null and skipped.
    ASSERT_EQ(SQL_SUCCESS,
              m_ard.SQLGetDescRecW(1, nullptr, 0, nullptr, &type, &subType, &octets, nullptr, nullptr, nullptr));
    EXPECT_EQ(SQL_DATETIME, type);
    EXPECT_EQ(SQL_CODE_TIMESTAMP, subType);
    EXPECT_EQ(16, octets);
    // The interval subcodes end at 13 (SQL_CODE_MINUTE_TO_SECOND), so 14 is the first one beyond
    // them.
    ExpectOutcome(OutcomeOf(m_ard, m_ard.SQLSetDescRec(2, SQL_INTERVAL, 14, 0, 0, 0, m_buffer, nullptr, nullptr)),
                  "HY021", "InvalidIntevalSubcodeIdent");
    ExpectOutcome(OutcomeOf(m_apd, m_apd.SQLGetDescRecW(0, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr)),
                  "07009", "BookmarkColumnNotSupported");
}

TEST_F(AppDescriptorTest, TheSearchForDataAtExecutionSkipsNullRows)
{
    HandleLockHolder lock(m_apd.GetCriticalSection());
    m_apd.SqlBindCol(1, SQL_C_CHAR, 8, m_buffer, m_lengths, m_indicators);
    m_lengths[0] = 5;
    m_lengths[1] = SQL_DATA_AT_EXEC;
    // Row 2 asks for data at execution through its length, but its indicator says null, and the
    // indicator wins: the search passes over it.
    m_indicators[1] = SQL_NULL_DATA;
    // The macro turns 50 into -50 - 100 = -150, so the search has to accept this form as well as
    // the plain SQL_DATA_AT_EXEC in row 4.
    m_lengths[2] = SQL_LEN_DATA_AT_EXEC(50);
    m_lengths[3] = SQL_DATA_AT_EXEC;
    // Without an operation array all four rows take part. Row 1 has an ordinary length and row 2
    // is null, so the first hit is row 3.
    ParameterSets sets(4, nullptr, true);
    ParameterSets::Iterator rows(sets, true);
    ASSERT_TRUE(m_apd.FindNextDataAtExecParam(rows, 1));
    EXPECT_EQ(3u, rows.GetCurrentRow());
    // The current row is found again until the iterator moves on.
    ASSERT_TRUE(m_apd.FindNextDataAtExecParam(rows, 1));
    EXPECT_EQ(3u, rows.GetCurrentRow());
    uint64_t row = 0;
    // Finding a row does not use it up; this step from row 3 to row 4 is what lets the next search
    // get further.
    ASSERT_TRUE(rows.GetNextParameterSet(row));
    ASSERT_TRUE(m_apd.FindNextDataAtExecParam(rows, 1));
    EXPECT_EQ(4u, rows.GetCurrentRow());
    EXPECT_FALSE(rows.GetNextParameterSet(row));
    // With the iterator past the last row the search reports false and does not start over.
    EXPECT_FALSE(m_apd.FindNextDataAtExecParam(rows, 1));
    // Rows marked SQL_PARAM_IGNORE are never visited.
    const uint16_t operations[] = {SQL_PARAM_PROCEED, SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    // Row 3, the hit of the first search, is now ignored and row 2 is still null, which leaves row
    // 4.
    ParameterSets withIgnored(4, operations, true);
    ParameterSets::Iterator kept(withIgnored, true);
    ASSERT_TRUE(m_apd.FindNextDataAtExecParam(kept, 1));
    EXPECT_EQ(4u, kept.GetCurrentRow());
}

} // namespace
