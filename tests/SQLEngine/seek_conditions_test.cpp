// Key buffers, column conditions and seek conditions of index seeks.
#include "table_testing.h"

#include "SQLEngine/DSIExtColumnCondition.h"
#include "SQLEngine/DSIExtKeyBuffer.h"
#include "SQLEngine/DSIExtSeekCondition.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>
#include <typeindex>

namespace FerrowTest {
namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

// Base for the tests of buffers and conditions that need no index. Values go in as
// DSIExtKeySegment, a pointer with a length, and the tests compare the address that comes back
// with the one passed in to tell a copied value from an attached one.
class SeekConditionTest : public ::testing::Test
{
protected:
    // The metadata is owned by the result, while CreateBuffer and the conditions take it by
    // reference, so a test keeps it in a local declared ahead of what it builds from it.
    AutoPtr<SqlTypeMetadata> Type(int16_t in_sqlType, bool in_isUnsigned = false)
    {
        return m_maker.Factory().CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned);
    }

    ColumnMaker m_maker;
};

// One row of the type table: the metadata to build, then the concrete class expected when an
// owning buffer is asked for and when it is not. std::type_index is used because std::type_info
// cannot be copied into a struct, and it has no default value, so a row must name both classes.
struct BufferCase
{
    int16_t m_sqlType;
    bool m_isUnsigned;
    std::type_index m_owning;
    std::type_index m_notOwning;
};

// Turns a value type into the identity of its fixed-length buffer class. The rows below give it
// twice, because asking for a buffer that does not own its value must not change the class for
// these types.
template <typename T>
std::type_index Fixed()
{
    return std::type_index(typeid(DSIExtFixedLengthKeyBuffer<T>));
}

