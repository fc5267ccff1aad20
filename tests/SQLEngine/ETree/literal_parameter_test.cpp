// Literals made by the factory for every kind of type, NULL and DEFAULT, and
// the parameter data that a parameter's nodes share: change detection,
// listeners, DEFAULT, pieces of long values and stored lengths that do not
// fit the consumer's holder.
#include "SQLEngine/ETree/Value/ETDefault.h"
#include "SQLEngine/ETree/Value/ETFixedLiteral.h"
#include "SQLEngine/ETree/Value/ETLiteralFactory.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlData;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

namespace {

// Copies as many bytes as the data reports in GetLength, so comparing the result with an expected
// vector checks length and content together. The const_cast is there because GetBuffer is called
// on a non-const object; the bytes are only read.
std::vector<unsigned char> BytesOf(const SqlData& in_data)
{
    const auto* const bytes = static_cast<const unsigned char*>(const_cast<SqlData&>(in_data).GetBuffer());
    return std::vector<unsigned char>(bytes, bytes + in_data.GetLength());
}

// Gives the byte image of an expected value. For an SqlData argument the plain overload above
// wins, since overload resolution prefers a non-template on an equal match. The type argument sets
// the width: BytesOf<unsigned char>(255) is one byte, while a bare 255 would be taken as an int.
template <class T>
std::vector<unsigned char> BytesOf(const T& in_value)
{
    return TestCell::Of(in_value).m_bytes;
}

// A request for the whole value of the type, with a holder of its own.
struct Holder
{
    // The request is built from m_type.Get(), so m_type must stay declared before m_request:
    // members are initialised in the order of declaration, not in that of this list.
    Holder(int16_t in_sqlType, bool in_isUnsigned = false)
        : m_type(MetadataOf(in_sqlType, in_isUnsigned)), m_request(m_type.Get(), true)
    {
        m_request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
    // The buffer and the null flag live in the request and survive from one retrieval to the next.
    // Several tests rely on this by planting a value or a flag and checking whether a read changes
    // it.
    SqlData& Data() { return *m_request.GetSqlData(); }

    AutoPtr<SqlTypeMetadata> m_type;
    ETDataRequest m_request;
};

// A node delivering "abcdefghij", read at most 4 bytes at a time: from
// offset 0 more remains, from offset 8 the last two bytes end it.
void ExpectTenCharactersInPiecesOfFour(ETValueExpr& io_node)
{
    Holder holder(SQL_VARCHAR);
    holder.m_request.SetMaxSize(4);
    // True means that data remains after this piece: 4 of the 10 bytes are delivered.
    EXPECT_TRUE(io_node.RetrieveData(holder.m_request));
    EXPECT_EQ("abcd", std::string(static_cast<const char*>(holder.Data().GetBuffer()), holder.Data().GetLength()));
    // The position travels in the request, not in the node, so a jump is allowed: bytes 4 to 7 are
    // never read here. Only 10 - 8 = 2 bytes are left, fewer than the maximum of 4, and the length
    // shrinks to match.
    holder.m_request.SetOffset(8);
    EXPECT_FALSE(io_node.RetrieveData(holder.m_request));
    EXPECT_EQ("ij", std::string(static_cast<const char*>(holder.Data().GetBuffer()), holder.Data().GetLength()));
}

// One row of the factory table. A row with an error key expects a raise and uses neither the log
// string nor the bytes; a row with neither key nor bytes checks only the kind of node.
struct LiteralCase
{
    int16_t m_sqlType;
    bool m_isUnsigned;
    const char* m_text;
    // The node's log string and the bytes it delivers, or the key it raises.
    const char* m_logString;
    std::vector<unsigned char> m_bytes;
    const char* m_errorKey;
};

TEST(LiteralFactoryTest, MakesTheLiteralOfEachTypeOrRaisesTheParserError)
{
    // Mostly values at the edge of their type. 255 fits an unsigned tiny integer but exceeds the
    // signed maximum of 127, so the same text succeeds in one row and overflows in the next. The
    // lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
    // minus is applied. SQL_FLOAT expects the bytes of a double, as SQL_DOUBLE does; only SQL_REAL
    // expects a float.
    const std::vector<LiteralCase> cases = {
        {SQL_TINYINT, true, "255", "ETFixedLiteral", BytesOf<unsigned char>(255), ""},
        {SQL_TINYINT, false, "255", "", {}, "StrToNumConvFailedOverflow"},
        {SQL_TINYINT, false, "-128", "ETFixedLiteral", BytesOf<signed char>(-128), ""},
        {SQL_SMALLINT, true, "65535", "ETFixedLiteral", BytesOf<unsigned short>(65535), ""},
        {SQL_INTEGER, false, "-2147483648", "ETFixedLiteral", BytesOf<int>(-2147483647 - 1), ""},
        {SQL_INTEGER, false, "12a", "", {}, "StrToNumConvFailed"},
        {SQL_INTEGER, true, "4294967295", "ETFixedLiteral", BytesOf<unsigned int>(4294967295U), ""},
        {SQL_BIGINT, false, "-9223372036854775808", "ETFixedLiteral", BytesOf<long long>(INT64_MIN), ""},
        {SQL_BIGINT, true, "18446744073709551615", "ETFixedLiteral", BytesOf<unsigned long long>(UINT64_MAX), ""},
        {SQL_FLOAT, false, "0.1", "ETFixedLiteral", BytesOf<double>(0.1), ""},
        {SQL_DOUBLE, false, "0.1", "ETFixedLiteral", BytesOf<double>(0.1), ""},
        {SQL_REAL, false, "0.1", "ETFixedLiteral", BytesOf<float>(0.1F), ""},
        {SQL_DATE, false, "2024-02-29", "ETFixedLiteral", BytesOf(Tavro::Support::TDWDate(2024, 2, 29)), ""},
        {SQL_TYPE_DATE, false, "2024-02-29", "ETFixedLiteral", BytesOf(Tavro::Support::TDWDate(2024, 2, 29)), ""},
        {SQL_TYPE_DATE, false, "2024-2-29", "", {}, "InvalidDateFormat"},
        {SQL_GUID, false, "12345678-9abc-def0-1234", "", {}, "InvalidGuidValue"},
        {SQL_VARBINARY, false, "0aFF", "ETBinaryLiteral", {0x0A, 0xFF}, ""},
        {SQL_BINARY, false, "0G", "", {}, "DSIHexToBinaryConversionInvalidCharacterError"},
        {SQL_WVARCHAR, false, "abc", "ETVariableLiteral", {}, ""},
    };
    for (const LiteralCase& c : cases)
    {
        // Names the row in the message of a check that fails within this iteration, as the checks
        // below do not mention the type.
        SCOPED_TRACE(std::to_string(c.m_sqlType) + (c.m_isUnsigned ? " unsigned " : " signed ") + c.m_text);
        AutoPtr<SqlTypeMetadata> type = MetadataOf(c.m_sqlType, c.m_isUnsigned);
        // Looks at the first character of the key: anything but the terminator makes this a row
        // that must raise.
        if (*c.m_errorKey)
        {
            EXPECT_EQ(c.m_errorKey, FerrowTest::RaisedKey([&] {
                          ETLiteralFactory::MakeNewLiteral(tavro_wstring(c.m_text), type.Get());
                      }));
            continue;
        }
        SharedPtr<ETLiteral> literal = ETLiteralFactory::MakeNewLiteral(tavro_wstring(c.m_text), type.Get());
        // A failed ASSERT leaves the whole test, not just this row, because the lines below
        // dereference the literal.
        ASSERT_FALSE(literal.IsNull());
        EXPECT_EQ(c.m_logString, literal->GetLogString().GetAsUTF8());
        EXPECT_EQ(ET_NT_VX_LITERAL, literal->GetNodeType());
        // Without expected bytes the row ends here, so the wide text row checks the node's class
        // and type but not its data.
        if (c.m_bytes.empty())
        {
            continue;
        }
        Holder holder(c.m_sqlType, c.m_isUnsigned);
        // False means nothing remains: the holder asks for all data, so one read has to deliver
        // the whole value.
        EXPECT_FALSE(literal->RetrieveData(holder.m_request));
        EXPECT_EQ(c.m_bytes, BytesOf(holder.Data()));
    }
}

// For these codes the factory returns a null pointer instead of raising, so a caller has to test
// IsNull before using the result.
TEST(LiteralFactoryTest, GivesNoNodeForBitAndUnlistedCodes)
{
    for (const int16_t sqlType : {int16_t(SQL_BIT), int16_t(SQL_UNKNOWN_TYPE)})
    {
        AutoPtr<SqlTypeMetadata> type = MetadataOf(sqlType);
        EXPECT_TRUE(ETLiteralFactory::MakeNewLiteral(tavro_wstring("1"), type.Get()).IsNull()) << sqlType;
    }
}

TEST(LiteralFactoryTest, GuidsAndIntervalsAreParsedByTheirValueClass)
{
    AutoPtr<SqlTypeMetadata> guidType = MetadataOf(SQL_GUID);
    const tavro_wstring guidText("12345678-9abc-def0-1234-56789abcdef0");
    SharedPtr<ETLiteral> guid = ETLiteralFactory::MakeNewLiteral(guidText, guidType.Get());
    ASSERT_FALSE(guid.IsNull());
    ETDataRequest guidRequest(guidType.Get(), true);
    guid->RetrieveData(guidRequest);
    // Compared through the operator of TDWGuid, with the expected value parsed from the same text,
    // so the test does not depend on how the bytes are laid out.
    EXPECT_TRUE(Tavro::Support::TDWGuid(guidText, true) ==
                *static_cast<const Tavro::Support::TDWGuid*>(guidRequest.GetSqlData()->GetBuffer()));

    // The leading precision is the type's interval precision, the fractional
    // one its precision.
    AutoPtr<SqlTypeMetadata> type = MetadataOf(SQL_INTERVAL_DAY_TO_SECOND);
    // Both precisions must be set before the literal is made, since the factory takes them from
    // the type while parsing the text.
    type->SetLengthOrIntervalPrecision(2);
    type->SetPrecision(3);
    SharedPtr<ETLiteral> literal = ETLiteralFactory::MakeNewLiteral(tavro_wstring("12 03:04:05.5"), type.Get());
    ASSERT_FALSE(literal.IsNull());
    ETDataRequest request(type.Get(), true);
    literal->RetrieveData(request);
    const auto* value = static_cast<const Tavro::Support::TDWDaySecondInterval*>(request.GetSqlData()->GetBuffer());
    EXPECT_EQ(12U, value->Day);
    EXPECT_EQ(5U, value->Second);
    // The fraction is counted in units of the precision: with 3 digits, .5 becomes 500
    // thousandths.
    EXPECT_EQ(500U, value->Fraction);
    // 123 has three digits where the leading precision allows two. The same type accepted 12
    // above, so the day field alone causes the error.
    EXPECT_EQ("LeadingPrecisionExceeded", FerrowTest::RaisedKey([&] {
                  ETLiteralFactory::MakeNewLiteral(tavro_wstring("123 03:04:05"), type.Get());
              }));
}

TEST(LiteralTest, FixedLiteralCopiesItsValueAndLeavesTheNullFlag)
{
    ETFixedLiteral<int> literal(tavro_wstring("-7"));
    Holder holder(SQL_INTEGER);
    // Set beforehand to show that the literal writes its bytes but does not clear the flag. A
    // caller that reuses a request after a NULL has to reset the flag itself.
    holder.Data().SetNull(true);
    // The second read must give the same result: delivering the value does not use it up.
    for (int read = 0; read < 2; ++read)
    {
        EXPECT_FALSE(literal.RetrieveData(holder.m_request));
        EXPECT_EQ(BytesOf(-7), BytesOf(holder.Data()));
        EXPECT_TRUE(holder.Data().IsNull());
    }
}

TEST(LiteralTest, BinaryLiteralOfNoBytesWritesNothing)
{
    ETBinaryLiteral literal{tavro_wstring("")};
    Holder holder(SQL_VARBINARY);
    // Plants two bytes so that a write would show. After the literal is read, both the bytes and
    // their length of 2 are still there, and the null flag has not been raised either.
    ASSERT_FALSE(holder.m_request.SatisfyWith("\x01\x02", 2));
    EXPECT_FALSE(literal.RetrieveData(holder.m_request));
    EXPECT_EQ((std::vector<unsigned char>{1, 2}), BytesOf(holder.Data()));
    EXPECT_FALSE(holder.Data().IsNull());
}

TEST(LiteralTest, CharacterLiteralIsDeliveredInPieces)
{
    ETVariableLiteral literal{tavro_wstring("abcdefghij")};
    ExpectTenCharactersInPiecesOfFour(literal);
}

TEST(LiteralTest, NullAndDefaultMarkTheRequestOnly)
{
    // The 42 planted here has to outlast both reads, as NULL and DEFAULT are told through flags
    // and not through the buffer.
    Holder holder(SQL_INTEGER);
    *static_cast<int*>(holder.Data().GetBuffer()) = 42;
    ETNull null;
    EXPECT_FALSE(null.RetrieveData(holder.m_request));
    EXPECT_TRUE(holder.Data().IsNull());
    EXPECT_FALSE(holder.m_request.IsDefault());

    // Cleared so that the check after the next read can tell whether ETDefault raises the null
    // flag; the one left by ETNull would hide it.
    holder.Data().SetNull(false);
    ETDefault defaultValue;
    EXPECT_FALSE(defaultValue.RetrieveData(holder.m_request));
    EXPECT_TRUE(holder.m_request.IsDefault());
    EXPECT_FALSE(holder.Data().IsNull());
    EXPECT_EQ(42, *static_cast<int*>(holder.Data().GetBuffer()));

    EXPECT_EQ(ET_NT_VX_NULL, null.GetNodeType());
    EXPECT_EQ(ET_NT_VX_DEFAULT, defaultValue.GetNodeType());
    EXPECT_EQ("ETNull", null.GetLogString().GetAsUTF8());
    EXPECT_EQ("ETDefault", defaultValue.GetLogString().GetAsUTF8());
}

TEST(LiteralTest, ChildrenAreRefused)
{
    ETFixedLiteral<int> literal(tavro_wstring("1"));
    ETNull null;
    ETDefault defaultValue;
    EXPECT_EQ(0U, literal.GetChildCount());
    // With no children, index 0 is already out of range. A literal reports this as a bad argument,
    // whereas ETNull and ETDefault reject the call itself as an invalid operation and name the
    // method.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Value/ETLiteral", [&] { literal.GetChild(0); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetChild", "ETree/Value/ETNull", [&] { null.GetChild(0); }));
    EXPECT_TRUE(
        RaisesInternal("InvalidOperation", "GetChild", "ETree/Value/ETDefault", [&] { defaultValue.GetChild(0); }));
}

// The parameter data of an INTEGER parameter with two caches registered.
class ParameterDataTest : public ::testing::Test
{
protected:
    // The data starts as NULL, given by a null pointer with length 0. Forget runs after the
    // registrations so that a test begins with both flags down, whatever construction did to them.
    ParameterDataTest() : m_data(new ETParameterData(nullptr, 0, false, nullptr))
    {
        m_data->RegisterCacheInvalidationListener(&m_first);
        m_data->RegisterCacheInvalidationListener(&m_second);
        Forget();
    }

