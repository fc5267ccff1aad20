// Typed property values (AttributeData) and settings values (Variant).
#include "Support/AttributeData.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/SupportError.h"
#include "Support/Variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace
{
typedef AutoPtr<AttributeData> AttrPtr;

// One value of each kind, with a value that shows sign and width handling.
struct KindCase
{
    // Used only to name the kind in failure messages.
    const char* name;
    // A maker rather than a ready value, because AttrPtr owns its object and the tests want a new
    // one for each check.
    std::function<AttrPtr()> make;
    AttributeType type;
};

// The numbers are chosen so that a wrong width or sign changes them: -70000 does not fit in 16
// bits, 4000000000 is above the int32 maximum, -(2^40) needs more than 32 bits, and ~0 sets all
// 64. A kind added here is picked up by both the getter and the clone tests.
std::vector<KindCase> AllKinds()
{
    return {
        { "pointer", [] { return AttributeData::MakeNewPointerAttributeData(0xDEADBEEFCAFEULL); }, ATTR_POINTER },
        { "wstring", [] { return AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"v")); }, ATTR_WSTRING },
        { "int32", [] { return AttributeData::MakeNewInt32AttributeData(-70000); }, ATTR_INT32 },
        { "uint32", [] { return AttributeData::MakeNewUInt32AttributeData(4000000000U); }, ATTR_UINT32 },
        { "int16", [] { return AttributeData::MakeNewInt16AttributeData(-5); }, ATTR_INT16 },
        { "uint16", [] { return AttributeData::MakeNewUInt16AttributeData(65535); }, ATTR_UINT16 },
        { "intnative", [] { return AttributeData::MakeNewIntNativeAttributeData(-(int64_t(1) << 40)); },
          ATTR_INT_NATIVE },
        { "uintnative", [] { return AttributeData::MakeNewUIntNativeAttributeData(~uint64_t(0)); },
          ATTR_UINT_NATIVE },
    };
}

// Which getter accepts which kind: each getter is tried on every kind, and
// must answer for exactly the kinds listed, raising for the rest.
struct GetterCase
{
    // Doubles as the expected first parameter of the raised error, so it must match the method's
    // real name exactly.
    const char* getter;
    std::function<void(const AttributeData&)> call;
    std::vector<AttributeType> accepted;
};

// Getters widen, but not freely. GetInt32Value takes both 16-bit kinds, since each of their values
// fits, while GetUInt32Value leaves out ATTR_INT16, which may be negative. The native getters take
// the 32-bit kind of their own signedness but no 16-bit kind. A change to what a getter accepts
// has to be mirrored in this table.
std::vector<GetterCase> AllGetters()
{
    return {
        { "GetInt16Value", [](const AttributeData& d) { d.GetInt16Value(); }, { ATTR_INT16 } },
        { "GetUInt16Value", [](const AttributeData& d) { d.GetUInt16Value(); }, { ATTR_UINT16 } },
        { "GetInt32Value", [](const AttributeData& d) { d.GetInt32Value(); }, { ATTR_INT32, ATTR_INT16, ATTR_UINT16 } },
        { "GetUInt32Value", [](const AttributeData& d) { d.GetUInt32Value(); }, { ATTR_UINT32, ATTR_UINT16 } },
        { "GetIntNativeValue", [](const AttributeData& d) { d.GetIntNativeValue(); }, { ATTR_INT_NATIVE, ATTR_INT32 } },
        { "GetUIntNativeValue", [](const AttributeData& d) { d.GetUIntNativeValue(); },
          { ATTR_UINT_NATIVE, ATTR_UINT32 } },
        { "GetWStringValue", [](const AttributeData& d) { d.GetWStringValue(); }, { ATTR_WSTRING } },
        { "GetPointerValue", [](const AttributeData& d) { d.GetPointerValue(); }, { ATTR_POINTER } },
    };
}