// Asks CreateBuffer for both kinds of buffer for each row and compares dynamic classes, then
// covers the two cases outside the table: a driver-defined type and SQL codes that must be
// refused.
TEST_F(SeekConditionTest, CreateBufferFollowsTheTypeTable)
{
    using namespace Tavro::Support;
    const std::type_index var(typeid(DSIExtVarLengthKeyBuffer));
    const std::type_index attached(typeid(DSIExtAttachedKeyBuffer));
    // The unsigned flag selects another value type for the integer codes: SQL_INTEGER gives int
    // with false and unsigned int with true. SQL_BIT is unsigned char even with false, and
    // SQL_FLOAT is held as double while SQL_REAL is float.
    const BufferCase cases[] = {
        {SQL_CHAR, false, var, attached},
        {SQL_VARCHAR, false, var, attached},
        {SQL_LONGVARCHAR, false, var, attached},
        {SQL_WCHAR, false, var, attached},
        {SQL_WVARCHAR, false, var, attached},
        {SQL_WLONGVARCHAR, false, var, attached},
        {SQL_BINARY, false, var, attached},
        {SQL_VARBINARY, false, var, attached},
        {SQL_LONGVARBINARY, false, var, attached},
        {SQL_NUMERIC, false, Fixed<TDWExactNumericType>(), Fixed<TDWExactNumericType>()},
        {SQL_DECIMAL, false, Fixed<TDWExactNumericType>(), Fixed<TDWExactNumericType>()},
        {SQL_INTEGER, false, Fixed<int>(), Fixed<int>()},
        {SQL_INTEGER, true, Fixed<unsigned int>(), Fixed<unsigned int>()},
        {SQL_SMALLINT, false, Fixed<short>(), Fixed<short>()},
        {SQL_SMALLINT, true, Fixed<unsigned short>(), Fixed<unsigned short>()},
        {SQL_BIGINT, false, Fixed<long long>(), Fixed<long long>()},
        {SQL_BIGINT, true, Fixed<unsigned long long>(), Fixed<unsigned long long>()},
        {SQL_TINYINT, false, Fixed<signed char>(), Fixed<signed char>()},
        {SQL_TINYINT, true, Fixed<unsigned char>(), Fixed<unsigned char>()},
        {SQL_BIT, false, Fixed<unsigned char>(), Fixed<unsigned char>()},
        {SQL_REAL, false, Fixed<float>(), Fixed<float>()},
        {SQL_FLOAT, false, Fixed<double>(), Fixed<double>()},
        {SQL_DOUBLE, false, Fixed<double>(), Fixed<double>()},
        {SQL_TYPE_DATE, false, Fixed<TDWDate>(), Fixed<TDWDate>()},
        {SQL_DATE, false, Fixed<TDWDate>(), Fixed<TDWDate>()},
        {SQL_TYPE_TIME, false, Fixed<TDWTime>(), Fixed<TDWTime>()},
        {SQL_TIME, false, Fixed<TDWTime>(), Fixed<TDWTime>()},
        {SQL_TYPE_TIMESTAMP, false, Fixed<TDWTimestamp>(), Fixed<TDWTimestamp>()},
        {SQL_TIMESTAMP, false, Fixed<TDWTimestamp>(), Fixed<TDWTimestamp>()},
        {SQL_GUID, false, Fixed<TDWGuid>(), Fixed<TDWGuid>()},
        {SQL_INTERVAL_YEAR, false, Fixed<TDWSingleFieldInterval>(), Fixed<TDWSingleFieldInterval>()},
        {SQL_INTERVAL_MONTH, false, Fixed<TDWSingleFieldInterval>(), Fixed<TDWSingleFieldInterval>()},
        {SQL_INTERVAL_DAY, false, Fixed<TDWSingleFieldInterval>(), Fixed<TDWSingleFieldInterval>()},
        {SQL_INTERVAL_HOUR, false, Fixed<TDWSingleFieldInterval>(), Fixed<TDWSingleFieldInterval>()},
        {SQL_INTERVAL_MINUTE, false, Fixed<TDWSingleFieldInterval>(), Fixed<TDWSingleFieldInterval>()},
        {SQL_INTERVAL_SECOND, false, Fixed<TDWSecondInterval>(), Fixed<TDWSecondInterval>()},
        {SQL_INTERVAL_YEAR_TO_MONTH, false, Fixed<TDWYearMonthInterval>(), Fixed<TDWYearMonthInterval>()},
        {SQL_INTERVAL_DAY_TO_HOUR, false, Fixed<TDWDayHourInterval>(), Fixed<TDWDayHourInterval>()},
        {SQL_INTERVAL_DAY_TO_MINUTE, false, Fixed<TDWDayMinuteInterval>(), Fixed<TDWDayMinuteInterval>()},
        {SQL_INTERVAL_DAY_TO_SECOND, false, Fixed<TDWDaySecondInterval>(), Fixed<TDWDaySecondInterval>()},
        {SQL_INTERVAL_HOUR_TO_MINUTE, false, Fixed<TDWHourMinuteInterval>(), Fixed<TDWHourMinuteInterval>()},
        {SQL_INTERVAL_HOUR_TO_SECOND, false, Fixed<TDWHourSecondInterval>(), Fixed<TDWHourSecondInterval>()},
        {SQL_INTERVAL_MINUTE_TO_SECOND, false, Fixed<TDWMinuteSecondInterval>(), Fixed<TDWMinuteSecondInterval>()},
    };
    for (const BufferCase& test : cases)
    {
        SCOPED_TRACE(test.m_sqlType);
        AutoPtr<SqlTypeMetadata> type = Type(test.m_sqlType, test.m_isUnsigned);
        AutoPtr<DSIExtKeyBuffer> owning = DSIExtKeyBuffer::CreateBuffer(*type, true);
        AutoPtr<DSIExtKeyBuffer> notOwning = DSIExtKeyBuffer::CreateBuffer(*type, false);
        // typeid looks at the dereferenced object to get its dynamic class; applied to the pointer
        // variable it would give the AutoPtr type for every row.
        EXPECT_EQ(test.m_owning, std::type_index(typeid(*owning)));
        EXPECT_EQ(test.m_notOwning, std::type_index(typeid(*notOwning)));
        // Fixed-length buffers own their value whatever was asked.
        EXPECT_TRUE(owning->IsOwning());
        // The expected answer is derived from the row: SQL_CHAR expects the attached class, so the
        // comparison gives false and the buffer must not own; SQL_INTEGER expects Fixed<int>, so
        // it gives true.
        EXPECT_EQ(attached != test.m_notOwning, notOwning->IsOwning());
    }

    // A driver-defined type is held as bytes, whatever its SQL code.
    AutoPtr<SqlTypeMetadata> custom = Type(SQL_INTEGER);
    custom->SetUserDataType(7);
    // The same SQL_INTEGER without a user type gives the fixed-length int buffer in the table
    // above, so the user type must be looked at before the SQL code.
    EXPECT_EQ(var, std::type_index(typeid(*DSIExtKeyBuffer::CreateBuffer(*custom, true))));
    EXPECT_EQ(attached, std::type_index(typeid(*DSIExtKeyBuffer::CreateBuffer(*custom, false))));

    // Each code is put on metadata first made for SQL_INTEGER. The factory call and SetSqlType
    // stay outside the try block, so an exception from them cannot pass for the refusal expected
    // of CreateBuffer.
    for (const int16_t code : {0, 13, 90, 94, 100, -12, 114})
    {
        SCOPED_TRACE(code);
        AutoPtr<SqlTypeMetadata> unknown = Type(SQL_INTEGER);
        unknown->SetSqlType(code);
        try
        {
            DSIExtKeyBuffer::CreateBuffer(*unknown, true);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining codes are
            // still tried.
            ADD_FAILURE() << "accepted";
        }
        catch (const Tavro::Support::SupportException& e)
        {
            EXPECT_EQ("SQLTypeNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
            // This must be an ASSERT, because the next line indexes the second parameter. That
            // parameter is the refused code as decimal text, "-12" for -12.
            ASSERT_EQ(2u, e.GetMessageParams().size());
            EXPECT_EQ(std::to_string(code), e.GetMessageParams()[1].GetAsUTF8());
        }
    }
}

// Walks one buffer through lengths 100, 10, 200, NULL and empty. The capacity follows the longest
// value so far, 100, 100, 200, while the length follows the current value.
TEST_F(SeekConditionTest, VariableLengthStorageOnlyGrows)
{
    DSIExtVarLengthKeyBuffer buffer;
    EXPECT_EQ(nullptr, buffer.GetData());
    const std::string hundred(100, 'a');
    const std::string ten(10, 'b');
    const std::string twoHundred(200, 'c');
    buffer.SetValue(DSIExtKeySegment(hundred.data(), 100));
    const void* storage = buffer.GetData();
    EXPECT_EQ(100u, buffer.GetCapacity());
    // The buffer has its own copy, so the caller's string need not outlive the call.
    EXPECT_NE(static_cast<const void*>(hundred.data()), storage);

    buffer.SetValue(DSIExtKeySegment(ten.data(), 10));
    // Ten bytes fit into the hundred already there, so the address must not change; the length
    // alone tells how many of the stored bytes belong to the value.
    EXPECT_EQ(storage, buffer.GetData());
    EXPECT_EQ(10u, buffer.GetLength());
    EXPECT_EQ(100u, buffer.GetCapacity());
    EXPECT_EQ(ten, std::string(static_cast<const char*>(buffer.GetData()), buffer.GetLength()));

    buffer.SetValue(DSIExtKeySegment(twoHundred.data(), 200));
    // Growing from 100 to 200 may move the storage, so the address remembered above is not
    // compared again and must not be read through.
    EXPECT_EQ(200u, buffer.GetCapacity());
    EXPECT_EQ(twoHundred, std::string(static_cast<const char*>(buffer.GetData()), buffer.GetLength()));

    // NULL keeps the storage for later values; an empty value is not NULL.
    buffer.SetValue(DSIExtKeySegment());
    EXPECT_EQ(nullptr, buffer.GetData());
    EXPECT_EQ(0u, buffer.GetLength());
    // Both NULL and the empty value have length 0, so the data pointer is what tells them apart:
    // it is null for NULL and must be non-null here, although there is no byte to read.
    buffer.SetValue(DSIExtKeySegment("", 0));
    EXPECT_NE(nullptr, buffer.GetData());
    EXPECT_EQ(0u, buffer.GetLength());
}

// Mend: a clone of an empty fixed-length buffer is empty, and an unset value
// is zero, so a range copy keeps a NULL endpoint NULL.
TEST_F(SeekConditionTest, EmptyFixedLengthBuffersCloneEmpty)
{
    DSIExtFixedLengthKeyBuffer<long long> empty;
    EXPECT_EQ(0, empty.GetValue());
    // The clone is made before any value was set. It must report a null pointer and length 0, and
    // not the address of its zeroed value, or an unset endpoint would turn into the key 0.
    AutoPtr<DSIExtKeyBuffer> clone = empty.Clone();
    EXPECT_EQ(nullptr, clone->GetData());
    EXPECT_EQ(0u, clone->GetLength());

    const long long value = -42;
    empty.SetValue(DSIExtKeySegment(&value, sizeof value));
    AutoPtr<DSIExtKeyBuffer> filled = empty.Clone();
    ASSERT_NE(nullptr, filled->GetData());
    // Equal bytes at different addresses show that the clone holds its own value and does not
    // point into the original.
    EXPECT_NE(empty.GetData(), filled->GetData());
    EXPECT_EQ(BytesOf(value), std::string(static_cast<const char*>(filled->GetData()), filled->GetLength()));

    AutoPtr<SqlTypeMetadata> type = Type(SQL_BIGINT);
    // The minimum is bounded but gets no value, while the maximum gets -42, so a single copy shows
    // both an unset and a set endpoint.
    DSIExtColumnRangeCondition range(*type, DSIEXT_ENDPOINT_INCLUSIVE, DSIEXT_ENDPOINT_EXCLUSIVE);
    range.SetMaximumSegment(DSIExtKeySegment(&value, sizeof value), false);
    AutoPtr<DSIExtColumnCondition> copy = range.Clone();
    // This reference points into the condition owned by copy, so copy has to stay alive until the
    // last check.
    const DSIExtColumnRangeCondition& copied = copy->GetAsColumnRange();
    EXPECT_TRUE(copied.GetMinimumSegment().IsNull());
    EXPECT_EQ(0u, copied.GetMinimumSegment().m_length);
    ASSERT_FALSE(copied.GetMaximumSegment().IsNull());
    // The cast relies on the type table: a signed SQL_BIGINT key is held as long long.
    EXPECT_EQ(value, *static_cast<const long long*>(copied.GetMaximumSegment().m_data));
}

// Mend: a non-null segment shorter than the key type is refused instead of
// being read past its end.
TEST_F(SeekConditionTest, ShortSegmentsAreRefused)
{
    DSIExtFixedLengthKeyBuffer<double> buffer;
    const double value = 2.5;
    buffer.SetValue(DSIExtKeySegment(&value, sizeof value));
    // Two bytes are offered where the buffer reads eight, so accepting them would read six bytes
    // beyond the variable.
    const uint16_t shorter = 7;
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { buffer.SetValue(DSIExtKeySegment(&shorter, sizeof shorter)); }));
    // The value stays.
    EXPECT_EQ(value, buffer.GetValue());
    // The refusal has to come before anything is stored, so the length stays as it was along with
    // the value 2.5.
    EXPECT_EQ(sizeof value, buffer.GetLength());
    // A longer one is read for the type's size.
    const unsigned char longer[16] = {};
    // Of the sixteen zero bytes the first eight are taken, which is 0.0 as a double, and the
    // stored length becomes 8 and not 16.
    buffer.SetValue(DSIExtKeySegment(longer, sizeof longer));
    EXPECT_EQ(0.0, buffer.GetValue());
    EXPECT_EQ(sizeof(double), buffer.GetLength());
}

