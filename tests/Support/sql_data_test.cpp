// SQL value holders: owned buffer growth, attached buffers, fixed-size
// holders, and the holder the data factory picks for every SQL type.

#include "ExceptionTesting.h"

#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlVarLengthType.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

class SqlDataTest : public ::testing::Test
{
protected:
    SqlDataTest() { m_metadataFactory.SetSqlDataTypeUtilities(&m_utilities); }

    AutoPtr<SqlTypeMetadata> Make(int16_t in_code, bool in_isUnsigned = false,
                                  TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
    {
        return m_metadataFactory.CreateNewSqlTypeMetadata(in_code, in_isUnsigned, in_ownership);
    }

    AutoPtr<SqlTypeMetadata> MakeVarchar(uint64_t in_length)
    {
        AutoPtr<SqlTypeMetadata> metadata = Make(SQL_VARCHAR);
        metadata->SetLengthOrIntervalPrecision(in_length);
        return metadata;
    }

    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_metadataFactory;
    SqlDataFactory m_dataFactory;
};

// The parameters of the exception the call raises, joined by "|".
std::string RaisedParameters(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        std::string text;
        for (const tavro_wstring& parameter : e.GetMessageParams())
        {
            text += (text.empty() ? "" : "|") + parameter.GetAsUTF8();
        }
        return text;
    }
    return "<none>";
}

} // namespace

TEST_F(SqlDataTest, OwnedBufferGrowsByDoublingThenToTheExactLength)
{
    AutoPtr<SqlTypeMetadata> metadata = MakeVarchar(1000);
    SqlVarLengthOwnedType holder(metadata.Get());
    EXPECT_EQ(256u, holder.GetCapacity());
    EXPECT_EQ(0u, holder.GetLength());
    ASSERT_NE(nullptr, holder.GetBuffer());

    const std::vector<std::pair<uint32_t, uint64_t>> steps = {{300, 512},     {512, 512},  {513, 1024},
                                                              {70000, 70000}, {10, 70000}, {70001, 70001}};
    for (const auto& step : steps)
    {
        holder.SetLength(step.first);
        EXPECT_EQ(step.first, holder.GetLength());
        EXPECT_EQ(step.second, holder.GetCapacity()) << "after SetLength(" << step.first << ")";
    }
}

TEST_F(SqlDataTest, OwnedBufferFromZeroCapacityAndItsAddress)
{
    AutoPtr<SqlTypeMetadata> metadata = MakeVarchar(0);
    SqlVarLengthOwnedType holder(metadata.Get());
    EXPECT_EQ(0u, holder.GetCapacity());
    holder.SetLength(5);
    EXPECT_EQ(8u, holder.GetCapacity());

    // A length that fits keeps the buffer and its bytes; growing gives a new
    // buffer, which the caller fills after setting the length.
    void* const buffer = holder.GetBuffer();
    static_cast<char*>(buffer)[0] = 'x';
    holder.SetLength(8);
    EXPECT_EQ(buffer, holder.GetBuffer());
    EXPECT_EQ('x', static_cast<char*>(holder.GetBuffer())[0]);
    holder.SetLength(9);
    EXPECT_EQ(16u, holder.GetCapacity());
}

TEST_F(SqlDataTest, AttachedBufferIsNeverResized)
{
    AutoPtr<SqlTypeMetadata> metadata = Make(SQL_VARBINARY, false, TDW_BUFFER_ATTACHED);
    SqlVarLengthAttachedType holder(metadata.Get());
    EXPECT_EQ(nullptr, holder.GetBuffer());
    EXPECT_EQ(0u, holder.GetLength());

    unsigned char bytes[4] = {1, 2, 3, 4};
    holder.AttachBuffer(bytes, 4);
    EXPECT_EQ(bytes, holder.GetBuffer());
    EXPECT_EQ(4u, holder.GetLength());

    for (uint32_t length : {0u, 4u, 100u})
    {
        EXPECT_EQ("InvalidOperation", RaisedKey([&] { holder.SetLength(length); }));
    }
    EXPECT_EQ("SetLength|SqlVarLengthType", RaisedParameters([&] { holder.SetLength(1); }).substr(0, 26));
    EXPECT_EQ(bytes, holder.GetBuffer());
    EXPECT_EQ(4u, holder.GetLength());
}

TEST_F(SqlDataTest, OnlyAttachedHoldersTakeABuffer)
{
    AutoPtr<SqlTypeMetadata> varchar = MakeVarchar(10);
    AutoPtr<SqlTypeMetadata> integer = Make(SQL_INTEGER);
    SqlVarLengthOwnedType owned(varchar.Get());
    SqlFixedLengthType<int> fixed(integer.Get());
    unsigned char bytes[2] = {};
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { owned.AttachBuffer(bytes, 2); }));
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { fixed.AttachBuffer(bytes, 2); }));
    EXPECT_EQ("AttachBuffer", RaisedParameters([&] { fixed.AttachBuffer(bytes, 2); }).substr(0, 12));
}