bool Contains(const std::vector<AttributeType>& in_types, AttributeType in_type)
{
    for (AttributeType type : in_types)
    {
        if (type == in_type)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Runs 8 getters against 8 kinds, 64 pairs in all. The table lists 13 that must answer; the other
// 51 must raise InvalidOperationException with the expected details.
TEST(AttributeDataTest, EachGetterAcceptsExactlyItsKinds)
{
    for (const GetterCase& getter : AllGetters())
    {
        for (const KindCase& kind : AllKinds())
        {
            AttrPtr data = kind.make();
            // An assertion, not an expectation: with the wrong kind the rest of the loop would
            // check nothing useful.
            ASSERT_EQ(kind.type, data->GetType()) << kind.name;
            if (Contains(getter.accepted, kind.type))
            {
                EXPECT_NO_THROW(getter.call(*data)) << getter.getter << " of " << kind.name;
                continue;
            }
            try
            {
                getter.call(*data);
                // Reached only when the getter returned normally. ADD_FAILURE records the failure
                // without throwing, so the loop goes on to the next pair. An exception of another
                // type is not caught here and fails the test as well.
                ADD_FAILURE() << getter.getter << " of " << kind.name << " did not raise";
            }
            catch (const InvalidOperationException& e)
            {
                EXPECT_EQ(tavro_wstring(L"InvalidOperation"), e.GetMessageKeyOrText());
                const std::vector<tavro_wstring>& params = e.GetMessageParams();
                // Stops here on a wrong count, because the lines below index the vector.
                ASSERT_EQ(3U, params.size());
                EXPECT_EQ(tavro_wstring(getter.getter), params[0]);
                EXPECT_EQ(tavro_wstring(L"AttributeData"), params[1]);
                // The third parameter must be a non-zero number in text form; its exact value is
                // left open. Text that is no number makes std::stoi throw, which fails the test
                // too.
                EXPECT_NE(0, std::stoi(params[2].GetAsUTF8()));
            }
        }
    }
}

TEST(AttributeDataTest, GettersWidenWithSignAndZeroExtension)
{
    EXPECT_EQ(-5, AttributeData::MakeNewInt16AttributeData(-5)->GetInt32Value());
    // Must be zero-extended: read as a signed 16-bit value, the same bits would give -1.
    EXPECT_EQ(65535, AttributeData::MakeNewUInt16AttributeData(65535)->GetInt32Value());
    EXPECT_EQ(65535U, AttributeData::MakeNewUInt16AttributeData(65535)->GetUInt32Value());
    EXPECT_EQ(-70000, AttributeData::MakeNewInt32AttributeData(-70000)->GetIntNativeValue());
    // The top bit of the 32 is set, so a detour through a signed 32-bit type would fill the upper
    // half with ones.
    EXPECT_EQ(4000000000ULL, AttributeData::MakeNewUInt32AttributeData(4000000000U)->GetUIntNativeValue());
    EXPECT_EQ(std::numeric_limits<int16_t>::min(),
              AttributeData::MakeNewInt16AttributeData(std::numeric_limits<int16_t>::min())->GetInt16Value());
    EXPECT_EQ(std::numeric_limits<int64_t>::min(),
              AttributeData::MakeNewIntNativeAttributeData(std::numeric_limits<int64_t>::min())->GetIntNativeValue());
    EXPECT_EQ(~uint64_t(0), AttributeData::MakeNewUIntNativeAttributeData(~uint64_t(0))->GetUIntNativeValue());
    EXPECT_EQ(0xDEADBEEFCAFEULL, AttributeData::MakeNewPointerAttributeData(0xDEADBEEFCAFEULL)->GetPointerValue());
    // Built directly on the stack from a value and a kind, without a factory.
    AttributeData inPlace(42, ATTR_UINT_NATIVE);
    EXPECT_EQ(ATTR_UINT_NATIVE, inPlace.GetType());
    EXPECT_EQ(42U, inPlace.GetUIntNativeValue());
}

TEST(AttributeDataTest, EqualityNeedsSameKindAndValue)
{
    // Same bits, different kinds.
    EXPECT_NE(*AttributeData::MakeNewInt16AttributeData(5), *AttributeData::MakeNewUInt16AttributeData(5));
    // Both hold 32 set bits, so only a comparison of the kinds can tell them apart.
    EXPECT_NE(*AttributeData::MakeNewInt32AttributeData(-1), *AttributeData::MakeNewUInt32AttributeData(~0U));
    EXPECT_NE(*AttributeData::MakeNewUIntNativeAttributeData(7), *AttributeData::MakeNewPointerAttributeData(7));
    EXPECT_EQ(*AttributeData::MakeNewInt16AttributeData(-5), *AttributeData::MakeNewInt16AttributeData(-5));
    EXPECT_NE(*AttributeData::MakeNewInt16AttributeData(-5), *AttributeData::MakeNewInt16AttributeData(5));
    // The low 32 bits of 2^40 are all zero, so comparing just the lower half would call these two
    // equal.
    EXPECT_NE(*AttributeData::MakeNewIntNativeAttributeData(int64_t(1) << 40),
              *AttributeData::MakeNewIntNativeAttributeData(0));

    EXPECT_EQ(*AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"abc")),
              *AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"abc")));
    EXPECT_NE(*AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"abc")),
              *AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"ABC")));
    // Two null strings are equal; a null string differs from an empty one.
    EXPECT_EQ(*AttributeData::MakeNewWStringAttributeData(tavro_wstring()),
              *AttributeData::MakeNewWStringAttributeData(tavro_wstring()));
    EXPECT_NE(*AttributeData::MakeNewWStringAttributeData(tavro_wstring()),
              *AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"")));
}