// Adds a key of three columns, INTEGER, VARCHAR and DOUBLE, so that a seek condition has both
// fixed-length and variable-length segments to hold.
class SeekIndexTest : public SeekConditionTest
{
protected:
    SeekIndexTest()
    {
        m_columns.push_back(m_maker.Make(SQL_INTEGER));
        m_columns.push_back(m_maker.Make(SQL_VARCHAR, 20));
        m_columns.push_back(m_maker.Make(SQL_DOUBLE));
    }

    // Builds an index over the three key columns. The first argument allows seeks on a leading
    // part of the key, and the second is a mask of the condition types the index accepts; the
    // returned object records in m_asked which columns it was asked about. It gets raw column
    // pointers, so the fixture must outlive it.
    TestUseableIndex Index(bool in_canSeekOnPrefix, int32_t in_conditions) const
    {
        return TestUseableIndex({m_columns[0].Get(), m_columns[1].Get(), m_columns[2].Get()}, in_canSeekOnPrefix,
                                in_conditions);
    }

    // Makes a new condition for each call, because the seek condition it is passed to takes it
    // over.
    static AutoPtr<DSIExtColumnCondition> NotNull()
    {
        return AutoPtr<DSIExtColumnCondition>(new DSIExtSimpleColumnCondition(DSIEXT_COND_NOT_NULL));
    }