    // in_value is gone once Set returns, and the tests read the value later, so they count on the
    // data not holding on to this address.
    void Set(int in_value) { m_data->SetInputData(&in_value, sizeof(in_value)); }
    void Forget()
    {
        m_first.SetInvalidated(false);
        m_second.SetInvalidated(false);
    }
    // Not the opposite of NoneTold: when only one of the two listeners is told, both functions
    // return false, so either expectation catches it.
    bool BothTold() const { return m_first.IsInvalidated() && m_second.IsInvalidated(); }
    bool NoneTold() const { return !m_first.IsInvalidated() && !m_second.IsInvalidated(); }

    SharedPtr<ETParameterData> m_data;
    ETCacheInvalidationListener m_first;
    ETCacheInvalidationListener m_second;
};

TEST_F(ParameterDataTest, OnlyAChangeOfValueOrNullnessTellsTheListeners)
{
    m_data->SetInputData(nullptr, 0);
    EXPECT_TRUE(NoneTold()) << "NULL then NULL";
    Set(5);
    EXPECT_TRUE(BothTold()) << "NULL then 5";
    // The flags stay up until they are lowered here. Without this the next check would see the
    // notice for NULL to 5 and could not tell that 5 to 5 sends none.
    Forget();
    Set(5);
    EXPECT_TRUE(NoneTold()) << "5 then 5";
    Set(6);
    EXPECT_TRUE(BothTold()) << "5 then 6";
    Forget();
    m_data->SetInputData(nullptr, 0);
    EXPECT_TRUE(BothTold()) << "6 then NULL";

    Holder holder(SQL_INTEGER);
    EXPECT_FALSE(m_data->RetrieveData(holder.m_request));
    EXPECT_TRUE(holder.Data().IsNull());
    Set(6);
    // Raised by hand to show that reading a parameter's value clears the flag, unlike reading a
    // fixed literal, which leaves it as it was.
    holder.Data().SetNull(true);
    EXPECT_FALSE(m_data->RetrieveData(holder.m_request));
    EXPECT_FALSE(holder.Data().IsNull());
    EXPECT_EQ(6, *static_cast<int*>(holder.Data().GetBuffer()));
}

// A text of no characters is a value, not NULL, whether it was given
// without bytes or came back from a value that had some.
TEST(ParameterDataOfTextTest, AnEmptyTextIsAValue)
{
    const char none[] = "";
    // The pointer, not the length, separates the two cases: a non-null address with length 0 is an
    // empty value, while a null pointer with length 0, as at the end of this test, is NULL.
    ETParameterData data(none, 0, false, nullptr);
    Holder holder(SQL_VARCHAR);
    EXPECT_FALSE(data.RetrieveData(holder.m_request));
    EXPECT_FALSE(holder.Data().IsNull());
    EXPECT_EQ(0u, holder.Data().GetLength());

    // Puts a length of 2 into both the data and the holder, so the empty value that follows has to
    // bring it back to 0.
    data.SetInputData("ab", 2);
    EXPECT_FALSE(data.RetrieveData(holder.m_request));
    EXPECT_EQ(2u, holder.Data().GetLength());
    data.SetInputData(none, 0);
    holder.Data().SetNull(true);
    EXPECT_FALSE(data.RetrieveData(holder.m_request));
    EXPECT_FALSE(holder.Data().IsNull());
    EXPECT_EQ(0u, holder.Data().GetLength());

    data.SetInputData(nullptr, 0);
    EXPECT_FALSE(data.RetrieveData(holder.m_request));
    EXPECT_TRUE(holder.Data().IsNull());
}

TEST_F(ParameterDataTest, DefaultCannotBeReadAndAValueAfterItClearsIt)
{
    Set(5);
    Forget();
    // The node works on the fixture's shared data, so a DEFAULT set through it reaches the
    // listeners registered on that data, and the Set further down changes what the node reports.
    ETParameter parameter(m_data);
    parameter.SetIsDefaultValue(true);
    EXPECT_TRUE(BothTold());
    EXPECT_TRUE(parameter.IsDefaultValue());
    Holder holder(SQL_INTEGER);
    // The node passes the read on, so the error names ETParameterData and not ETParameter.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "RetrieveData", "ETree/Value/ETParameterData",
                               [&] { parameter.RetrieveData(holder.m_request); }));
    // Lowers the flags raised by DEFAULT, so that what is seen next can come only from the new
    // value.
    Forget();
    Set(5);
    EXPECT_TRUE(BothTold()) << "the same bytes as before DEFAULT are a change";
    EXPECT_FALSE(parameter.IsDefaultValue());
    EXPECT_FALSE(parameter.RetrieveData(holder.m_request));
    EXPECT_EQ(5, *static_cast<int*>(holder.Data().GetBuffer()));
}