TEST(AttributeDataTest, CloneCopiesEveryKindAndOwnsItsOwnString)
{
    for (const KindCase& kind : AllKinds())
    {
        AttrPtr original = kind.make();
        AttrPtr copy = original->Clone();
        EXPECT_EQ(kind.type, copy->GetType()) << kind.name;
        EXPECT_EQ(*original, *copy) << kind.name;
    }
    AttrPtr original = AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"text"));
    AttrPtr copy = original->Clone();
    // Compares the pointers, not the texts: the clone must hold a string object of its own. The
    // write through the original's pointer then shows that the two share nothing.
    EXPECT_NE(original->GetWStringValue(), copy->GetWStringValue());
    *original->GetWStringValue() = tavro_wstring(L"changed");
    EXPECT_EQ(tavro_wstring(L"text"), *copy->GetWStringValue());
    // Lets go of the original first, so the next read shows that the clone's string does not
    // depend on it.
    original.Attach(nullptr);
    EXPECT_EQ(tavro_wstring(L"text"), *copy->GetWStringValue());
}

TEST(AttributeDataTest, WStringFactoriesOwnOrCopy)
{
    tavro_wstring* given = new tavro_wstring(L"owned");
    AttrPtr owning = AttributeData::MakeNewWStringAttributeData(AutoPtr<tavro_wstring>(given));
    // The same address proves that the string was taken over, so the test must not delete it.
    EXPECT_EQ(given, owning->GetWStringValue());

    // This string lives on the stack, so the attribute has to copy it; adopting it would end in
    // deleting an object that never came from new.
    tavro_wstring local(L"copied");
    AttrPtr copying = AttributeData::MakeNewWStringAttributeData(local);
    EXPECT_NE(&local, copying->GetWStringValue());
    EXPECT_EQ(local, *copying->GetWStringValue());

    // An empty AutoPtr is refused at creation, so the null case does not first surface in a
    // getter.
    EXPECT_THROW(AttributeData::MakeNewWStringAttributeData(AutoPtr<tavro_wstring>()), InvalidArgumentException);

    // A bare heap string is adopted, not copied (the sanitizer build sees a
    // leak or a double free otherwise).
    tavro_wstring* bare = new tavro_wstring(L"adopted");
    AttrPtr adopting = AttributeData::MakeNewWStringAttributeData(bare);
    EXPECT_EQ(bare, adopting->GetWStringValue());
    // The cast gives the null a type and so selects the overload taking a bare pointer.
    EXPECT_THROW(AttributeData::MakeNewWStringAttributeData(static_cast<tavro_wstring*>(nullptr)),
                 InvalidArgumentException);
}