    // Owns the key columns whose raw pointers the indexes hold, so it must not change once Index
    // has been called.
    std::vector<AutoPtr<Tavro::DSI::IColumn>> m_columns;
};

// The refusals of the constructor share one key, so the key alone cannot tell which check fired.
// The list of columns the index was asked about shows how far the checks got.
TEST_F(SeekIndexTest, ConstructionChecksRunInOrder)
{
    {
        TestUseableIndex prefix = Index(true, DSIEXT_COND_RANGE);
        // With no segment and no condition there is nothing to seek on.
        EXPECT_EQ(INVALID_ARGUMENT,
                  RaisedKey([&] { DSIExtSeekCondition refused(prefix, 0, AutoPtr<DSIExtColumnCondition>()); }));
        // Four segments are one more than the key has columns.
        EXPECT_EQ(INVALID_ARGUMENT,
                  RaisedKey([&] { DSIExtSeekCondition refused(prefix, 4, AutoPtr<DSIExtColumnCondition>()); }));
        // Three segments use up the key, so no column is left for the condition to apply to.
        EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { DSIExtSeekCondition refused(prefix, 3, NotNull()); }));
        EXPECT_TRUE(prefix.m_asked.empty()) << "the count is checked before the condition";
        // The condition's type is asked of the key column after the segments.
        EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { DSIExtSeekCondition refused(prefix, 1, NotNull()); }));
        // Columns count from 0: one segment covers column 0, so the condition falls on column 1.
        // The index accepts range conditions only, which is why NOT NULL is refused there.
        EXPECT_EQ(std::vector<uint16_t>{1}, prefix.m_asked);
        // One segment of three is enough here, because this index can seek on a prefix.
        DSIExtSeekCondition leading(prefix, 1, AutoPtr<DSIExtColumnCondition>());
        EXPECT_EQ(1u, leading.GetSegmentCount());
        EXPECT_FALSE(leading.HasLastColumnCondition());
    }
    {
        // An index that needs every key column takes no leading part and no
        // last-column condition.
        TestUseableIndex whole = Index(false, DSIEXT_COND_NOT_NULL);
        EXPECT_EQ(INVALID_ARGUMENT,
                  RaisedKey([&] { DSIExtSeekCondition refused(whole, 2, AutoPtr<DSIExtColumnCondition>()); }));
        // The index lists NOT NULL as accepted, yet the condition is refused without asking it,
        // since two segments do not cover the three columns it needs.
        EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { DSIExtSeekCondition refused(whole, 2, NotNull()); }));
        EXPECT_TRUE(whole.m_asked.empty());
        DSIExtSeekCondition all(whole, 3, AutoPtr<DSIExtColumnCondition>());
        EXPECT_EQ(3u, all.GetSegments().size());
    }
    TestUseableIndex accepting = Index(true, DSIEXT_COND_NOT_NULL);
    // Two segments and a condition on the third column use the whole key, the longest form that
    // still has room for a condition.
    DSIExtSeekCondition withCondition(accepting, 2, NotNull());
    EXPECT_EQ(DSIEXT_COND_NOT_NULL, withCondition.GetLastColumnCondition().GetConditionType());
}

