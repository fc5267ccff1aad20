// The attribute store base: values between the application's form and
// AttributeData, and the listeners of a store.
#include "ODBC/Attributes.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/InvalidArgumentException.h"

#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CountingMessageSource;
using FerrowTest::ODBCTestEnvironment;
using FerrowTest::W;
using FerrowTest::WideBuffer;

namespace {

// The tests cover both directions of the value conversion: ExtractAttrData writes an AttributeData
// into the caller's memory, and MakeNewAttrData builds one from a pointer-sized argument. For
// integers that argument is the value itself, packed into a pointer by AsPointer; for text it is
// an address with a length in bytes. The listener test needs no real attributes: it uses a small
// store whose setter does nothing but notify, and the same class serves as the listener that
// writes down what it was told.
void* AsPointer(uint64_t in_value)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(in_value));
}

TEST(AttributesTest, IntegersAndPointersAreWrittenInTheirOwnWidth)
{
    struct Case
    {
        AutoPtr<AttributeData> value;
        // Bytes that must be written, and also the length that must be reported.
        int32_t width;
        uint64_t expected; // little-endian bytes of the written width
    };
    std::vector<Case> cases;
    cases.push_back({AttributeData::MakeNewPointerAttributeData(0x1122334455667788ULL), 8, 0x1122334455667788ULL});
    // The expected value is not sign-extended: -2 in 32 bits is FFFFFFFE, and only those four
    // bytes are compared. The native kind below fills all eight bytes, so its -5 starts with FF
    // throughout.
    cases.push_back({AttributeData::MakeNewInt32AttributeData(-2), 4, 0xFFFFFFFEULL});
    cases.push_back({AttributeData::MakeNewUInt32AttributeData(0x01020304), 4, 0x01020304ULL});
    cases.push_back({AttributeData::MakeNewInt16AttributeData(-3), 2, 0xFFFDULL});
    cases.push_back({AttributeData::MakeNewUInt16AttributeData(0x0102), 2, 0x0102ULL});
    cases.push_back({AttributeData::MakeNewIntNativeAttributeData(-5), 8, 0xFFFFFFFFFFFFFFFBULL});
    cases.push_back({AttributeData::MakeNewUIntNativeAttributeData(42), 8, 42ULL});
    for (const Case& c : cases)
    {
        // A known pattern in all eight bytes shows which of them the call has touched.
        uint64_t buffer = 0xABABABABABABABABULL;
        int32_t length = -1;
        // The buffer length is not read for these kinds.
        Attributes::ExtractAttrData(nullptr, *c.value, -77, &buffer, &length);
        EXPECT_EQ(c.width, length) << c.value->GetType();
        // Selects the written low bytes: width 2 gives (1 << 16) - 1, which is FFFF. Width 8 is
        // handled apart because shifting a 64-bit value by 64 is undefined.
        const uint64_t mask = (8 == c.width) ? ~0ULL : ((1ULL << (8 * c.width)) - 1);
        EXPECT_EQ(c.expected, buffer & mask) << c.value->GetType();
        if (c.width < 8)
        {
            // For width 2 the upper six bytes must still read AB.
            EXPECT_EQ(0xABABABABABABABABULL & ~mask, buffer & ~mask) << "wrote beyond its width";
        }

        // Null buffer: the length only; null length: the value only.
        length = -1;
        Attributes::ExtractAttrData(nullptr, *c.value, 0, nullptr, &length);
        EXPECT_EQ(c.width, length);
        uint64_t onlyValue = 0;
        Attributes::ExtractAttrData(nullptr, *c.value, 0, &onlyValue, nullptr);
        EXPECT_EQ(c.expected, onlyValue & mask);
    }
}

TEST(AttributesTest, StringsAreWrittenInBytesOfTheWideEncodingWithTheTruncationWarning)
{
    CountingMessageSource source;
    DiagManager diagnostics(source, tavro_wstring(), tavro_wstring());
    // Buffer sizes and expected lengths are multiples of this, so the test does not depend on how
    // wide a code unit is.
    const int unit = ODBCTestEnvironment::CodeUnitBytes();
    AutoPtr<AttributeData> value = AttributeData::MakeNewWStringAttributeData(W("catalog"));

    WideBuffer whole(16);
    int32_t length = 0;
    Attributes::ExtractAttrData(&diagnostics, *value, 16 * unit, whole.Data(), &length);
    EXPECT_EQ("catalog", whole.Text());
    EXPECT_EQ(7 * unit, length);
    // This has to be checked before the next extraction, which adds a warning to the same
    // diagnostics.
    EXPECT_FALSE(diagnostics.HasWarning());

    WideBuffer cut(16);
    // Four units hold three characters and the terminator, hence "cat". The length still reports
    // all seven characters, so a caller can tell how large a buffer it needs.
    Attributes::ExtractAttrData(&diagnostics, *value, 4 * unit, cut.Data(), &length);
    EXPECT_EQ("cat", cut.Text());
    EXPECT_EQ(7 * unit, length);
    EXPECT_TRUE(diagnostics.HasRecordWithODBC3xState(SQLState("01004")));

    length = 0;
    // The length was set back to 0 first, so the result cannot be left over from the call before.
    Attributes::ExtractAttrData(&diagnostics, *value, 0, nullptr, &length);
    EXPECT_EQ(7 * unit, length);

    WideBuffer refused(4);
    EXPECT_THROW(Attributes::ExtractAttrData(&diagnostics, *value, -1, refused.Data(), &length),
                 InvalidArgumentException);
    // The negative length is refused before anything is written.
    EXPECT_TRUE(refused.IsUntouched());
}