// GoogleTest runs suites whose names end in DeathTest before the others. Each statement runs in a
// child process, which must die with the given text on its error output; an exception would not
// satisfy the check.
TEST(AttributeDataDeathTest, InvalidKindEndsTheProcess)
{
    EXPECT_DEATH(AttributeData(1, static_cast<AttributeType>(1)), "Invalid attribute type 1");
    EXPECT_DEATH(AttributeData(1, static_cast<AttributeType>(9)), "Invalid attribute type 9");
    // The in-place constructor only builds values that fill the whole slot.
    EXPECT_DEATH(AttributeData(1, ATTR_WSTRING), "Invalid attribute type 2");
}

TEST(VariantTest, ConstructorsRecordTextAndKind)
{
    const Variant null;
    EXPECT_EQ(Variant::TYPE_NULL, null.GetValueType());
    // A null variant keeps a null wide text, but its narrow reading is an empty string, so
    // GetStringValue alone cannot tell null from empty.
    EXPECT_TRUE(null.GetWStringValue().IsNull());
    EXPECT_EQ("", null.GetStringValue());

    EXPECT_EQ(Variant::TYPE_WSTRING, Variant(tavro_wstring(L"a")).GetValueType());
    EXPECT_EQ(Variant::TYPE_WSTRING, Variant(L"b").GetValueType());
    EXPECT_EQ(Variant::TYPE_STRING, Variant(std::string("c")).GetValueType());

    // The number is readable as text while its kind is kept beside it. 65535 would come out as -1
    // if it passed through a signed 16-bit type.
    const Variant u16(static_cast<uint16_t>(65535));
    EXPECT_EQ(Variant::TYPE_UINT16, u16.GetValueType());
    EXPECT_EQ(tavro_wstring(L"65535"), u16.GetWStringValue());
    const Variant i16(static_cast<int16_t>(-32768));
    EXPECT_EQ(Variant::TYPE_INT16, i16.GetValueType());
    EXPECT_EQ("-32768", i16.GetStringValue());

    // Non-ASCII text survives as UTF-8.
    EXPECT_EQ("gr\xC3\xBC\xC3\x9F", Variant(L"gr\u00FC\u00DF").GetStringValue());

    // Copying carries the kind along with the text, and each assignment below replaces both: the
    // INT16 kind gives way to WSTRING and then to UINT16.
    Variant assigned(i16);
    EXPECT_EQ(Variant::TYPE_INT16, assigned.GetValueType());
    assigned = tavro_wstring(L"x");
    EXPECT_EQ(Variant::TYPE_WSTRING, assigned.GetValueType());
    EXPECT_EQ(tavro_wstring(L"x"), assigned.GetWStringValue());
    assigned = u16;
    EXPECT_EQ(Variant::TYPE_UINT16, assigned.GetValueType());
}

// The false texts are the empty one and, in upper or lower case, 0, n, no, f and false; other text
// reads as true. The whole text has to match: "falsey" and " no" are true because nothing is
// trimmed or cut, and "00" and "0.0" are true because the text is not read as a number.
TEST(VariantTest, BoolReadingOfTexts)
{
    struct Case
    {
        const wchar_t* text;
        bool expected;
    };
    const Case cases[] = {
        { L"yes", true },  { L"1", true },  { L"TRUE", true }, { L"x", true },   { L"00", true },
        { L"No", false },  { L"FALSE", false }, { L"f", false }, { L"0", false }, { L"", false },
        { L"n", false },   { L"N", false }, { L"F", false },   { L"nO", false }, { L"y", true },
        { L"t", true },    { L"0.0", true }, { L"falsey", true }, { L" no", true },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, Variant(c.text).GetBoolValue()) << tavro_wstring(c.text).GetAsUTF8();
        // The same text again as a narrow string, since both text kinds must follow one rule.
        EXPECT_EQ(c.expected, Variant(tavro_wstring(c.text).GetAsUTF8()).GetBoolValue())
            << "narrow " << tavro_wstring(c.text).GetAsUTF8();
    }
    EXPECT_FALSE(Variant().GetBoolValue());
    // A null text of the string kind reads as false too.
    EXPECT_FALSE(Variant(tavro_wstring()).GetBoolValue());
}