// Follows the second segment, a VARCHAR, through attached, copied and NULL values, then the first,
// an INTEGER, which is held inside the buffer even when no copy is asked for.
TEST_F(SeekIndexTest, SegmentsAttachOrCopy)
{
    TestUseableIndex index = Index(true, 0);
    DSIExtSeekCondition seek(index, 2, AutoPtr<DSIExtColumnCondition>());
    EXPECT_TRUE(seek.GetSegments()[1].IsNull());

    char text[] = "needle";
    seek.SetSegment(1, DSIExtKeySegment(text, 6), false);
    // Without a copy the segment points at the caller's array, which therefore has to outlive its
    // use by the seek.
    EXPECT_EQ(static_cast<const void*>(text), seek.GetSegments()[1].m_data);
    EXPECT_EQ(6u, seek.GetSegments()[1].m_length);

    seek.SetSegment(1, DSIExtKeySegment(text, 6), true);
    const void* copied = seek.GetSegments()[1].m_data;
    EXPECT_NE(static_cast<const void*>(text), copied);
    // Changing the source after the copy shows the separation: an attached segment would now read
    // "Needle".
    text[0] = 'N';
    EXPECT_EQ("needle", std::string(static_cast<const char*>(copied), 6));
    // An owning buffer stays also when the next value is not to be copied.
    seek.SetSegment(1, DSIExtKeySegment(text, 6), false);
    // The address stays that of the owned storage, and the capital N in the next check shows that
    // the new value was copied into it.
    EXPECT_EQ(copied, seek.GetSegments()[1].m_data);
    EXPECT_EQ("Needle", std::string(static_cast<const char*>(copied), 6));

    // NULL asks for the entries whose key is NULL.
    seek.SetSegment(1, DSIExtKeySegment(), false);
    EXPECT_TRUE(seek.GetSegments()[1].IsNull());
    EXPECT_EQ(0u, seek.GetSegments()[1].m_length);

    const int key = 12;
    seek.SetSegment(0, DSIExtKeySegment(&key, sizeof key), false);
    EXPECT_NE(static_cast<const void*>(&key), seek.GetSegments()[0].m_data) << "fixed keys are held inside";
    EXPECT_EQ(key, *static_cast<const int*>(seek.GetSegments()[0].m_data));

    // The seek was built with two segments, so number 2 is out of range even though the index has
    // a third key column.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { seek.SetSegment(2, DSIExtKeySegment(&key, sizeof key), false); }));
}