TEST_F(SqlDataTest, FixedHoldersKeepTheSizeOfTheirValue)
{
    AutoPtr<SqlTypeMetadata> integer = Make(SQL_BIGINT);
    SqlFixedLengthType<long long> holder(integer.Get());
    EXPECT_EQ(8u, holder.GetLength());
    EXPECT_EQ(0, *static_cast<long long*>(holder.GetBuffer()));
    holder.SetLength(1);
    EXPECT_EQ(8u, holder.GetLength());
    EXPECT_EQ(&holder.GetValue(), holder.GetBuffer());
    EXPECT_FALSE(holder.IsNull());
    EXPECT_EQ(0u, holder.GetConvertedLength());
    EXPECT_EQ(integer.Get(), holder.GetMetadata());

    AutoPtr<SqlTypeMetadata> timestamp = Make(SQL_TYPE_TIMESTAMP);
    SqlFixedLengthType<TDWTimestamp> moment(timestamp.Get());
    EXPECT_EQ(TDWTimestamp(1900, 1, 1, 0, 0, 0, 0), moment.GetValue());
    AutoPtr<SqlTypeMetadata> date = Make(SQL_TYPE_DATE);
    EXPECT_EQ(TDWDate(1900, 1, 1), SqlFixedLengthType<TDWDate>(date.Get()).GetValue());
}

// A value read as SQL_C_BINARY is the holder's bytes: the padding after an
// interval's sign byte must be zero, not what the memory held before.
TEST_F(SqlDataTest, FixedHoldersStartWithZeroedPaddingOverReusedMemory)
{
    AutoPtr<SqlTypeMetadata> interval = Make(SQL_INTERVAL_YEAR_TO_MONTH);
    typedef SqlFixedLengthType<TDWYearMonthInterval> Holder;
    alignas(Holder) unsigned char memory[sizeof(Holder)];
    std::fill(memory, memory + sizeof(memory), static_cast<unsigned char>(0xA5));
    Holder* holder = new (memory) Holder(interval.Get());
    holder->GetValue().Set("-1-2", 4, true);
    unsigned char expected[sizeof(TDWYearMonthInterval)] = {1, 0, 0, 0, 2, 0, 0, 0, 1};
    ASSERT_EQ(12u, holder->GetLength());
    EXPECT_EQ(0, std::memcmp(expected, holder->GetBuffer(), sizeof(expected)));
    holder->~Holder();
}

namespace {

struct HolderCase
{
    int16_t code;
    bool isUnsigned;
    TDWBufferOwnership ownership;
    // Whether the holder is the one expected, and its length.
    std::function<bool(SqlData*)> isExpected;
    uint32_t length;
};

template <class T>
std::function<bool(SqlData*)> Holds()
{
    return [](SqlData* in_data) { return nullptr != dynamic_cast<SqlFixedLengthType<T>*>(in_data); };
}

template <class T>
std::function<bool(SqlData*)> Is()
{
    return [](SqlData* in_data) { return nullptr != dynamic_cast<T*>(in_data); };
}

} // namespace