TEST(VariantTest, BoolReadingOfNumbers)
{
    EXPECT_FALSE(Variant(static_cast<int16_t>(0)).GetBoolValue());
    // Contains a zero digit but is not the text 0, so it reads as true.
    EXPECT_TRUE(Variant(static_cast<int16_t>(10)).GetBoolValue());
    EXPECT_TRUE(Variant(static_cast<int16_t>(-1)).GetBoolValue());
    EXPECT_FALSE(Variant(static_cast<uint16_t>(0)).GetBoolValue());
    EXPECT_TRUE(Variant(static_cast<uint16_t>(7)).GetBoolValue());
}

TEST(VariantTest, IntegerReadingIsStrict)
{
    EXPECT_EQ(-123, Variant(L"-123").GetInt16Value());
    EXPECT_EQ(65535, Variant(L"65535").GetUInt16Value());
    // This is 2^64 - 1, the largest value that fits; the text one higher is refused below.
    EXPECT_EQ(18446744073709551615ULL, Variant(L"18446744073709551615").GetUIntNativeValue());
    EXPECT_EQ(-32768, Variant(static_cast<int16_t>(-32768)).GetInt16Value());
    // Above the int16 maximum of 32767, so the unsigned getter must not go by way of the signed
    // one.
    EXPECT_EQ(40000, Variant(static_cast<uint16_t>(40000)).GetUInt16Value());

    // Trailing letters and leading spaces are errors of form, not skipped, and raise a different
    // exception from numbers that are too large.
    EXPECT_THROW(Variant(L"12a").GetInt16Value(), NumberConversionInvalidDataException);
    EXPECT_THROW(Variant(L" 12").GetUInt16Value(), NumberConversionInvalidDataException);
    EXPECT_THROW(Variant(L"32768").GetInt16Value(), NumberConversionOutOfRangeException);
    EXPECT_THROW(Variant(L"65536").GetUInt16Value(), NumberConversionOutOfRangeException);
    // Well formed as a number, so a negative text read as unsigned counts as out of range and not
    // as invalid data.
    EXPECT_THROW(Variant(L"-1").GetUIntNativeValue(), NumberConversionOutOfRangeException);
    EXPECT_THROW(Variant(L"18446744073709551616").GetUIntNativeValue(), NumberConversionOutOfRangeException);
    // EXPECT_THROW also accepts derived exception types, so this pins down only that empty text
    // fails as a number conversion.
    EXPECT_THROW(Variant(L"").GetUInt16Value(), NumberConversionException);
}

TEST(VariantTest, InequalityComparesTextsOnly)
{
    // The kinds differ, WSTRING against INT16, but both texts are 5, so the variants do not count
    // as different. Code that cares about the kind has to compare GetValueType itself.
    EXPECT_FALSE(Variant(L"5") != Variant(static_cast<int16_t>(5)));
    EXPECT_FALSE(Variant(std::string("abc")) != Variant(L"abc"));
    EXPECT_TRUE(Variant(L"abc") != Variant(L"ABC"));
    // Null text differs from empty text.
    EXPECT_TRUE(Variant() != Variant(L""));
    // Two nulls do not differ, so null behaves as a value of its own here, unlike NULL in SQL.
    EXPECT_FALSE(Variant() != Variant());
}