TEST(AttributesTest, NewValuesComeFromThePointerValueOrTheTextItPointsTo)
{
    // The upper half has to disappear in the 32-bit kinds: the lower half FFFFFFFF is -1 when
    // signed and 4294967295 when unsigned. The native unsigned and pointer kinds keep all 64 bits.
    const uint64_t allOnesLow = 0x12345678FFFFFFFFULL;
    EXPECT_EQ(-1, Attributes::MakeNewAttrData(AsPointer(allOnesLow), ATTR_INT32, 0)->GetInt32Value());
    EXPECT_EQ(0xFFFFFFFFu, Attributes::MakeNewAttrData(AsPointer(allOnesLow), ATTR_UINT32, 0)->GetUInt32Value());
    // Only the low 16 bits count: 1234FFFF leaves FFFF, which is -1, and 12345678 below leaves
    // 5678.
    EXPECT_EQ(-1, Attributes::MakeNewAttrData(AsPointer(0x1234FFFFULL), ATTR_INT16, 0)->GetInt16Value());
    EXPECT_EQ(0x5678, Attributes::MakeNewAttrData(AsPointer(0x12345678ULL), ATTR_UINT16, 0)->GetUInt16Value());
    EXPECT_EQ(-2, Attributes::MakeNewAttrData(AsPointer(0xFFFFFFFFFFFFFFFEULL), ATTR_INT_NATIVE, 0)
                      ->GetIntNativeValue());
    EXPECT_EQ(allOnesLow, Attributes::MakeNewAttrData(AsPointer(allOnesLow), ATTR_UINT_NATIVE, 0)->GetUIntNativeValue());
    AutoPtr<AttributeData> pointer = Attributes::MakeNewAttrData(AsPointer(allOnesLow), ATTR_POINTER, 0);
    EXPECT_EQ(ATTR_POINTER, pointer->GetType());
    EXPECT_EQ(allOnesLow, pointer->GetPointerValue());

    std::vector<unsigned char> text = FerrowTest::ToWide("h\xC3\xA9llo");
    const int unit = ODBCTestEnvironment::CodeUnitBytes();
    // The length -3 is SQL_NTS: the text runs up to its terminator.
    EXPECT_EQ(W("h\xC3\xA9llo"), *Attributes::MakeNewAttrData(text.data(), ATTR_WSTRING, -3)->GetWStringValue());
    // The length counts bytes, not characters: two code units take the first two characters and
    // leave "llo" behind.
    EXPECT_EQ(W("h\xC3\xA9"), *Attributes::MakeNewAttrData(text.data(), ATTR_WSTRING, 2 * unit)->GetWStringValue());
    // A null address is accepted and gives a null string value, not an exception.
    AutoPtr<AttributeData> none = Attributes::MakeNewAttrData(nullptr, ATTR_WSTRING, -3);
    EXPECT_TRUE(none->GetWStringValue()->IsNull());
    // Not a whole number of code units.
    EXPECT_THROW(Attributes::MakeNewAttrData(text.data(), ATTR_WSTRING, unit + 1), ErrorException);

    try
    {
        // The cast produces a type that the function refuses. The exception is caught by hand
        // because its state key, component and message key are checked as well.
        Attributes::MakeNewAttrData(nullptr, static_cast<AttributeType>(1), 0);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(ODBC_ERROR, e.GetComponentId());
        EXPECT_EQ("AttrTypeNotSupported", e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8());
    }
}

// A store that applies nothing and notifies on every set.
class NotifyingStore : public Attributes
{
public:
    NotifyingStore() : Attributes(nullptr) {}

    // Runs when this store is the listener; a store that only notifies others never gets an entry.
    void AttributeChanged(int32_t in_attribute, void*, int32_t) override { m_told.push_back(in_attribute); }
    void GetAttribute(int32_t, void*, int32_t, int32_t*) override {}
    void SetAttribute(int32_t in_attribute, void* in_value, int32_t in_length) override
    {
        // The lock is held through the whole notification, so listeners are called while this
        // store's critical section is taken.
        Tavro::Support::CriticalSectionLock lock(m_criticalSection);
        NotifyAttributeChanged(in_attribute, in_value, in_length);
    }

    // Makes the size of the base's list visible, so the test can see that a repeated registration
    // adds nothing.
    size_t Listeners() const { return m_listeners.size(); }

    // Attributes in the order they were reported, repeats included.
    std::vector<int32_t> m_told;
};

TEST(AttributesTest, ListenersAreToldInRegistrationOrderOnceEach)
{
    NotifyingStore connection;
    connection.SetAttribute(1, nullptr, 0); // nobody to tell

    NotifyingStore first;
    NotifyingStore second;
    connection.RegisterListener(&first);
    connection.RegisterListener(&second);
    // Registering the same listener again has no effect: the count stays at 2 and first hears of
    // 108 once.
    connection.RegisterListener(&first);
    EXPECT_EQ(2u, connection.Listeners());
    connection.SetAttribute(108, nullptr, 0);
    EXPECT_EQ(std::vector<int32_t>{108}, first.m_told);
    EXPECT_EQ(std::vector<int32_t>{108}, second.m_told);

    connection.UnregisterListener(&first);
    // Removing a listener that is already gone changes nothing, and second stays registered.
    connection.UnregisterListener(&first);
    EXPECT_EQ(1u, connection.Listeners());
    connection.SetAttribute(109, nullptr, 0);
    // Set after the removal, 109 reaches second only.
    EXPECT_EQ(std::vector<int32_t>{108}, first.m_told);
    EXPECT_EQ(std::vector<int32_t>({108, 109}), second.m_told);
    EXPECT_TRUE(connection.m_told.empty());
}

} // namespace