TEST_F(SqlDataTest, FactoryPicksTheHolderOfEveryType)
{
    const TDWBufferOwnership OWNED = TDW_BUFFER_OWNED;
    const TDWBufferOwnership ATTACHED = TDW_BUFFER_ATTACHED;
    const std::vector<HolderCase> cases = {
        {SQL_CHAR, false, OWNED, Is<SqlVarLengthOwnedType>(), 0},
        {SQL_WLONGVARCHAR, false, OWNED, Is<SqlVarLengthOwnedType>(), 0},
        {SQL_VARBINARY, false, ATTACHED, Is<SqlVarLengthAttachedType>(), 0},
        {SQL_WCHAR, false, ATTACHED, Is<SqlVarLengthAttachedType>(), 0},
        {SQL_BIT, false, OWNED, Holds<unsigned char>(), 1},
        {SQL_TINYINT, true, OWNED, Holds<unsigned char>(), 1},
        {SQL_TINYINT, false, OWNED, Holds<signed char>(), 1},
        {SQL_SMALLINT, false, OWNED, Holds<short>(), 2},
        {SQL_SMALLINT, true, OWNED, Holds<unsigned short>(), 2},
        {SQL_INTEGER, false, OWNED, Holds<int>(), 4},
        {SQL_INTEGER, true, OWNED, Holds<unsigned int>(), 4},
        {SQL_BIGINT, false, OWNED, Holds<long long>(), 8},
        {SQL_BIGINT, true, OWNED, Holds<unsigned long long>(), 8},
        {SQL_REAL, false, OWNED, Holds<float>(), 4},
        {SQL_FLOAT, false, OWNED, Holds<double>(), 8},
        {SQL_DOUBLE, false, OWNED, Holds<double>(), 8},
        {SQL_NUMERIC, false, OWNED, Holds<TDWExactNumericType>(), sizeof(TDWExactNumericType)},
        {SQL_DECIMAL, false, ATTACHED, Holds<TDWExactNumericType>(), sizeof(TDWExactNumericType)},
        {SQL_TYPE_DATE, false, OWNED, Holds<TDWDate>(), sizeof(TDWDate)},
        {SQL_DATE, false, OWNED, Holds<TDWDate>(), sizeof(TDWDate)},
        {SQL_TYPE_TIME, false, OWNED, Holds<TDWTime>(), sizeof(TDWTime)},
        {SQL_TYPE_TIMESTAMP, false, OWNED, Holds<TDWTimestamp>(), sizeof(TDWTimestamp)},
        {SQL_GUID, false, OWNED, Holds<TDWGuid>(), sizeof(TDWGuid)},
        {SQL_INTERVAL_YEAR, false, OWNED, Holds<TDWSingleFieldInterval>(), 8},
        {SQL_INTERVAL_MONTH, false, OWNED, Holds<TDWSingleFieldInterval>(), 8},
        {SQL_INTERVAL_DAY, false, OWNED, Holds<TDWSingleFieldInterval>(), 8},
        {SQL_INTERVAL_HOUR, false, OWNED, Holds<TDWSingleFieldInterval>(), 8},
        {SQL_INTERVAL_MINUTE, false, OWNED, Holds<TDWSingleFieldInterval>(), 8},
        {SQL_INTERVAL_SECOND, false, OWNED, Holds<TDWSecondInterval>(), 12},
        {SQL_INTERVAL_YEAR_TO_MONTH, false, OWNED, Holds<TDWYearMonthInterval>(), 12},
        {SQL_INTERVAL_DAY_TO_HOUR, false, OWNED, Holds<TDWDayHourInterval>(), 12},
        {SQL_INTERVAL_DAY_TO_MINUTE, false, OWNED, Holds<TDWDayMinuteInterval>(), 16},
        {SQL_INTERVAL_DAY_TO_SECOND, false, OWNED, Holds<TDWDaySecondInterval>(), 24},
        {SQL_INTERVAL_HOUR_TO_MINUTE, false, OWNED, Holds<TDWHourMinuteInterval>(), 12},
        {SQL_INTERVAL_HOUR_TO_SECOND, false, OWNED, Holds<TDWHourSecondInterval>(), 20},
        {SQL_INTERVAL_MINUTE_TO_SECOND, false, OWNED, Holds<TDWMinuteSecondInterval>(), 16},
    };
    for (const HolderCase& test : cases)
    {
        SCOPED_TRACE("SQL type " + std::to_string(test.code) + (test.isUnsigned ? " unsigned" : ""));
        AutoPtr<SqlTypeMetadata> metadata = Make(test.code, test.isUnsigned, test.ownership);
        AutoPtr<SqlData> data = m_dataFactory.CreateNewSqlData(metadata.Get());
        ASSERT_FALSE(data.IsNull());
        EXPECT_TRUE(test.isExpected(data.Get()));
        EXPECT_EQ(test.length, data->GetLength());
        EXPECT_EQ(metadata.Get(), data->GetMetadata());
    }
}

TEST_F(SqlDataTest, FactoryRejectsTypesWithoutAHolder)
{
    AutoPtr<SqlTypeMetadata> metadata = Make(SQL_INTEGER);
    for (TDWType type : {TDW_C_CHAR, TDW_C_DEFAULT, TDW_SQL_NOTYPE, TDW_SQL_CUSTOM})
    {
        metadata->SetTDWType(type);
        EXPECT_EQ("SQLTDWTypeNotSupported", RaisedKey([&] { m_dataFactory.CreateNewSqlData(metadata.Get()); }));
        EXPECT_EQ(std::to_string(type), RaisedParameters([&] { m_dataFactory.CreateNewSqlData(metadata.Get()); }));
    }
}

namespace {

// Holds every TDW_SQL_CUSTOM value, and every integer value too, as bytes.
class CustomDataFactory : public SqlDataFactory
{
public:
    int m_calls = 0;

    AutoPtr<SqlData> CreateNewCustomSqlData(SqlTypeMetadata* in_metadata) override
    {
        ++m_calls;
        if (TDW_SQL_CUSTOM == in_metadata->GetTDWType() || TDW_SQL_SINTEGER == in_metadata->GetTDWType())
        {
            return AutoPtr<SqlData>(new SqlFixedLengthType<unsigned long long>(in_metadata));
        }
        return AutoPtr<SqlData>();
    }
};

} // namespace

TEST_F(SqlDataTest, CustomHolderComesFirst)
{
    CustomDataFactory factory;
    AutoPtr<SqlTypeMetadata> integer = Make(SQL_INTEGER);
    AutoPtr<SqlData> data = factory.CreateNewSqlData(integer.Get());
    EXPECT_NE(nullptr, dynamic_cast<SqlFixedLengthType<unsigned long long>*>(data.Get()));

    integer->SetTDWType(TDW_SQL_CUSTOM);
    EXPECT_EQ(8u, factory.CreateNewSqlData(integer.Get())->GetLength());

    AutoPtr<SqlTypeMetadata> real = Make(SQL_REAL);
    EXPECT_NE(nullptr, dynamic_cast<SqlFixedLengthType<float>*>(factory.CreateNewSqlData(real.Get()).Get()));
    EXPECT_EQ(3, factory.m_calls);
}
