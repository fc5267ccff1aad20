// Hashers of column values, the binary collation and its collator.
#include "DSI/DSIBinaryCollation.h"
#include "DSI/DSIBinaryCollator.h"
#include "DSI/DSIBinaryHasher.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIHasherFactory.h"
#include "DSI/DSITypeHashers.h"
#include "Support/MurmurHashUtility.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes Utf8(const std::string& in_text)
{
    // The bytes are taken over unchanged, so a literal such as "\xc3\xa9" stays one character of
    // two bytes.
    return Bytes(in_text.begin(), in_text.end());
}

// ASCII text as UTF-16LE code units.
Bytes Utf16(const std::string& in_text)
{
    Bytes bytes;
    for (char c : in_text)
    {
        // Each char becomes one code unit with the low byte first: "ab" gives 61 00 62 00. A
        // multi-byte UTF-8 character would be split into several units, so the text has to be
        // ASCII.
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.push_back(0);
    }
    return bytes;
}

template <class T>
Bytes BytesOf(const T& in_value)
{
    // Copies the value as it lies in memory, which is the form in which the hashers receive it.
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &in_value, sizeof(T));
    return bytes;
}

uint64_t HashWith(IHasher& in_hasher, const Bytes& in_bytes)
{
    // The length is in bytes, not characters, for UTF-16 as well.
    return in_hasher.Hash(in_bytes.data(), static_cast<unsigned int>(in_bytes.size()));
}

int Sign(int32_t in_order)
{
    // Only the sign of a comparison has a meaning, so it is reduced to 1, 0 or -1: 5 becomes 1 and
    // -3 becomes -1.
    return (in_order > 0) - (in_order < 0);
}

class HasherFactoryTest : public ::testing::Test
{
protected:
    HasherFactoryTest()
    {
        // The factory is fully set up here, before a test asks it for type metadata; character
        // types take their encoding from it.
        m_factory.SetSqlDataTypeUtilities(&m_utilities);
        m_factory.SetCharEncoding(ENC_UTF_8);
        m_factory.SetWCharEncoding(ENC_UTF_16LE);
    }

    AutoPtr<DSIResultSetColumn> Column(int16_t in_sqlType, bool in_isUnsigned = false)
    {
        return AutoPtr<DSIResultSetColumn>(
            new DSIResultSetColumn(m_factory.CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned),
                                   AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata())));
    }

    AutoPtr<IHasher> HasherOf(int16_t in_sqlType, unsigned int in_seed = 0, bool in_isUnsigned = false)
    {
        // The column is a temporary that is gone when this returns, so the hasher must not depend
        // on it.
        return Column(in_sqlType, in_isUnsigned)->CreateHasher(in_seed);
    }

    // Declared before the factory, which is given its address, and therefore destroyed after it.
    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory;
};

} // namespace

TEST(DSIBinaryCollator, OrdersTrimmedBytesAndPutsTheLongerValueAfter)
{
    struct Case
    {
        const char* left;
        const char* right;
        int sign;
    };
    // Trailing spaces and tabs do not count, so "ab\t " equals "ab", but leading and inner ones
    // do: " a" sorts before "a" because 0x20 is less than 0x61. When one value is the start of the
    // other, the shorter comes first. The last row needs unsigned bytes, since 0xC3 is 195 and
    // sorts after 'e' at 101, while as a signed char it would be negative.
    const Case cases[] = {
        {"ab", "abc", -1}, {"abc", "ab", 1},   {"abd", "abc", 1}, {"abc", "abd", -1},
        {"ab", "ab  ", 0}, {"ab\t ", "ab", 0}, {"ab", "ab", 0},   {"", "   ", 0},
        {"", "a", -1},     {" a", "a", -1},    {"a b", "a", 1},   {"\xc3\xa9", "e", 1},
    };
    for (EncodingType encoding : {ENC_UTF_8, ENC_UTF_16LE})
    {
        DSIBinaryCollator collator(encoding);
        for (const Case& c : cases)
        {
            const bool wide = (ENC_UTF_16LE == encoding);
            // Utf16 handles ASCII only, so the accented row is left out for the wide encoding. The
            // test looks at the first byte of the left value alone, so a further row of this kind
            // has to begin with such a character there.
            if (wide && (static_cast<unsigned char>(c.left[0]) > 0x7f))
            {
                continue;
            }
            const Bytes left = wide ? Utf16(c.left) : Utf8(c.left);
            const Bytes right = wide ? Utf16(c.right) : Utf8(c.right);
            // Empty values still have an address.
            const unsigned char anchor = 0;
            // data() of an empty vector may be null, and Compare does not accept a null operand
            // even with a length of 0.
            EXPECT_EQ(c.sign, Sign(collator.Compare(
                                  left.empty() ? &anchor : left.data(), static_cast<uint32_t>(left.size()),
                                  right.empty() ? &anchor : right.data(), static_cast<uint32_t>(right.size()))))
                << "'" << c.left << "' vs '" << c.right << "' in encoding " << encoding;
        }
    }
}