TEST_F(ParameterDataTest, ListenersAreKeptOnceAndNullIsRefused)
{
    // A second registration of the same listener adds no entry and does not move it: the list
    // keeps two pointers in the order of their first registration.
    m_data->RegisterCacheInvalidationListener(&m_first);
    EXPECT_EQ((std::vector<ETCacheInvalidationListener*>{&m_first, &m_second}),
              m_data->GetCacheInvalidationListeners());
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Value/ETParameterData",
                               [&] { m_data->RegisterCacheInvalidationListener(nullptr); }));
}

TEST(ParameterTest, CharacterValueIsDeliveredInPieces)
{
    // The length is given as 10 and leaves out the terminator; the last piece, read from offset 8,
    // therefore ends after "ij".
    SharedPtr<ETParameterData> data(new ETParameterData("abcdefghij", 10, false, nullptr));
    ETParameter parameter(data);
    ExpectTenCharactersInPiecesOfFour(parameter);
    EXPECT_EQ(&parameter, parameter.GetAsParameter());
    EXPECT_EQ(ET_NT_VX_PARAMETER, parameter.GetNodeType());
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Value/ETParameter", [&] { parameter.GetChild(0); }));
}

TEST(ParameterTest, FixedSizeValueOfAnotherLengthIsRefused)
{
    const long long wide = 7;
    const short narrow = 7;
    // One value is longer than the INTEGER holder and one shorter, typically 8 and 2 bytes against
    // 4. Both hold the number 7, which would fit, so it is the stored length that is refused and
    // no conversion is tried.
    for (const auto& value : {std::make_pair(static_cast<const void*>(&wide), sizeof(wide)),
                              std::make_pair(static_cast<const void*>(&narrow), sizeof(narrow))})
    {
        // Building the data with such a length raises nothing; the mismatch comes out at
        // retrieval, when the consumer's type is known.
        SharedPtr<ETParameterData> data(
            new ETParameterData(value.first, static_cast<uint32_t>(value.second), false, nullptr));
        // The -1 planted below must still be there after the refusal, which shows that the length
        // is checked before anything is written.
        Holder holder(SQL_INTEGER);
        *static_cast<int*>(holder.Data().GetBuffer()) = -1;
        EXPECT_TRUE(RaisesInternal("InvalidOperation", "RetrieveData", "ETree/Value/ETParameterData",
                                   [&] { data->RetrieveData(holder.m_request); }))
            << value.second << " bytes";
        EXPECT_EQ(-1, *static_cast<int*>(holder.Data().GetBuffer()));
    }
}

} // namespace