// The condition slot holds at most one condition. Reading or taking it while empty is an invalid
// operation, as is setting it while full, whereas handing over a null pointer is an invalid
// argument.
TEST_F(SeekIndexTest, LastColumnConditionIsHandedOver)
{
    TestUseableIndex index = Index(true, DSIEXT_COND_NOT_NULL | DSIEXT_COND_PREFIX);
    DSIExtSeekCondition seek(index, 1, AutoPtr<DSIExtColumnCondition>());
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { seek.GetLastColumnCondition(); }));
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { seek.TakeLastColumnCondition(); }));
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { seek.SetLastColumnCondition(AutoPtr<DSIExtColumnCondition>()); }));

    seek.SetLastColumnCondition(
        AutoPtr<DSIExtColumnCondition>(new DSIExtColumnPrefixCondition(Tavro::Support::tavro_wstring(L"ab"))));
    // A second condition does not replace the first; the first has to be taken out before another
    // can be set.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { seek.SetLastColumnCondition(NotNull()); }));
    EXPECT_EQ("ab", seek.GetLastColumnCondition().GetAsColumnPrefix().GetPrefix().GetAsUTF8());

    AutoPtr<DSIExtColumnCondition> taken = seek.TakeLastColumnCondition();
    EXPECT_FALSE(seek.HasLastColumnCondition());
    EXPECT_EQ(DSIEXT_COND_PREFIX, taken->GetConditionType());
    // Taking emptied the slot, so the same condition can be put back. The pointer is moved away
    // here and must not be used afterwards.
    seek.SetLastColumnCondition(std::move(taken));
    EXPECT_TRUE(seek.HasLastColumnCondition());
}

// Groups the refusals of the condition classes: values their constructors reject, access as the
// wrong kind of condition, and key lists that a set cannot hold.
TEST_F(SeekConditionTest, ConditionsRefuseWhatTheyCannotHold)
{
    AutoPtr<SqlTypeMetadata> type = Type(SQL_INTEGER);
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([] { DSIExtSimpleColumnCondition invalid(DSIEXT_COND_INVALID); }));
    EXPECT_EQ(INVALID_ARGUMENT,
              RaisedKey([] { DSIExtColumnPrefixCondition empty(Tavro::Support::tavro_wstring(L"")); }));
    // A range needs at least one bounded endpoint; open on both sides it would restrict nothing.
    EXPECT_EQ(INVALID_ARGUMENT,
              RaisedKey([&] { DSIExtColumnRangeCondition open(*type, DSIEXT_ENDPOINT_OPEN, DSIEXT_ENDPOINT_OPEN); }));

    DSIExtSimpleColumnCondition notNull(DSIEXT_COND_NOT_NULL);
    // Asking a condition for a kind it is not raises an error, so a caller checks GetConditionType
    // before using these accessors.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { notNull.GetAsColumnRange(); }));
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { notNull.GetAsColumnInSet(); }));
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { notNull.GetAsColumnPrefix(); }));
    EXPECT_EQ(DSIEXT_COND_NOT_NULL, notNull.Clone()->GetConditionType());

    DSIExtColumnInSetCondition inSet(*type);
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { inSet.GetAsColumnRange(); }));
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { inSet.SetKeyData({}, true); }));
    const int one = 1;
    // One NULL among the segments makes the whole call fail, even next to a valid value.
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] {
                  inSet.SetKeyData({DSIExtKeySegment(&one, sizeof one), DSIExtKeySegment()}, true);
              }));
}