TEST(DSIBinaryCollator, MissingOperandIsAProgrammingError)
{
    DSIBinaryCollator collator(ENC_UTF_8);
    const unsigned char value[] = {'a'};
    // A length of 0 does not excuse a null pointer. Each operand is tried on its own, and the
    // message has to name the one that is missing.
    EXPECT_DEATH(collator.Compare(nullptr, 0, value, 1), "in_string1");
    EXPECT_DEATH(collator.Compare(value, 1, nullptr, 0), "in_string2");
}

TEST(DSIBinaryCollation, IsTheBinaryCollationOfItsTypeId)
{
    // Two separate objects are used so that IsEqual cannot succeed merely by comparing addresses.
    SharedPtr<ICollation> collation(new DSIBinaryCollation());
    SharedPtr<ICollation> other(new DSIBinaryCollation());
    EXPECT_EQ(std::string("BINARY"), collation->GetCollationName().GetAsUTF8());
    EXPECT_EQ("2AD49772-9E07-4671-8B5E-957A00EA36C7", collation->GetTypeID().ToString());
    EXPECT_TRUE(collation->IsEqual(*other));

    AutoPtr<ICollator> collator = collation->CreateCollator(ENC_UTF_16LE);
    AutoPtr<IHasher> hasher = collation->CreateHasher(ENC_UTF_16LE);
    // The cast gives null for any other class, so this checks which collator and hasher the
    // collation really creates. The two belong together, as both ignore the same trailing
    // characters.
    EXPECT_NE(nullptr, dynamic_cast<DSIBinaryCollator*>(collator.Get()));
    EXPECT_NE(nullptr, dynamic_cast<DSIBinaryHasherWithRightTrimmer*>(hasher.Get()));
}

// Values that compare equal must have the same hash, or a lookup by hash would miss a match. The
// hasher therefore has to trim exactly what the collator ignores.
TEST(DSIBinaryHasherWithRightTrimmer, ValuesEqualUnderTheCollatorHashAlike)
{
    for (EncodingType encoding : {ENC_UTF_8, ENC_UTF_16LE})
    {
        const bool wide = (ENC_UTF_16LE == encoding);
        DSIBinaryHasherWithRightTrimmer hasher(encoding);
        hasher.Seed(17);
        const Bytes plain = wide ? Utf16("ab") : Utf8("ab");
        // With nothing to trim, the result is the plain Murmur hash of the bytes with the seed set
        // above.
        EXPECT_EQ(MurmurHashUtility::Hash(plain.data(), static_cast<unsigned int>(plain.size()), 17),
                  HashWith(hasher, plain));
        EXPECT_EQ(HashWith(hasher, plain), HashWith(hasher, wide ? Utf16("ab  \t") : Utf8("ab  \t")));
        // A leading space counts for the collator, so it has to change the hash too.
        EXPECT_NE(HashWith(hasher, plain), HashWith(hasher, wide ? Utf16(" ab") : Utf8(" ab")));
    }
    EXPECT_DEATH(DSIBinaryHasherWithRightTrimmer hasher(ENC_INVALID), "in_encoding != ENC_INVALID");
}

TEST_F(HasherFactoryTest, ChoosesTheHasherBySqlType)
{
    struct Case
    {
        int16_t sqlType;
        bool isUnsigned;
        // A type_info object cannot be copied into a table, while a type_index can and compares in
        // the same way.
        std::type_index hasher;
    };
    // Integers are chosen by width alone, whatever their sign, and a bit is handled as one byte.
    // SQL_FLOAT goes with double, not float. Intervals of a single field share one hasher, except
    // for seconds, which have a value type of their own.
    const Case cases[] = {
        {SQL_CHAR, false, typeid(DSIBinaryHasherWithRightTrimmer)},
        {SQL_WVARCHAR, false, typeid(DSIBinaryHasherWithRightTrimmer)},
        {SQL_WLONGVARCHAR, false, typeid(DSIBinaryHasherWithRightTrimmer)},
        {SQL_BIT, false, typeid(IntegerTypeHasher<1>)},
        {SQL_TINYINT, true, typeid(IntegerTypeHasher<1>)},
        {SQL_SMALLINT, false, typeid(IntegerTypeHasher<2>)},
        {SQL_INTEGER, true, typeid(IntegerTypeHasher<4>)},
        {SQL_BIGINT, false, typeid(IntegerTypeHasher<8>)},
        {SQL_NUMERIC, false, typeid(ExactNumericHasher)},
        {SQL_DECIMAL, false, typeid(ExactNumericHasher)},
        {SQL_REAL, false, typeid(FloatingPointTypeHasher<float>)},
        {SQL_FLOAT, false, typeid(FloatingPointTypeHasher<double>)},
        {SQL_DOUBLE, false, typeid(FloatingPointTypeHasher<double>)},
        {SQL_TYPE_DATE, false, typeid(FixedLenTypeHasher<TDWDate>)},
        {SQL_TYPE_TIME, false, typeid(FixedLenTypeHasher<TDWTime>)},
        {SQL_TYPE_TIMESTAMP, false, typeid(FixedLenTypeHasher<TDWTimestamp>)},
        {SQL_INTERVAL_YEAR, false, typeid(FixedLenTypeHasher<TDWSingleFieldInterval>)},
        {SQL_INTERVAL_MINUTE, false, typeid(FixedLenTypeHasher<TDWSingleFieldInterval>)},
        {SQL_INTERVAL_SECOND, false, typeid(FixedLenTypeHasher<TDWSecondInterval>)},
        {SQL_INTERVAL_YEAR_TO_MONTH, false, typeid(FixedLenTypeHasher<TDWYearMonthInterval>)},
        {SQL_INTERVAL_DAY_TO_HOUR, false, typeid(FixedLenTypeHasher<TDWDayHourInterval>)},
        {SQL_INTERVAL_DAY_TO_MINUTE, false, typeid(FixedLenTypeHasher<TDWDayMinuteInterval>)},
        {SQL_INTERVAL_DAY_TO_SECOND, false, typeid(FixedLenTypeHasher<TDWDaySecondInterval>)},
        {SQL_INTERVAL_HOUR_TO_MINUTE, false, typeid(FixedLenTypeHasher<TDWHourMinuteInterval>)},
        {SQL_INTERVAL_HOUR_TO_SECOND, false, typeid(FixedLenTypeHasher<TDWHourSecondInterval>)},
        {SQL_INTERVAL_MINUTE_TO_SECOND, false, typeid(FixedLenTypeHasher<TDWMinuteSecondInterval>)},
        {SQL_GUID, false, typeid(FixedLenTypeHasher<TDWGuid>)},
        {SQL_BINARY, false, typeid(DSIBinaryHasher)},
        {SQL_LONGVARBINARY, false, typeid(DSIBinaryHasher)},
    };
    for (const Case& c : cases)
    {
        AutoPtr<IHasher> hasher = HasherOf(c.sqlType, 0, c.isUnsigned);
        // Has to stop the test on failure, because the next line dereferences the hasher.
        ASSERT_FALSE(hasher.IsNull()) << c.sqlType;
        // typeid on the dereferenced pointer gives the class of the object itself, not the IHasher
        // interface.
        EXPECT_EQ(c.hasher, std::type_index(typeid(*hasher))) << "SQL type " << c.sqlType;
    }
}

TEST_F(HasherFactoryTest, ColumnWithAUserDataTypeGetsNoHasher)
{
    AutoPtr<DSIResultSetColumn> column = Column(SQL_INTEGER);
    // The same SQL type gets a hasher without this call. With a user data type the result is an
    // empty pointer and no error is raised, so callers have to check it before use.
    column->GetMetadata()->SetUserDataType(7);
    EXPECT_TRUE(column->CreateHasher(0).IsNull());
}

TEST_F(HasherFactoryTest, TheSeedIsAlwaysApplied)
{
    const Bytes value = Utf8("0123456789");
    // The test never calls Seed itself, so the hashes can match only if CreateHasher has applied
    // the seed it was given.
    AutoPtr<IHasher> first = HasherOf(SQL_VARBINARY, 1);
    AutoPtr<IHasher> second = HasherOf(SQL_VARBINARY, 2);
    EXPECT_EQ(MurmurHashUtility::Hash(value.data(), 10, 1), HashWith(*first, value));
    EXPECT_NE(HashWith(*first, value), HashWith(*second, value));
}

TEST_F(HasherFactoryTest, SignedAndUnsignedIntegersOfOneWidthHashAlike)
{
    // As 16 bits, -2 has the same bytes as the unsigned 65534, and the hash looks at the bytes
    // alone.
    const Bytes value = BytesOf<int16_t>(-2);
    EXPECT_EQ(HashWith(*HasherOf(SQL_SMALLINT, 5, false), value), HashWith(*HasherOf(SQL_SMALLINT, 5, true), value));
}