TEST_F(SeekConditionTest, RangeEndpoints)
{
    AutoPtr<SqlTypeMetadata> type = Type(SQL_VARCHAR);
    DSIExtColumnRangeCondition range(*type, DSIEXT_ENDPOINT_OPEN, DSIEXT_ENDPOINT_INCLUSIVE);
    // An open endpoint has no value to hold, so its type must be set to a bounded one before its
    // segment is set.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { range.SetMinimumSegment(DSIExtKeySegment("a", 1), true); }));
    // The minimum is already open, so opening the maximum too would break the rule the constructor
    // enforces. The next check shows that the refused call leaves the type as it was.
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { range.SetMaximumType(DSIEXT_ENDPOINT_OPEN); }));
    EXPECT_EQ(DSIEXT_ENDPOINT_INCLUSIVE, range.GetMaximumType());

    char top[] = "m";
    range.SetMaximumSegment(DSIExtKeySegment(top, 1), false);
    EXPECT_EQ(static_cast<const void*>(top), range.GetMaximumSegment().m_data);
    range.SetMaximumSegment(DSIExtKeySegment(top, 1), true);
    // The first value was attached to the array; asking for a copy now must move the endpoint to
    // storage of its own.
    EXPECT_NE(static_cast<const void*>(top), range.GetMaximumSegment().m_data);

    // An endpoint made bounded gets its buffer with its first value.
    range.SetMinimumType(DSIEXT_ENDPOINT_EXCLUSIVE);
    // Bounded and still NULL is a valid state between setting the type and setting the first
    // value.
    EXPECT_TRUE(range.GetMinimumSegment().IsNull());
    range.SetMinimumSegment(DSIExtKeySegment("c", 1), true);
    EXPECT_EQ("c", std::string(static_cast<const char*>(range.GetMinimumSegment().m_data), 1));
    AutoPtr<DSIExtColumnCondition> clone = range.Clone();
    EXPECT_EQ(DSIEXT_ENDPOINT_EXCLUSIVE, clone->GetAsColumnRange().GetMinimumType());
    // The clone has its own bytes, so it can outlive the range it was made from.
    EXPECT_NE(range.GetMinimumSegment().m_data, clone->GetAsColumnRange().GetMinimumSegment().m_data);
}

TEST_F(SeekConditionTest, InSetClonesOwnTheirValues)
{
    AutoPtr<SqlTypeMetadata> type = Type(SQL_VARCHAR);
    DSIExtColumnInSetCondition inSet(*type);
    char first[] = "abc";
    char second[] = "de";
    inSet.SetKeyData({DSIExtKeySegment(first, 3), DSIExtKeySegment(second, 2)}, false);
    ASSERT_EQ(2u, inSet.GetKeySegments().size());
    EXPECT_EQ(static_cast<const void*>(first), inSet.GetKeySegments()[0].m_data);

    AutoPtr<DSIExtColumnCondition> clone = inSet.Clone();
    // The original set is attached to this array and now reads "Xbc", while the clone made a line
    // earlier must still read "abc".
    first[0] = 'X';
    // The list belongs to the clone, so the reference is good only as long as clone is.
    const std::vector<DSIExtKeySegment>& copied = clone->GetAsColumnInSet().GetKeySegments();
    ASSERT_EQ(2u, copied.size());
    EXPECT_EQ("abc", std::string(static_cast<const char*>(copied[0].m_data), copied[0].m_length));
    EXPECT_EQ("de", std::string(static_cast<const char*>(copied[1].m_data), copied[1].m_length));

    // Fewer values drop the buffers beyond them.
    inSet.SetKeyData({DSIExtKeySegment(second, 2)}, true);
    // The set shrinks from two segments to one, and this call also switches from attached values
    // to copied ones.
    ASSERT_EQ(1u, inSet.GetKeySegments().size());
    EXPECT_EQ("de", std::string(static_cast<const char*>(inSet.GetKeySegments()[0].m_data), 2));
}

} // namespace
} // namespace FerrowTest