TEST_F(HasherFactoryTest, TimesDifferingOnlyInTheFractionHashAlike)
{
    AutoPtr<IHasher> hasher = HasherOf(SQL_TYPE_TIME, 3);
    // The fraction, 0 here and 500 there, is left out of the hash, so the stored time cannot
    // simply be hashed from end to end. A different second still has to change the result.
    EXPECT_EQ(HashWith(*hasher, BytesOf(TDWTime(10, 20, 30, 0))), HashWith(*hasher, BytesOf(TDWTime(10, 20, 30, 500))));
    EXPECT_NE(HashWith(*hasher, BytesOf(TDWTime(10, 20, 30, 0))), HashWith(*hasher, BytesOf(TDWTime(10, 20, 31, 0))));
}

TEST_F(HasherFactoryTest, EqualDecimalsOfDifferentScaleHashAlike)
{
    // 1.50 and 1.5 are one number written with two scales. The hash has to follow the numeric
    // value, or equal decimals would not find each other.
    AutoPtr<IHasher> hasher = HasherOf(SQL_DECIMAL, 4);
    const TDWExactNumericType wider("1.50", 4, true);
    const TDWExactNumericType narrower("1.5", 3, true);
    const TDWExactNumericType other("1.6", 3, true);
    EXPECT_EQ(HashWith(*hasher, BytesOf(wider)), HashWith(*hasher, BytesOf(narrower)));
    EXPECT_NE(HashWith(*hasher, BytesOf(wider)), HashWith(*hasher, BytesOf(other)));
    // A null pointer with length 0 is accepted here and gives back the seed, 4, unlike a value of
    // a wrong length, which ends the process.
    EXPECT_EQ(4u, hasher->Hash(nullptr, 0));
}

TEST_F(HasherFactoryTest, FloatingPointValuesThatCompareEqualHashAlike)
{
    AutoPtr<IHasher> doubles = HasherOf(SQL_DOUBLE, 6);
    // The two zeros compare equal although their sign bits differ, so the sign of a zero must not
    // reach the hash.
    EXPECT_EQ(HashWith(*doubles, BytesOf(0.0)), HashWith(*doubles, BytesOf(-0.0)));
    const double quiet = std::numeric_limits<double>::quiet_NaN();
    double otherNaN;
    uint64_t bits;
    std::memcpy(&bits, &quiet, sizeof(bits));
    // Sets the sign bit and some low bits of the fraction. The exponent bits stay all ones and the
    // fraction is not zero, so the value is still a NaN, but with other bytes.
    bits |= 0x8000000000000123ULL;
    std::memcpy(&otherNaN, &bits, sizeof(bits));
    ASSERT_TRUE(std::isnan(otherNaN));
    // A NaN is not equal even to itself under ==, yet all of them are meant to share one hash,
    // whatever their sign and payload.
    EXPECT_EQ(HashWith(*doubles, BytesOf(quiet)), HashWith(*doubles, BytesOf(otherNaN)));
    // The sign is dropped for zeros and NaNs only; for other numbers it has to count.
    EXPECT_NE(HashWith(*doubles, BytesOf(1.0)), HashWith(*doubles, BytesOf(-1.0)));
    EXPECT_NE(HashWith(*doubles, BytesOf(0.0)), HashWith(*doubles, BytesOf(quiet)));

    AutoPtr<IHasher> floats = HasherOf(SQL_REAL, 6);
    EXPECT_EQ(HashWith(*floats, BytesOf(0.0f)), HashWith(*floats, BytesOf(-0.0f)));
    // nanf puts the given digits into the payload, so these two differ both in payload and in
    // sign.
    EXPECT_EQ(HashWith(*floats, BytesOf(std::nanf("1"))), HashWith(*floats, BytesOf(-std::nanf("7"))));
    EXPECT_NE(HashWith(*floats, BytesOf(2.5f)), HashWith(*floats, BytesOf(2.25f)));
}

TEST_F(HasherFactoryTest, ValueOfTheWrongLengthEndsTheProcess)
{
    // Seven bytes fit none of the four types; an SQL_INTEGER, for one, takes 4 and an SQL_DOUBLE
    // 8. A wrong length ends the process instead of giving a hash, and each message names the
    // hasher that refused.
    const Bytes seven(7, 1);
    EXPECT_DEATH(HashWith(*HasherOf(SQL_TYPE_DATE), seven), "Invalid length for FixedLenTypeHasher");
    EXPECT_DEATH(HashWith(*HasherOf(SQL_INTEGER), seven), "Invalid length for IntegerTypeHasher");
    EXPECT_DEATH(HashWith(*HasherOf(SQL_NUMERIC), seven), "Invalid length for ExactNumericHasher");
    EXPECT_DEATH(HashWith(*HasherOf(SQL_DOUBLE), seven), "Invalid length for FloatingPointTypeHasher");
}
